/*
 * The main window after login. The constructor stacks a top bar of commands, a navigation column
 * of three collapsible groups built from the kEntries table, the Frm_tk host where module windows
 * are docked through Public_s, and a status line. FormShow runs on the first show and again after
 * a restore or a forced password change. It decides from LoginState::cur_userid whether the user
 * is the administrator, which is the case when the id is empty. It may lock the window until the
 * initial password is changed, and otherwise opens a group. Opening a group or entry recolours the
 * entries and docks the module window that the entry names, replacing the previous one.
 */
#include "TFrmLst.h"

#include "Public_s.h"
#include "TFrm_p.h"
#include "artwork.h"
#include "database_backup.h"
#include "login_state.h"
#include "look.h"
#include "messages.h"
#include "module_windows.h"
#include "nav_panel.h"
#include "widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using rw::client::NavPanel;

using rw::client::Messages;

namespace {

// The address the logo opens.
const char* const kProductAddress = "https://rankwise.example.com/";

// The title of every yes/no question this window asks.
const QString kAsk = QStringLiteral("系统提示");

} // namespace

// One row of the navigation: where the entry sits, what it opens, and for
// which kind of evaluation.
struct TFrmLst::Entry {
    // Object name of the block widget holding the entry; buildNavigation groups by it, and
    // openEntry finds the block through it.
    const char* block;
    // Object name of the entry's panel; openEntryNamed selects by it, so each name must be unique
    // in the table.
    const char* name;
    const char* container; // the entry's own container in the four-entry blocks
    const char* caption;
    // Module name handed to createModuleWindow.
    const char* opens;
    rw::client::Kind kind;
    // Position within the block for colouring: 0 to 5 in RzPanel80, 0 to 3 in the other two
    // blocks. Each index must occur once per block, or entryPanel picks the first.
    int index;
    bool hideImport; // the task list's "选择一个项目导入"
};

// Short aliases so the table rows stay readable.
constexpr auto Posts = rw::client::Kind::Posts;
constexpr auto Persons = rw::client::Kind::Persons;

// This table drives both building and opening. buildNavigation creates one panel per row in its
// block's order, and openEntry looks rows up by block and index. Because the table is static, the
// references captured by the click handlers stay valid for the window's whole life.
static const TFrmLst::Entry kEntries[] = {
    {"RzPanel80", "RzPanel79", nullptr, "岗位设置", "TFrm_gw_emp", Posts, 0, false},
    {"RzPanel80", "RzPanel81", nullptr, "人员设置", "TFrm_gw_emp", Persons, 1, false},
    {"RzPanel80", "RzPanel83", nullptr, "岗位评估指标库", "TFrm_kpi", Posts, 2, false},
    {"RzPanel80", "RzPanel13", nullptr, "岗位评估模板", "TFrm_gw_emp_tpl", Posts, 3, false},
    {"RzPanel80", "RzPanel21", nullptr, "胜任力指标库", "TFrm_kpi", Persons, 4, false},
    {"RzPanel80", "RzPanel26", nullptr, "胜任力测评模板", "TFrm_gw_emp_tpl", Persons, 5, false},
    {"gw_p", "RzPanel22", "RzPanel30", "项目设置", "TFrmprj", Posts, 0, false},
    {"gw_p", "RzPanel24", "RzPanel29", "评估打分", "TFrmpg", Posts, 1, true},
    {"gw_p", "RzPanel31", "RzPanel23", "评估结果批量导入", "TFrmpg", Posts, 2, false},
    {"gw_p", "RzPanel32", "RzPanel27", "统计查询", "TFrm_search", Posts, 3, false},
    {"srl_p", "RzPanel37", "RzPanel36", "项目设置", "TFrmprj", Persons, 0, false},
    {"srl_p", "RzPanel35", "RzPanel34", "评估打分", "TFrmpg", Persons, 1, true},
    {"srl_p", "RzPanel40", "RzPanel39", "评估结果批量导入", "TFrmpg", Persons, 2, false},
    {"srl_p", "RzPanel42", "RzPanel41", "统计查询", "TFrm_search", Persons, 3, false},
};

TFrmLst::TFrmLst(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmLst"));
    setWindowTitle(QStringLiteral("Rankwise"));
    // The window is deleted when it closes, so nothing may keep a pointer to it after logOut or
    // quit.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    resize(920, 453);

    // Hidden field whose text decides in FormShow whether the system-initialisation group is
    // offered: only the exact text 1, after trimming, shows it.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();

    m_backup = new DatabaseBackup(this);
    // What the open window shows is no longer the data: it opens afresh.
    connect(m_backup, &DatabaseBackup::restored, this, [this] {
        // The docked window is freed before FormShow opens a group again, so no module keeps
        // showing data from before the restore.
        Public_s::Free_dock(Frm_tk);
        FormShow();
    });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildTopBar());

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildNavigation());
    auto* content = new QVBoxLayout;
    content->setContentsMargins(5, 5, 0, 0);
    // The host that Public_s docks module windows into; every open, free and restriction goes
    // through it.
    Frm_tk = new QWidget(this);
    Frm_tk->setObjectName(QStringLiteral("Frm_tk"));
    content->addWidget(Frm_tk);
    body->addLayout(content, 1);
    outer->addLayout(body, 1);
    outer->addWidget(buildStatusLine());
}

QWidget* TFrmLst::buildTopBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("topBar"));
    bar->setFixedHeight(73);
    bar->setAutoFillBackground(true);
    QPalette colours = bar->palette();
    colours.setColor(QPalette::Window, rw::client::look::kTopBar);
    bar->setPalette(colours);

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 12, 0);
    layout->setSpacing(6);
    auto* logo = new rw::client::ClickLabel(bar);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setFixedSize(264, 73);
    logo->setPixmap(rw::client::artwork::logo(QSize(264, 73)));
    connect(logo, &rw::client::ClickLabel::clicked, this, &TFrmLst::openProductPage);
    auto* banner = new QLabel(bar);
    banner->setObjectName(QStringLiteral("Image2"));
    banner->setPixmap(rw::client::artwork::banner(QSize(520, 73)));
    banner->setMinimumWidth(0);
    // Ignoring the horizontal size hint lets the banner shrink with the window instead of forcing
    // a minimum width.
    banner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(logo);
    layout->addWidget(banner, 1);

    auto command = [&](const char* name, const QString& caption, const QString& icon, void (TFrmLst::*handler)()) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(caption);
        button->setIcon(QIcon(rw::client::artwork::icon(icon, QColor(0xC0, 0xC0, 0xC0))));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(rw::client::look::songti(12));
        button->setStyleSheet(QStringLiteral("QToolButton { color: silver; border: none; padding: 4px; }"
                                             "QToolButton:hover { color: white; }"));
        connect(button, &QToolButton::clicked, this, handler);
        layout->addWidget(button);
    };
    // FormShow and restrict look up these object names with findChild and use the result without a
    // null check, so the backup and restore buttons must keep their names.
    command("RzGlyphStatus4", QStringLiteral("备份数据"), QStringLiteral("backup"), &TFrmLst::backUpData);
    command("RzGlyphStatus5", QStringLiteral("恢复数据"), QStringLiteral("restore"), &TFrmLst::restoreData);
    command("RzGlyphStatus3", QStringLiteral("密码修改"), QStringLiteral("password"), &TFrmLst::changePassword);
    command("RzGlyphStatus1", QStringLiteral("注销"), QStringLiteral("logout"), &TFrmLst::logOut);
    command("RzGlyphStatus2", QStringLiteral("退出"), QStringLiteral("exit"), &TFrmLst::quit);
    return bar;
}

QWidget* TFrmLst::buildNavigation()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("navigation"));
    column->setFixedWidth(185);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // Builds one group: a clickable header, then a block of entry panels that starts hidden. The
    // block is returned through blockOut into the member named after it. Entries with a container
    // get a fixed 22-pixel holder, so a group opener can hide one entry by hiding its holder.
    auto group = [&](const char* container, const char* header, const QString& caption, const char* block,
                     void (TFrmLst::*handler)(), QWidget** blockOut) {
        auto* box = new QWidget(column);
        box->setObjectName(QString::fromLatin1(container));
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 4);
        layout->setSpacing(0);
        auto* head = new NavPanel(NavPanel::Header, QString::fromLatin1(header), caption, box);
        connect(head, &NavPanel::clicked, this, handler);
        layout->addWidget(head);
        auto* entriesBlock = new QWidget(box);
        entriesBlock->setObjectName(QString::fromLatin1(block));
        auto* entryLayout = new QVBoxLayout(entriesBlock);
        entryLayout->setContentsMargins(0, 2, 0, 2);
        entryLayout->setSpacing(2);
        for (const Entry& entry : kEntries) {
            if (qstrcmp(entry.block, block) != 0)
                continue;
            QWidget* holder = entriesBlock;
            if (entry.container) {
                holder = new QWidget(entriesBlock);
                holder->setObjectName(QString::fromLatin1(entry.container));
                holder->setFixedHeight(22);
                auto* holderLayout = new QVBoxLayout(holder);
                holderLayout->setContentsMargins(0, 2, 0, 2);
                entryLayout->addWidget(holder);
            }
            auto* panel = new NavPanel(NavPanel::Entry, QString::fromLatin1(entry.name),
                                       QString::fromUtf8(entry.caption), holder);
            // The captured entry is a table row, not a copy, so it outlives this function.
            connect(panel, &NavPanel::clicked, this, [this, &entry] { openEntry(entry); });
            if (entry.container)
                holder->layout()->addWidget(panel);
            else
                entryLayout->addWidget(panel);
        }
        entriesBlock->hide();
        layout->addWidget(entriesBlock);
        m_column->addWidget(box);
        *blockOut = entriesBlock;
        return box;
    };
    pp1 = group("pp1", "g_p", QStringLiteral("系统初始化"), "RzPanel80", &TFrmLst::openSetupGroup, &RzPanel80);
    pp2 = group("pp2", "RzPanel19", QStringLiteral("岗位评估"), "gw_p", &TFrmLst::openPostsGroup, &gw_p);
    pp3 = group("pp3", "RzPanel14", QStringLiteral("胜任力测评"), "srl_p", &TFrmLst::openPersonsGroup, &srl_p);
    // The expanding spacer that openGroup moves to sit just below the open group.
    m_gap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_column->addItem(m_gap);
    return column;
}

QWidget* TFrmLst::buildStatusLine()
{
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("statusLine"));
    line->setFixedHeight(29);
    line->setStyleSheet(QStringLiteral("QWidget#statusLine { border-top: 1px solid #C8C8C8; }"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(10, 0, 10, 0);
    // Only the fixed caption is set here; the user's name is not filled in by this function.
    Label1 = new QLabel(QStringLiteral("当前用户："), line);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(rw::client::look::songti(12));
    Label1->setStyleSheet(QStringLiteral("color: black;"));
    layout->addWidget(Label1);
    layout->addStretch(1);
    return line;
}

QWidget* TFrmLst::dockedWindow() const
{
    return Public_s::Docked_form(Frm_tk);
}

void TFrmLst::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Guarded so FormShow runs only on the first show, not each time the window is shown again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmLst::FormShow()
{
    // Only the administrator keeps and restores copies of the data.
    const bool administrator = Public_s::Trimmed(LoginState::cur_userid).isEmpty();
    for (const char* name : {"RzGlyphStatus4", "RzGlyphStatus5"})
        findChild<QWidget*>(QString::fromLatin1(name))->setVisible(administrator);
    // While the server still holds the initial password, the navigation and backup commands are
    // disabled and the password dialog opens. No group is opened until the password is saved. The
    // zero timer lets the window finish showing before the dialog appears.
    if (administrator && m_adminPassword == AdminPassword::InitialOnServer) {
        // Everyone on the network knows the initial password: it is
        // changed before anything else.
        restrict(true);
        QTimer::singleShot(0, this, [this] { changePassword(); });
        return;
    }
    if (administrator && m_adminPassword == AdminPassword::Initial) {
        // The state is changed before the message is queued, so a later FormShow, such as after a
        // restore, does not remind again.
        m_adminPassword = AdminPassword::Changed; // reminded once
        QTimer::singleShot(0, this, [] {
            Messages::info(QStringLiteral("管理员密码仍为初始密码，请尽快修改！"), QStringLiteral("提示"));
        });
    }
    // With no setup group, the posts group opens first; otherwise the setup group opens and shows
    // its first entry.
    if (Public_s::Trimmed(Edit1->text()) != QLatin1String("1")) {
        pp1->hide();
        openPostsGroup();
    } else {
        pp1->show();
        openSetupGroup();
    }
}

// The open group's entries show; the gap below it pushes the other headers
// to the bottom of the column.
void TFrmLst::openGroup(QWidget* group)
{
    RzPanel80->setVisible(group == pp1);
    gw_p->setVisible(group == pp2);
    srl_p->setVisible(group == pp3);
    // The spacer is removed first, so indexOf gives the group's place without it. Opening pp2
    // yields pp1, pp2, spacer, pp3, which pushes the pp3 header to the bottom.
    m_column->removeItem(m_gap);
    m_column->insertItem(m_column->indexOf(group) + 1, m_gap);
}

void TFrmLst::openSetupGroup()
{
    openGroup(pp1);
    openEntryNamed(QStringLiteral("RzPanel79"));
}

void TFrmLst::openPostsGroup()
{
    openGroup(pp2);
    const bool ordinaryUser = !Public_s::Trimmed(LoginState::cur_userid).isEmpty();
    // Ordinary users see only the scoring entry's container, and the administrator sees every
    // entry except scoring. The default entry differs to match.
    for (const char* container : {"RzPanel30", "RzPanel23", "RzPanel27"})
        findChild<QWidget*>(QString::fromLatin1(container))->setVisible(!ordinaryUser);
    findChild<QWidget*>(QStringLiteral("RzPanel29"))->setVisible(ordinaryUser);
    openEntryNamed(ordinaryUser ? QStringLiteral("RzPanel24") : QStringLiteral("RzPanel22"));
}

void TFrmLst::openPersonsGroup()
{
    openGroup(pp3);
    const bool ordinaryUser = !Public_s::Trimmed(LoginState::cur_userid).isEmpty();
    // Same visibility split as openPostsGroup, using the containers of the persons block.
    for (const char* container : {"RzPanel36", "RzPanel39", "RzPanel41"})
        findChild<QWidget*>(QString::fromLatin1(container))->setVisible(!ordinaryUser);
    findChild<QWidget*>(QStringLiteral("RzPanel34"))->setVisible(ordinaryUser);
    openEntryNamed(ordinaryUser ? QStringLiteral("RzPanel35") : QStringLiteral("RzPanel37"));
}

void TFrmLst::openEntryNamed(const QString& entryName)
{
    // An unknown name opens nothing, and a duplicated name would open once for each row that has
    // it.
    for (const Entry& entry : kEntries)
        if (entryName == QLatin1String(entry.name))
            openEntry(entry);
}

void TFrmLst::openEntry(const Entry& entry)
{
    QWidget* block = findChild<QWidget*>(QString::fromLatin1(entry.block));
    auto entryPanel = [&](int index) -> QWidget* {
        for (const Entry& other : kEntries)
            if (qstrcmp(other.block, entry.block) == 0 && other.index == index)
                return block->findChild<QWidget*>(QString::fromLatin1(other.name));
        return nullptr;
    };
    // The setup block has six entries and the other two blocks have four, so the matching
    // colouring helper is used; a missing panel is passed as null and skipped.
    if (qstrcmp(entry.block, "RzPanel80") == 0)
        Public_s::Set_nav_color6({entryPanel(0), entryPanel(1), entryPanel(2), entryPanel(3), entryPanel(4),
                                  entryPanel(5)},
                                 entry.index);
    else
        Public_s::Set_nav_color4({entryPanel(0), entryPanel(1), entryPanel(2), entryPanel(3)}, entry.index);

    // A null window still frees whatever was docked, so the content area never shows a module
    // belonging to another entry.
    QWidget* window = rw::client::createModuleWindow(QString::fromLatin1(entry.opens), entry.kind);
    if (!window) {
        // This build has no such module yet: the entry only shows as chosen.
        Public_s::Free_dock(Frm_tk);
        return;
    }
    // Only module windows that contain this button are affected; the scoring entries hide it.
    if (auto* import = window->findChild<QWidget*>(QStringLiteral("RzToolButton1")))
        import->setVisible(!entry.hideImport);
    // Docking replaces any earlier window, so each entry click builds a fresh module window.
    Public_s::Dock_form(Frm_tk, window);
}

void TFrmLst::changePassword()
{
    const bool administrator = Public_s::Trimmed(LoginState::cur_userid).isEmpty();
    auto* dialog = new TFrm_p(this, administrator);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A save clears the forced-change lock only when the window was restricted. After that,
    // FormShow runs again and now passes the initial-password check. Cancelling leaves the lock
    // on, but the password button stays enabled so the user can try again.
    connect(dialog, &TFrm_p::saveFinished, this, [this](bool saved) {
        if (!saved || !m_restricted)
            return;
        restrict(false);
        m_adminPassword = AdminPassword::Changed;
        FormShow();
    });
    // open() shows the dialog window-modally without blocking, which is why the result arrives
    // through saveFinished.
    dialog->open();
}

void TFrmLst::restrict(bool on)
{
    m_restricted = on;
    // Only the navigation and the backup and restore buttons are disabled; the password, logout
    // and exit commands keep working while restricted.
    findChild<QWidget*>(QStringLiteral("navigation"))->setEnabled(!on);
    for (const char* name : {"RzGlyphStatus4", "RzGlyphStatus5"})
        findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(!on);
    if (on)
        Public_s::Free_dock(Frm_tk);
}

void TFrmLst::backUpData()
{
    // The administrator check is repeated here even though FormShow hides these buttons from other
    // users.
    if (Public_s::Trimmed(LoginState::cur_userid).isEmpty())
        m_backup->backup();
}

void TFrmLst::restoreData()
{
    if (Public_s::Trimmed(LoginState::cur_userid).isEmpty())
        m_backup->restore();
}

void TFrmLst::logOut()
{
    if (!Public_s::Msg_yes(QStringLiteral("注销吗？"), kAsk))
        return;
    // The flag is set before close() so closeEvent accepts without asking a second time. loggedOut
    // is emitted while the window still exists.
    m_leaving = true;
    emit loggedOut();
    close();
}

void TFrmLst::quit()
{
    if (!Public_s::Msg_yes(QStringLiteral("退出吗？"), kAsk))
        return;
    // Quitting closes every window, this one too: asked once is enough.
    m_quitting = true;
    qApp->quit();
}

void TFrmLst::openProductPage()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kProductAddress)));
}

void TFrmLst::closeEvent(QCloseEvent* event)
{
    // The window's own close box asks like "退出", unless that was asked.
    if (m_leaving || m_quitting) {
        event->accept();
        return;
    }
    if (Public_s::Msg_yes(QStringLiteral("退出吗？"), kAsk)) {
        m_quitting = true;
        event->accept();
        qApp->quit();
        return;
    }
    // Answering no keeps the window open and the application running.
    event->ignore();
}
