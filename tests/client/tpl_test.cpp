// The template list, its editor and the indicator picker, driven through
// their buttons against the real libraries.
#include "Public_s.h"
#include "TFrmLst.h"
#include "TFrm_add_tpl.h"
#include "TFrm_gw_emp_tpl.h"
#include "TFrm_load_kpi.h"
#include "TFrm_s_tpl.h"
#include "client_support.h"
#include "emp_api.h"
#include "fresh_database.h"
#include "grid.h"
#include "kpi_api.h"
#include "library_handles.h"
#include "login_state.h"
#include "messages.h"
#include "prj_api.h"
#include "program_paths.h"
#include "python_tools.h"
#include "tpl_api.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using rw::client::Messages;
using Row = rwtest::TplApi::Row;

class TplTest : public QObject, private rwtest::LibraryHandles {
    Q_OBJECT
private slots:
    void initTestCase() { rwtest::setUpClient(); }
    void init()
    {
        openLibraries();
    }
    void cleanup()
    {
        shell.reset();
        closeLibraries();
    }

    void theShellDocksBothTemplateLists()
    {
        LoginState::cur_userid.clear();
        TFrmLst lst;
        lst.Edit1->setText("1");
        lst.show();
        for (const auto& [entry, kind] : {std::pair{"RzPanel13", "1"}, std::pair{"RzPanel26", "2"}}) {
            lst.entryClick(entry);
            auto* window = qobject_cast<TFrm_gw_emp_tpl*>(lst.dockedWindow());
            QVERIFY(window);
            QCOMPARE(window->kind(), QString(kind));
            QTRY_COMPARE(window->asg->colCount(), 4);
        }
    }

    void theListShowsEachDimensionAndElementOnce()
    {
        QCOMPARE(tpl->save("甲模板", "", "1", postRows()), 1);
        QCOMPARE(tpl->save("乙模板", "", "1", {{"纬度", "要素", "", "1000", "1", "定义", "1", ""}}), 1);
        TFrm_gw_emp_tpl* list = open("1");
        QCOMPARE(list->asg->cell(0, 0), QString("\r模板名称"));
        QCOMPARE(status(list), QString("共：2条数据"));
        QCOMPARE(list->asg->cell(0, 1), QString("甲模板"));
        QCOMPARE(list->asg->cell(1, 1), QString("知识技能,责任"));
        QCOMPARE(list->asg->cell(2, 1), QString("专业知识,管理幅度"));
        QCOMPARE(list->asg->cell(3, 1), QString::fromStdString(tpl->idOf("甲模板", "1")));
        QVERIFY(list->asg->isColumnHidden(3));
        QCOMPARE(list->asg->rowHeightOf(1), 21);
        rwtest::saveScreenshot(shell.get(), "template-list");

        // The search narrows, a refresh shows all again.
        list->ToolButton5Click();
        auto* search = list->findChild<TFrm_s_tpl*>();
        search->RzEdit1->setText("乙");
        search->RzGlyphStatus3Click();
        QTRY_VERIFY(!list->findChild<TFrm_s_tpl*>());
        QCOMPARE(status(list), QString("共：1条数据"));
        QCOMPARE(list->asg->cell(1, 1), QString("纬度"));
    }

    void anEmptyListHasOneEmptyRow()
    {
        TFrm_gw_emp_tpl* list = open("2");
        QCOMPARE(list->asg->rowCount(), 2);
        QCOMPARE(status(list), QString("共：0条数据"));
    }

    void theSaveChecksComeInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QStringList>>("rows"); // dimension, element, weight, level, definition, points
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("currentCol");
        QTest::addColumn<int>("currentRow");
        const QStringList good1{"维", "要素甲", "600", "1", "定义", "1"};
        const QStringList good2{"维", "要素乙", "400", "1", "定义", "1"};
        QTest::newRow("name") << " " << QList<QStringList>{good1, good2} << "模板名称不能为空！" << -1 << -1;
        QTest::newRow("a zero-width name") << "\u200B" << QList<QStringList>{good1, good2}
                                           << "名称不能为空或包含控制字符！" << -1 << -1;
        QTest::newRow("a control character in an element")
            << "模板" << QList<QStringList>{good1, {"维", "要素\u0001乙", "400", "1", "定义", "1"}}
            << "名称不能为空或包含控制字符！" << 2 << 2;
        QTest::newRow("empty cell") << "模板" << QList<QStringList>{good1, {"维", "要素乙", "400", "1", " ", "1"}}
                                    << "请完善模板内容！" << 5 << 2;
        QTest::newRow("last duplicate")
            << "模板"
            << QList<QStringList>{good1, {"维", "要素甲", "600", "1", "别的", "1"}, good2,
                                  {"维", "要素乙", "400", "1", "又一个", "2"}}
            << "【评估纬度】-【维】\r\n\r\n【评估要素】-【要素乙】\r\n\r\n【级别】-【1】\r\n\r\n存在重复，请检查！" << -1 << -1;
        QTest::newRow("weights as text")
            << "模板" << QList<QStringList>{good1, {"维", "要素甲", "600.0", "2", "定义", "1"}, good2}
            << "【评估纬度】-【维】\r\n\r\n【评估要素】-【要素甲】\r\n\r\n权重不一致，请检查！" << -1 << -1;
        QTest::newRow("a weight that is no whole number")
            << "模板" << QList<QStringList>{{"维", "要素甲", "600.0", "1", "定义", "1"}, good2}
            << "【评估纬度】-【维】\r\n\r\n【评估要素】-【要素甲】\r\n\r\n权重应为0到1000之间的整数，请检查！" << -1 << -1;
        QTest::newRow("total") << "模板" << QList<QStringList>{good1, {"维", "要素乙", "401", "1", "定义", "1"}}
                               << "项目权重之和不为1000，请检查！" << -1 << -1;
    }
    void theSaveChecksComeInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, message);
        QFETCH(int, currentCol);
        QFETCH(int, currentRow);
        TFrm_gw_emp_tpl* list = open("1");
        TFrm_add_tpl* editor = openEditor(list, false);
        editor->RzEdit1->setText(name);
        for (int r = 0; r < rows.size(); ++r) {
            const int row = r == 0 ? 1 : editor->asg->addRow();
            for (int c = 0; c < rows[r].size(); ++c)
                editor->asg->setCell(c + 1, row, rows[r][c]);
        }
        editor->RzGlyphStatus3Click();
        QCOMPARE(Messages::last().text, message);
        QCOMPARE(Messages::last().title, QString("系统提示"));
        if (currentCol >= 0) {
            QCOMPARE(editor->asg->currentColumn(), currentCol);
            QCOMPARE(editor->asg->currentRowNumber(), currentRow);
        }
        QVERIFY(editor->isEnabled());
        QVERIFY(tpl->names("", "1").empty());
        delete editor;
    }

    void aTemplateMadeInThePickerReloadsAsSaved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("job evaluation") << "1";
        QTest::newRow("competency") << "2";
    }
    void aTemplateMadeInThePickerReloadsAsSaved()
    {
        QFETCH(QString, kind);
        seedIndicators(kind);
        TFrm_gw_emp_tpl* list = open(kind);
        TFrm_add_tpl* editor = openEditor(list, false);
        TFrm_load_kpi* picker = openPicker(editor);
        QCOMPARE(picker->asg1->rowCount(), 5); // four levels
        picker->asg1->selectRows({1, 2, 3, 4});
        picker->Image2Click();
        QCOMPARE(picker->asg2->rowCount(), 5);
        picker->RzGlyphStatus3Click();
        QCOMPARE(editor->asg->rowCount(), 5);
        const auto columns = editor->layout();
        QCOMPARE(editor->asg->cell(columns.definition, 2), QString("熟悉\n并能指导"));
        QVERIFY(!editor->asg->cell(columns.indicator, 1).isEmpty());
        QVERIFY(editor->asg->isColumnHidden(columns.indicator));
        editor->RzEdit1->setText("模板甲");
        const QVector<QVector<QByteArray>> before = editor->asg->snapshot();
        save(list, editor);
        QCOMPARE(status(list), QString("共：1条数据"));

        // Edited again: the same cells in the same order, indicator ids aside.
        list->asg->selectRow(1);
        TFrm_add_tpl* again = openEditor(list, true);
        QCOMPARE(again->RzGroupBox1->title(), QString("修改"));
        QCOMPARE(again->RzEdit1->text(), QString("模板甲"));
        const QVector<QVector<QByteArray>> after = again->asg->snapshot();
        QCOMPARE(after.size(), before.size());
        for (int r = 1; r < after.size(); ++r)
            for (int c = 1; c <= columns.lastShown(); ++c)
                QCOMPARE(after[r][c], before[r][c]);
        if (kind == "2")
            QCOMPARE(again->asg->cell(columns.summary, 1), QString("能听懂他人"));
        QCOMPARE(again->asg->rowHeightOf(2), kind == "1" ? 32 : 38);
        // Saved again unchanged, then renamed.
        again->RzEdit1->setText("模板乙");
        save(list, again);
        QCOMPARE(list->asg->cell(0, 1), QString("模板乙"));
        QCOMPARE(tpl->items(kind.toStdString()).size(), size_t(40));
    }

    void renamingKeepsOwnNameAndRefusesAnothers()
    {
        QCOMPARE(tpl->save("甲", "", "1", postRows()), 1);
        QCOMPARE(tpl->save("乙", "", "1", postRows()), 1);
        QCOMPARE(tpl->save("乙", "", "2", {{"纬", "要", "概述", "1000", "1", "定义", "1", ""}}), 1);
        TFrm_gw_emp_tpl* list = open("1");
        list->asg->selectRow(1);
        TFrm_add_tpl* editor = openEditor(list, true);
        editor->RzEdit1->setText("乙");
        Messages::setNextAnswers({true});
        QSignalSpy done(editor, &TFrm_add_tpl::requestDone);
        editor->RzGlyphStatus3Click();
        QTRY_COMPARE(done.size(), 1); // the name check
        QCOMPARE(Messages::last().text, QString("模板已经存在！"));
        QVERIFY(editor->isEnabled());
        editor->RzEdit1->setText("甲");
        save(list, editor); // its own name
        QCOMPARE(tpl->names("", "1").size(), size_t(4));
    }

    void aScoredTemplateChangesOnlyAsACopy()
    {
        QCOMPARE(tpl->save("模板", "", "1", postRows()), 1);
        scoreOn(tpl->idOf("模板", "1"));
        TFrm_gw_emp_tpl* list = open("1");
        list->asg->selectRow(1);
        TFrm_add_tpl* editor = openEditor(list, true);
        QVERIFY(editor->RzGlyphStatus4->isVisibleTo(editor));
        rwtest::saveScreenshot(editor, "template-editor-save-as");
        const auto columns = editor->layout();
        editor->asg->setCell(columns.points, 1, "100");

        Messages::setNextAnswers({true});
        QSignalSpy done(editor, &TFrm_add_tpl::requestDone);
        editor->RzGlyphStatus3Click();
        QTRY_COMPARE(done.size(), 2); // the name check, then the save
        QCOMPARE(Messages::last().text, QString("模板已有评估打分，只能修改名称和文字说明；要改变要素、权重、级别或点值，"
                                                "请改用新名称“另存为”新模板！"));
        QVERIFY(editor->isEnabled());
        const rwtest::Strings stored = tpl->items("1");
        QCOMPARE(stored[8], "10");

        // 另存为 under the same name: the name is taken.
        Messages::setNextAnswers({true});
        editor->saveAsNew();
        QCOMPARE(Messages::shown().at(Messages::shown().size() - 1).text, QString("确定要另存为新模板吗？"));
        QTRY_COMPARE(done.size(), 3);
        QCOMPARE(Messages::last().text, QString("模板已经存在！"));
        // Under a new one: a second template, the first as it was.
        editor->RzEdit1->setText("模板（新）");
        Messages::setNextAnswers({true});
        QSignalSpy reloaded(list, &TFrm_gw_emp_tpl::requestDone);
        editor->saveAsNew();
        QVERIFY(reloaded.wait(5000));
        QTRY_VERIFY(!list->findChild<TFrm_add_tpl*>());
        QCOMPARE(tpl->items("1").size(), size_t(60));
        QCOMPARE(tpl->items("1")[8], "10");
        QCOMPARE(tpl->itemsOf("1", tpl->idOf("模板（新）", "1"))[8], "100");
        QCOMPARE(status(list), QString("共：2条数据"));
    }

    void aStaleEditorIsRefusedAndReloads()
    {
        QCOMPARE(tpl->save("模板", "", "1", postRows()), 1);
        const std::string id = tpl->idOf("模板", "1");
        TFrm_gw_emp_tpl* list = open("1");
        list->asg->selectRow(1);
        TFrm_add_tpl* editor = openEditor(list, true);
        const auto columns = editor->layout();
        editor->asg->setCell(columns.definition, 1, "我的修改");
        // Another administrator changes a definition meanwhile.
        std::vector<Row> theirs = postRows();
        theirs[2].definition = "他的修改";
        QCOMPARE(tpl->save("模板", id, "1", theirs), 1);

        Messages::setNextAnswers({true, true}); // save; then reload
        QSignalSpy done(editor, &TFrm_add_tpl::requestDone);
        editor->RzGlyphStatus3Click();
        QTRY_COMPARE(done.size(), 3); // the name check, the save, the reload
        QCOMPARE(Messages::shown().at(Messages::shown().size() - 2).text,
                 QString("模板已被其他人修改，请重新打开后再保存！"));
        QCOMPARE(tpl->items("1")[7], "了解");
        QCOMPARE(editor->asg->cell(columns.definition, 1), QString("了解"));
        QCOMPARE(editor->asg->cell(columns.definition, 3), QString("他的修改"));
        QCOMPARE(editor->asg->rowCount(), 4);
        editor->asg->setCell(columns.definition, 1, "我的修改");
        save(list, editor);
        QCOMPARE(tpl->items("1")[7], "我的修改");
        QCOMPARE(tpl->items("1")[27], "他的修改");
    }

    void aSaveThatFailsKeepsTheEditorOpenWithItsGrid_data()
    {
        QTest::addColumn<QString>("fake");
        QTest::addColumn<QString>("message");
        QTest::newRow("name taken") << "fake_tpl_taken" << "模板已经存在！";
        QTest::newRow("failure") << "fake_tpl_failing" << "模板保存失败！";
    }
    void aSaveThatFailsKeepsTheEditorOpenWithItsGrid()
    {
        QFETCH(QString, fake);
        QFETCH(QString, message);
        TFrm_gw_emp_tpl* list = open("1");
        TFrm_add_tpl* editor = openEditor(list, false);
        editor->RzEdit1->setText("模板");
        editor->asg->setCell(1, 1, "维");
        editor->asg->setCell(2, 1, "要素");
        editor->asg->setCell(3, 1, "1000");
        editor->asg->setCell(4, 1, "1");
        editor->asg->setCell(5, 1, "定义");
        editor->asg->setCell(6, 1, "5");
        rw::client::overrideProgramDirectory(rwtest::fakeAppDirectory(fake.toUtf8().constData()));
        Messages::setNextAnswers({true});
        QSignalSpy done(editor, &TFrm_add_tpl::requestDone);
        editor->RzGlyphStatus3Click();
        QTRY_COMPARE(done.size(), 2); // the check, then the save
        QCOMPARE(Messages::last().text, message);
        QVERIFY(list->findChild<TFrm_add_tpl*>());
        QVERIFY(editor->isEnabled());
        QCOMPARE(editor->asg->cell(5, 1), QString("定义"));
        delete editor;
    }

    void thePickerSkipsDuplicatesAndHonoursTheRightButton()
    {
        seedIndicators("1");
        TFrm_gw_emp_tpl* list = open("1");
        TFrm_add_tpl* editor = openEditor(list, false);
        TFrm_load_kpi* picker = openPicker(editor);
        QCOMPARE(picker->asg1->rowHeightOf(2), 32); // two lines, 16 pixels each
        picker->asg1->selectRows({1, 2});
        // Pressed on the upper grid, released over the lower one.
        const QPoint start = picker->asg1->visualRect(picker->asg1->model()->index(0, 1)).center();
        QTest::mousePress(picker->asg1->viewport(), Qt::RightButton, {}, start);
        const QPoint over = picker->asg1->viewport()->mapFromGlobal(picker->asg2->mapToGlobal(QPoint(20, 40)));
        QTest::mouseRelease(picker->asg1->viewport(), Qt::RightButton, {}, over);
        QCOMPARE(picker->asg2->rowCount(), 3);
        QCOMPARE(picker->asg1->selectedRowNumbers(), (QList<int>{1, 2})); // the right button chooses nothing
        picker->Image2Click(); // the same rows again
        QCOMPARE(picker->asg2->rowCount(), 3);
        picker->asg2->selectRows({1});
        picker->RzToolButton1Click();
        QCOMPARE(picker->asg2->rowCount(), 2);

        // "追加" keeps the template's rows and adds only what is new.
        editor->asg->setCell(1, 1, "知识技能");
        editor->asg->setCell(2, 1, "专业知识");
        editor->asg->setCell(4, 1, "2");
        picker->RzRadioButton2->setChecked(true);
        picker->RzGlyphStatus3Click();
        QCOMPARE(editor->asg->rowCount(), 2);
        QCOMPARE(editor->asg->cell(5, 1), QString()); // the row the template held stays as it was
    }

    void thePickerNarrowsByDimensionAndElement()
    {
        seedIndicators("1");
        TFrm_gw_emp_tpl* list = open("1");
        TFrm_add_tpl* editor = openEditor(list, false);
        TFrm_load_kpi* picker = openPicker(editor);
        QSignalSpy done(picker, &TFrm_load_kpi::requestDone);
        picker->Image1Click();
        QVERIFY(picker->filterExpanded());
        // Dimensions, then the first one's elements, then its indicators.
        QTRY_COMPARE(done.size(), 3);
        QCOMPARE(picker->RzListBox1->count(), 2);
        QCOMPARE(picker->RzListBox2->count(), 1);
        QCOMPARE(picker->asg1->rowCount(), 3);
        picker->Image1Click();
        QTRY_COMPARE(done.size(), 4);
        QCOMPARE(picker->asg1->rowCount(), 5);
    }

    void enterBreaksOnlyTheLongTextsAndNumbersStayNumbers()
    {
        TFrm_gw_emp_tpl* list = open("1");
        TFrm_add_tpl* editor = openEditor(list, false);
        editor->show();
        editor->asg->setCell(5, 1, "第一行");
        editor->asg->setFocus();
        editor->asg->setCurrentCell(0, 5);
        QTest::keyClick(editor->asg, Qt::Key_Return);
        QCOMPARE(editor->asg->cell(5, 1), QString("第一行\r\n"));
        QCOMPARE(editor->asg->currentColumn(), 6);
        editor->asg->setCell(4, 1, "3");
        editor->asg->setCurrentCell(0, 4);
        QTest::keyClick(editor->asg, Qt::Key_Return);
        QCOMPARE(editor->asg->cell(4, 1), QString("3"));
        QCOMPARE(editor->asg->currentColumn(), 5);

        // Typing into the level cell: a letter empties it; the weight cell
        // cannot be edited at all.
        editor->asg->setCurrentCell(0, 4);
        editor->asg->editItem(editor->asg->item(0, 4));
        auto* line = editor->asg->findChild<QLineEdit*>();
        QVERIFY(line);
        line->setText("3a");
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_COMPARE(editor->asg->cell(4, 1), QString());
        editor->asg->setCurrentCell(0, 3);
        editor->asg->editItem(editor->asg->item(0, 3));
        QVERIFY(!editor->asg->findChild<QLineEdit*>() || !editor->asg->findChild<QLineEdit*>()->isVisible());
        delete editor;
    }

    void rowsAreAddedMovedAndDeleted()
    {
        TFrm_gw_emp_tpl* list = open("1");
        TFrm_add_tpl* editor = openEditor(list, false);
        editor->show();
        editor->asg->setCell(1, 1, "一");
        editor->RzToolButton2Click();
        editor->asg->setCell(1, 2, "二");
        editor->asg->setCurrentCell(0, 1);
        editor->RzToolButton3Click(); // a row after the first
        QCOMPARE(editor->asg->rowCount(), 4);
        QCOMPARE(editor->asg->currentRowNumber(), 2);
        QCOMPARE(editor->asg->cell(1, 3), QString("二"));
        // Dragged by the first column, the last row goes to the top.
        const auto cellCentre = [&](int row) {
            return editor->asg->visualRect(editor->asg->model()->index(row - 1, 0)).center();
        };
        QTest::mousePress(editor->asg->viewport(), Qt::LeftButton, {}, cellCentre(3));
        QTest::mouseRelease(editor->asg->viewport(), Qt::LeftButton, {}, cellCentre(1));
        QCOMPARE(editor->asg->cell(1, 1), QString("二"));
        QCOMPARE(editor->asg->cell(1, 2), QString("一"));
        editor->asg->selectAll();
        editor->RzToolButton4Click();
        QCOMPARE(editor->asg->rowCount(), 2);
        QVERIFY(editor->asg->cell(1, 1).isEmpty());
        delete editor;
    }

    void deletingRemovesExactlyTheChosenTemplates()
    {
        for (const char* name : {"一", "二", "三"})
            QCOMPARE(tpl->save(name, "", "1", postRows()), 1);
        TFrm_gw_emp_tpl* list = open("1");
        list->asg->selectRows({1, 3});
        Messages::setNextAnswers({true});
        QSignalSpy done(list, &TFrm_gw_emp_tpl::requestDone);
        list->ToolButton3Click();
        QCOMPARE(Messages::last().text, QString("删除模板，确定吗？"));
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(list->asg->rowCount(), 2);
        QCOMPARE(list->asg->cell(0, 1), QString("二"));
        QCOMPARE(status(list), QString("共：1条数据"));
        QCOMPARE(tpl->names("", "1").size(), size_t(2));
    }

private:
    // A project on the template whose judge has scored its first level.
    void scoreOn(const std::string& templateId)
    {
        QCOMPARE(emp->addPost("财务部", "出纳", "职能类", ""), 1);
        QCOMPARE(emp->addEmployee("财务部", "出纳", "甲"), 1);
        const std::string post = emp->registerRows("0", "0", "1").at(0);
        const std::string judge = emp->registerRows("0", "0", "2").at(0);
        QCOMPARE(prj->save("项目", templateId, "", "1", {post + "=甲|" + judge + "|100"}), 1);
        rwtest::executeDirectly(state->database.file(),
                                "INSERT INTO sco (prjid, empid, objid, ysid, itemid) SELECT " + prj->idOf("项目", "1") +
                                    ", " + judge + ", " + post + ", ysid, id FROM tpl_item WHERE tplid = " + templateId +
                                    " AND jb = 1");
    }

    static std::vector<Row> postRows()
    {
        return {{"知识技能", "专业知识", "", "600", "1", "了解", "10", ""},
                {"知识技能", "专业知识", "", "600", "2", "熟悉", "20", ""},
                {"责任", "管理幅度", "", "400", "1", "无下属", "5", ""}};
    }

    // Four indicator levels of two dimensions; weights 600 and 400.
    void seedIndicators(const QString& kind)
    {
        const bool second = kind == "2";
        const std::string path = (state->database.directory() / "kpi.xls").string();
        std::vector<std::vector<std::string>> rows = {{"指标"}, {"标题"}};
        auto row = [&](std::string d, std::string e, std::string w, std::string l, std::string def, std::string p) {
            if (second)
                rows.push_back({d, e, "能听懂他人", w, l, def, p});
            else
                rows.push_back({d, e, w, l, def, p});
        };
        row("知识技能", "专业知识", "600", "1", "了解", "10");
        row("知识技能", "专业知识", "600", "2", "熟悉\n并能指导", "20");
        row("责任", "管理幅度", "400", "1", "无下属", "5");
        row("责任", "管理幅度", "400", "2", "有下属", "15");
        rwtest::writeXlsWithXlwt(path, rows);
        QCOMPARE(kpi->import(path, kind.toStdString()), 1);
    }

    TFrm_gw_emp_tpl* open(const QString& kind)
    {
        auto* list = new TFrm_gw_emp_tpl;
        list->Edit1->setText(kind);
        return rwtest::showInShell(shell, list, {1100, 600});
    }

    TFrm_add_tpl* openEditor(TFrm_gw_emp_tpl* list, bool edit)
    {
        if (edit)
            list->ToolButton2Click();
        else
            list->ToolButton1Click();
        auto* editor = list->findChild<TFrm_add_tpl*>();
        if (!editor)
            return nullptr;
        QSignalSpy loaded(editor, &TFrm_add_tpl::requestDone);
        editor->show();
        // An edited template is read afresh, with its revision.
        if (edit && loaded.isEmpty())
            rwtest::waitOrFail(loaded, "the editor did not load");
        return editor;
    }

    TFrm_load_kpi* openPicker(TFrm_add_tpl* editor)
    {
        editor->RzToolButton1Click();
        auto* picker = editor->findChild<TFrm_load_kpi*>();
        QSignalSpy loaded(picker, &TFrm_load_kpi::requestDone);
        rwtest::waitOrFail(loaded, "the picker did not load");
        return picker;
    }

    // Saves the editor and waits for the list to reload.
    void save(TFrm_gw_emp_tpl* list, TFrm_add_tpl* editor)
    {
        Messages::setNextAnswers({true});
        QSignalSpy reloaded(list, &TFrm_gw_emp_tpl::requestDone);
        editor->RzGlyphStatus3Click();
        QVERIFY(reloaded.wait(5000));
        QTRY_VERIFY(!list->findChild<TFrm_add_tpl*>());
    }

    static QString status(TFrm_gw_emp_tpl* list) { return list->findChild<QLabel*>("RzGlyphStatus1")->text(); }

    std::unique_ptr<QWidget> shell;
};

QTEST_MAIN(TplTest)
#include "tpl_test.moc"
