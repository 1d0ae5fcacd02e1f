#include "data/StatementBuilder.h"

#include "data/dataset/RegionalSettings.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "session/Session.h"

#include <map>
#include <optional>

namespace korvante::data {

namespace {

// A text spliced between single quotes of a statement, its own quotes doubled.
QString literalText(const QString& text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// Drops the last n characters, whatever the length.
QString cut(const QString& text, int n)
{
    return text.left(std::max<qsizetype>(0, text.size() - n));
}

std::optional<QDateTime> parseDateTimeText(const QString& text)
{
    const RegionalSettings& settings = RegionalSettings::current();
    if (auto stamp = settings.parseDateTime(text))
        return stamp;
    if (auto time = settings.parseTime(text))
        return QDateTime(QDate(1899, 12, 30), *time);
    return std::nullopt;
}

// A literal the server reads as the field's own value.
QString DateTimeLiteral(const Field& field, const QString& type)
{
    QDateTime stamp;
    if (field.IsDateTime() && !field.IsNull())
        stamp = field.AsDateTime();
    else if (auto parsed = parseDateTimeText(field.AsString()))
        stamp = *parsed;
    if (type == QStringLiteral("DATE"))
        return QLatin1Char('\'') + stamp.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    if (type == QStringLiteral("TIME"))
        return QLatin1Char('\'') + stamp.time().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char('\'');
    return QLatin1Char('\'') + stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char('\'');
}

// The field text with a point as decimal separator: the server reads it as the same number.
QString NumericLiteral(const QString& text)
{
    QString literal = text.trimmed();
    const QChar separator = RegionalSettings::current().decimalSeparator;
    if (separator != QLatin1Char('.'))
        literal.replace(separator, QLatin1Char('.'));
    return literal;
}

QString ValueText(const Field& field, const QString& type)
{
    static const QStringList dateTypes = {QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("TIMESTAMP")};
    static const QStringList textTypes = {QStringLiteral("CHAR"), QStringLiteral("VARCHAR"), QStringLiteral("CSTRING"),
                                          QStringLiteral("BLOB"), QStringLiteral("SMALLINT")};
    static const QStringList numberTypes = {
        QStringLiteral("INTEGER"),          QStringLiteral("QUAD"),  QStringLiteral("FLOAT"),
        QStringLiteral("D_FLOAT"),          QStringLiteral("INT64"), QStringLiteral("DECIMAL"),
        QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE")};
    const QString text = field.AsString();
    QString value;
    if (dateTypes.contains(type)) {
        value = IsDateTimeText(text) ? DateTimeLiteral(field, type) : QStringLiteral("null");
    } else if (textTypes.contains(type)) {
        value = QuotedText(text);
    } else if (numberTypes.contains(type)) {
        if (text.isEmpty() && field.FieldName() != QStringLiteral("CODIGOFORM"))
            value = QStringLiteral("null");
        else if (IsFloatText(text))
            value = NumericLiteral(text);
    }
    return value.isEmpty() ? text : value;
}

struct ColumnInfo
{
    QString name;
    QString type;
};

} // namespace

QString QuotedText(const QString& text)
{
    return QLatin1Char('\'') + literalText(text) + QLatin1Char('\'');
}

bool IsFloatText(const QString& text)
{
    if (RegionalSettings::current().parseFloat(text))
        return true;
    platform::dialogs().message(QStringLiteral("Erro tentando converter de String para Float: ") + text);
    return false;
}

bool IsDateTimeText(const QString& text)
{
    return parseDateTimeText(text).has_value();
}

QString StatementBuilder::PrimaryKeyStatement(const QString& table, const QString& column)
{
    return QStringLiteral(
               "SELECT RDB$RELATION_CONSTRAINTS.RDB$INDEX_NAME AS INDICE_DA_CHAVE, RDB$INDEX_SEGMENTS.RDB$FIELD_NAME "
               "AS CAMPO, RDB$INDEX_SEGMENTS.RDB$FIELD_POSITION AS POSICAO FROM RDB$RELATION_CONSTRAINTS, "
               "RDB$INDICES, RDB$INDEX_SEGMENTS WHERE RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
               "AND RDB$RELATION_CONSTRAINTS.RDB$INDEX_NAME = RDB$INDICES.RDB$INDEX_NAME AND "
               "RDB$INDEX_SEGMENTS.RDB$INDEX_NAME = RDB$INDICES.RDB$INDEX_NAME AND "
               "RDB$RELATION_CONSTRAINTS.RDB$RELATION_NAME = '") +
           literalText(platform::upperAscii(table)) + QStringLiteral("' ") +
           QStringLiteral("AND REPLACE(RDB$INDEX_SEGMENTS.RDB$FIELD_NAME,' ','') = '") +
           literalText(platform::upperAscii(column)) + QStringLiteral("' ") +
           QStringLiteral("ORDER BY RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_NAME, ") +
           QStringLiteral("RDB$INDEX_SEGMENTS.RDB$FIELD_POSITION");
}

QString StatementBuilder::CatalogStatement(const QString& table)
{
    return QStringLiteral(
               "SELECT DISTINCT(REPLACE(R.RDB$FIELD_NAME,' ','')) AS Nome_Campo, R.RDB$DESCRIPTION AS "
               "Descricao_Campo, R.RDB$DEFAULT_SOURCE AS Valor_Padrao_Campo,CASE R.RDB$NULL_FLAG WHEN 1 THEN 'SIM' "
               "ELSE 'NÃO' END AS Restricao_NotNull_Campo, F.RDB$FIELD_LENGTH AS Tamanho_Campo, "
               "F.RDB$FIELD_PRECISION AS Precisao_Campo,F.RDB$FIELD_SCALE AS Escala_Campo, REPLACE(CASE "
               "F.RDB$FIELD_TYPE WHEN 7 THEN 'SMALLINT' WHEN 8 THEN 'INTEGER' WHEN 9 THEN 'QUAD' WHEN 10 THEN "
               "'FLOAT' WHEN 11 THEN 'D_FLOAT' WHEN 12 THEN 'DATE' WHEN 13 THEN 'TIME' WHEN 14 THEN 'CHAR' WHEN 16 "
               "THEN 'INT64' WHEN 27 THEN 'DOUBLE' WHEN 35 THEN 'TIMESTAMP' WHEN 37 THEN 'VARCHAR' WHEN 40 THEN "
               "'CSTRING' WHEN 261 THEN 'BLOB' ELSE 'UNKNOWN' END,' ','') AS Tipo_Campo, F.RDB$FIELD_SUB_TYPE AS "
               "SubTipo_Campo, CSET.RDB$CHARACTER_SET_NAME AS CHARSET_Campo FROM RDB$RELATION_FIELDS R LEFT JOIN "
               "RDB$FIELDS F ON R.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME LEFT JOIN RDB$COLLATIONS COLL ON "
               "F.RDB$COLLATION_ID = COLL.RDB$COLLATION_ID LEFT JOIN RDB$CHARACTER_SETS CSET ON "
               "F.RDB$CHARACTER_SET_ID = CSET.RDB$CHARACTER_SET_ID WHERE R.RDB$RELATION_NAME = '") +
           literalText(platform::upperAscii(table)) + QStringLiteral("' ORDER BY R.RDB$FIELD_NAME;");
}

bool StatementBuilder::IsPrimaryKeyColumn(const QString& table, const QString& column, SQLConnection& connection)
{
    SQLQuery query(QString(), &connection);
    query.SetSQL(PrimaryKeyStatement(table, column));
    if (!TestConnection(connection)) {
        platform::dialogs().message(CentralConnectionMessage);
        return false;
    }
    query.Open();
    const QString campo = query.IsEmpty() ? QString() : query.FieldByName(QStringLiteral("CAMPO")).AsString();
    query.Close();
    return platform::upperAscii(withoutBlanks(campo)) == platform::upperAscii(column);
}

QStringList StatementBuilder::PrimaryKeyColumns(const QString& table, SQLConnection& connection)
{
    SQLQuery query(QString(), &connection);
    query.SetSQL(QStringLiteral("SELECT REPLACE(S.RDB$FIELD_NAME,' ','') AS CAMPO FROM RDB$RELATION_CONSTRAINTS C "
                                "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME WHERE "
                                "C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND C.RDB$RELATION_NAME = '") +
                 literalText(platform::upperAscii(table)) + QStringLiteral("' ORDER BY S.RDB$FIELD_POSITION"));
    if (!TestConnection(connection)) {
        platform::dialogs().message(CentralConnectionMessage);
        return {};
    }
    QStringList columns;
    for (query.Open(); !query.Eof(); query.Next())
        columns << platform::upperAscii(query.Fields(0).AsString());
    return columns;
}

bool StatementBuilder::WriteRowsToTable(ClientDataSet& dataset, const QString& table, SQLConnection& connection)
{
    bool ok = true;
    const QString catalog = CatalogStatement(table);
    SQLQuery existence(QString(), &connection);
    // The rows go only into the transaction PrepareTransactionConnection started, never one by one.
    if (!DM.SQLConnection_Transacao.InTransaction())
        ok = false;

    DM.CDS_Transacao.Close();
    DM.SQLQuery_Transacao.SetSQLConnection(&connection);
    DM.SQLQuery_Transacao.SetSQL(catalog);
    if (!TestConnection(connection)) {
        platform::dialogs().message(CentralConnectionMessage);
        return false;
    }
    // Column names and types, first row per name as the catalog orders them; read once per call.
    std::map<QString, ColumnInfo> columns;
    try {
        DM.CDS_Transacao.Open();
        DM.CDS_Transacao.First();
        for (; !DM.CDS_Transacao.Eof(); DM.CDS_Transacao.Next()) {
            const QString name = DM.CDS_Transacao.FieldByName(QStringLiteral("Nome_Campo")).AsString();
            columns.try_emplace(
                platform::upperAscii(name),
                ColumnInfo{name, DM.CDS_Transacao.FieldByName(QStringLiteral("Tipo_Campo")).AsString()});
        }
    } catch (...) {
        ok = false;
    }

    if (!dataset.Active()) {
        DM.CDS_Transacao.Close();
        platform::dialogs().message(QStringLiteral("A tabela \"") + platform::upperAscii(dataset.Name()) +
                                    QStringLiteral("\" não está ativa!"));
        return false;
    }

    // The key columns, read once per call: the statements come out the same as asking field by field.
    std::optional<QStringList> keyColumns;
    auto isKey = [&](const Field& field) {
        if (!keyColumns)
            keyColumns = PrimaryKeyColumns(table, connection);
        return keyColumns->contains(platform::upperAscii(field.FieldName()));
    };

    if (!session().StatementLog)
        session().StatementLog.emplace();
    QStringList& log = *session().StatementLog;
    // Moving through DM.Formulas would read the stored items back over the ones being saved, and the
    // statements of this save are not committed yet.
    TDM::ItemReloadSuspension suspended(DM);
    try {
        dataset.First();
    } catch (...) {
        ok = false;
    }
    if (ok)
        try {
            while (!dataset.Eof()) {
                QString keyCondition, keyList, setList, columnList, valueList;
                for (int i = 0; i < dataset.FieldCount(); ++i) {
                    const Field& field = dataset.Fields(i);
                    if (isKey(field)) {
                        keyCondition += QStringLiteral("(") + platform::upperAscii(field.FieldName()) +
                                        QStringLiteral(" = ") + field.AsString() + QStringLiteral(") AND");
                        keyList += field.FieldName() + QLatin1Char(',');
                    }
                }
                keyCondition = cut(keyCondition, 3);

                existence.Close();
                existence.SetSQL(QStringLiteral("Select ") + cut(keyList, 1) + QStringLiteral(" from ") + table +
                                 QStringLiteral(" where ") + keyCondition);
                existence.Open();
                const bool exists = !existence.IsEmpty() && !existence.Fields(0).AsString().isEmpty();
                existence.Close();
                keyCondition.clear();

                for (int i = 0; i < dataset.FieldCount(); ++i) {
                    const Field& field = dataset.Fields(i);
                    const auto column = columns.find(platform::upperAscii(field.FieldName()));
                    const QString columnName = column == columns.end() ? field.FieldName() : column->second.name;
                    const QString value = ValueText(field, column == columns.end() ? QString() : column->second.type);
                    if (exists) {
                        if (isKey(field))
                            keyCondition += QStringLiteral("(") + platform::upperAscii(field.FieldName()) +
                                            QStringLiteral(" = ") + field.AsString() + QStringLiteral(") AND");
                        else
                            setList +=
                                QStringLiteral(" ") + columnName + QStringLiteral(" = ") + value + QLatin1Char(',');
                    } else {
                        columnList += QStringLiteral(", ") + columnName;
                        valueList += QStringLiteral(", ") + value;
                    }
                }
                keyCondition = cut(keyCondition, 3);

                const QString statement =
                    exists
                        ? QStringLiteral("UPDATE") + QStringLiteral(" ") + table + QStringLiteral(" set ") +
                              cut(setList, 1) + QStringLiteral(" where ") + keyCondition + QStringLiteral(";")
                        : QStringLiteral("INSERT") + QStringLiteral(" INTO ") + table + QStringLiteral(" (") +
                              columnList.mid(1) + QStringLiteral(") VALUES (") + valueList.mid(1) + QStringLiteral(")");
                log.append(statement);
                DM.SQLConnection_Transacao.ExecuteDirect(statement);
                dataset.Next();
            }
        } catch (...) {
            ok = false;
        }
    DM.CDS_Transacao.Close();
    return ok;
}

} // namespace korvante::data
