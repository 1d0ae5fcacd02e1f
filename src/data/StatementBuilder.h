#pragma once

#include "data/DataModules.h"

#include <QString>
#include <functional>

namespace korvante::data {

// Writes every row of a client dataset back to a table of the central database, by UPDATE or INSERT
// statements built from the server's catalog, executed on the transaction connection and recorded in the
// session's StatementLog. The statements are texts, built exactly as the suite always built them.
class StatementBuilder
{
public:
    explicit StatementBuilder(TDM& dm) : DM(dm) {}

    // True when the column is a segment of the table's primary key (names in any case).
    bool IsPrimaryKeyColumn(const QString& table, const QString& column, SQLConnection& connection);

    // `connection` is where the catalog and the existence checks are read; the statements go to
    // DM.SQLConnection_Transacao, inside the transaction PrepareTransactionConnection started (without one
    // nothing is written and the result is false). Moves `dataset` to Eof, with the item reload of DM.Formulas
    // suspended. True when every row was written.
    bool WriteRowsToTable(ClientDataSet& dataset, const QString& table, SQLConnection& connection);

    // True for a row whose key the caller has just given it: the row is inserted even where the existence check
    // finds its key, so that a key another workstation took meanwhile fails the write instead of replacing
    // that workstation's row. Unset: every row found is updated.
    std::function<bool(ClientDataSet& dataset)> IsNewRow;

    // The segments of the table's primary key, upper-cased, in key order; empty (after the connection
    // message) when the database cannot be reached.
    QStringList PrimaryKeyColumns(const QString& table, SQLConnection& connection);

    // The catalog statement for one table.
    static QString CatalogStatement(const QString& table);
    static QString PrimaryKeyStatement(const QString& table, const QString& column);

private:
    TDM& DM;
};

// True when the text is a number under the user's settings; otherwise shows
// "Erro tentando converter de String para Float: " + text and returns false.
bool IsFloatText(const QString& text);

// True when the text is a date and time (or a date, or a time) under the user's settings; no message.
bool IsDateTimeText(const QString& text);

// A text between single quotes, with its quotes doubled, as SQL takes it.
QString QuotedText(const QString& text);

// A text as it stands between the single quotes of a statement: its own quotes doubled.
QString LiteralText(const QString& text);

// A key value as a statement compares it: bare when the column holds integers and the value is one, otherwise
// between quotes with its quotes doubled. `columnType` is the catalog's type name (INTEGER, VARCHAR ...); when
// empty, the field's own type decides.
QString KeyLiteral(const Field& field, const QString& columnType = {});

} // namespace korvante::data
