#pragma once

#include "data/dataset/ClientDataSet.h"
#include "data/dataset/DataSource.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

class QTableView;

namespace korvante::data {

// A grid's view of the client dataset behind a data source: one row per visible row, one column per
// configured field (hidden columns keep their place), texts as AsString gives them. The view's current row and
// the dataset's current row move together; editing a cell edits the field.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString fieldName;
        QString title;  // empty: the field's display label
        int width = -1; // pixels; -1 leaves the view's default
        bool visible = true;
        Qt::Alignment titleAlignment = {}; // none: the header's own
    };

    explicit DataSetModel(DataSource& source, QObject* parent = nullptr);
    ~DataSetModel() override;

    // Without columns set, every visible field of the open dataset, in field order.
    void setColumns(std::vector<Column> columns);
    const std::vector<Column>& columns() const { return columns_; }
    void setColumnTitle(int column, const QString& title);
    // Hides a column of the grid by position, also in every list the dataset opens later. Hiding them in the grid
    // itself would show them again at each new list, and the grid would lay itself out twice.
    void setColumnHidden(int column, bool hidden);
    // The column showing a field (names ignore case); -1 when none.
    int columnOf(const QString& fieldName) const;
    // The field shown in a column; null when the dataset is closed or lacks it.
    Field* fieldAt(int column) const;

    // Shows the model in a grid: widths and hidden columns applied, current rows kept in step. With
    // appendBelowLast, moving down from the last row appends a row, as the suite's grids did.
    void attach(QTableView* view, bool appendBelowLast = false);

    ClientDataSet* dataSet() const { return source_ ? source_->DataSet() : nullptr; }
    // The dataset's current row; -1 when there is none.
    int currentRow() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    void currentRowChanged(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEvent(DataEvent event, const Field* field);
    void reset();
    void applyLayout();
    bool hiddenAt(int column) const;
    void showCurrentInView();
    void viewMoved(const QModelIndex& current);
    std::vector<Column> effectiveColumns() const;

    DataSource* source_;
    int subscription_ = 0;
    std::vector<Column> columns_;
    std::vector<Column> shown_; // what the model shows now
    std::vector<int> hiddenColumns_;
    // Where each shown column's field last stood among the dataset's fields (-1: not found yet). A view asks for
    // every cell many times a paint; the position is checked instead of the name looked up each time.
    mutable std::vector<int> fieldPositions_;
    QPointer<QTableView> view_;
    bool appendBelowLast_ = false;
    bool syncing_ = false;
};

} // namespace korvante::data
