/*
 * Shows a LogViewModel, held by reference, as a flat read-only table. Cells come straight from it
 * and are converted to QString. The owner brackets each change of the rows with beginChange and
 * endChange, so views reload everything.
 */
#include "App/ui/LogViewTableModel.h"

#include "App/ui/QtText.h"

namespace Tavo::Kestrom {

LogViewTableModel::LogViewTableModel(LogViewModel& rows, QObject* parent)
    : QAbstractTableModel(parent)
    , _rows(rows)
{
}

int LogViewTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent asks for children, and a flat table has none.
    return parent.isValid() ? 0 : _rows.rowCount();
}

int LogViewTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : LogViewModel::kColumns;
}

QVariant LogViewTableModel::data(const QModelIndex& index, int role) const
{
    // Only the display role carries data. An index outside the current rows or columns gives an
    // empty QVariant and never reaches the model.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()
        || index.column() >= columnCount())
        return {};
    return toQt(_rows.cell(index.row(), index.column()));
}

QVariant LogViewTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const kHeaders[]
        = {"No.", "Site Name", "Site Address", "Log Type", "Event Desc.", "More Info.", "Time"};
    if (orientation != Qt::Horizontal || section < 0 || section >= LogViewModel::kColumns)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kHeaders[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

} // namespace Tavo::Kestrom
