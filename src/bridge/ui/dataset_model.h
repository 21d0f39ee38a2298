#pragma once
// A table model over a dataset for the grids: the columns a column list names,
// with their titles, and the text the engine gives each cell (display formats
// applied). It follows the dataset through its observer interface.

#include <functional>
#include <vector>

#include <QAbstractTableModel>

#include "bridge/ui/order_columns.h"
#include "data/dataset.h"

namespace qb {

class ShopExchange;

class DatasetTableModel : public QAbstractTableModel, public DatasetObserver {
public:
    DatasetTableModel(Dataset& dataset, const ShopExchange& bridge, const std::vector<GridColumn>& columns,
                      QObject* parent = nullptr);
    ~DatasetTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    Dataset& dataset() const { return dataset_; }
    const std::vector<GridColumn>& columns() const { return columns_; }
    // The column of a field; -1 when the grid does not show it.
    int column_of(const QString& field) const;
    QString field_of(int column) const;

    // Runs after the rows were replaced (a load, a filter, a sort).
    std::function<void()> after_reset;
    // Runs when the dataset's current row moved.
    std::function<void(int row)> current_moved;

    // DatasetObserver
    void rows_reset() override;
    void row_changed(int row) override;
    void row_inserted(int row) override;
    void row_removed(int row) override;
    void current_changed(int row) override;

private:
    Dataset& dataset_;
    const ShopExchange& bridge_;
    std::vector<GridColumn> columns_;
    std::vector<int> field_index_;
    int rows_ = 0;  // the row count the views know
};

}  // namespace qb
