/*
 * Modal picker that shows departments, posts and employees as a tree and writes the choice into a
 * StaffPickerTarget. The hidden Edit1 holds the mode: "1" picks posts, "3" picks employees, "2"
 * picks judges for the target's selected objects. On the first show it loads all departments,
 * posts and employees on a worker and builds the tree. In mode "2" only departments are built,
 * each with a placeholder child, and expanding a department or post fetches its children on
 * demand. confirmChoice adds the chosen nodes to the target and closes.
 */
#include "TFrm_gw_emp_tree.h"

#include "Iemp1.h"
#include "Public_s.h"
#include "look.h"
#include "prj/assign_list.h"
#include "request.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace {
// Level 1 is a department, 2 a post, 3 an employee; placeholder nodes carry neither role.
constexpr int kIdRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
const QString kNothing = QStringLiteral("暂无");
} // namespace

TFrm_gw_emp_tree::TFrm_gw_emp_tree(QWidget* parent, StaffPickerTarget* target) : QDialog(parent), m_target(target)
{
    setObjectName(QStringLiteral("Frm_gw_emp_tree"));
    setWindowTitle(QStringLiteral("人员结构"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(rw::client::look::songti(12));
    resize(360, 520);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RzTreeView1 = new QTreeWidget(this);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    // Extended selection lets several posts or employees be picked at once.
    RzTreeView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RzTreeView1->setIndentation(23);
    RzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(RzTreeView1, &QTreeWidget::itemExpanded, this, &TFrm_gw_emp_tree::expanding);
    layout->addWidget(RzTreeView1, 1);

    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    QPalette white = bar->palette();
    white.setColor(QPalette::Window, Qt::white);
    bar->setPalette(white);
    auto* buttons = new QHBoxLayout(bar);
    auto button = [&](const char* name, const QString& caption, void (TFrm_gw_emp_tree::*handler)()) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setFixedSize(72, 26);
        connect(b, &QToolButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    RzGlyphStatus2 = button("RzGlyphStatus2", QStringLiteral("全选"), &TFrm_gw_emp_tree::checkAll);
    buttons->addStretch(1);
    button("RzGlyphStatus1", QStringLiteral("关闭"), &TFrm_gw_emp_tree::closePicker);
    button("RzGlyphStatus3", QStringLiteral("确定"), &TFrm_gw_emp_tree::confirmChoice);
    layout->addWidget(bar);
}

QString TFrm_gw_emp_tree::mode() const
{
    return Public_s::Trimmed(Edit1->text());
}

int TFrm_gw_emp_tree::levelOf(const QTreeWidgetItem* node)
{
    // A null node or a placeholder reads as level 0.
    return node ? node->data(0, kLevelRole).toInt() : 0;
}

QString TFrm_gw_emp_tree::idOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kIdRole).toString() : QString();
}

QTreeWidgetItem* TFrm_gw_emp_tree::addNode(QTreeWidgetItem* parent, const QString& text, const QString& id, int level)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(RzTreeView1);
    node->setText(0, text);
    // Placeholders (level 0) get no id or level, so every lookup skips them.
    if (level > 0) {
        node->setData(0, kIdRole, Public_s::Trimmed(id));
        node->setData(0, kLevelRole, level);
    }
    // One icon per kind of node, made once: tens of thousands of nodes share it.
    static const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    static const QIcon file = style()->standardIcon(QStyle::SP_FileIcon);
    // Level 0 falls under the folder icon too, so placeholders show as folders.
    node->setIcon(0, level <= 1 ? folder : file);
    return node;
}

void TFrm_gw_emp_tree::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The results belong to this request; a failed call leaves them empty.
    auto lists = std::make_shared<std::array<QStringList, 3>>();
    rw::client::Request(this, Ttree_Thread::Departments)
        .disabling(this)
        .run([lists] {
            (*lists)[0] = Iemp1::Get_bm_data();
            (*lists)[1] = Iemp1::Get_all_gw_data();
            (*lists)[2] = Iemp1::Get_all_emp_data();
        })
        .then([this, lists](int done) {
            buildTree((*lists)[0], (*lists)[1], (*lists)[2]);
            emit requestDone(done);
        })
        .start();
}

void TFrm_gw_emp_tree::buildTree(const QStringList& departments, const QStringList& posts,
                                 const QStringList& employees)
{
    RzTreeView1->clear();
    // No departments, or a blank first entry, leaves an empty tree.
    if (departments.isEmpty() || Public_s::Trimmed(departments.first()).isEmpty())
        return;
    const bool judges = mode() == QLatin1String("2");
    const bool persons = mode() == QLatin1String("3");
    // Children grouped by their parent's id once, so that the tree costs
    // what its nodes cost.
    QHash<QString, QList<int>> postsOf, employeesOf;
    // Posts come in triples (id, name, department id); a trailing incomplete triple is ignored.
    for (int at = 0; at + 3 <= posts.size(); at += 3)
        postsOf[Public_s::Trimmed(posts[at + 2])].append(at);
    // Employees come in triples (id, name, post id) and are only grouped when the tree shows them,
    // in mode "3".
    if (persons)
        for (int at = 0; at + 3 <= employees.size(); at += 3)
            employeesOf[Public_s::Trimmed(employees[at + 2])].append(at);
    RzTreeView1->setUpdatesEnabled(false);
    // Departments come in pairs (id, name).
    for (int d = 0; d + 2 <= departments.size(); d += 2) {
        QTreeWidgetItem* department = addNode(nullptr, departments[d + 1], departments[d], 1);
        // In judge mode the placeholder makes the department expandable; its posts come from
        // expanding.
        if (judges) {
            addNode(department, kNothing, QString(), 0);
            continue;
        }
        for (const int p : postsOf.value(Public_s::Trimmed(departments[d]))) {
            QTreeWidgetItem* post = addNode(department, posts[p + 1], posts[p], 2);
            if (persons)
                for (const int e : employeesOf.value(Public_s::Trimmed(posts[p])))
                    addNode(post, employees[e + 1], employees[e], 3);
        }
    }
    RzTreeView1->setUpdatesEnabled(true);
}

void TFrm_gw_emp_tree::expanding(QTreeWidgetItem* node)
{
    // Loading on demand happens only in judge mode; the other modes build the full tree up front.
    if (mode() != QLatin1String("2"))
        return;
    const int level = levelOf(node);
    // Employees and placeholders have nothing below them to fetch.
    if (level != 1 && level != 2)
        return;
    const QString id = idOf(node);
    auto children = std::make_shared<QStringList>();
    // The node is remembered for this request only; its answer, not the
    // answer of an earlier one, replaces its children.
    rw::client::Request(this, level == 1 ? Ttree_Thread::Posts : Ttree_Thread::Employees)
        .disabling(this)
        .run([id, level, children] { *children = level == 1 ? Iemp1::Get_gw_data(id) : Iemp1::Get_emp_data(id); })
        .then([this, node, level, children](int done) {
            // An empty answer, or a blank first entry, keeps the node's current children,
            // placeholder included.
            if (!children->isEmpty() && !Public_s::Trimmed(children->first()).isEmpty()) {
                // Every child is replaced, so expanding the node again fetches and rebuilds its
                // children.
                qDeleteAll(node->takeChildren());
                for (int at = 0; at + 2 <= children->size(); at += 2) {
                    QTreeWidgetItem* child = addNode(node, (*children)[at + 1], (*children)[at], level + 1);
                    // Each new post gets its own placeholder so that it can be expanded to its
                    // employees.
                    if (level == 1)
                        addNode(child, kNothing, QString(), 0);
                }
            }
            emit requestDone(done);
        })
        .start();
}

void TFrm_gw_emp_tree::checkAll()
{
    RzTreeView1->expandAll();
    // Posts are the pickable level in mode "1"; employees in every other mode.
    const int wanted = mode() == QLatin1String("1") ? 2 : 3;
    QTreeWidgetItemIterator it(RzTreeView1);
    // Each node of the pickable level flips its selection, so a second press undoes the first.
    for (; *it; ++it)
        if (levelOf(*it) == wanted)
            (*it)->setSelected(!(*it)->isSelected());
}

void TFrm_gw_emp_tree::confirmChoice()
{
    const QList<QTreeWidgetItem*> chosen = RzTreeView1->selectedItems();
    // Nothing chosen, or a target that is gone, leaves the dialog open.
    if (chosen.isEmpty() || !m_target)
        return;
    QListWidget* objects = m_target->objectList();
    QStringList& assignments = m_target->assignments();
    const QString which = mode();
    for (QTreeWidgetItem* node : chosen) {
        const int level = levelOf(node);
        const QString id = idOf(node);
        // Each chosen employee becomes a judge of every object selected in the target's list.
        if (which == QLatin1String("2")) {
            if (level != 3)
                continue;
            for (QListWidgetItem* item : objects->selectedItems())
                AssignList::addJudge(assignments, item->data(Qt::UserRole).toString(), node->text(0), id);
            continue;
        }
        // Posts in mode "1", employees only in mode "3".
        if (level != (which == QLatin1String("3") ? 3 : 2))
            continue;
        // Ids are compared trimmed; an id already in the list is not added twice.
        bool present = false;
        for (int i = 0; i < objects->count(); ++i)
            present = present || Public_s::Trimmed(objects->item(i)->data(Qt::UserRole).toString()) == id;
        if (present)
            continue;
        auto* item = new QListWidgetItem(node->text(0), objects);
        item->setData(Qt::UserRole, id);
        item->setSizeHint(QSize(0, 22));
        // Each new object also gets an assignment text of its id followed by "=0".
        assignments.append(id + QStringLiteral("=0"));
    }
    // Only judge mode changes the shown judges; the other modes added list items directly.
    if (which == QLatin1String("2"))
        m_target->showJudges();
    accept();
}

void TFrm_gw_emp_tree::closePicker()
{
    reject();
}
