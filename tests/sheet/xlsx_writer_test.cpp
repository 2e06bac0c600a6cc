// .xlsx written by us, checked by openpyxl and by our own reader.
#include "fresh_database.h"
#include "python_tools.h"
#include "sheet/reader.h"
#include "sheet/workbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using rw::sheet::Format;

// One sheet holding every feature the first test checks. Row 0 is merged over columns 0–2 and
// formatted as a title. Row 1 holds text "8001" marked with the text format "@", the number 3.5,
// and a two-line text that wraps in column 2, which is widened to 55.
rw::sheet::Workbook sampleBook()
{
    rw::sheet::Workbook book("人员");
    book.merge(0, 0, 0, 2);
    book.setRowHeight(0, 25);
    // The format covers all three merged cells, not just A1, so C1, the right end of the merge,
    // also carries the borders the test reads back.
    book.formatRange(0, 0, 0, 2, [](Format& f) {
        f.fill = rw::sheet::Colour{0xA6, 0xCA, 0xF0};
        f.bold = true;
        f.fontSize = 16;
        f.border = true;
        f.hAlign = rw::sheet::HAlign::Centre;
        f.vAlign = rw::sheet::VAlign::Centre;
    });
    book.setText(0, 0, "人员设置");
    book.setText(1, 0, "8001");
    // Without the "@" format, a reader could take "8001" for a number; the test expects both the
    // format and the text value on A2.
    book.format(1, 0).numberFormat = "@";
    book.setNumber(1, 1, 3.5);
    book.setText(1, 2, "第一行\n第二行");
    book.format(1, 2).wrap = true;
    book.setColumnWidth(2, 55);
    return book;
}

TEST(XlsxWriter, WritesWhatOpenpyxlReadsBack)
{
    rwtest::FreshDatabase scratch;
    const std::string path = (scratch.directory() / "out.xlsx").string();
    std::string error;
    // ASSERT stops the test here so nothing tries to inspect a file that was never written; the
    // writer's error text is shown with the failure.
    ASSERT_TRUE(rw::sheet::saveXlsx(sampleBook(), path, &error)) << error;

    // The inspector answers in JSON with 1-based row keys and column letters, so row 0 is looked
    // up as "1" and column 2 as "C".
    const QJsonObject info =
        QJsonDocument::fromJson(QByteArray::fromStdString(rwtest::sheetTool("inspect-xlsx", path))).object();
    EXPECT_EQ(info["merges"].toArray().first().toString(), "A1:C1");
    EXPECT_DOUBLE_EQ(info["heights"].toObject()["1"].toDouble(), 25);
    EXPECT_NEAR(info["widths"].toObject()["C"].toDouble(), 55, 1);
    const QJsonObject cells = info["cells"].toObject();
    const QJsonObject title = cells["A1"].toObject();
    EXPECT_EQ(title["value"].toString(), "人员设置");
    // sampleBook never sets a font, so the writer must supply 宋体 on its own.
    EXPECT_EQ(title["font"].toString(), "宋体");
    EXPECT_TRUE(title["bold"].toBool());
    EXPECT_DOUBLE_EQ(title["size"].toDouble(), 16);
    EXPECT_EQ(title["fill"].toString(), "A6CAF0");
    EXPECT_EQ(title["border"].toString(), "thin");
    EXPECT_EQ(title["halign"].toString(), "center");
    EXPECT_EQ(title["valign"].toString(), "center");
    // The right end of the merged title keeps its outer borders.
    const QJsonArray end = cells["C1"].toObject()["borders"].toArray();
    EXPECT_EQ(end[1].toString(), "thin");
    EXPECT_EQ(end[2].toString(), "thin");
    EXPECT_EQ(end[3].toString(), "thin");
    EXPECT_EQ(cells["A2"].toObject()["format"].toString(), "@");
    EXPECT_EQ(cells["A2"].toObject()["value"].toString(), "8001");
    EXPECT_EQ(cells["B2"].toObject()["value"].toString(), "3.5");
    EXPECT_TRUE(cells["C2"].toObject()["wrap"].toBool());

    rw::sheet::Table table;
    ASSERT_TRUE(rw::sheet::readFirstSheet(path, table));
    // Our reader gives the merged cells B1 and C1 as empty strings, the number back as "3.5", and
    // keeps the line break inside C2.
    EXPECT_EQ(table.rows(), (std::vector<std::vector<std::string>>{{"人员设置", "", ""}, {"8001", "3.5", "第一行\n第二行"}}));
}

TEST(XlsxWriter, FailureLeavesNoFile)
{
    rwtest::FreshDatabase scratch;
    // The parent directory does not exist, so the save cannot succeed.
    const std::string path = (scratch.directory() / "missing-dir" / "out.xlsx").string();
    std::string error;
    EXPECT_FALSE(rw::sheet::saveXlsx(sampleBook(), path, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    // The scratch directory stays empty, so the failed save left neither the target nor any side
    // file behind.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.directory()));
}

} // namespace
