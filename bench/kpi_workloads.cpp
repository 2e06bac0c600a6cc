/*
 * Times the post-evaluation indicator import from a generated .xls, and the listing of the
 * imported levels, each against a direct SQLCipher version of the same statements. Two rounds each
 * import into a new library database and, separately, into a raw file the library first creates;
 * the fastest time of each kind is kept. The second round's library database is the one listed
 * afterwards. In the server pass the import also gets a COPY line, and the list takes its floor
 * from the embedded line of the same name.
 */
#include "kpi_workloads.h"

#include "copy_floor.h"
#include "raw_engine.h"
#include "sheet/reader.h"
#include "sheet/workbook.h"

#include <stdexcept>

namespace rwbench {

namespace {

using Strings = std::vector<std::string>;

// A post-evaluation library: dimensions of elements of five levels each.
void writeIndicatorSheet(const std::string& path, int levels)
{
    // Row 0 holds a title and row 1 the six headings, with data from row 2. Every five levels
    // share an element and every 20 elements a dimension: i = 107 gives element index 21, level 3,
    // dimension 2, element name number 22, weight 50 and points 60.
    rw::sheet::Workbook book;
    book.setText(0, 0, "岗位评估指标库");
    const char* headings[] = {"评估纬度", "评估要素", "权重", "级别", "分级定义说明", "点值"};
    for (int c = 0; c < 6; ++c)
        book.setText(1, c, headings[c]);
    for (int i = 0; i < levels; ++i) {
        const int element = i / 5, level = i % 5 + 1;
        const int row = i + 2;
        book.setText(row, 0, "维度" + std::to_string(element / 20 + 1));
        book.setText(row, 1, "要素" + std::to_string(element + 1));
        book.setText(row, 2, std::to_string(50 + element % 7 * 10));
        book.setText(row, 3, std::to_string(level));
        book.setText(row, 4, "第" + std::to_string(level) + "级：能够独立完成本要素所要求的工作，并对结果负责。");
        book.setText(row, 5, std::to_string(level * 20));
    }
    std::string error;
    if (!rw::sheet::saveXls(book, path, &error))
        throw std::runtime_error("cannot write the indicator sheet: " + error);
}

// Answers the id of the row matching the owner and name. When the find answers 0, it inserts the
// row and runs the find again to learn the new id. With withWeight, the insert also binds the
// weight and an empty text as its third and fourth values. An id of 0 is taken as no row.
std::int64_t findOrAdd(RawDatabase& db, const char* find, const char* add, std::int64_t owner, const std::string& name,
                       std::int64_t weight, bool withWeight)
{
    sqlite3_stmt* s = db.statement(find);
    bindInteger(s, 1, owner);
    bindText(s, 2, name);
    if (const std::int64_t id = db.integer(s))
        return id;
    s = db.statement(add);
    bindInteger(s, 1, owner);
    bindText(s, 2, name);
    if (withWeight) {
        bindInteger(s, 3, weight);
        bindText(s, 4, "");
    }
    stepRow(s);
    s = db.statement(find);
    bindInteger(s, 1, owner);
    bindText(s, 2, name);
    return db.integer(s);
}

// The indicator import's merge, statement for statement.
void rawImport(RawDatabase& db, const std::string& sheet)
{
    // The data starts at row 2, past the title and heading rows.
    rw::sheet::Table table;
    if (!rw::sheet::readFirstSheet(sheet, table))
        throw std::runtime_error("cannot read the indicator sheet");
    // One immediate transaction covers the whole import, with a savepoint around each row.
    db.run("BEGIN IMMEDIATE");
    for (size_t r = 2; r < table.rowCount(); ++r) {
        db.run("SAVEPOINT import_row");
        // The weight, level and points cells must be integers; std::stoll throws on one that is
        // not.
        const std::int64_t weight = std::stoll(table.cell(r, 2));
        const std::int64_t level = std::stoll(table.cell(r, 3));
        const std::int64_t points = std::stoll(table.cell(r, 5));
        const std::int64_t dimension = findOrAdd(db, "SELECT id FROM wd WHERE bs = ? AND wdname = ?",
                                                 "INSERT INTO wd (bs, wdname) VALUES (?, ?)", 1, table.cell(r, 0), 0,
                                                 false);
        const std::int64_t element =
            findOrAdd(db, "SELECT id FROM ys WHERE wdid = ? AND ysname = ?",
                      "INSERT INTO ys (wdid, ysname, qz, gs) VALUES (?, ?, ?, ?)", dimension, table.cell(r, 1), weight,
                      true);
        // The weight is set even on an element just inserted with it, so an element already
        // present takes the weight of its latest row.
        sqlite3_stmt* s = db.statement("UPDATE ys SET qz = ? WHERE id = ?");
        bindInteger(s, 1, weight);
        bindInteger(s, 2, element);
        stepRow(s);
        s = db.statement("SELECT id FROM gw_srl_Data WHERE ysid = ? AND jb = ?");
        bindInteger(s, 1, element);
        bindInteger(s, 2, level);
        // An existing level of this element is updated in place, with its id as the sixth value;
        // otherwise the level is inserted. Both statements take the same five values in the same
        // order, bound after the branch.
        if (const std::int64_t id = db.integer(s)) {
            s = db.statement("UPDATE gw_srl_Data SET msid = ?, ysid = ?, jb = ?, dy = ?, dz = ? WHERE id = ?");
            bindInteger(s, 6, id);
        } else {
            s = db.statement("INSERT INTO gw_srl_Data (bs, msid, ysid, jb, dy, dz) VALUES (1, ?, ?, ?, ?, ?)");
        }
        bindInteger(s, 1, dimension);
        bindInteger(s, 2, element);
        bindInteger(s, 3, level);
        bindText(s, 4, table.cell(r, 4));
        bindInteger(s, 5, points);
        stepRow(s);
        db.run("RELEASE SAVEPOINT import_row");
    }
    db.run("COMMIT");
}

Strings rawList(RawDatabase& db)
{
    Strings out;
    sqlite3_stmt* s = db.statement(
        "SELECT d.id, w.wdname, y.ysname, y.qz, d.jb, d.dy, d.dz, y.id AS ysid, y.gs"
        " FROM gw_srl_Data d INNER JOIN ys y ON d.ysid = y.id INNER JOIN wd w ON y.wdid = w.id"
        " WHERE w.bs = ? ORDER BY w.id, y.id, d.jb, d.id");
    // Only dimensions with bs 1, the value the import gives them.
    bindInteger(s, 1, 1);
    while (stepRow(s))
        for (int c = 0; c < 8; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            out.emplace_back(text ? text : "");
        }
    return out;
}

} // namespace

void runIndicatorWorkloads(const Options& options, Report& report)
{
    Scratch scratch;
    // The quick run imports 100 levels and the full run 5,000.
    const int levels = options.quick ? 100 : 5'000;
    const std::string sheet = scratch.file("indicators.xls");
    writeIndicatorSheet(sheet, levels);
    auto& kpi = library("kpi");
    auto* import = kpi.fn<int(const RwProgress*, const RwGrid*, const char*, const char*)>("Load_kpi_Excel");
    auto* list = kpi.fn<RwList*(const char*, const char*, const char*)>("Get_kpi_Bydata");

    double time = 1e300, floor = 1e300;
    std::string database;
    for (int run = 1; run <= 2; ++run) {
        database = scratch.database("kpi" + std::to_string(run));
        const std::string raw = scratch.file("kpi-raw-" + std::to_string(run) + ".db");
        useDatabase(raw);
        kpi.take(list("", "", "1")); // creates the file with its tables
        {
            RawDatabase rawDatabase(raw);
            // The braces close the raw connection before the library opens its database.
            floor = std::min(floor, seconds([&] { rawImport(rawDatabase, sheet); }));
        }
        useDatabase(database);
        kpi.take(list("", "", "1")); // opened and keyed before the clock, as the floor is
        int answer = 0;
        // The import answers 1 on success; no progress or grid object is passed. Each round starts
        // on an empty database, so both rounds time a first import.
        time = std::min(time, seconds([&] { answer = import(nullptr, nullptr, sheet.c_str(), "1"); }));
        if (answer != 1)
            throw std::runtime_error("the indicator import failed");
    }
    report.add({"import " + withThousands(levels) + " indicator levels (.xls)", time, floor, "<= 3x the floor",
                time <= 3 * floor});
    {
        // The rows this import leaves, built by formula rather than read back, with ids counted
        // from 1 in insert order. For example, 5,000 levels give 1,000 elements and (1,000 + 19) /
        // 20 = 50 dimensions. Level row r points at dimension r / 100 + 1 and element r / 5 + 1.
        const long elements = levels / 5;
        CopyTable dimensions{"wd", {"bs", "wdname"}, (elements + 19) / 20,
                             [](long r, size_t c) { return c ? "维度" + std::to_string(r + 1) : std::string("1"); }};
        CopyTable elementRows{"ys", {"wdid", "ysname", "qz"}, elements, [](long r, size_t c) {
                                  const std::string values[] = {std::to_string(r / 20 + 1), "要素" + std::to_string(r + 1),
                                                                std::to_string(50 + r % 7 * 10)};
                                  return values[c];
                              }};
        CopyTable levelRows{"gw_srl_Data", {"bs", "msid", "ysid", "jb", "dy", "dz"}, levels, [](long r, size_t c) {
                                const std::string values[] = {
                                    "1", std::to_string(r / 100 + 1), std::to_string(r / 5 + 1), std::to_string(r % 5 + 1),
                                    "第" + std::to_string(r % 5 + 1) + "级：能够独立完成本要素所要求的工作，并对结果负责。",
                                    std::to_string((r % 5 + 1) * 20)};
                                return values[c];
                            }};
        addCopyLine(report, "import " + withThousands(levels) + " indicator levels (.xls)", time,
                    {dimensions, elementRows, levelRows});
    }

    Strings levelsList;
    // Five runs against the second round's database, which useDatabase still names.
    const double listTime = bestOf(5, [&] { levelsList = kpi.take(list("", "", "1")); });
    double listFloor = 0;
    // A direct read only works on a SQLCipher file; it must equal the library's answer string for
    // string.
    if (!onServer()) {
        RawDatabase raw(database);
        Strings direct;
        listFloor = bestOf(5, [&] { direct = rawList(raw); });
        if (direct != levelsList)
            throw std::runtime_error("the indicator list differs from the direct read");
    }
    // Eight strings per level are expected: 5,000 levels give 40,000.
    if (levelsList.size() != size_t(levels) * 8)
        throw std::runtime_error("the indicator list is incomplete");
    report.add({"indicator list, " + withThousands(levels) + " levels", listTime, listFloor, "<= 3x the floor",
                listTime <= 3 * listFloor});
}

} // namespace rwbench
