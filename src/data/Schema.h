#pragma once

#include <QString>
#include <QStringList>

namespace korvante::data {

enum class Database { Central, Temporary };

// The statements that create every table and index of a database, in script order, without comments and
// without their closing ";". The scripts are compiled in as resources, so installer and tests build the same
// schema.
QStringList schemaStatements(Database which);

// Splits a script into statements: a statement ends with ";" at the end of a line; "--" starts a comment that
// runs to the end of the line (outside quoted text).
QStringList splitStatements(const QString& script);

} // namespace korvante::data
