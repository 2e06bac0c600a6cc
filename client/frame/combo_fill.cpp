#include "combo_fill.h"

#include "Iemp1.h"
#include "Public_s.h"
#include "request.h"

#include <QComboBox>

namespace rw::client {

void fillCombo(QWidget* dialog, int requestMode, QComboBox* combo, const QString& sql, std::function<void(int)> done)
{
    Request(dialog, requestMode)
        .disabling(dialog)
        .run([combo, sql] { Iemp1::SzCboList(combo, sql, 1); })
        .then(std::move(done))
        .start();
}

QString chosenId(const QComboBox* combo)
{
    const QVariant id = combo->currentData();
    return combo->currentIndex() <= 0 || !id.isValid() ? QStringLiteral("0") : Public_s::Trimmed(id.toString());
}

std::optional<qlonglong> chosenNumber(const QComboBox* combo)
{
    // The id comes from our own list; it is still checked to be a number
    // before it goes into a statement.
    bool numeric = false;
    const qlonglong number = chosenId(combo).toLongLong(&numeric);
    if (combo->currentIndex() <= 0 || !numeric)
        return std::nullopt;
    return number;
}

void resetToPleaseChoose(QComboBox* combo)
{
    combo->clear();
    combo->addItem(QStringLiteral("请选择"));
    combo->setCurrentIndex(0);
}

} // namespace rw::client
