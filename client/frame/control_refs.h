// Client controls as the libraries see them: small C interfaces whose calls,
// made on a worker, reach the control on the user-interface thread.
#pragma once

#include "abi/rankwise_abi.h"

#include <QPointer>
#include <QVector>

#include <atomic>
#include <memory>

class QComboBox;
class QProgressBar;

namespace rw::client {

// A combo box; each item's id is kept as its item data.
class ComboRef {
public:
    explicit ComboRef(QComboBox* combo);
    ComboRef(const ComboRef&) = delete;
    ComboRef& operator=(const ComboRef&) = delete;
    const RwCombo* get() const { return &m_ref; }

private:
    QPointer<QComboBox> m_combo;
    RwCombo m_ref;
};

class ProgressRef {
public:
    // Made on a worker from a guard taken on the user-interface thread, so a
    // bar that is gone by then takes no reports.
    explicit ProgressRef(QPointer<QProgressBar> bar);
    ProgressRef(const ProgressRef&) = delete;
    ProgressRef& operator=(const ProgressRef&) = delete;
    const RwProgress* get() const { return &m_ref; }

private:
    // A library may report every row; the bar takes only the latest
    // position, with at most one update on its way at a time.
    struct Latest {
        std::atomic<int> position{0};
        std::atomic<bool> posted{false};
    };
    QPointer<QProgressBar> m_bar;
    std::shared_ptr<Latest> m_latest = std::make_shared<Latest>();
    RwProgress m_ref;
};

// A grid's cells as taken on the user-interface thread when the request
// starts; the library reads this copy from its worker.
class GridSnapshot {
public:
    GridSnapshot() = default;
    explicit GridSnapshot(QVector<QVector<QByteArray>> rows);
    GridSnapshot(const GridSnapshot&) = delete;
    GridSnapshot& operator=(const GridSnapshot&) = delete;
    const RwGrid* get() const { return &m_ref; }

private:
    QVector<QVector<QByteArray>> m_rows; // [row][col], UTF-8
    RwGrid m_ref{};
};

} // namespace rw::client
