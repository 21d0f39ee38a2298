/*
 * Adapts an engine Dataset to a Qt table model for the review grids. Each GridColumn names a
 * dataset field, resolved once to a field index, and cell text comes from the engine's
 * display_text. The model observes the dataset and turns its change notices into Qt insert,
 * remove, change or reset signals. It keeps its own row count in rows_ so Qt sees matching counts
 * before and after each change. The after_reset and current_moved hooks let the owning window
 * react to resets and to moves of the current record.
 */
#include "bridge/ui/dataset_model.h"

#include "bridge/shop_exchange.h"

namespace qb {

DatasetTableModel::DatasetTableModel(Dataset& dataset, const ShopExchange& bridge,
                                     const std::vector<GridColumn>& columns, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), bridge_(bridge), columns_(columns)
{
    for (const GridColumn& c : columns_)
        field_index_.push_back(dataset_.field_index(QLatin1String(c.field)));
    // A closed dataset shows as zero rows.
    rows_ = dataset_.active() ? dataset_.record_count() : 0;
    dataset_.add_observer(this);
}

DatasetTableModel::~DatasetTableModel()
{
    dataset_.remove_observer(this);
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DatasetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const
{
    // Rows past the dataset's current count give no data, covering the gap between a change and
    // its notice.
    if (!index.isValid() || index.row() >= dataset_.record_count())
        return QVariant();
    const int field = field_index_.at(index.column());
    if (role == Qt::DisplayRole)
        return bridge_.display_text(dataset_, index.row(), field);
    if (role == Qt::TextAlignmentRole) {
        const FieldType type = dataset_.fields().at(field).type;
        const bool number = type == FieldType::Float || type == FieldType::Integer;
        // Float and Integer fields are right-aligned; all others are left-aligned.
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    return QVariant();
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return shown_title(columns_.at(section));
    return QVariant();
}

int DatasetTableModel::column_of(const QString& field) const
{
    // Matches case-insensitively; -1 when no column shows the field.
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
        if (field.compare(QLatin1String(columns_[i].field), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DatasetTableModel::field_of(int column) const
{
    return column >= 0 && column < columnCount() ? QString::fromLatin1(columns_.at(column).field) : QString();
}

void DatasetTableModel::rows_reset()
{
    beginResetModel();
    rows_ = dataset_.active() ? dataset_.record_count() : 0;
    endResetModel();
    if (after_reset)
        after_reset();
}

void DatasetTableModel::row_changed(int row)
{
    if (row >= 0 && row < rows_)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The dataset has changed already when it tells; the views learn it in one step.
void DatasetTableModel::row_inserted(int row)
{
    const int count = dataset_.active() ? dataset_.record_count() : 0;
    // Example: rows_ 10, dataset now 11 and row 3 gives a single insert; a count of 12, or a row
    // above 10, falls back to a full reset.
    if (count != rows_ + 1 || row < 0 || row > rows_) {
        rows_reset();
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    rows_ = count;
    endInsertRows();
}

void DatasetTableModel::row_removed(int row)
{
    const int count = dataset_.active() ? dataset_.record_count() : 0;
    // Accepted only when exactly one row went and the row lay inside the old count; anything else
    // resets.
    if (count != rows_ - 1 || row < 0 || row >= rows_) {
        rows_reset();
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    rows_ = count;
    endRemoveRows();
}

void DatasetTableModel::current_changed(int row)
{
    // Called by the dataset when its current record moves; the window uses this to move the grid's
    // current index.
    if (current_moved)
        current_moved(row);
}

}  // namespace qb
