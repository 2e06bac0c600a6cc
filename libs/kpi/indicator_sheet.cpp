#include "indicator_sheet.h"

#include "db/row_batch.h"
#include "db/transaction.h"
#include "indicators.h"
#include "sheet/list_sheet.h"
#include "util/text.h"

#include <map>
#include <set>

namespace rw::kpi {

namespace {

constexpr size_t kHeaderRows = 2;

const sheet::ListLayout kPostIndicators{"岗位评估指标库",
                                        {"评估纬度", "评估要素", "权重", "级别", "分级定义说明", "点值"},
                                        {16, 16, 8, 8, 60, 8},
                                        {0, 1, 2, 3, 4, 5},
                                        0};
const sheet::ListLayout kCompetencyIndicators{
    "胜任力指标库",
    {"评估纬度", "评估要素", "要素概述", "权重", "级别", "分级定义说明", "点值"},
    {16, 16, 36, 8, 8, 44, 8},
    {0, 1, 2, 3, 4, 5, 6},
    0};

void report(const RwProgress* progress, void (*RwProgress::*call)(void*, int), int value)
{
    if (progress && progress->*call)
        (progress->*call)(progress->ctx, value);
}

// One row as an indicator; nothing, with the reason, when a field is
// missing or unfit.
std::optional<Indicator> rowIndicator(const sheet::Table& table, size_t row, int kind, std::string& why)
{
    const size_t shift = kind == 2 ? 1 : 0;
    Indicator in;
    in.kind = kind;
    in.dimension = table.cell(row, 0);
    in.element = table.cell(row, 1);
    if (kind == 2)
        in.summary = table.cell(row, 2);
    const auto weight = sheetCount(table.cell(row, 2 + shift), kLargestWeight);
    const auto level = sheetCount(table.cell(row, 3 + shift), kLargestLevel);
    in.definition = table.cell(row, 4 + shift);
    const auto points = sheetCount(table.cell(row, 5 + shift), kLargestPoints);
    if (looksBlank(in.definition) || (kind == 2 && looksBlank(in.summary))) {
        why = "缺少分级定义说明或要素概述";
        return std::nullopt;
    }
    if (!weight || !level || !points) {
        why = "权重、级别或点值不是整数";
        return std::nullopt;
    }
    if (!cleanNames({&in.dimension, &in.element})) {
        why = "评估纬度或评估要素的名称为空或包含控制字符";
        return std::nullopt;
    }
    if (!acceptable({}, {in.summary, in.definition})) {
        why = "文字过长";
        return std::nullopt;
    }
    in.weight = *weight;
    in.level = *level;
    in.points = *points;
    return in;
}

bool rowIsEmpty(const sheet::Table& table, size_t row, size_t columns)
{
    for (size_t c = 0; c < columns; ++c)
        if (!table.cell(row, c).empty())
            return false;
    return true;
}

// Rows written between two points the import could go back to.
constexpr size_t kRowsPerStep = 2000;

// The merge of indicator rows: the kind's dimensions, elements (with the
// weight and summary they hold) and levels read once and kept current as
// rows are added, so that a row costs no lookup and an element is written
// only when a row changes it; new levels go out many at a time.
class IndicatorMerge {
public:
    IndicatorMerge(db::Connection& db, int kind)
        : m_db(db), m_kind(kind), m_newLevels(db, "gw_srl_Data", {"bs", "msid", "ysid", "jb", "dy", "dz"})
    {
        load();
    }

    // After a rollback: what the caches and the batch held is undone too.
    void load()
    {
        m_newLevels.discard();
        m_dimensions.clear();
        m_newestDimension = 0;
        m_elements.clear();
        m_newestElement = 0;
        m_levels.clear();
        readDimensions();
        readElements();
        auto levels = m_db.prepare("SELECT l.ysid, l.jb FROM gw_srl_Data l INNER JOIN ys y ON y.id = l.ysid"
                                   " INNER JOIN wd w ON w.id = y.wdid WHERE w.bs = ?");
        levels->bindAll(m_kind);
        while (levels->step())
            m_levels.emplace(levels->integer(0), levels->integer(1));
    }

    // Makes, all at once, the dimensions and elements these rows name that
    // are not there yet, each element with the weight and summary of the
    // first row naming it.
    void prepare(const std::vector<Indicator>& rows)
    {
        db::RowBatch newDimensions(m_db, "wd", {"bs", "wdname"});
        std::set<std::string> namedFirst;
        for (const Indicator& in : rows)
            if (!m_dimensions.count(in.dimension) && namedFirst.insert(in.dimension).second)
                newDimensions.add({std::int64_t(m_kind), in.dimension});
        newDimensions.write();
        if (!namedFirst.empty())
            readDimensions();
        db::RowBatch newElements(m_db, "ys", {"wdid", "ysname", "qz", "gs"});
        std::set<ElementKey> added;
        for (const Indicator& in : rows) {
            ElementKey key{dimensionFor(in.dimension), in.element};
            if (m_elements.count(key) || !added.insert(key).second)
                continue;
            newElements.add({key.first, in.element, in.weight, in.summary});
        }
        newElements.write();
        if (!added.empty())
            readElements();
    }

    // Sends everything held back, so that a failure surfaces here.
    void flush()
    {
        m_newLevels.write();
        m_db.flush();
    }

    void merge(const Indicator& in)
    {
        const Id dimension = dimensionFor(in.dimension);
        Element& known = elementFor(dimension, in);
        const Id element = known.id;
        // The sheet sets what the editor cannot: the element's weight.
        if (known.weight != in.weight) {
            m_db.prepare("UPDATE ys SET qz = ? WHERE id = ?")->bindAll(in.weight, element).executeLater();
            known.weight = in.weight;
        }
        if (in.kind == 2 && known.summary != in.summary) {
            m_db.prepare("UPDATE ys SET gs = ? WHERE id = ?")->bindAll(in.summary, element).executeLater();
            known.summary = in.summary;
        }
        if (m_levels.count({element, in.level})) {
            // A level is one per element and number: found by them, also
            // when this file added it.
            m_newLevels.write();
            m_db.prepare("UPDATE gw_srl_Data SET msid = ?, dy = ?, dz = ? WHERE ysid = ? AND jb = ?")
                ->bindAll(dimension, in.definition, in.points, element, in.level)
                .executeLater();
            return;
        }
        m_newLevels.add({std::int64_t(in.kind), dimension, element, in.level, in.definition, in.points});
        m_levels.emplace(element, in.level);
    }

private:
    using ElementKey = std::pair<Id, std::string>; // dimension, name
    struct Element {
        Id id = 0;
        std::optional<std::int64_t> weight; // nothing: not known to hold any
        std::optional<std::string> summary;
    };

    // The kind's dimensions made after the newest one known; the first of
    // a name is the one rows go to.
    void readDimensions()
    {
        auto dimensions = m_db.prepare("SELECT id, wdname FROM wd WHERE bs = ? AND id > ? ORDER BY id");
        dimensions->bindAll(m_kind, m_newestDimension);
        while (dimensions->step()) {
            m_newestDimension = std::max(m_newestDimension, dimensions->integer(0));
            m_dimensions.emplace(dimensions->text(1), dimensions->integer(0));
        }
    }

    // The kind's elements made after the newest one known (the import holds
    // the write lock: nobody else adds any meanwhile).
    void readElements()
    {
        auto elements = m_db.prepare("SELECT y.id, y.wdid, y.ysname, y.qz, y.gs FROM ys y"
                                     " INNER JOIN wd w ON w.id = y.wdid WHERE w.bs = ? AND y.id > ? ORDER BY y.id");
        elements->bindAll(m_kind, m_newestElement);
        while (elements->step()) {
            m_newestElement = std::max(m_newestElement, elements->integer(0));
            Element element{elements->integer(0), std::nullopt, std::nullopt};
            if (!elements->isNull(3))
                element.weight = elements->integer(3);
            if (!elements->isNull(4))
                element.summary = elements->text(4);
            m_elements.emplace(ElementKey{elements->integer(1), elements->text(2)}, std::move(element));
        }
    }

    Id dimensionFor(const std::string& name)
    {
        if (const auto found = m_dimensions.find(name); found != m_dimensions.end())
            return found->second;
        const Id id = steps::dimensionFor(m_db, m_kind, name);
        m_dimensions.emplace(name, id);
        return id;
    }

    Element& elementFor(Id dimension, const Indicator& in)
    {
        if (const auto found = m_elements.find({dimension, in.element}); found != m_elements.end())
            return found->second;
        // Found or made by its name: what it holds is not known here.
        const Id id = steps::elementFor(m_db, dimension, in.element, in.weight, in.summary);
        return m_elements.emplace(ElementKey{dimension, in.element}, Element{id, std::nullopt, std::nullopt})
            .first->second;
    }

    db::Connection& m_db;
    int m_kind;
    db::RowBatch m_newLevels;
    std::map<std::string, Id> m_dimensions;
    Id m_newestDimension = 0;
    std::map<ElementKey, Element> m_elements;
    Id m_newestElement = 0;
    std::set<std::pair<Id, std::int64_t>> m_levels;
};

} // namespace

std::optional<std::int64_t> sheetCount(const std::string& text, std::int64_t largest)
{
    std::string value = trimmed(text);
    // A number cell written by a spreadsheet program may carry ".0".
    if (const size_t point = value.find('.'); point != std::string::npos) {
        if (point == 0 || value.find_first_not_of('0', point + 1) != std::string::npos)
            return std::nullopt;
        value.resize(point);
    }
    return parseDigits(value, largest);
}

ImportReport importIndicators(db::Connection& db, const sheet::Table& table, int kind, const RwProgress* progress)
{
    const size_t columns = kind == 2 ? 7 : 6;
    const std::vector<size_t> rows = table.rowsWithCells(kHeaderRows);
    report(progress, &RwProgress::set_total, static_cast<int>(rows.size()));

    ImportReport result;
    auto refused = [&](size_t row, const std::string& why) {
        result.complete = false;
        if (!result.firstRefusedRow) {
            result.firstRefusedRow = row + 1;
            result.why = why;
        }
    };
    // A row left out (unfit) is reported and passed over; a row the
    // database refuses ends the import, the rows before it stored.
    struct ReadRow {
        size_t row = 0;
        std::optional<Indicator> indicator; // nothing: empty or unfit
        std::string why;                     // why unfit; empty for an empty row
    };
    auto readRow = [&](size_t r) {
        ReadRow read{r, std::nullopt, {}};
        if (!rowIsEmpty(table, r, columns))
            read.indicator = rowIndicator(table, r, kind, read.why);
        return read;
    };
    auto mergeRow = [&](IndicatorMerge& merge, const ReadRow& read) {
        if (!read.indicator) {
            if (!read.why.empty())
                refused(read.row, read.why);
            return;
        }
        merge.merge(*read.indicator);
        ++result.stored;
    };

    db::Transaction transaction(db);
    IndicatorMerge merge(db, kind);
    // Rows go in steps under a savepoint; a step that fails is undone and
    // done again row by row, so that the rows before the failing one stay
    // and the import ends at it, with the progress it always had.
    bool failed = false;
    for (size_t start = 0; start < rows.size() && !failed; start += kRowsPerStep) {
        const size_t end = std::min(rows.size(), start + kRowsPerStep);
        std::vector<ReadRow> step;
        std::vector<Indicator> named;
        for (size_t i = start; i < end; ++i) {
            step.push_back(readRow(rows[i]));
            if (step.back().indicator)
                named.push_back(*step.back().indicator);
        }
        const ImportReport before = result;
        db.savepoint("import_step");
        try {
            merge.prepare(named);
            for (const ReadRow& read : step)
                mergeRow(merge, read);
            merge.flush();
            db.releaseSavepoint("import_step");
            for (size_t i = start; i < end; ++i)
                report(progress, &RwProgress::set_position, static_cast<int>(i + 1));
            continue;
        } catch (const db::Error&) {
            db.rollbackToSavepoint("import_step");
            db.releaseSavepoint("import_step");
            merge.load();
            result = before;
        }
        for (size_t i = start; i < end && !failed; ++i) {
            report(progress, &RwProgress::set_position, static_cast<int>(i + 1));
            const ImportReport beforeRow = result;
            db.savepoint("import_row");
            try {
                mergeRow(merge, step[i - start]);
                merge.flush();
                db.releaseSavepoint("import_row");
            } catch (const db::Error&) {
                db.rollbackToSavepoint("import_row");
                db.releaseSavepoint("import_row");
                result = beforeRow;
                refused(rows[i], "无法保存");
                failed = true;
            }
        }
    }
    transaction.commit();
    return result;
}

bool exportIndicators(const RwGrid* grid, const std::string& name, int kind)
{
    if (kind != 1 && kind != 2)
        return false;
    return sheet::saveListSheet(grid, kind == 1 ? kPostIndicators : kCompetencyIndicators, name);
}

} // namespace rw::kpi
