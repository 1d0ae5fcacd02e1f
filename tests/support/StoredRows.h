#pragma once

#include "data/Connections.h"
#include "driver/Value.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace korvante::test {

// The rows a query gives on the central ("Dados") or temporary ("Interfac") database, read on a connection of the
// caller's own, each value as text ("null" for a null, numbers to the significant digits asked).
inline std::vector<QStringList> storedRows(const QString& databaseFolder, const QString& sql, int digits = 6)
{
    data::SQLConnection connection(QStringLiteral("Check"));
    data::SetupConnection(connection, databaseFolder);
    const driver::QueryResult result = connection.query(sql);
    connection.release();
    std::vector<QStringList> out;
    for (const auto& row : result.rows) {
        QStringList texts;
        for (const auto& value : row) {
            switch (value.kind()) {
            case driver::Value::Kind::Null:
                texts << QStringLiteral("null");
                break;
            case driver::Value::Kind::Integer:
            case driver::Value::Kind::Double:
                texts << QString::number(value.asDouble(), 'g', digits);
                break;
            case driver::Value::Kind::Bytes:
                texts << QString::fromLatin1(value.asBytes());
                break;
            default:
                texts << value.asText();
            }
        }
        out.push_back(texts);
    }
    return out;
}

// The same on the central database.
inline std::vector<QStringList> centralRows(const QString& sql)
{
    return storedRows(QStringLiteral("Dados"), sql);
}

// Every stored formula, item and central order formula, for comparing the database before and after.
inline std::vector<QStringList> catalogueSnapshot()
{
    std::vector<QStringList> all = centralRows(QStringLiteral("select * from FORMULAS order by CODIGOFORM"));
    for (auto& row : centralRows(QStringLiteral("select * from COMPFORM order by CODIGOCF")))
        all.push_back(row);
    for (auto& row : centralRows(QStringLiteral("select * from PEDIFORM order by ESTACAO, NPEDIDO, NFORMULA")))
        all.push_back(row);
    return all;
}

} // namespace korvante::test
