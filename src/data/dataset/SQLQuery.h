#pragma once

#include "data/dataset/DataSet.h"
#include "driver/SQLConnection.h"

#include <QString>
#include <functional>
#include <vector>

namespace korvante::data {

// A command dataset: a statement on a connection, read forward row by row. It also feeds providers, which
// take all its rows at once.
//
// While the connection holds an explicit transaction, every statement here runs inside it.
class SQLDataSet : public DataSet
{
public:
    explicit SQLDataSet(QString name, driver::SQLConnection* connection = nullptr);

    // The statement the next Open runs; setting it closes the dataset.
    const QString& CommandText() const { return commandText_; }
    void SetCommandText(const QString& text);
    driver::SQLConnection* SQLConnection() const { return connection_; }
    void SetSQLConnection(driver::SQLConnection* connection);

    // Runs the statement and returns every row (what a provider hands to its client dataset).
    driver::QueryResult Fetch() const;
    // The same, handing over the columns and then each row as it is read (its values may be moved away).
    void Fetch(const std::function<void(const std::vector<driver::Column>&)>& columns,
               const std::function<void(std::vector<driver::Value>&)>& row) const;

    // Opening an open dataset does nothing.
    void Open() override;
    void Close() override;
    void First() override;
    void Next() override;
    bool Eof() const override;
    bool IsEmpty() const override;
    // The number of rows the statement selects, counted by the server.
    int RecordCount() override;
    // 1-based position of the current row; 0 when there is none.
    int RecNo() const;

    // Runs a statement that returns no rows.
    void ExecSQL();

    const driver::Value& fieldValue(const Field& field) const override;
    void setFieldValue(Field& field, driver::Value value) override;

private:
    driver::SQLConnection& connection() const;
    QString statement() const;

    QString commandText_;
    driver::SQLConnection* connection_;
    std::vector<std::vector<driver::Value>> rows_; // in field order
    size_t current_ = 0;
    bool eof_ = true;
};

// A query: the same thing under the name the screens use, with its statement called SQL.
class SQLQuery : public SQLDataSet
{
public:
    using SQLDataSet::SQLDataSet;

    const QString& SQL() const { return CommandText(); }
    // Changing the text closes the query.
    void SetSQL(const QString& text) { SetCommandText(text); }
};

} // namespace korvante::data
