#pragma once

#include "data/dataset/DataSet.h"
#include "data/dataset/SQLQuery.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace korvante::data {

class FilterExpression;

// Hands the rows of a command dataset to a client dataset.
class DataSetProvider
{
public:
    explicit DataSetProvider(QString name, SQLDataSet* dataSet = nullptr) : name_(std::move(name)), dataSet_(dataSet) {}
    const QString& Name() const { return name_; }
    SQLDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(SQLDataSet* dataSet) { dataSet_ = dataSet; }

private:
    QString name_;
    SQLDataSet* dataSet_;
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

// What views hear from a client dataset.
enum class DataEvent {
    ActiveChanged,  // opened or closed: fields and rows are new
    DataSetChanged, // rows added, removed, replaced or filtered
    RecordChanged,  // a value of the current row changed (the field is given, or none for the whole row)
    Scrolled,       // another row became current
    StateChanged,   // browse, edit or insert
    UpdateRecord,   // about to post: controls hand over what was typed
    Destroyed,
};

using DataEventListener = std::function<void(DataEvent event, const Field* field)>;

// The views listening to a dataset or data source. Listeners may come and go while they are told.
class DataEventListeners
{
public:
    int add(DataEventListener listener);
    void remove(int id);
    void notify(DataEvent event, const Field* field) const;

private:
    std::vector<std::pair<int, DataEventListener>> listeners_;
    int next_ = 1;
};

// All rows of a statement in memory, with a current row, an edit buffer and a log of the changes not yet sent
// to the database.
//
// Events run inside the operation that causes them: AfterScroll inside Open, First, Next, Append, Cancel of an
// appended row and Delete. Handlers may run operations on this dataset themselves.
class ClientDataSet : public DataSet
{
public:
    explicit ClientDataSet(QString name, DataSetProvider* provider = nullptr);
    ~ClientDataSet() override;

    DataSetProvider* ProviderComponent() const { return provider_; }
    void SetProvider(DataSetProvider* provider) { provider_ = provider; }

    DataSetState State() const { return state_; }
    bool Modified() const { return modified_; }

    // Opening an open dataset does nothing. AfterScroll runs when the opened dataset has rows.
    void Open() override;
    // Gives up the rows; changes not sent to the database are lost.
    void Close() override;
    // Posts a row being edited (or cancels it when untouched), then runs the statement again and replaces the
    // rows; refused while changes are pending.
    void Refresh();

    // Editing an empty dataset starts a new row instead. Does nothing on a row already being edited.
    void Edit();
    void Append();
    void Post();
    void Cancel();
    void Delete();

    void First() override;
    void Next() override;
    void Prior();
    // Moves to the last row and sets Eof, as the suite's datasets did.
    void Last();
    // Moves by a number of rows; returns how many it moved.
    int MoveBy(int distance);
    bool Eof() const override;
    bool Bof() const;
    bool IsEmpty() const override;
    // Rows the filter lets through; the row being appended counts only once posted.
    int RecordCount() override;
    // 1-based position among the visible rows; 0 when there is none. Setting it moves there.
    int RecNo() const;
    void SetRecNo(int recNo);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Expressions: comparisons (=, <>, <, >, <=, >=), IN lists, IS [NOT] NULL, AND, OR, NOT and parentheses,
    // with numbers and quoted texts; field names ignore case.
    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& filter);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool filtered);

    // The key columns, in key order: FindKey matches them and ApplyUpdates finds rows by them alone.
    const QStringList& KeyFields() const { return keyFields_; }
    void SetKeyFields(const QStringList& names);
    // Makes current the first visible row whose key fields equal the values (texts converted by each field);
    // false, leaving the current row, when there is none.
    bool FindKey(const QStringList& values);
    bool FindKey(const std::vector<driver::Value>& values);

    // The table ApplyUpdates writes: the one set here, or the table the fields were read from.
    QString TableName() const;
    void SetTableName(const QString& table) { tableName_ = table; }

    // Sends every pending change to the database (inserts; updates and deletes finding the row by its key
    // columns), in the order the changes were made. Stops after more than maxErrors refusals (-1: no limit),
    // undoing what it sent. Returns the number of refusals; a refused change stays pending.
    int ApplyUpdates(int maxErrors);
    // Pending changes: rows inserted, modified or deleted since the rows were read or last applied.
    int ChangeCount() const;
    // The messages of the refusals of the last ApplyUpdates.
    const QStringList& ApplyErrors() const { return applyErrors_; }
    // Forgets the pending changes, keeping the rows as they are.
    void MergeChangeLog();

    // The value a field holds in a visible row (the edit buffer for the current row while editing).
    const driver::Value& ValueAt(int row, int fieldIndex) const;
    // Visible rows, the row being appended included (what a grid shows).
    int VisibleRowCount() const { return int(visible_.size()); }
    // Position of the current row among the visible ones; -1 when there is none.
    int CurrentIndex() const;

    int Subscribe(DataEventListener listener);
    void Unsubscribe(int id);

    // While controls are disabled (as often as enabled again), the views hear nothing of what the dataset does:
    // a long pass over the rows does not redraw every control at each row. Enabling them again tells them the
    // dataset may be another altogether.
    void DisableControls() { ++controlsDisabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return controlsDisabled_ > 0; }

    std::function<void(ClientDataSet&)> BeforeInsert;
    std::function<void(ClientDataSet&)> AfterInsert;
    std::function<void(ClientDataSet&)> BeforeEdit;
    std::function<void(ClientDataSet&)> AfterEdit;
    std::function<void(ClientDataSet&)> BeforePost;
    std::function<void(ClientDataSet&)> AfterPost;
    std::function<void(ClientDataSet&)> AfterCancel;
    std::function<void(ClientDataSet&)> BeforeDelete;
    std::function<void(ClientDataSet&)> AfterDelete;
    std::function<void(ClientDataSet&)> AfterScroll;
    std::function<void(ClientDataSet&)> AfterOpen;
    std::function<void(ClientDataSet&)> AfterClose;
    // Runs instead of AfterPost when Post fails; the error still reaches the caller of Post.
    std::function<void(ClientDataSet&, const DataSetError&)> OnPostError;

    const driver::Value& fieldValue(const Field& field) const override;
    void setFieldValue(Field& field, driver::Value value) override;

    struct Row;

private:
    void load();
    void notify(DataEvent event, const Field* field = nullptr);
    void run(const std::function<void(ClientDataSet&)>& handler);
    void checkBrowseMode();
    std::unique_ptr<FilterExpression> parseFilter(const QString& filter) const;
    void checkCanModify() const;
    void rebuildVisible(const Row* keep);
    Row* currentRow() const;
    void scrollTo(int index);
    void applyKeyMarks();
    std::vector<Field*> keyFieldList() const;
    void removeRow(const Row* row);
    void applyChange(driver::SQLConnection& connection, const QString& table, const Row& row, int kind);

    DataSetProvider* provider_;
    DataSetState state_ = DataSetState::Inactive;
    std::vector<std::unique_ptr<Row>> rows_;
    std::vector<std::unique_ptr<Row>> deleted_;
    std::vector<Row*> visible_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    std::vector<driver::Value> buffer_;
    bool modified_ = false;
    bool readOnly_ = false;
    QString filter_;
    bool filtered_ = false;
    std::unique_ptr<FilterExpression> expression_;
    QStringList keyFields_;
    QString tableName_;
    quint64 changeSequence_ = 0;
    QStringList applyErrors_;
    DataEventListeners listeners_;
    int controlsDisabled_ = 0;
};

// Closes a dataset when the scope ends, however it ends; an error while closing is dropped.
class CloseOnExit
{
public:
    explicit CloseOnExit(DataSet& dataSet) : dataSet_(dataSet) {}
    ~CloseOnExit()
    {
        try {
            dataSet_.Close();
        } catch (...) {
        }
    }
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

private:
    DataSet& dataSet_;
};

} // namespace korvante::data
