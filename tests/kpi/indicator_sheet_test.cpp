// Indicator libraries as workbooks: what the window exports imports again
// into an empty database as the same list.
#include "db/backup.h"
#include "db/driver.h"
#include "fresh_database.h"
#include "kpi_api.h"
#include "python_tools.h"
#include "sheet/workbook.h"
#include "test_controls.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace rwtest;

namespace {

using Rows = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;

// The grid as the indicator window shows a list: kind "1" dimension,
// element, weight, level, definition, points, id; kind "2" with the
// summary after the element.
TestGrid windowGrid(const Strings& list, const std::string& kind)
{
    TestGrid grid;
    const bool second = kind == "2";
    grid.rows.push_back(second ? Strings{"\r评估纬度", "\r评估要素", "\r要素概述", "\r权重", "\r级别", "\r分级定义说明",
                                         "\r点值", ""}
                               : Strings{"\r评估纬度", "\r评估要素", "\r权重", "\r级别", "\r分级定义说明", "\r点值", ""});
    const size_t stride = second ? 9 : 8;
    for (size_t i = 0; i + stride <= list.size(); i += stride) {
        if (second)
            grid.rows.push_back({list[i + 1], list[i + 2], list[i + 8], list[i + 3], list[i + 4], list[i + 5],
                                 list[i + 6], list[i]});
        else
            grid.rows.push_back(
                {list[i + 1], list[i + 2], list[i + 3], list[i + 4], list[i + 5], list[i + 6], list[i]});
    }
    return grid;
}

// The list without ids (they differ between databases).
Strings withoutIds(const Strings& list, const std::string& kind)
{
    const size_t stride = kind == "2" ? 9 : 8;
    Strings out;
    for (size_t i = 0; i < list.size(); ++i)
        if (i % stride != 0 && i % stride != 7)
            out.push_back(list[i]);
    return out;
}

class IndicatorSheets : public ::testing::TestWithParam<const char*> {
protected:
    std::string kind() const { return GetParam(); }
};

TEST_P(IndicatorSheets, AnExportImportsIntoAnEmptyDatabaseAsTheSameList)
{
    FreshDatabase first;
    KpiApi kpi;
    const bool second = kind() == "2";
    // Weights other than 100 come only from a sheet.
    const std::string seed = (first.directory() / "seed.xls").string();
    Rows rows = {{"指标"}, {"标题"}};
    auto row = [&](const std::string& d, const std::string& e, const std::string& w, const std::string& l,
                   const std::string& def, const std::string& p) {
        if (second)
            rows.push_back({d, e, "概述：" + e + "\n第二行", w, l, def, p});
        else
            rows.push_back({d, e, w, l, def, p});
    };
    row("知识技能", "专业知识", "250", "1", "了解本岗位的基本知识", "20");
    row("知识技能", "专业知识", "250", "2", "熟悉\n本岗位的知识\n并能指导他人", "40");
    row("责任", "管理幅度", "100.0", "1", "无下属", "10");
    row("责任", "管理幅度", "100", "10", "下属 'x' 超过\"十\"人", "100");
    writeXlsWithXlwt(seed, rows);
    TestProgress progress;
    ASSERT_EQ(kpi.import(seed, kind(), &progress.ref), 1);
    EXPECT_EQ(progress.total, 4);
    EXPECT_EQ(progress.positions, (std::vector<int>{1, 2, 3, 4}));
    const auto safety = rw::db::safetyCopies((first.directory() / "safety").string());
    ASSERT_EQ(safety.size(), onServer() ? 0u : 1u) << "an import keeps a copy of the database first";
    if (!onServer()) {
        EXPECT_NE(safety[0].find("indicator-import"), std::string::npos);
        auto copy = rw::db::openDatabase(safety[0]);
        auto levels = copy->prepare("SELECT COUNT(*) FROM gw_srl_Data");
        ASSERT_TRUE(levels->step());
        EXPECT_EQ(levels->integer(0), 0) << "the copy holds the data before the import";
    }
    const Strings original = kpi.list(kind());
    ASSERT_EQ(original.size(), 4u * (second ? 9 : 8));
    EXPECT_EQ(original[3], "250");
    EXPECT_EQ(original[second ? 9 + 5 : 8 + 5], "熟悉\n本岗位的知识\n并能指导他人");

    TestGrid grid = windowGrid(original, kind());
    for (const char* extension : {"xls", "xlsx"}) {
        const std::string exported = (first.directory() / (std::string("out.") + extension)).string();
        ASSERT_EQ(kpi.exportGrid(&grid.ref, exported, kind()), 1);

        FreshDatabase empty;
        ASSERT_EQ(kpi.import(exported, kind()), 1);
        EXPECT_EQ(withoutIds(kpi.list(kind()), kind()), withoutIds(original, kind())) << extension;
        ASSERT_EQ(kpi.import(exported, kind()), 1);
        EXPECT_EQ(kpi.list(kind()).size(), original.size()) << "a second import adds nothing";
        EXPECT_TRUE(kpi.list(second ? "1" : "2").empty()) << "the other kind stays empty";
        setenv("RANKWISE_DB", first.file().c_str(), 1);
    }

    // An independent reader sees the sheet as the window showed it.
    const std::string xls = (first.directory() / "out.xls").string();
    const QJsonArray read = QJsonDocument::fromJson(QByteArray::fromStdString(sheetTool("rows", xls))).array();
    ASSERT_EQ(read.size(), 6);
    EXPECT_EQ(read[0].toArray()[0].toString().toStdString(), second ? "胜任力指标库" : "岗位评估指标库");
    EXPECT_EQ(read[1].toArray()[0].toString().toStdString(), "评估纬度");
    EXPECT_EQ(read[2].toArray()[0].toString().toStdString(), "知识技能");
}

INSTANTIATE_TEST_SUITE_P(Kinds, IndicatorSheets, ::testing::Values("1", "2"));

TEST(IndicatorImport, PassesOverIncompleteRowsAndSaysSo)
{
    FreshDatabase database;
    KpiApi kpi;
    const std::string path = (database.directory() / "in.xls").string();
    writeXlsWithXlwt(path, {{"岗位评估指标库"},
                            {"评估纬度", "评估要素", "权重", "级别", "分级定义说明", "点值"},
                            {"维度", "要素", "100", "1", "定义", "10"},
                            {"维度", "", "100", "2", "定义", "20"},
                            {},
                            {"维度", "要素", "100", "3.5", "定义", "30"},
                            {"维度", "要素", "100", "4", "定义", "四十"},
                            {"维度", "要素", "100", "5", "定义", "50"}});
    EXPECT_EQ(kpi.import(path, "1"), 0);
    const Strings list = kpi.list("1");
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ(list[4], "1");
    EXPECT_EQ(list[12], "5");
    EXPECT_EQ(kpi.import(path, "3"), 0);
    // What the window is told: the rows stored, and the first row (as the
    // sheet numbers it) not taken, with why.
    EXPECT_EQ(kpi.importReport(path, "1"),
              (Strings{"0", "2", "4", "评估纬度或评估要素的名称为空或包含控制字符"}));
    EXPECT_EQ(kpi.importReport((database.directory() / "none.xls").string(), "1"),
              (Strings{"0", "0", "", "文件不是可读的Excel工作簿，或超出了一份名单的大小"}));
}

TEST(IndicatorImport, AStrayCellFarBelowCostsOneRowOfProgress)
{
    FreshDatabase database;
    KpiApi kpi;
    rw::sheet::Workbook book;
    book.setText(0, 0, "岗位评估指标库");
    for (int r = 2; r < 5; ++r) {
        const std::vector<std::string> cells = {"维度", "要素", "100", std::to_string(r), "定义", "10"};
        for (int c = 0; c < 6; ++c)
            book.setText(r, c, cells[size_t(c)]);
    }
    book.setText(1'048'575, 0, "维度"); // the last row a sheet has
    const std::string path = (database.directory() / "stray.xlsx").string();
    ASSERT_TRUE(rw::sheet::saveXlsx(book, path));
    TestProgress progress;
    EXPECT_EQ(kpi.importReport(path, "1", &progress.ref),
              (Strings{"0", "3", "1048576", "缺少分级定义说明或要素概述"}));
    EXPECT_EQ(progress.total, 4);
    EXPECT_EQ(progress.positions, (std::vector<int>{1, 2, 3, 4}));
}

} // namespace

// The import writes in steps: a level named twice in one file is one level
// with what the later row says, and a row the database refuses in a later
// step ends the import with every row before it stored.
TEST(IndicatorImport, ALevelNamedAgainIsOneLevelAndARefusedRowKeepsTheRowsBeforeIt)
{
    FreshDatabase database;
    KpiApi kpi;
    const std::string path = (database.directory() / "in.xls").string();
    // More rows than one step writes; the refused one lies in a later step.
    constexpr int kRows = 4200, kRefused = 2700;
    Rows rows = {{"岗位评估指标库"}, {"评估纬度", "评估要素", "权重", "级别", "分级定义说明", "点值"}};
    for (int i = 0; i < kRows; ++i)
        rows.push_back({"维度" + std::to_string(i / 100), "要素" + std::to_string(i / 5), "100",
                        std::to_string(i % 5 + 1), i == kRefused ? "坏" : "定义" + std::to_string(i), "10"});
    rows.push_back({"维度0", "要素0", "300", "1", "新定义", "15"});
    writeXlsWithXlwt(path, rows);

    refuseInserts(database.file(), "gw_srl_Data", "NEW.dy = '坏'");
    TestProgress progress;
    EXPECT_EQ(kpi.importReport(path, "1", &progress.ref),
              (Strings{"0", std::to_string(kRefused), std::to_string(kRefused + 3), "无法保存"}));
    std::vector<int> expected;
    for (int i = 1; i <= kRefused + 1; ++i)
        expected.push_back(i);
    EXPECT_EQ(progress.positions, expected);
    EXPECT_EQ(kpi.list("1").size(), size_t(kRefused) * 8);

    allowInserts(database.file(), "gw_srl_Data");
    EXPECT_EQ(kpi.importReport(path, "1"), (Strings{"1", std::to_string(kRows + 1), "", ""}));
    const Strings list = kpi.list("1");
    ASSERT_EQ(list.size(), size_t(kRows) * 8) << "the level named again is the same level";
    EXPECT_EQ((Strings{list[2], list[3], list[4], list[5], list[6]}), (Strings{"要素0", "300", "1", "新定义", "15"}));
}

// An element's weight (and, for competencies, its summary) is the last a
// sheet gives it, whether the element is new, made by an earlier import or
// changed back and forth within one file.
TEST(IndicatorImport, AnElementKeepsTheLastWeightAndSummaryItsRowsGive)
{
    FreshDatabase database;
    KpiApi kpi;
    const std::string first = (database.directory() / "first.xls").string();
    const std::string second = (database.directory() / "second.xls").string();
    const Strings heading = {"评估纬度", "评估要素", "要素概述", "权重", "级别", "分级定义说明", "点值"};
    writeXlsWithXlwt(first, {{"胜任力指标库"},
                             heading,
                             {"维度", "甲", "概述一", "100", "1", "定义", "10"},
                             {"维度", "乙", "概述一", "100", "1", "定义", "10"}});
    writeXlsWithXlwt(second, {{"胜任力指标库"},
                              heading,
                              {"维度", "甲", "概述二", "300", "2", "定义", "20"},
                              {"维度", "甲", "概述一", "100", "3", "定义", "30"},
                              {"维度", "乙", "概述二", "250", "2", "定义", "20"},
                              {"维度", "丙", "概述一", "100", "1", "定义", "10"},
                              {"维度", "丙", "概述三", "400", "2", "定义", "20"}});
    ASSERT_EQ(kpi.import(first, "2"), 1);
    ASSERT_EQ(kpi.import(second, "2"), 1);
    // Each element's weight and summary, from every level of it listed.
    std::map<std::string, std::set<std::pair<std::string, std::string>>> held;
    const Strings list = kpi.list("2");
    ASSERT_EQ(list.size(), 7u * 9);
    for (size_t i = 0; i < list.size(); i += 9)
        held[list[i + 2]].insert({list[i + 3], list[i + 8]});
    using Held = std::set<std::pair<std::string, std::string>>;
    EXPECT_EQ(held["甲"], (Held{{"100", "概述一"}}));
    EXPECT_EQ(held["乙"], (Held{{"250", "概述二"}}));
    EXPECT_EQ(held["丙"], (Held{{"400", "概述三"}}));
}
