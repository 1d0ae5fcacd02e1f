#include "data/Schema.h"

#include <QFile>
#include <stdexcept>

namespace korvante::data {

namespace {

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

} // namespace

QStringList splitStatements(const QString& script)
{
    QStringList statements;
    QStringList current;
    const QStringList lines = script.split(u'\n');
    for (const QString& raw : lines) {
        QString line = stripComment(raw);
        while (line.endsWith(u'\r') || line.endsWith(u' ') || line.endsWith(u'\t'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const bool ends = line.endsWith(u';');
        if (ends)
            line.chop(1);
        current << line;
        if (ends) {
            statements << current.join(u'\n').trimmed();
            current.clear();
        }
    }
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
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema script missing from the resources: " + resource.toStdString());
    return splitStatements(QString::fromUtf8(file.readAll()));
}

} // namespace korvante::data
