/*
 * Turns the flat string lists of a query into the statistics grid. buildDetail lays out the scores
 * for each element, per object or per judge, and buildSummary lays out each object's judge totals
 * and the final score under the chosen rule. Both walk the lists by fixed record strides, index
 * them in hash tables keyed by trimmed fields, keep the first record when a key repeats, and
 * return an Outcome. In every grid they build, row 0 is a thin separator and the last column a
 * hidden flag column whose value sets each row's style. selectedIds turns the id field into the
 * set buildDetail filters by.
 */
#include "search_grid.h"

#include "Public_s.h"
#include "grid.h"
#include "stats/figures.h"

#include <QHash>
#include <QVector>

#include <algorithm>
#include <optional>

using Public_s::Trimmed;
using rw::client::Grid;

namespace SearchLayout {

// Trimmed text without a comma becomes the only id, so an empty field gives a set holding one
// empty id. Otherwise each part between commas is trimmed, with empty parts skipped before
// trimming.
QSet<QString> selectedIds(const QString& field)
{
    QSet<QString> ids;
    const QString text = Trimmed(field);
    if (!text.contains(QLatin1Char(','))) {
        ids.insert(text);
        return ids;
    }
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.insert(Trimmed(part));
    return ids;
}

} // namespace SearchLayout

namespace SearchGrid {

namespace {

using namespace SearchLayout;

QString key(const QString& a, const QString& b)
{
    // Fields are trimmed and joined with the 0x1f control character, so ("ab","c") and ("a","bc")
    // give different keys.
    return Trimmed(a) + QChar(0x1f) + Trimmed(b);
}

QString key(const QString& a, const QString& b, const QString& c, const QString& d)
{
    // Four parts are joined as two pairs. The lookups below build and query this key in the same
    // order: judge, the two element fields, object.
    return key(a, b) + QChar(0x1f) + key(c, d);
}

// Starts of the records of a flat list (a trailing partial record is left).
QVector<int> records(const QStringList& list, int stride)
{
    QVector<int> starts;
    // With 10 entries and stride 4 the starts are 0 and 4; the last two entries are left.
    for (int at = 0; at + stride <= list.size(); at += stride)
        starts.append(at);
    return starts;
}

void setFlag(Grid* grid, int row, const char* flag)
{
    // The flag goes in the last, hidden column, and the row's style is refreshed to follow it.
    grid->setCell(grid->colCount() - 1, row, QString::fromLatin1(flag));
    grid->refreshRowStyle(row);
}

// Row 0: a thin separator over every shown column.
void separatorRow(Grid* grid)
{
    // Merges every column except the flag column.
    grid->mergeCells(0, 0, grid->colCount() - 1, 1);
    setFlag(grid, 0, "1");
    grid->setRowHeightOf(0, 5);
}

// The height a header row needs: one line more per extra wrapped line of
// its tallest text, each text measured at its own width.
struct HeaderHeight {
    const Grid* grid;
    int lines = 1;
    void measure(int width, const QString& text) { lines = std::max(lines, grid->wrappedLinesIn(width, text)); }
    // With three wrapped lines the height is kRowHeight plus two kLineHeight.
    int height() const { return kRowHeight + kLineHeight * (lines - 1); }
};

} // namespace

// For view 0, lays out one block per chosen object listing its judges; for other views, one block
// per chosen judge listing its objects. Each block has a title row, a header row, and one row per
// judge or object with the element scores and their total.
Outcome buildDetail(Grid* grid, const SearchLists& lists, int view, bool posts, const QSet<QString>& selected,
                    int clientWidth)
{
    const int elements = static_cast<int>(lists.stat_elem_list.size()) / kElementStride;
    // With no detail record or no element there is nothing to lay out, and the grid is left
    // untouched.
    if (lists.stat_detail_list.size() < kDetailStride || elements == 0)
        return Outcome::NoData;

    // Columns: the fixed ones on the left, one per element, the total, the flag.
    const bool personColumns = view == 1 && !posts;
    const int first = personColumns ? 3 : 2;
    // Counts the fixed columns, one per element, the total and the flag. With 6 elements in view 0
    // that is 10 columns: elements in 2..7, the total in 8 and the flag in 9.
    const int columns = elements + (personColumns ? 5 : 4);
    QVector<int> fixedWidths = view == 0 ? QVector<int>{70, 40}
                                         : (personColumns ? QVector<int>{60, 100, 60} : QVector<int>{60, 100});
    // What the element columns share: the client width less the fixed
    // columns, the total and a margin that keeps clear of the scroll bar.
    const int reserved = view == 0 ? 200 : (personColumns ? 300 : 240);
    // With a client width of 1000 and 6 elements in view 0, each element gets (1000 - 200) / 6 =
    // 133; narrow windows fall back to kMinElementWidth.
    const int elementWidth = std::max(kMinElementWidth, (clientWidth - reserved) / elements);

    // The first score of every (judge, element, object), and each element's
    // weight as its first score carries it.
    const QStringList& details = lists.stat_detail_list;
    QHash<QString, QString> points, elementWeight;
    points.reserve(details.size() / kDetailStride);
    for (int at : records(details, kDetailStride)) {
        // Detail fields 7 and 8 hold the judge and object, 0 and 1 the element, 5 the score and 2
        // the weight. Later duplicates of a key are ignored.
        const QString choice = key(details[at + 7], details[at], details[at + 1], details[at + 8]);
        if (!points.contains(choice))
            points.insert(choice, Trimmed(details[at + 5]));
        const QString element = key(details[at], details[at + 1]);
        if (!elementWeight.contains(element))
            elementWeight.insert(element, Trimmed(details[at + 2]));
    }

    const QStringList& elems = lists.stat_elem_list;
    QStringList headers;
    for (int e = 0; e < elements; ++e) {
        const QString element = key(elems[e * kElementStride], elems[e * kElementStride + 1]);
        const auto weight = elementWeight.constFind(element);
        // The element's name (field 3), with its weight in brackets when some detail record gives
        // one.
        headers.append(elems[e * kElementStride + 3] +
                       (weight == elementWeight.constEnd() ? QString() : QLatin1Char('(') + *weight + QLatin1Char(')')));
    }
    const QString totalCaption = QStringLiteral("综合评估汇总(1000)");
    HeaderHeight headerHeight{grid};
    for (const QString& text : headers)
        headerHeight.measure(elementWidth + 2, text);
    headerHeight.measure(kTotalWidth, totalCaption);

    // The units (objects or judges) chosen, and the rows under each.
    struct Unit {
        int at;
        QVector<int> rows;
    };
    QVector<Unit> units;
    const QStringList& objects = lists.stat_obj_list;
    const QStringList& judges = lists.stat_judge_list;
    // View 0 groups assignment records by object id (field 3). Other views read the judge list
    // with kJudgeStride and group the object records by their field 3. Either way the units follow
    // list order, not the order of the selected ids.
    if (view == 0) {
        QHash<QString, QVector<int>> judgesOf;
        for (int at : records(judges, kAssignmentStride))
            judgesOf[Trimmed(judges[at + 3])].append(at);
        for (int at : records(objects, objectStride(posts)))
            if (selected.contains(Trimmed(objects[at])))
                units.append({at, judgesOf.value(Trimmed(objects[at]))});
    } else {
        QHash<QString, QVector<int>> objectsOf;
        for (int at : records(objects, objectJudgeStride(posts)))
            objectsOf[Trimmed(objects[at + 3])].append(at);
        for (int at : records(judges, kJudgeStride))
            if (selected.contains(Trimmed(judges[at])))
                units.append({at, objectsOf.value(Trimmed(judges[at]))});
    }

    Public_s::Clear_asg0(grid, 1);
    grid->setColCount(columns);
    for (int col = 0; col < columns; ++col) {
        int width = col < first ? fixedWidths[col] : elementWidth;
        if (col == columns - 2)
            width = kTotalWidth;
        // The flag column has width 0, so it stays hidden.
        if (col == columns - 1)
            width = 0;
        grid->setColWidth(col, width);
    }
    grid->setFlagColumn(columns - 1);
    int rowCount = 1;
    for (const Unit& unit : units)
        rowCount += 2 + static_cast<int>(unit.rows.size());
    // Counts the separator row, then per unit a title row, a header row and one row per judge or
    // object; 2 units with 3 and 4 rows give 12. At least 2 rows are set even with no units.
    grid->setRowCount(std::max(rowCount, 2));
    separatorRow(grid);

    const int shown = columns - 1;
    int row = 1;
    for (const Unit& unit : units) {
        // Title row.
        if (view == 0) {
            // The title row is split into two merged halves over the shown columns; with 9 shown,
            // these are 4 and 5.
            const int half = shown / 2;
            grid->mergeCells(0, row, half, 1);
            grid->mergeCells(half, row, shown - half, 1);
            grid->setCell(0, row,
                          (posts ? QStringLiteral("被评估岗位：") : QStringLiteral("被测评的人员：")) +
                              objects[unit.at + 1]);
            grid->setCell(half, row,
                          posts ? QStringLiteral("部      门：") + objects[unit.at + 2]
                                : QStringLiteral("部门/岗位：") + objects[unit.at + 2] + QLatin1Char('/') +
                                      objects[unit.at + 3]);
        } else {
            grid->mergeCells(0, row, shown, 1);
            grid->setCell(0, row, QStringLiteral("评委姓名：") + judges[unit.at + 1]);
        }
        // Title rows get flag "2" and header and separator rows flag "1", so they are styled apart
        // from data rows.
        setFlag(grid, row, "2");
        ++row;

        // Header row.
        if (view == 0) {
            grid->setCell(0, row, QStringLiteral("评委列表"));
            grid->setCell(1, row, QStringLiteral("权重"));
        } else {
            grid->setCell(0, row, QStringLiteral("部门"));
            if (posts) {
                grid->setCell(1, row, QStringLiteral("岗位列表"));
            } else {
                grid->setCell(1, row, QStringLiteral("岗位"));
                grid->setCell(2, row, QStringLiteral("被评人员"));
            }
        }
        for (int e = 0; e < elements; ++e)
            grid->setCell(first + e, row, headers[e]);
        grid->setCell(columns - 2, row, totalCaption);
        setFlag(grid, row, "1");
        grid->setRowHeightOf(row, headerHeight.height());
        ++row;

        // One row per judge of the object, or per object of the judge.
        for (int at : unit.rows) {
            QString judge, object;
            if (view == 0) {
                judge = judges[at];
                object = objects[unit.at];
                grid->setCell(0, row, judges[at + 2]);
                grid->setCell(1, row, judges[at + 1] + QLatin1Char('%'));
            } else {
                judge = judges[unit.at];
                object = objects[at];
                grid->setCell(0, row, objects[at + 2]);
                if (posts) {
                    grid->setCell(1, row, objects[at + 1]);
                } else {
                    grid->setCell(1, row, objects[at + 4]);
                    grid->setCell(2, row, objects[at + 1]);
                }
            }
            rw::stats::JudgeTotal total;
            for (int e = 0; e < elements; ++e) {
                // A missing score leaves its cell empty and adds nothing to the total.
                const auto value = points.constFind(
                    key(judge, elems[e * kElementStride], elems[e * kElementStride + 1], object));
                if (value == points.constEnd())
                    continue;
                grid->setCell(first + e, row, *value);
                total.add(value->toStdString());
            }
            // The total shows only when its scaled value is not zero, so a row with no scores
            // stays blank in that column.
            if (total.scaled() != 0)
                grid->setCell(columns - 2, row, QString::fromStdString(total.text()));
            ++row;
        }
    }
    return Outcome::Built;
}

// Lays out a header row and a data row for every object in the list, selected or not. The data row
// holds the judges' totals under headers naming each judge and weight, and the final score under
// the rule, with dropped totals coloured.
Outcome buildSummary(Grid* grid, const SearchLists& lists, bool posts, rw::stats::Rule rule)
{
    Public_s::Clear_asg0(grid, 1);
    const QStringList& objects = lists.stat_obj_list;
    const QStringList& judges = lists.stat_judge_list;
    const QStringList& totals = lists.stat_total_list;
    const QVector<int> objectStarts = records(objects, objectStride(posts));

    // The judges of each object in assignment order, the weight of each
    // (judge, object) as its first record gives it, and its first total.
    QHash<QString, QVector<int>> judgesOf;
    QHash<QString, QString> weightOf;
    // Assignment fields: 0 judge id, 1 weight, 2 judge name, 3 object id. The first weight of a
    // (judge, object) pair wins.
    for (int at : records(judges, kAssignmentStride)) {
        judgesOf[Trimmed(judges[at + 3])].append(at);
        const QString k = key(judges[at], judges[at + 3]);
        if (!weightOf.contains(k))
            weightOf.insert(k, Trimmed(judges[at + 1]));
    }
    // Gymnastics scoring needs at least three judges for every object. One object short of that
    // stops the whole summary, with the grid already cleared.
    if (rule == rw::stats::Rule::Gymnastics)
        for (int at : objectStarts)
            if (judgesOf.value(Trimmed(objects[at])).size() < 3)
                return Outcome::TooFewJudges;
    // This check comes after the judge count, so too few judges is reported even when there are no
    // totals.
    if (totals.size() < kTotalStride)
        return Outcome::NoData;
    QHash<QString, QString> totalOf;
    for (int at : records(totals, kTotalStride)) {
        const QString k = key(totals[at], totals[at + 1]);
        if (!totalOf.contains(k))
            totalOf.insert(k, Trimmed(totals[at + 2]));
    }

    // As many judge columns as the object with the most judges needs.
    int judgeColumns = 0;
    for (int at : objectStarts)
        judgeColumns = std::max(judgeColumns, static_cast<int>(judgesOf.value(Trimmed(objects[at])).size()));
    const int first = posts ? 2 : 3;
    // Counts the fixed columns, one per judge of the object with the most judges, the final score
    // and the flag. Posts with at most 5 judges give 9 columns: judges in 2..6, final in 7, flag
    // in 8. Objects with fewer judges leave the remaining cells blank.
    const int columns = judgeColumns + (posts ? 4 : 5);
    grid->setColCount(columns);
    for (int col = 0; col < columns; ++col) {
        int width = 90;
        if (col < first)
            width = col == 1 ? 100 : 80;
        if (col == columns - 2)
            width = 130;
        if (col == columns - 1)
            width = 0;
        grid->setColWidth(col, width);
    }
    grid->setFlagColumn(columns - 1);
    grid->setRowCount(1 + 2 * static_cast<int>(objectStarts.size()));
    separatorRow(grid);

    const QString finalCaption = rule == rw::stats::Rule::Gymnastics ? QStringLiteral("体操评分法最终分")
                                                                     : QStringLiteral("原始汇总法最终分");
    int row = 1;
    for (int at : objectStarts) {
        const QString object = Trimmed(objects[at]);
        const int header = row++, data = row++;
        grid->setCell(0, header, QStringLiteral("部门"));
        grid->setCell(0, data, objects[at + 2]);
        if (posts) {
            grid->setCell(1, header, QStringLiteral("岗位列表"));
            grid->setCell(1, data, objects[at + 1]);
        } else {
            grid->setCell(1, header, QStringLiteral("岗位"));
            grid->setCell(2, header, QStringLiteral("被评人员"));
            grid->setCell(1, data, objects[at + 3]);
            grid->setCell(2, data, objects[at + 1]);
        }
        HeaderHeight headerHeight{grid};
        std::vector<rw::stats::JudgeScore> scores;
        const QVector<int> objectJudges = judgesOf.value(object);
        for (int k = 0; k < objectJudges.size(); ++k) {
            const int j = objectJudges[k];
            const QString text = judges[j + 2] + QLatin1Char('(') + Trimmed(judges[j + 1]) + QStringLiteral(")%");
            grid->setCell(first + k, header, text);
            // Measured at the judge column width plus 2, as the final caption is at 130 plus 2.
            headerHeight.measure(90 + 2, text);
            rw::stats::JudgeScore score;
            bool whole = false;
            // A weight that isn't a whole number counts as 0.
            const qlonglong weight = weightOf.value(key(judges[j], object)).toLongLong(&whole);
            score.weight = whole ? weight : 0;
            const auto total = totalOf.constFind(key(judges[j], object));
            // A judge without a total keeps an empty total and a blank cell; summarise still
            // receives it in its place.
            if (total != totalOf.constEnd()) {
                grid->setCell(first + k, data, *total);
                score.total = total->toStdString();
            }
            scores.push_back(std::move(score));
        }
        grid->setCell(columns - 2, header, finalCaption);
        headerHeight.measure(130 + 2, finalCaption);
        setFlag(grid, header, "1");
        grid->setRowHeightOf(header, headerHeight.height());

        const rw::stats::Summary summary = rw::stats::summarise(scores, rule);
        // dropped follows the order of the object's judges, so index k is judge column first + k.
        for (size_t k = 0; k < summary.dropped.size(); ++k)
            if (summary.dropped[k])
                grid->setCellColor(first + static_cast<int>(k), data, kDropped);
        if (summary.finalScore)
            grid->setCell(columns - 2, data, QString::fromStdString(*summary.finalScore));
    }
    return Outcome::Built;
}

} // namespace SearchGrid
