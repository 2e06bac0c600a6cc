/*
 * A modal picker that lists, for one project, the evaluated objects or the judges, and passes the
 * chosen ones back to the statistics window. prepare stores the caption and the query arguments in
 * hidden fields. The first showEvent reads those fields, runs the project library's query on a
 * worker request and fills the list from the id/name pairs it answers. confirm joins the selected
 * names and ids with commas and hands them to the search window through takeSelection before
 * accepting.
 */
#include "TFrm_prj_gw_emp.h"

#include "Iprj.h"
#include "Public_s.h"
#include "TFrm_search.h"
#include "look.h"
#include "request.h"
#include "widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {
// This item data role holds each entry's id, while the item text shows its name.
constexpr int kIdRole = Qt::UserRole;
}

TFrm_prj_gw_emp::TFrm_prj_gw_emp(TFrm_search* search) : QDialog(search), m_search(search)
{
    setObjectName(QStringLiteral("Frm_prj_gw_emp"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(rw::client::look::songti(12));
    setFixedSize(258, 300);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // These hidden fields carry prepare's arguments until the first show reads them, so prepare
    // must run before open.
    Edit1 = rw::client::hiddenField(this, "Edit1");
    Edit2 = rw::client::hiddenField(this, "Edit2");
    Edit3 = rw::client::hiddenField(this, "Edit3");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rb1 = new QListWidget(this);
    rb1->setObjectName(QStringLiteral("rb1"));
    // Extended selection lets several objects or judges be chosen together with Shift or Ctrl.
    rb1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rb1->setStyleSheet(QStringLiteral("QListWidget::item { height: 25px; }"));
    layout->addWidget(rb1, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 6, 6, 6);
    auto button = [&](const char* name, const QString& caption, void (TFrm_prj_gw_emp::*handler)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setFixedSize(60, 26);
        connect(b, &QToolButton::clicked, this, handler);
        bar->addWidget(b);
    };
    button("RzBitBtn1", QStringLiteral("全选"), &TFrm_prj_gw_emp::selectAll);
    bar->addStretch(1);
    button("RzBitBtn2", QStringLiteral("确定"), &TFrm_prj_gw_emp::confirm);
    button("RzBitBtn3", QStringLiteral("关闭"), &TFrm_prj_gw_emp::leave);
    layout->addLayout(bar);
}

void TFrm_prj_gw_emp::prepare(const QString& caption, const QString& listKind, const QString& kind,
                              const QString& projectId)
{
    setWindowTitle(caption);
    Edit1->setText(listKind);
    Edit2->setText(kind);
    Edit3->setText(projectId);
}

void TFrm_prj_gw_emp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring and loading happen only on the first show, so a later show keeps the list and its
    // selection.
    if (m_shown)
        return;
    m_shown = true;
    if (const QScreen* on = screen())
        move(on->availableGeometry().center() - rect().center());
    const QString project = Public_s::Trimmed(Edit3->text()), kind = Public_s::Trimmed(Edit2->text());
    const int listKind = Public_s::Trimmed(Edit1->text()).toInt();
    // The worker writes into this shared list and the completion handler reads it, so both
    // closures see the same result.
    auto pairs = std::make_shared<QStringList>();
    rw::client::Request(this, Tsearch_for_Thread::Load)
        .disabling(this)
        .run([=] { *pairs = Iprj::Get_prj_emp_prjid(project, listKind, kind); })
        .then([this, pairs](int done) {
            sel_list = *pairs;
            rb1->clear();
            // The strings come as id then name pairs, and a trailing odd string is ignored. For
            // example, 5 strings give two items.
            for (int at = 0; at + 2 <= sel_list.size(); at += 2) {
                auto* item = new QListWidgetItem(sel_list[at + 1], rb1);
                item->setData(kIdRole, sel_list[at]);
            }
            emit requestDone(done);
        })
        .start();
}

void TFrm_prj_gw_emp::selectAll()
{
    rb1->selectAll();
}

void TFrm_prj_gw_emp::confirm()
{
    QStringList names, ids;
    for (int row = 0; row < rb1->count(); ++row) {
        const QListWidgetItem* item = rb1->item(row);
        if (!item->isSelected())
            continue;
        names.append(Public_s::Trimmed(item->text()));
        ids.append(Public_s::Trimmed(item->data(kIdRole).toString()));
    }
    // With nothing selected, the dialog stays open and reports nothing.
    if (ids.isEmpty())
        return;
    // The search window may already be destroyed; the QPointer is then null and the choice is
    // dropped, but the dialog still closes.
    if (m_search)
        m_search->takeSelection(names.join(QLatin1Char(',')), ids.join(QLatin1Char(',')));
    accept();
}

void TFrm_prj_gw_emp::leave()
{
    reject();
}
