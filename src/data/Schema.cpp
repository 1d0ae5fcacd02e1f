/*
 * Reads the schema scripts compiled in as resources and answers questions about them.
 * splitStatements drops "--" comments outside quotes and cuts a script into statements.
 * tableDefinition scans those statements for one CREATE TABLE and parses its column list. It uses
 * topLevelItems, so the comma inside a size such as NUMERIC(15,2) does not split a column. A
 * PRIMARY KEY constraint in the table body marks its columns as key segments.
 */
#include "data/Schema.h"

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace korvante::data {

namespace {

// Each single quote flips the quoted flag, so a doubled quote leaves it as it was. The first "--"
// outside quotes cuts the line: "a = '--x' -- note" keeps "a = '--x' ".
QString stripComment(const QString& line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'\'')
            quoted = !quoted;
        else if (!quoted && line[i] == u'-' && i + 1 < line.size() && line[i + 1] == u'-')
            return line.left(i);
    }
    return line;
}

// The items of a parenthesised list, split at the commas outside inner parentheses.
QStringList topLevelItems(const QString& list)
{
    // Depth counts open parentheses and only commas at depth zero split. "A INTEGER, B
    // NUMERIC(15,2)" gives two items. The text after the last comma is always added, so an empty
    // list gives one empty item.
    QStringList items;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i] == u'(')
            ++depth;
        else if (list[i] == u')')
            --depth;
        else if (list[i] == u',' && depth == 0) {
            items << list.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    items << list.mid(start).trimmed();
    return items;
}

} // namespace

QStringList splitStatements(const QString& script)
{
    QStringList statements;
    QStringList current;
    const QStringList lines = script.split(u'\n');
    for (const QString& raw : lines) {
        QString line = stripComment(raw);
        // Trailing CR, blanks and tabs are removed, so a ";" followed by whitespace or a Windows
        // line end still ends the statement.
        while (line.endsWith(u'\r') || line.endsWith(u' ') || line.endsWith(u'\t'))
            line.chop(1);
        // Blank and comment-only lines are skipped and never join a statement.
        if (line.trimmed().isEmpty())
            continue;
        // Only a ";" as the last character ends a statement, and it is dropped; one inside a line
        // does not split.
        const bool ends = line.endsWith(u';');
        if (ends)
            line.chop(1);
        current << line;
        if (ends) {
            statements << current.join(u'\n').trimmed();
            current.clear();
        }
    }
    // Text after the last ";" still counts as a final statement.
    const QString rest = current.join(u'\n').trimmed();
    if (!rest.isEmpty())
        statements << rest;
    return statements;
}

QStringList schemaStatements(Database which)
{
    const QString resource =
        which == Database::Central ? QStringLiteral(":/schema/central.sql") : QStringLiteral(":/schema/temporary.sql");
    QFile file(resource);
    // A missing resource raises std::runtime_error, which tableDefinition passes on.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema script missing from the resources: " + resource.toStdString());
    return splitStatements(QString::fromUtf8(file.readAll()));
}

std::vector<ColumnDefinition> tableDefinition(Database which, const QString& table)
{
    // Matches "CREATE TABLE name (" at the start of a statement; its end marks where the column
    // list begins.
    static const QRegularExpression header(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)\\s*\\("),
                                           QRegularExpression::CaseInsensitiveOption);
    // Matches name, type, an optional size and the rest of the definition, where NOT NULL is
    // looked for. The two-word types are tried before a single word. The size is (length) or
    // (precision, scale). "PRECO NUMERIC(15,2) NOT NULL" gives PRECO, NUMERIC, 15, 2 and " NOT
    // NULL".
    static const QRegularExpression column(
        QStringLiteral("^(\\w+)\\s+(DOUBLE\\s+PRECISION|BLOB\\s+SUB_TYPE\\s+TEXT|\\w+)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*("
                       "\\d+)\\s*)?\\))?(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression primaryKey(QStringLiteral("PRIMARY\\s+KEY\\s*\\(([^)]*)\\)"),
                                               QRegularExpression::CaseInsensitiveOption);
    std::vector<ColumnDefinition> columns;
    for (const QString& statement : schemaStatements(which)) {
        const auto found = header.match(statement);
        // Table names compare case-insensitively; only the first matching statement is parsed,
        // because of the break below.
        if (!found.hasMatch() || found.captured(1).compare(table, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype open = found.capturedEnd(0);
        // The list runs to the statement's last ")", which closes CREATE TABLE because statements
        // carry no ";".
        const qsizetype close = statement.lastIndexOf(u')');
        QStringList keys;
        for (const QString& item : topLevelItems(statement.mid(open, close - open))) {
            // A constraint item adds no column; only a PRIMARY KEY one contributes, its names
            // trimmed and upper-cased.
            if (item.startsWith(QStringLiteral("CONSTRAINT"), Qt::CaseInsensitive)) {
                if (const auto key = primaryKey.match(item); key.hasMatch()) {
                    for (const QString& name : key.captured(1).split(u','))
                        keys << name.trimmed().toUpper();
                }
                continue;
            }
            const auto parts = column.match(item);
            if (!parts.hasMatch())
                continue;
            ColumnDefinition definition;
            definition.name = parts.captured(1).toUpper();
            definition.type = parts.captured(2).toUpper().simplified();
            // A missing size reads as 0, since toInt of an empty capture is 0.
            definition.length = parts.captured(3).toInt();
            definition.scale = parts.captured(4).toInt();
            definition.notNull = parts.captured(5).contains(QStringLiteral("NOT NULL"), Qt::CaseInsensitive);
            columns.push_back(definition);
        }
        // Key marks are set after all items are read, because the constraint may follow the
        // columns.
        for (ColumnDefinition& definition : columns)
            definition.key = keys.contains(definition.name);
        break;
    }
    return columns;
}

} // namespace korvante::data
