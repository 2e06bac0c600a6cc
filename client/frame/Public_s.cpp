/*
 * Shared helpers for the client's forms: text trimming and quote-aware splitting, membership tests
 * over flat or grouped string lists, resetting grids to a minimal row count, and docking one child
 * window at a time into a host widget. A docked window is marked with a property, so dockedForms,
 * Docked_form, Free_dock and Dock_form find it by searching the host's children rather than
 * keeping a pointer. Navigation entries are coloured through their palette, and the chosen colour
 * is also stored as a property so Nav_color can read it back.
 */
#include "Public_s.h"

#include "grid.h"
#include "look.h"
#include "messages.h"

#include <QLayout>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Public_s {

namespace {

// Docked windows are marked so that the host can tell them from its own
// children; the newest is last.
const char* const kDockedProperty = "rw_docked";

// findChildren searches recursively, so a marked widget nested at any depth under the host is
// found.
QList<QWidget*> dockedForms(const QWidget* host)
{
    QList<QWidget*> forms;
    for (QWidget* child : host->findChildren<QWidget*>())
        if (child->property(kDockedProperty).toBool())
            forms.append(child);
    return forms;
}

// The host's scroll area: a docked window larger than the shell scrolls
// within it, and never makes the shell larger than the screen.
QScrollArea* dockArea(QWidget* host)
{
    // The area is created on first use and reused afterwards; a host that already has a layout
    // gets the area appended to it.
    if (auto* area = host->findChild<QScrollArea*>(QStringLiteral("dockArea"), Qt::FindDirectChildrenOnly))
        return area;
    if (!host->layout()) {
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto* area = new QScrollArea(host);
    area->setObjectName(QStringLiteral("dockArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    host->layout()->addWidget(area);
    return area;
}

template <size_t N>
void colourEntries(const std::array<QWidget*, N>& entries, int index)
{
    // An index outside 0..N-1 leaves every entry's colour as it was; null entries are skipped but
    // still count toward the positions.
    if (index < 0 || index >= static_cast<int>(N))
        return;
    for (int i = 0; i < static_cast<int>(N); ++i) {
        if (!entries[i])
            continue;
        const QColor colour = i == index ? rw::client::look::kEntrySelected : rw::client::look::kEntryNormal;
        // The stored value is the colour's #RRGGBB name in upper case, which is what Nav_color
        // returns.
        entries[i]->setProperty("navColour", colour.name().toUpper());
        QPalette palette = entries[i]->palette();
        palette.setColor(QPalette::Window, colour);
        entries[i]->setPalette(palette);
        entries[i]->setAutoFillBackground(true);
        entries[i]->update();
    }
}

// Groups of 'size' entries whose first fields equal the values.
bool inGroups(const QStringList& values, const QStringList& list, int size)
{
    // A trailing partial group is ignored, for example seven entries with size 3 give two groups.
    // Only the first values.size() fields of each group are compared, so values must not be longer
    // than size.
    const int groups = static_cast<int>(list.size()) / size;
    for (int g = 0; g < groups; ++g) {
        bool all = true;
        for (int k = 0; k < values.size() && all; ++k)
            all = Trimmed(list[g * size + k]) == Trimmed(values[k]);
        if (all)
            return true;
    }
    return false;
}

} // namespace

QString Trimmed(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    // Only code points up to 0x20 and DEL count as blank. A string made of a tab, an x and a 0x01
    // character comes back as just the x.
    auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Either quote character starts a quoted run that ends only at the same character. Quote marks are
// dropped, and separators or line breaks inside the run are kept. Empty pieces are discarded, so
// a,'b,c',,d split on a comma gives a, then b,c, then d. An unclosed quote swallows the rest of
// the text.
QStringList Split_text(const QString& text, QChar separator)
{
    QStringList pieces;
    QString piece;
    QChar quote;
    auto finish = [&] {
        if (!piece.isEmpty())
            pieces.append(piece);
        piece.clear();
    };
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                piece.append(c);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == separator || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            finish();
        } else {
            piece.append(c);
        }
    }
    finish();
    return pieces;
}

bool Has_list_id(const QListWidget* list, const QString& id)
{
    // A null list, or any item carrying no user data, counts as already holding the id.
    if (!list)
        return true;
    for (int i = 0; i < list->count(); ++i) {
        const QVariant data = list->item(i)->data(Qt::UserRole);
        if (!data.isValid() || Trimmed(data.toString()) == Trimmed(id))
            return true;
    }
    return false;
}

bool In_list(const QString& value, const QStringList& list)
{
    for (const QString& entry : list)
        if (Trimmed(entry) == Trimmed(value))
            return true;
    return false;
}

bool In_list3(const QString& first, const QString& second, const QStringList& list)
{
    // The list is read in triples and matches when the first two fields of any triple equal first
    // and second after trimming.
    return inGroups({first, second}, list, 3);
}

bool In_list4(const QString& first, const QString& second, const QString& third, const QStringList& list)
{
    return inGroups({first, second, third}, list, 4);
}

// Entries have the form key=item,item,...; each item is split on | and its second field is the
// assigned value. An entry whose key is missing or unsplittable is skipped, so a list without the
// key answers true. For k=a|1,b|2, the value 2 matches and the function answers true, while 3
// answers false. Every entry for the key must contain the value, because the first one that lacks
// it returns false.
bool In_key_list(const QStringList& list, const QString& value, const QString& key)
{
    const QString wanted = Trimmed(value);
    for (const QString& entry : list) {
        const QStringList parts = Split_text(entry, QLatin1Char('='));
        if (parts.isEmpty() || Trimmed(parts[0]) != Trimmed(key))
            continue;
        if (parts.size() < 2)
            return true; // malformed: counts as assigned
        const QString assigned = Trimmed(parts[1]);
        if (assigned == QLatin1String("0"))
            return false;
        bool found = false;
        for (const QString& item : Split_text(assigned, QLatin1Char(','))) {
            const QStringList fields = Split_text(item, QLatin1Char('|'));
            if (fields.size() < 2)
                return true;
            if (Trimmed(fields[1]) == wanted) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

bool Msg_yes(const QString& text, const QString& title)
{
    return rw::client::Messages::question(text, title);
}

bool Is_float(const QString& text)
{
    bool ok = false;
    // This uses QString::trimmed, which differs from Trimmed above, so for example control
    // characters other than whitespace make the text fail.
    text.trimmed().toDouble(&ok);
    return ok;
}

void Clear_asg(rw::client::Grid* grid, int rows)
{
    if (!grid)
        return;
    // A grid keeps its header row and at least one data row.
    if (grid->rowCount() > rows)
        grid->setRowCount(qMax(rows, 2));
    if (grid->rowCount() < 2)
        grid->setRowCount(2);
    grid->clearRow(1);
    grid->setRowHeightOf(1, 21);
}

void Clear_asg0(rw::client::Grid* grid, int rows)
{
    if (!grid)
        return;
    // Same rule as Clear_asg with no header row: at least one row remains and row 0 is the one
    // cleared.
    if (grid->rowCount() > rows)
        grid->setRowCount(qMax(rows, 1));
    if (grid->rowCount() < 1)
        grid->setRowCount(1);
    grid->clearRow(0);
}

void Set_form_size(QWidget* window, int width, int height, bool show)
{
    if (!window)
        return;
    // A window of no size is simply out of sight here.
    if (show) {
        // The size applies only when showing; hiding leaves the current geometry.
        window->resize(width, height);
        window->show();
    } else {
        window->hide();
    }
}

QWidget* Docked_form(const QWidget* host)
{
    // A null host or a host with nothing docked gives nullptr.
    const QList<QWidget*> forms = host ? dockedForms(host) : QList<QWidget*>();
    return forms.isEmpty() ? nullptr : forms.last();
}

void Free_dock(QWidget* host)
{
    if (!host)
        return;
    QList<QWidget*> forms = dockedForms(host);
    auto* area = host->findChild<QScrollArea*>(QStringLiteral("dockArea"), Qt::FindDirectChildrenOnly);
    while (!forms.isEmpty()) {
        QWidget* form = forms.takeLast();
        // The window is taken out of the scroll area before it is deleted. Windows go newest
        // first.
        if (area && area->widget() == form)
            area->takeWidget();
        form->hide();
        delete form;
    }
}

int Dock_form(QWidget* host, QWidget* window)
{
    if (!host || !window)
        return -1;
    // At most one window stays docked: any earlier one is deleted before the new one goes in.
    const bool replaced = !dockedForms(host).isEmpty();
    if (replaced)
        Free_dock(host);
    // Clearing the window flags turns a top-level window into an ordinary child, so it can live
    // inside the scroll area.
    window->setWindowFlags(Qt::Widget);
    window->setProperty(kDockedProperty, true);
    dockArea(host)->setWidget(window);
    window->show();
    // -1 for a null host or window, 1 when an earlier window was replaced, 0 otherwise.
    return replaced ? 1 : 0;
}

void Set_nav_color6(const std::array<QWidget*, 6>& entries, int index)
{
    colourEntries(entries, index);
}

void Set_nav_color4(const std::array<QWidget*, 4>& entries, int index)
{
    colourEntries(entries, index);
}

QString Nav_color(const QWidget* entry)
{
    // Empty for a null entry or for an entry that colourEntries has never coloured.
    return entry ? entry->property("navColour").toString() : QString();
}

QString Record_count_text(int count)
{
    // The count is placed between the fixed prefix and suffix, so 12 reads as the prefix, then 12,
    // then the suffix.
    return QStringLiteral("共：") + QString::number(count) + QStringLiteral("条数据");
}

} // namespace Public_s
