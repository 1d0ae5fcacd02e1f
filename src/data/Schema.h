#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace korvante::data {

enum class Database { Central, Temporary };

// The statements that create every table and index of a database, in script order, without comments and
// without their closing ";". The scripts are compiled in as resources, so installer and tests build the same
// schema.
QStringList schemaStatements(Database which);

// Splits a script into statements: a statement ends with ";" at the end of a line; "--" starts a comment that
// runs to the end of the line (outside quoted text).
QStringList splitStatements(const QString& script);

// One column of a table as its creation script defines it.
struct ColumnDefinition
{
    QString name;
    QString type;   // as written, without its size: "VARCHAR", "NUMERIC", "DOUBLE PRECISION", "BLOB SUB_TYPE TEXT"
    int length = 0; // characters of a text column, precision of an exact number
    int scale = 0;
    bool notNull = false;
    bool key = false; // a segment of the primary key
};

// The columns of a table of a database's script, in their order; empty when the script creates no such table.
std::vector<ColumnDefinition> tableDefinition(Database which, const QString& table);

} // namespace korvante::data
