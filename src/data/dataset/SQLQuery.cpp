/*
 * Runs a command text on a connection and presents the result as a read-only dataset. Open reads
 * every row into memory through the callback form of Fetch, and each row is converted by the field
 * bound to its column. First, Next, Eof and RecNo then move a cursor over those rows. Changing the
 * command or the connection closes the dataset first, so the rows held never belong to another
 * query.
 */
#include "data/dataset/SQLQuery.h"

namespace korvante::data {

namespace {

const driver::Value& nullValue()
{
    // A single default value, so fieldValue can return a reference even when no row exists.
    static const driver::Value value;
    return value;
}

} // namespace

SQLDataSet::SQLDataSet(QString name, driver::SQLConnection* connection)
    : DataSet(std::move(name)), connection_(connection)
{
}

void SQLDataSet::SetCommandText(const QString& text)
{
    Close();
    commandText_ = text;
}

void SQLDataSet::SetSQLConnection(driver::SQLConnection* connection)
{
    Close();
    connection_ = connection;
}

driver::SQLConnection& SQLDataSet::connection() const
{
    if (!connection_)
        fail(QStringLiteral("nenhuma conexão foi definida."));
    return *connection_;
}

QString SQLDataSet::statement() const
{
    // A closing ";" is how the statements are often written, not part of the statement.
    QString text = commandText_.trimmed();
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    if (text.isEmpty())
        fail(QStringLiteral("o comando SQL está vazio."));
    return text;
}

driver::QueryResult SQLDataSet::Fetch() const
{
    statement(); // refuses an empty command
    // The text goes as written (the driver takes a closing ";"), so a monitor sees what the program built.
    return connection().query(commandText_);
}

void SQLDataSet::Fetch(const std::function<void(const std::vector<driver::Column>&)>& columns,
                       const std::function<void(std::vector<driver::Value>&)>& row) const
{
    // The receiver holds references to the caller's callbacks, so it must not outlive this call.
    struct Receiver : driver::RowReceiver
    {
        const std::function<void(const std::vector<driver::Column>&)>& onColumns;
        const std::function<void(std::vector<driver::Value>&)>& onRow;
        Receiver(decltype(onColumns) c, decltype(onRow) r) : onColumns(c), onRow(r) {}
        void columns(const std::vector<driver::Column>& columns) override { onColumns(columns); }
        void row(std::vector<driver::Value>& values) override { onRow(values); }
    } receiver(columns, row);
    statement(); // refuses an empty command
    connection().query(commandText_, receiver);
}

void SQLDataSet::Open()
{
    if (active_)
        return;
    std::vector<int> positions;
    std::vector<std::vector<driver::Value>> rows;
    // bindFields maps each field to its column index. The row callback then uses those positions,
    // so the columns callback must already have run.
    Fetch([&](const std::vector<driver::Column>& columns) { positions = bindFields(columns); },
          [&](std::vector<driver::Value>& read) {
              std::vector<driver::Value> values;
              values.reserve(fields_.size());
              for (size_t i = 0; i < fields_.size(); ++i)
                  values.push_back(fields_[i]->Adopt(std::move(read[size_t(positions[i])])));
              rows.push_back(std::move(values));
          });
    // Rows are gathered locally and the dataset is marked active only at the end, so if reading
    // throws, the dataset stays closed.
    rows_ = std::move(rows);
    current_ = 0;
    eof_ = rows_.empty();
    active_ = true;
}

void SQLDataSet::Close()
{
    active_ = false;
    rows_.clear();
    current_ = 0;
    eof_ = true;
}

void SQLDataSet::First()
{
    checkActive();
    current_ = 0;
    eof_ = rows_.empty();
}

void SQLDataSet::Next()
{
    checkActive();
    if (eof_)
        return;
    // At the last row, Next only sets eof_, and current_ keeps pointing at that row.
    if (current_ + 1 < rows_.size())
        ++current_;
    else
        eof_ = true;
}

bool SQLDataSet::Eof() const
{
    return !active_ || eof_;
}

bool SQLDataSet::IsEmpty() const
{
    return rows_.empty();
}

int SQLDataSet::RecNo() const
{
    return active_ && !rows_.empty() ? int(current_) + 1 : 0;
}

int SQLDataSet::RecordCount()
{
    const QString text = statement();
    try {
        // Wrapping the statement as a derived table lets the server count the rows without sending
        // them.
        const driver::QueryResult count = connection().query(QStringLiteral("select count(*) from (%1)").arg(text));
        if (!count.rows.empty() && !count.rows.front().empty())
            return int(count.rows.front().front().asDouble());
    } catch (const driver::DatabaseError&) {
        // Some statements cannot stand as a derived table (unnamed expression columns); their rows are
        // counted as read instead.
    }
    // The fallback reuses the loaded rows when open; otherwise it runs the whole query only to
    // count its rows.
    if (active_)
        return int(rows_.size());
    return int(connection().query(text).rows.size());
}

void SQLDataSet::ExecSQL()
{
    statement(); // refuses an empty command
    connection().ExecuteDirect(commandText_);
}

const driver::Value& SQLDataSet::fieldValue(const Field& field) const
{
    // An unbound field (negative index) and a closed or empty dataset all read as the null value.
    if (!active_ || rows_.empty() || field.Index() < 0)
        return nullValue();
    const auto& row = rows_[current_];
    return size_t(field.Index()) < row.size() ? row[size_t(field.Index())] : nullValue();
}

void SQLDataSet::setFieldValue(Field& field, driver::Value value)
{
    // Every assignment fails, because the rows come from a query and are never written back.
    fail(QStringLiteral("o campo '%1' não pode ser alterado: a consulta é somente leitura.").arg(field.FieldName()));
}

} // namespace korvante::data
