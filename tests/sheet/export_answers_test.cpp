// The exports of grids answer truthfully: a file that a spreadsheet program
// could not open, or no file name at all, is answered with 0 and leaves no
// file; what is written reads back as it was.
#include "fresh_database.h"
#include "library.h"
#include "python_tools.h"
#include "test_controls.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

using namespace rwtest;

namespace {

namespace fs = std::filesystem;

std::string repeated(const std::string& piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// An export of a grid: writes it to the named file, answering 1 or 0.
struct Export {
    const char* what;
    std::function<int(const TestGrid& grid, const char* file)> write;
    size_t column; // the grid column whose text lands in the sheet's first data row
};

const std::vector<Export>& exports()
{
    static Library emp("emp"), kpi("kpi"), iquery("Iquery");
    static const std::vector<Export> all = {
        {"staff list",
         [](const TestGrid& g, const char* file) {
             return emp.fn<int(const RwGrid*, const char*, const char*)>("dc_excel")(&g.ref, file, "1");
         },
         0},
        {"indicators",
         [](const TestGrid& g, const char* file) {
             return kpi.fn<int(const RwGrid*, const char*, const char*)>("kpi_dc_excel")(&g.ref, file, "1");
         },
         0},
        {"statistics",
         [](const TestGrid& g, const char* file) {
             return iquery.fn<int(const RwGrid*, const char*, const char*, const char*, int, const char*)>(
                 "pg_dc_excel")(&g.ref, file, "岗位评估项目：项目", "1", 0, "1");
         },
         0},
    };
    return all;
}

struct TextCase {
    const char* what;
    std::string text;
    bool written;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.what; }

const TextCase kTexts[] = {
    {"plain", "维度", true},
    {"32,767 characters", repeated("职", 32'767), true},
    {"32,767 characters beyond the first plane", repeated("\xF0\x9F\x98\x80", 16'383), true},
    {"32,768 characters", repeated("职", 32'768), false},
    {"16,384 characters beyond the first plane", repeated("\xF0\x9F\x98\x80", 16'384), false},
    {"a stray byte", "维度\xFF", false},
    {"a cut sequence", "维度\xE9\x83", false},
};

// A grid of seven columns: headings, then one row whose every cell holds
// the text.
TestGrid gridWith(const std::string& text)
{
    TestGrid grid;
    grid.rows.push_back(std::vector<std::string>(7, "\r标题"));
    grid.rows.push_back(std::vector<std::string>(7, text));
    return grid;
}

class ExportedText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ExportedText, IsWrittenWholeOrNotAtAll)
{
    const TextCase& c = GetParam();
    FreshDatabase scratch;
    const TestGrid grid = gridWith(c.text);
    for (const Export& e : exports()) {
        for (const char* extension : {".xls", ".xlsx"}) {
            SCOPED_TRACE(std::string(e.what) + extension);
            const std::string file = (scratch.directory() / (std::string("out") + extension)).string();
            EXPECT_EQ(e.write(grid, file.c_str()), c.written ? 1 : 0);
            EXPECT_EQ(fs::exists(file), c.written);
            if (c.written) {
                // Read by an independent reader (xlrd, openpyxl), as a
                // spreadsheet program would.
                const QJsonArray rows =
                    QJsonDocument::fromJson(QByteArray::fromStdString(sheetTool("rows", file))).array();
                bool found = false;
                for (const QJsonValue row : rows)
                    for (const QJsonValue cell : row.toArray())
                        found = found || cell.toString().toStdString() == c.text;
                EXPECT_TRUE(found) << "the text reads back whole";
                fs::remove(file);
            }
            for (const auto& entry : fs::directory_iterator(scratch.directory()))
                EXPECT_EQ(entry.path().filename().string().find("out"), std::string::npos)
                    << "left behind: " << entry.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ExportedText, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextCase>& param) {
                             return "case" + std::to_string(param.index);
                         });

TEST(ExportedFile, NeedsAName)
{
    FreshDatabase scratch;
    const fs::path before = fs::current_path();
    fs::current_path(scratch.directory()); // where a nameless file would land
    const TestGrid grid = gridWith("维度");
    for (const Export& e : exports()) {
        for (const char* name : {static_cast<const char*>(nullptr), "", "  "})
            EXPECT_EQ(e.write(grid, name), 0) << e.what << " [" << (name ? name : "NULL") << "]";
    }
    EXPECT_TRUE(fs::is_empty(scratch.directory()));
    fs::current_path(before);
}

} // namespace
