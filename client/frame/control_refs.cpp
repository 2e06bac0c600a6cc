/*
 * Adapts Qt widgets to the C callback structs the libraries expect. Each wrapper fills its struct
 * with captureless lambdas that recover the wrapper from ctx, so a wrapper must stay alive and in
 * place while a library uses get(). ComboRef and ProgressRef are called from a worker and never
 * touch the widget there. They queue each change through post, which runs it on the application
 * object's thread, and only while the QPointer still holds the widget. GridSnapshot serves reads
 * from its own copy of the cells.
 */
#include "control_refs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProgressBar>

namespace rw::client {

namespace {

// Queued calls keep their order, and run only while the control exists.
// They go through the application object, which outlives every control: the
// control itself may be deleted on the user-interface thread at any moment
// while a worker reports, so it is looked at only there.
template <typename Control, typename Change>
void post(const QPointer<Control>& control, Change&& change)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [control, change = std::forward<Change>(change)] {
            if (control)
                change(control.data());
        },
        Qt::QueuedConnection);
}

QString text(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

} // namespace

ComboRef::ComboRef(QComboBox* combo) : m_combo(combo)
{
    m_ref.ctx = this;
    m_ref.clear = [](void* ctx) { post(static_cast<ComboRef*>(ctx)->m_combo, [](QComboBox* c) { c->clear(); }); };
    m_ref.add_item = [](void* ctx, const char* label, const char* id) {
        const QString shown = text(label);
        // A null id leaves the item data invalid, which chosenId reads as no choice.
        const QVariant data = id ? QVariant(text(id)) : QVariant();
        post(static_cast<ComboRef*>(ctx)->m_combo, [shown, data](QComboBox* c) { c->addItem(shown, data); });
    };
    m_ref.set_index = [](void* ctx, int index) {
        post(static_cast<ComboRef*>(ctx)->m_combo, [index](QComboBox* c) { c->setCurrentIndex(index); });
    };
}

ProgressRef::ProgressRef(QPointer<QProgressBar> bar) : m_bar(std::move(bar))
{
    m_ref.ctx = this;
    m_ref.set_total = [](void* ctx, int total) {
        // A negative total is clamped to zero, giving an empty range.
        post(static_cast<ProgressRef*>(ctx)->m_bar, [total](QProgressBar* b) { b->setRange(0, qMax(total, 0)); });
    };
    m_ref.set_position = [](void* ctx, int position) {
        auto* self = static_cast<ProgressRef*>(ctx);
        std::shared_ptr<Latest> latest = self->m_latest;
        latest->position = position;
        // The worker always stores the newest position, but posts only when no update is pending.
        // The queued call clears the flag before reading, so a store after that read posts again.
        // A burst of reports 1 to 1000 can thus reach the bar as a few updates, the last showing
        // 1000. The shared_ptr copy keeps Latest alive for a pending update.
        if (!latest->posted.exchange(true))
            post(self->m_bar, [latest](QProgressBar* b) {
                latest->posted = false;
                b->setValue(latest->position);
            });
    };
}

GridSnapshot::GridSnapshot(QVector<QVector<QByteArray>> cells) : m_rows(std::move(cells))
{
    m_ref.ctx = this;
    m_ref.row_count = [](void* ctx) { return static_cast<int>(static_cast<GridSnapshot*>(ctx)->m_rows.size()); };
    m_ref.col_count = [](void* ctx) {
        const auto& rows = static_cast<GridSnapshot*>(ctx)->m_rows;
        return rows.isEmpty() ? 0 : static_cast<int>(rows.first().size());
    };
    m_ref.cell = [](void* ctx, int col, int row) -> const char* {
        const auto& rows = static_cast<GridSnapshot*>(ctx)->m_rows;
        // Out-of-range reads get a string literal, whose storage is static. In-range pointers stay
        // valid while m_rows is unchanged.
        if (row < 0 || row >= rows.size() || col < 0 || col >= rows[row].size())
            return "";
        return rows[row][col].constData();
    };
}

} // namespace rw::client
