/*
 * Presents the client dataset behind a data source as a Qt table model and keeps a QTableView's
 * current row in step with the dataset's. Events from the source drive the model: a reopen or a
 * new list rebuilds the columns in `shown_` and resets the model, a record change repaints its
 * row, and a scroll moves the view. Moves the user makes in the view go the other way through
 * `viewMoved`. `showCurrentInView` raises `syncing_` so that its own selection change is not sent
 * back to the dataset. `attach` must be called for the view-side behaviour; without it the model
 * still serves data.
 */
#include "data/qt/DataSetModel.h"

#include "platform/Dialogs.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <algorithm>

namespace korvante::data {

DataSetModel::DataSetModel(DataSource& source, QObject* parent) : QAbstractTableModel(parent), source_(&source)
{
    // The handle is kept so the destructor can unsubscribe, since the callback captures this.
    subscription_ = source.Subscribe([this](DataEvent event, const Field* field) { onEvent(event, field); });
    // Filled here so `columnCount` answers before any event has caused a reset.
    shown_ = effectiveColumns();
}

DataSetModel::~DataSetModel()
{
    // `source_` is null once a Destroyed event has arrived, and the source is then not touched
    // again.
    if (source_)
        source_->Unsubscribe(subscription_);
}

std::vector<DataSetModel::Column> DataSetModel::effectiveColumns() const
{
    // Configured columns replace the automatic list whole; their own `visible` flag is honoured
    // later, by `hiddenAt`.
    if (!columns_.empty())
        return columns_;
    std::vector<Column> columns;
    if (ClientDataSet* ds = dataSet()) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            const Field& field = ds->Fields(i);
            // Hidden fields get no column at all, so positions close up: fields A, hidden B and C
            // give columns A=0 and C=1.
            if (field.Visible())
                columns.push_back({field.FieldName(), QString(), -1, true});
        }
    }
    return columns;
}

void DataSetModel::setColumns(std::vector<Column> columns)
{
    columns_ = std::move(columns);
    reset();
}

void DataSetModel::setColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= int(shown_.size()))
        return;
    // With automatic columns only `shown_` keeps the title, so the next reset, which rebuilds from
    // the fields, drops it.
    shown_[size_t(column)].title = title;
    if (column < int(columns_.size()))
        columns_[size_t(column)].title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void DataSetModel::setColumnHidden(int column, bool hidden)
{
    // Erasing first keeps each column in the list at most once, whatever the sequence of calls.
    std::erase(hiddenColumns_, column);
    if (hidden)
        hiddenColumns_.push_back(column);
    // The list outlives the current columns: a position beyond them is kept and applied by
    // `applyLayout` after a later reset.
    if (view_ && column >= 0 && column < int(shown_.size()))
        view_->setColumnHidden(column, hiddenAt(column));
}

bool DataSetModel::hiddenAt(int column) const
{
    // No bounds check: callers pass only positions inside `shown_`.
    return !shown_[size_t(column)].visible ||
           std::find(hiddenColumns_.begin(), hiddenColumns_.end(), column) != hiddenColumns_.end();
}

int DataSetModel::columnOf(const QString& fieldName) const
{
    for (size_t i = 0; i < shown_.size(); ++i) {
        // The first matching column wins when a field is shown twice.
        if (shown_[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

Field* DataSetModel::fieldAt(int column) const
{
    ClientDataSet* ds = dataSet();
    if (!ds || column < 0 || column >= int(shown_.size()))
        return nullptr;
    const QString& name = shown_[size_t(column)].fieldName;
    // A column list of another size makes every cached position unknown.
    if (fieldPositions_.size() != shown_.size())
        fieldPositions_.assign(shown_.size(), -1);
    int& position = fieldPositions_[size_t(column)];
    // A cached position is trusted only when the field there still has the name, since a reopen
    // may reorder the fields.
    if (position >= 0 && position < ds->FieldCount()) {
        Field& field = ds->Fields(position);
        if (field.FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    Field* field = ds->FindField(name);
    // A miss caches -1, so the next call searches by name again.
    position = field ? field->Index() : -1;
    return field;
}

int DataSetModel::currentRow() const
{
    ClientDataSet* ds = dataSet();
    return ds && ds->Active() ? ds->CurrentIndex() : -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    ClientDataSet* ds = dataSet();
    if (parent.isValid() || !ds || !ds->Active())
        return 0;
    return ds->VisibleRowCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    // Unused roles are answered before the field lookup, which runs for every cell of a paint.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
        return {};
    const Field* field = fieldAt(index.column());
    ClientDataSet* ds = dataSet();
    if (!field || !ds || !index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Reads by row index, without moving the dataset's current row.
        return field->Text(ds->ValueAt(index.row(), field->Index()));
    case Qt::TextAlignmentRole:
        if (field->IsNumeric())
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(shown_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column& column = shown_[size_t(section)];
    // An alignment of zero falls through, and the empty answer leaves the header's own alignment.
    if (role == Qt::TextAlignmentRole && column.titleAlignment)
        return int(column.titleAlignment);
    if (role != Qt::DisplayRole)
        return {};
    // Title order: the explicit title, then the field's display label, then the bare field name
    // while the dataset is closed.
    if (!column.title.isEmpty())
        return column.title;
    if (const Field* field = fieldAt(section))
        return field->DisplayLabel();
    return column.fieldName;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ClientDataSet* ds = dataSet();
    Field* field = fieldAt(index.column());
    if (role != Qt::EditRole || !ds || !field || !index.isValid())
        return false;
    try {
        // Rows are 0-based and `SetRecNo` is 1-based: view row 4 is record 5. The move comes first
        // so that `Edit` and `SetAsString` act on the edited row.
        if (index.row() != ds->CurrentIndex())
            ds->SetRecNo(index.row() + 1);
        ds->Edit();
        field->SetAsString(value.toString());
    } catch (const DataSetError& error) {
        platform::dialogs().message(error.message());
        return false;
    }
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    ClientDataSet* ds = dataSet();
    const Field* field = fieldAt(index.column());
    // A cell is editable only when both the dataset and its field accept writes.
    if (ds && ds->Active() && !ds->ReadOnly() && field && !field->ReadOnly())
        flags |= Qt::ItemIsEditable;
    return flags;
}

void DataSetModel::onEvent(DataEvent event, const Field*)
{
    switch (event) {
    case DataEvent::ActiveChanged:
    case DataEvent::DataSetChanged:
        reset();
        // Listeners hear of the current row after every rebuild, even when the row number is
        // unchanged.
        Q_EMIT currentRowChanged(currentRow());
        break;
    case DataEvent::Destroyed:
        source_ = nullptr;
        reset();
        break;
    case DataEvent::RecordChanged:
    case DataEvent::StateChanged:
        // The whole current row is repainted, since a record change may touch any of its fields.
        if (const int row = currentRow(); row >= 0 && !shown_.empty())
            Q_EMIT dataChanged(index(row, 0), index(row, int(shown_.size()) - 1));
        break;
    case DataEvent::Scrolled:
        showCurrentInView();
        Q_EMIT currentRowChanged(currentRow());
        break;
    case DataEvent::UpdateRecord:
        // The grid writes each cell through `setData` at once, so it never holds typing that must
        // be flushed before a post.
        break;
    }
}

void DataSetModel::reset()
{
    beginResetModel();
    // `shown_` is replaced between begin and end, so views never see the old column count with new
    // data.
    shown_ = effectiveColumns();
    endResetModel();
    // Widths and hidden columns are applied after the reset, once the view knows the new columns.
    applyLayout();
    showCurrentInView();
}

void DataSetModel::applyLayout()
{
    if (!view_)
        return;
    for (size_t i = 0; i < shown_.size(); ++i) {
        view_->setColumnHidden(int(i), hiddenAt(int(i)));
        if (shown_[i].width >= 0)
            view_->setColumnWidth(int(i), shown_[i].width);
    }
}

void DataSetModel::showCurrentInView()
{
    if (!view_ || !view_->selectionModel())
        return;
    const int row = currentRow();
    // `setCurrentIndex` below emits `currentChanged`; the flag keeps `viewMoved` from sending that
    // move back to the dataset.
    syncing_ = true;
    if (row < 0) {
        view_->selectionModel()->clearCurrentIndex();
    } else {
        // The user's column is kept while it is visible; otherwise the first visible one is used.
        // With no visible column, no current index is set.
        int column = view_->currentIndex().column();
        if (column < 0 || column >= int(shown_.size()) || !shown_[size_t(column)].visible) {
            column = 0;
            while (column < int(shown_.size()) && !shown_[size_t(column)].visible)
                ++column;
        }
        if (column < int(shown_.size())) {
            QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
            if (view_->selectionBehavior() == QAbstractItemView::SelectRows)
                flags |= QItemSelectionModel::Rows;
            view_->selectionModel()->setCurrentIndex(index(row, column), flags);
        }
    }
    syncing_ = false;
}

void DataSetModel::viewMoved(const QModelIndex& current)
{
    ClientDataSet* ds = dataSet();
    // An equal row is skipped, which is what happens after `showCurrentInView` has put the view
    // where the dataset already stands.
    if (syncing_ || !ds || !ds->Active() || !current.isValid() || current.row() == ds->CurrentIndex())
        return;
    try {
        ds->SetRecNo(current.row() + 1);
    } catch (const DataSetError& error) {
        platform::dialogs().message(error.message());
    }
    // Where the dataset really stands, which a refused move leaves unchanged.
    showCurrentInView();
}

void DataSetModel::attach(QTableView* view, bool appendBelowLast)
{
    view_ = view;
    appendBelowLast_ = appendBelowLast;
    // The selection model is connected after `setModel`, because the view creates a new one for
    // each model.
    view->setModel(this);
    view->installEventFilter(this);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { viewMoved(current); });
    applyLayout();
    showCurrentInView();
}

bool DataSetModel::eventFilter(QObject* watched, QEvent* event)
{
    // The view is compared only for a key press: a view being destroyed still sends events, and reading the
    // QPointer then casts a half-destroyed widget to QTableView, which is undefined behaviour.
    if (event->type() == QEvent::KeyPress && appendBelowLast_ && watched == view_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        ClientDataSet* ds = dataSet();
        if (ds && ds->Active() && !ds->ReadOnly() && ds->State() == DataSetState::Browse &&
            ds->CurrentIndex() == ds->VisibleRowCount() - 1) {
            try {
                ds->Append();
            } catch (const DataSetError& error) {
                platform::dialogs().message(error.message());
            }
            // The key is consumed even when the append fails, so the view does not move on its
            // own.
            return true;
        }
        // Below a row being appended there is nothing to move to.
        if (ds && ds->State() == DataSetState::Insert && ds->CurrentIndex() == ds->VisibleRowCount() - 1)
            return true;
    }
    return QAbstractTableModel::eventFilter(watched, event);
}

} // namespace korvante::data
