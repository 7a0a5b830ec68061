#pragma once
// The log viewer's rows as a table for the list view.

#include "App/core/LogViewModel.h"

#include <QAbstractTableModel>

namespace Tavo::Kestrom {

// Not thread-safe: user-interface thread only.
class LogViewTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LogViewTableModel(LogViewModel& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Around every change of the rows.
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }

private:
    LogViewModel& _rows;
};

} // namespace Tavo::Kestrom
