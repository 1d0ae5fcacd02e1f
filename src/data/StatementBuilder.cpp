/*
 * Builds the SQL text a save sends to the server: literals for field values, catalog queries for a
 * table's columns and primary key, and the UPDATE or INSERT statement for each row of a client
 * dataset. ValueText picks a literal form from the column type the catalog reports. It refuses a
 * value no statement could carry by telling the user and throwing RefusedValue. WriteRowsToTable
 * reads the catalog once. For each row it then checks whether the key already exists, builds an
 * UPDATE or INSERT, logs it in the session's StatementLog and runs it inside the transaction
 * already open on TDM's transaction connection. Success or failure comes back as one bool.
 */
#include "data/StatementBuilder.h"

#include "data/dataset/RegionalSettings.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "session/Session.h"

#include <QtNumeric>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace korvante::data {

namespace {

QString withoutBlanks(QString text)
{
    // Removes every space, so "CODIGO   " becomes "CODIGO".
    return text.remove(QLatin1Char(' '));
}

// Drops the last n characters, whatever the length.
QString cut(const QString& text, int n)
{
    // cut("(A = 1) AND", 3) gives "(A = 1) ", and cut("ab", 3) gives an empty string.
    return text.left(std::max<qsizetype>(0, text.size() - n));
}

std::optional<QDateTime> parseDateTimeText(const QString& text)
{
    const RegionalSettings& settings = RegionalSettings::current();
    // A full regional date-time is tried first. A bare time is put on the fixed day in the code,
    // so a time-only text still parses.
    if (auto stamp = settings.parseDateTime(text))
        return stamp;
    if (auto time = settings.parseTime(text))
        return wallClock(QDate(1899, 12, 30), *time);
    return std::nullopt;
}

// A literal the server reads as the field's own value.
QString DateTimeLiteral(const Field& field, const QString& type)
{
    QDateTime stamp;
    // A date-time field with a value uses it; otherwise the text is parsed. ValueText calls this
    // only after IsDateTimeText accepted that text.
    if (field.IsDateTime() && !field.IsNull())
        stamp = field.AsDateTime();
    else if (auto parsed = parseDateTimeText(field.AsString()))
        stamp = *parsed;
    // DATE keeps only the day and TIME the clock with milliseconds; any other type gets the full
    // stamp, each between single quotes.
    if (type == QStringLiteral("DATE"))
        return QLatin1Char('\'') + stamp.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    if (type == QStringLiteral("TIME"))
        return QLatin1Char('\'') + stamp.time().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char('\'');
    return QLatin1Char('\'') + stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char('\'');
}

// Refuses a value the statement could not carry: the user is told why, and the row is not written.
class RefusedValue : public std::runtime_error
{
public:
    // Carries no text: refuseValue shows the message before throwing, and WriteRowsToTable's
    // catch-all turns the throw into a false result.
    RefusedValue() : std::runtime_error("refused value") {}
};

[[noreturn]] void refuseValue(const QString& message)
{
    platform::dialogs().message(message);
    throw RefusedValue();
}

// Powers of ten as the server scales an exact number into a double (its own table, product of two parts).
double serverPowerOfTen(int exponent)
{
    static const double upper[] = {1e0, 1e32, 1e64, 1e96, 1e128, 1e160, 1e192, 1e224, 1e256, 1e288};
    static const double lower[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                                   1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
                                   1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31};
    // The exponent splits into a multiple of 32 and a remainder: 40 gives upper[1], 1e32, times
    // lower[8], 1e8. Callers here pass scales up to MaximumScale, so their upper part is 1e0.
    double result = upper[exponent >> 5];
    if (exponent & 31)
        result *= lower[exponent & 31];
    return result;
}

// An exact decimal in plain notation with a point, trailing zeros dropped: 12.5, 0, 7.
QString decimalLiteral(qint64 unscaled, int scale)
{
    // A fresh RegionalSettings with only the separator changed to "." does the formatting, leaving
    // the current regional settings alone.
    RegionalSettings point;
    point.decimalSeparator = u'.';
    return point.formatDecimal(unscaled, scale);
}

// The unscaled digits with exactly `scale` of them after the point: the server's scale, and so the double it
// computes, follows the digits as written.
QString exactLiteral(qint64 unscaled, int scale)
{
    const bool negative = unscaled < 0;
    // Negation goes through unsigned arithmetic, so even the smallest qint64 gets its digits.
    // Unscaled 5 with scale 3 is padded to "0005" and then becomes "0.005"; -125 with scale 2
    // gives "-1.25".
    QString digits = QString::number(negative ? quint64(0) - quint64(unscaled) : quint64(unscaled));
    if (scale > 0) {
        if (digits.size() <= scale)
            digits.prepend(QString(scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - scale, u'.');
    }
    return negative ? u'-' + digits : digits;
}

// The server reads a number literal as an exact one (digits fitting 64 bits, the point giving the scale) and
// converts it to a double by dividing by a power of ten, so the shortest decimal of a double does not always
// come back as the same double. The first of the shortest candidates that does is taken.
constexpr int MaximumScale = 31;

std::optional<QString> doubleLiteral(double value)
{
    // NaN and infinities have no literal; zero short-circuits to "0".
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0)
        return QStringLiteral("0");
    const auto readBack = [](qint64 unscaled, int scale) {
        const double number = double(unscaled);
        return scale > 0 ? number / serverPowerOfTen(scale) : number;
    };
    // digits * 10^-scale for a count of significant digits; false when it cannot be an exact literal.
    const auto candidate = [&](int digits, qint64* unscaled, int* scale) {
        char buffer[64];
        // Scientific form with digits-1 decimals: 12.5 at 3 digits is "1.25e+01", the mantissa
        // 125, places 3-1-1 = 1, so 125 at scale 1. For 1.5e20 at 2 digits places is -19, and
        // nineteen zeros are appended. That overflows 64 bits, toLongLong fails and the candidate
        // is rejected.
        const auto written =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
        const std::string text(buffer, written.ptr);
        const auto e = text.find('e');
        std::string mantissa = text.substr(0, e);
        mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
        const int exponent = std::stoi(text.substr(e + 1));
        int places = digits - 1 - exponent;
        // More places than MaximumScale are rejected. 1e-32 needs 32 places even at one digit, so
        // it gets no literal and is refused.
        if (places > MaximumScale)
            return false;
        if (places < 0) {
            mantissa.append(size_t(-places), '0');
            places = 0;
        }
        bool ok = false;
        const qint64 number = QByteArray::fromStdString(mantissa).toLongLong(&ok);
        if (!ok)
            return false;
        *unscaled = number;
        *scale = places;
        return true;
    };
    // Shortest first: 0.1 at one digit is 1 at scale 1, read back as 1.0 / 1e1, which equals 0.1,
    // so "0.1" is returned.
    for (int digits = 1; digits <= 17; ++digits) {
        qint64 unscaled = 0;
        int scale = 0;
        if (candidate(digits, &unscaled, &scale) && readBack(unscaled, scale) == value)
            return exactLiteral(unscaled, scale);
    }
    // Beyond the shortest forms: the neighbours of the longer ones.
    for (int digits = 17; digits <= 19; ++digits) {
        qint64 unscaled = 0;
        int scale = 0;
        if (!candidate(digits, &unscaled, &scale))
            continue;
        for (qint64 step = 1; step <= 64; ++step) {
            for (const qint64 near : {unscaled - step, unscaled + step}) {
                if (readBack(near, scale) == value)
                    return exactLiteral(near, scale);
            }
        }
    }
    return std::nullopt;
}

// The literal of a number field, exact for integers and decimals and read back as the same double for
// floating-point values.
QString NumericLiteral(const Field& field, const QString& text)
{
    const driver::Value& value = field.Value();
    // An Integer-kind value is written from its unscaled digits and scale: 1250 at scale 2 gives
    // "12.5".
    if (value.kind() == driver::Value::Kind::Integer)
        return decimalLiteral(value.unscaled(), value.scale());
    // Text that does not parse becomes NaN, which doubleLiteral rejects, so the value is refused
    // with a message naming the field.
    const double number = value.kind() == driver::Value::Kind::Double
                              ? value.asDouble()
                              : RegionalSettings::current().parseFloat(text).value_or(qQNaN());
    if (const auto literal = doubleLiteral(number))
        return *literal;
    refuseValue(
        QStringLiteral("O valor %1 do campo %2 não pode ser gravado no banco de dados.").arg(text, field.FieldName()));
}

// A text literal within what the server takes (its limit counts the text itself, Windows-1252 bytes).
QString TextLiteral(const Field& field, const QString& text)
{
    // Checked before quoting, so the quotes QuotedText doubles are not counted; longer text is
    // refused before any statement is built.
    if (text.size() > MaxLiteralLength)
        refuseValue(QStringLiteral("O texto do campo %1 tem %2 caracteres, mais do que os %3 que podem ser gravados "
                                   "de uma vez no banco de dados.")
                        .arg(field.FieldName())
                        .arg(text.size())
                        .arg(MaxLiteralLength));
    return QuotedText(text);
}

QString ValueText(const Field& field, const QString& type)
{
    static const QStringList dateTypes = {QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("TIMESTAMP")};
    // The type names are the spellings the catalog statement produces. SMALLINT columns get a
    // quoted literal like the text types.
    static const QStringList textTypes = {QStringLiteral("CHAR"), QStringLiteral("VARCHAR"), QStringLiteral("CSTRING"),
                                          QStringLiteral("BLOB"), QStringLiteral("SMALLINT")};
    static const QStringList numberTypes = {
        QStringLiteral("INTEGER"),          QStringLiteral("QUAD"),  QStringLiteral("FLOAT"),
        QStringLiteral("D_FLOAT"),          QStringLiteral("INT64"), QStringLiteral("DECIMAL"),
        QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE")};
    const QString text = field.AsString();
    QString value;
    if (dateTypes.contains(type)) {
        // Date text that does not parse becomes null.
        value = IsDateTimeText(text) ? DateTimeLiteral(field, type) : QStringLiteral("null");
    } else if (textTypes.contains(type)) {
        value = TextLiteral(field, text);
    } else if (numberTypes.contains(type)) {
        // CODIGOFORM is never written as null here: even when empty it goes on to IsFloatText.
        if (text.isEmpty() && field.FieldName() != QStringLiteral("CODIGOFORM"))
            value = QStringLiteral("null");
        else if (IsFloatText(text))
            value = NumericLiteral(field, text);
    }
    // A type in no list leaves value empty. Empty text then returns the empty string, and any
    // other text gets the quoted fallback.
    if (!value.isEmpty() || text.isEmpty())
        return value;
    // A text that is no value of its column still goes between quotes: the server refuses it instead of
    // reading it as part of the statement.
    return TextLiteral(field, text);
}

// One catalog row: the name as the catalog spells it, used in statements, and the type text
// ValueText branches on.
struct ColumnInfo
{
    QString name;
    QString type;
};

} // namespace

QString QuotedText(const QString& text)
{
    // LiteralText doubles each single quote, so d'água becomes 'd''água'.
    return QLatin1Char('\'') + LiteralText(text) + QLatin1Char('\'');
}

QString LiteralText(const QString& text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString KeyLiteral(const Field& field, const QString& columnType)
{
    static const QStringList integerTypes = {QStringLiteral("SMALLINT"), QStringLiteral("INTEGER"),
                                             QStringLiteral("INT64"), QStringLiteral("QUAD")};
    // The catalog type decides whether the column holds integers. When the catalog gave none, the
    // field's own type decides.
    const bool integerColumn = columnType.isEmpty() ? field.DataType() == FieldType::SmallInt ||
                                                          field.DataType() == FieldType::Integer ||
                                                          field.DataType() == FieldType::LargeInt
                                                    : integerTypes.contains(columnType);
    const QString text = field.AsString();
    if (integerColumn) {
        // A parsed integer is written bare, 42 rather than '42'; text that does not parse, or any
        // non-integer column, is quoted.
        if (const auto number = RegionalSettings::current().parseInteger(text))
            return QString::number(*number);
    }
    // Too-long key text raises DataSetError instead of showing a dialog, which aborts the row loop
    // of WriteRowsToTable.
    if (text.size() > MaxLiteralLength)
        throw DataSetError(
            QStringLiteral("O valor do campo %1 é longo demais para localizar o registro.").arg(field.FieldName()));
    return QuotedText(text);
}

bool IsFloatText(const QString& text)
{
    // Not a pure test: a failed parse shows a message, so each call on bad text shows it once.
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
    // Yields a row only when the column, blanks removed, is a segment of the table's primary key.
    // Table and column are upper-cased and their quotes doubled.
    return QStringLiteral(
               "SELECT RDB$RELATION_CONSTRAINTS.RDB$INDEX_NAME AS INDICE_DA_CHAVE, RDB$INDEX_SEGMENTS.RDB$FIELD_NAME "
               "AS CAMPO, RDB$INDEX_SEGMENTS.RDB$FIELD_POSITION AS POSICAO FROM RDB$RELATION_CONSTRAINTS, "
               "RDB$INDICES, RDB$INDEX_SEGMENTS WHERE RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
               "AND RDB$RELATION_CONSTRAINTS.RDB$INDEX_NAME = RDB$INDICES.RDB$INDEX_NAME AND "
               "RDB$INDEX_SEGMENTS.RDB$INDEX_NAME = RDB$INDICES.RDB$INDEX_NAME AND "
               "RDB$RELATION_CONSTRAINTS.RDB$RELATION_NAME = '") +
           LiteralText(platform::upperAscii(table)) + QStringLiteral("' ") +
           QStringLiteral("AND REPLACE(RDB$INDEX_SEGMENTS.RDB$FIELD_NAME,' ','') = '") +
           LiteralText(platform::upperAscii(column)) + QStringLiteral("' ") +
           QStringLiteral("ORDER BY RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_NAME, ") +
           QStringLiteral("RDB$INDEX_SEGMENTS.RDB$FIELD_POSITION");
}

QString StatementBuilder::CatalogStatement(const QString& table)
{
    // One row per column: its name with blanks removed, and a type name chosen from the catalog's
    // numeric type code. These are the names ValueText and KeyLiteral match. The statement ends in
    // ";".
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
           LiteralText(platform::upperAscii(table)) + QStringLiteral("' ORDER BY R.RDB$FIELD_NAME;");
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
    // No row yields an empty name and false. A row counts only when CAMPO, blanks removed, equals
    // the column upper-cased.
    const QString campo = query.IsEmpty() ? QString() : query.FieldByName(QStringLiteral("CAMPO")).AsString();
    query.Close();
    return platform::upperAscii(withoutBlanks(campo)) == platform::upperAscii(column);
}

QStringList StatementBuilder::PrimaryKeyColumns(const QString& table, SQLConnection& connection)
{
    SQLQuery query(QString(), &connection);
    // Key columns in segment order, upper-cased. The result is empty for a table without a primary
    // key and after a failed connection test.
    query.SetSQL(QStringLiteral("SELECT REPLACE(S.RDB$FIELD_NAME,' ','') AS CAMPO FROM RDB$RELATION_CONSTRAINTS C "
                                "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME WHERE "
                                "C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND C.RDB$RELATION_NAME = '") +
                 LiteralText(platform::upperAscii(table)) + QStringLiteral("' ORDER BY S.RDB$FIELD_POSITION"));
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
    SQLConnection& target = DM.SQLConnection_Transacao;
    // A zero transaction number means none is open. ok turns false and no row is written, though
    // the catalog is still read.
    const quint64 given = target.TransactionNumber();
    if (given == 0)
        ok = false;

    DM.CDS_Transacao.Close();
    // The catalog is read through CDS_Transacao, with SQLQuery_Transacao pointed at the given
    // connection; nothing here points it back.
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
            // try_emplace keeps the first catalog row of each name. Keys are upper-cased, and the
            // value keeps the catalog's spelling for statements.
            columns.try_emplace(
                platform::upperAscii(name),
                ColumnInfo{name, DM.CDS_Transacao.FieldByName(QStringLiteral("Tipo_Campo")).AsString()});
        }
    } catch (...) {
        // A failed catalog read stops the row writing but still reaches the Active check and the
        // final Close.
        ok = false;
    }

    // An inactive dataset returns false with a message, before any row is read or the log is
    // touched.
    if (!dataset.Active()) {
        DM.CDS_Transacao.Close();
        platform::dialogs().message(QStringLiteral("A tabela \"") + platform::upperAscii(dataset.Name()) +
                                    QStringLiteral("\" não está ativa!"));
        return false;
    }

    const auto typeOf = [&](const Field& field) {
        const auto column = columns.find(platform::upperAscii(field.FieldName()));
        return column == columns.end() ? QString() : column->second.type;
    };

    // The key columns, read once per call: the statements come out the same as asking field by field.
    std::optional<QStringList> keyColumns;
    auto isKey = [&](const Field& field) {
        // Fetched at the first field tested and reused for every field of every row.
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
                    // The first pass builds the key condition and key list. Keys A = 1 and B = 'X'
                    // give "(A = 1) AND(B = 'X') AND", cut to "(A = 1) AND(B = 'X') ".
                    if (isKey(field)) {
                        keyCondition += QStringLiteral("(") + platform::upperAscii(field.FieldName()) +
                                        QStringLiteral(" = ") + KeyLiteral(field, typeOf(field)) +
                                        QStringLiteral(") AND");
                        keyList += field.FieldName() + QLatin1Char(',');
                    }
                }
                keyCondition = cut(keyCondition, 3);

                existence.Close();
                // Looks the row up by its key, e.g. "Select A,B from T where (A = 1) AND(B = 'X')
                // ".
                existence.SetSQL(QStringLiteral("Select ") + cut(keyList, 1) + QStringLiteral(" from ") + table +
                                 QStringLiteral(" where ") + keyCondition);
                existence.Open();
                // A row exists only when the lookup returned a row whose first key column is not
                // empty. If the IsNewRow hook is set and marks the row new, it is inserted.
                const bool exists = !existence.IsEmpty() && !existence.Fields(0).AsString().isEmpty() &&
                                    !(IsNewRow && IsNewRow(dataset));
                existence.Close();
                // The condition is rebuilt in the second pass from the same key fields, for the
                // UPDATE.
                keyCondition.clear();

                for (int i = 0; i < dataset.FieldCount(); ++i) {
                    const Field& field = dataset.Fields(i);
                    const auto column = columns.find(platform::upperAscii(field.FieldName()));
                    const QString columnName = column == columns.end() ? field.FieldName() : column->second.name;
                    // ValueText runs for every field, key fields of an UPDATE too, so a refused
                    // value in any column aborts the whole loop.
                    const QString value = ValueText(field, column == columns.end() ? QString() : column->second.type);
                    if (exists) {
                        if (isKey(field))
                            keyCondition += QStringLiteral("(") + platform::upperAscii(field.FieldName()) +
                                            QStringLiteral(" = ") + KeyLiteral(field, typeOf(field)) +
                                            QStringLiteral(") AND");
                        else
                            setList +=
                                QStringLiteral(" ") + columnName + QStringLiteral(" = ") + value + QLatin1Char(',');
                    } else {
                        // Each column adds ", name"; mid(1) below drops only the first comma,
                        // leaving a leading blank.
                        columnList += QStringLiteral(", ") + columnName;
                        valueList += QStringLiteral(", ") + value;
                    }
                }
                keyCondition = cut(keyCondition, 3);

                // This gives "UPDATE T set  C = 'x', D = 2 where (A = 1) ;" or "INSERT INTO T ( A,
                // C) VALUES ( 1, 'x')"; only the UPDATE ends in ";".
                const QString statement =
                    exists
                        ? QStringLiteral("UPDATE") + QStringLiteral(" ") + table + QStringLiteral(" set ") +
                              cut(setList, 1) + QStringLiteral(" where ") + keyCondition + QStringLiteral(";")
                        : QStringLiteral("INSERT") + QStringLiteral(" INTO ") + table + QStringLiteral(" (") +
                              columnList.mid(1) + QStringLiteral(") VALUES (") + valueList.mid(1) + QStringLiteral(")");
                // Every statement inside the very transaction the caller prepared: one that ended or was
                // replaced would make the rest of the save take effect on its own.
                if (target.TransactionNumber() != given)
                    throw DataSetError(QStringLiteral("a transação da gravação não está mais aberta."));
                // Logged before it runs, so a failing statement is already in StatementLog.
                log.append(statement);
                // Runs within the transaction numbered given; the dataset advances only after the
                // statement succeeds.
                target.ExecuteWithin(given, statement);
                dataset.Next();
            }
        } catch (...) {
            // Any exception, RefusedValue included, stops at the current row. Statements already
            // executed stay in the open transaction.
            ok = false;
        }
    // Closed at the end, as on the inactive-dataset return.
    DM.CDS_Transacao.Close();
    return ok;
}

} // namespace korvante::data
