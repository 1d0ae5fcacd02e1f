/*
 * Tests the Firebird driver layer through the Attachment interface: execute, query, prepare and
 * startTransaction against a scratch database, plus the Value type that carries every cell and
 * parameter. Each DriverTest builds its own ScratchDatabase and one attachment to it; tests
 * needing a second connection call attach() with the scratch parameters. Further tests cover
 * mapping client library names and database strings onto the local drive folders, and, outside
 * Windows, the rule that loading the engine must leave the program's SIGTERM handler in place.
 */
#include "driver/Attachment.h"
#include "driver/FirebirdDriver.h"
#include "platform/Cp1252.h"
#include "support/ScratchDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

namespace korvante::driver {
// Readable values in failure messages.
void PrintTo(const Value& value, std::ostream* out)
{
    *out << int(value.kind()) << ":" << value.asText().toStdString();
}
} // namespace korvante::driver

using namespace korvante::driver;
using korvante::test::ScratchDatabase;

namespace {

// One column kind: its DDL type, a SQL literal for it, the Value it must read back as, and the
// metadata the driver must report for it.
struct ColumnCase
{
    const char* name;
    // Text pasted into CREATE TABLE after the column name.
    const char* sqlType;
    // SQL literal text for the literal-insert row, converted from UTF-8 before it is joined into
    // the statement.
    const char* literal;
    Value expected;
    // Expected column type, byte length and scale from the result metadata; a NUMERIC(15,2)
    // column, for example, is expected as BigInt, 8, 2.
    ColumnType type;
    int length;
    int scale;
};

const std::vector<ColumnCase>& columnCases()
{
    // Built once on first use, so every call in a test walks the same vector in the same order.
    static const std::vector<ColumnCase> cases = {
        {"C_CHAR", "CHAR(6)", "'ação'", Value::text(QStringLiteral("ação  ")), ColumnType::Char, 6, 0},
        {"C_VARCHAR", "VARCHAR(20)", "'é, ç, ã, €'", Value::text(QStringLiteral("é, ç, ã, €")), ColumnType::Varchar, 20,
         0},
        {"C_SMALLINT", "SMALLINT", "-7", Value::integer(-7), ColumnType::SmallInt, 2, 0},
        {"C_INTEGER", "INTEGER", "2147483647", Value::integer(2147483647), ColumnType::Integer, 4, 0},
        {"C_NUM2", "NUMERIC(15,2)", "1234567890123.45", Value::integer(123456789012345, 2), ColumnType::BigInt, 8, 2},
        {"C_NUM6", "NUMERIC(15,6)", "-0.000001", Value::integer(-1, 6), ColumnType::BigInt, 8, 6},
        {"C_NUM8", "NUMERIC(15,8)", "1234567.12345678", Value::integer(123456712345678, 8), ColumnType::BigInt, 8, 8},
        {"C_DOUBLE", "DOUBLE PRECISION", "0.1", Value::real(0.1), ColumnType::Double, 8, 0},
        {"C_FLOAT", "FLOAT", "1.5", Value::real(1.5), ColumnType::Float, 4, 0},
        {"C_DATE", "DATE", "'2024-02-29'", Value::date(QDate(2024, 2, 29)), ColumnType::Date, 4, 0},
        {"C_TIME", "TIME", "'13:45:59.1234'", Value::time(QTime(13, 45, 59, 123)), ColumnType::Time, 4, 0},
        {"C_STAMP", "TIMESTAMP", "'2024-03-15 23:59:58.7654'",
         Value::timestamp(QDateTime(QDate(2024, 3, 15), QTime(23, 59, 58, 765))), ColumnType::Timestamp, 8, 0},
        {"C_MEMO", "BLOB SUB_TYPE TEXT", "'Rótulo: uso €xterno'", Value::text(QStringLiteral("Rótulo: uso €xterno")),
         ColumnType::TextBlob, 8, 0},
        {"C_BLOB", "BLOB", "x'00FF800A'", Value::bytes(QByteArray::fromHex("00FF800A")), ColumnType::Blob, 8, 0},
        {"C_BOOL", "BOOLEAN", "TRUE", Value::boolean(true), ColumnType::Boolean, 1, 0},
    };
    return cases;
}

class DriverTest : public ::testing::Test
{
protected:
    ScratchDatabase scratch;
    std::unique_ptr<Attachment> db = scratch.create();
};

// Every column kind arrives typed, the same whether written as literal text or through parameters; nulls
// stay null and accented texts survive as Windows-1252.
TEST_F(DriverTest, EveryColumnKindRoundTrips)
{
    // ID comes first, so each case's column sits at index i + 1 in the result.
    QString create = QStringLiteral("CREATE TABLE KINDS (ID INTEGER NOT NULL PRIMARY KEY");
    QString literalColumns = QStringLiteral("ID"), literals = QStringLiteral("1"), marks = QStringLiteral("?");
    // Row 1 is written from literals, row 2 from parameters holding the expected values, and row 3
    // from parameters set to null.
    std::vector<Value> parameters = {Value::integer(2)}, nulls = {Value::integer(3)};
    for (const ColumnCase& c : columnCases()) {
        create += QStringLiteral(", %1 %2").arg(QLatin1String(c.name), QLatin1String(c.sqlType));
        literalColumns += QStringLiteral(", ") + QLatin1String(c.name);
        literals += QStringLiteral(", ") + QString::fromUtf8(c.literal);
        marks += QStringLiteral(", ?");
        parameters.push_back(c.expected);
        nulls.push_back(Value::null());
    }
    // The closing parenthesis ends the column list begun in create.
    db->execute(create + u')');
    db->execute(QStringLiteral("INSERT INTO KINDS (%1) VALUES (%2)").arg(literalColumns, literals));
    auto insert = db->prepare(QStringLiteral("INSERT INTO KINDS (%1) VALUES (%2)").arg(literalColumns, marks));
    insert->execute(parameters);
    insert->execute(nulls);

    const QueryResult result = db->query(QStringLiteral("SELECT * FROM KINDS ORDER BY ID"));
    ASSERT_EQ(result.rows.size(), 3u);
    ASSERT_EQ(result.columns.size(), columnCases().size() + 1);
    for (size_t i = 0; i < columnCases().size(); ++i) {
        const ColumnCase& c = columnCases()[i];
        SCOPED_TRACE(c.name);
        const Column& column = result.columns[i + 1];
        EXPECT_EQ(column.name, QLatin1String(c.name));
        EXPECT_EQ(column.field, QLatin1String(c.name));
        EXPECT_EQ(column.relation, QStringLiteral("KINDS"));
        EXPECT_EQ(column.type, c.type);
        EXPECT_EQ(column.length, c.length);
        EXPECT_EQ(column.scale, c.scale);
        EXPECT_TRUE(column.nullable);
        // The literal row and the parameter row must both match the same expected value.
        EXPECT_EQ(result.rows[0][i + 1], c.expected) << "literal";
        EXPECT_EQ(result.rows[1][i + 1], c.expected) << "parameter";
        EXPECT_TRUE(result.rows[2][i + 1].isNull());
    }
    EXPECT_FALSE(result.columns[0].nullable);
    // C_MEMO is the 13th of 15 cases, so its result index is 1 + 12 = 13 = 15 - 2; the lower-case
    // lookup shows columnIndex ignores case.
    EXPECT_EQ(result.columnIndex(QStringLiteral("c_memo")), int(columnCases().size()) - 2);
    EXPECT_EQ(result.columnIndex(QStringLiteral("NOPE")), -1);
}

TEST_F(DriverTest, TextIsStoredAsWindows1252AndCasedOnlyFromAToZ)
{
    db->execute(QStringLiteral("CREATE TABLE T (S VARCHAR(10))"));
    db->execute(QStringLiteral("INSERT INTO T VALUES ('ácido€')"));
    const QueryResult result = db->query(
        QStringLiteral("SELECT OCTET_LENGTH(S), UPPER(S), UPPER('ácido'), LOWER('ÁCIDO') FROM T WHERE S LIKE 'ác%'"));
    ASSERT_EQ(result.rows.size(), 1u);
    // 'ácido€' is six characters and six bytes, one per character in Windows-1252.
    EXPECT_EQ(result.rows[0][0].unscaled(), 6);
    // UPPER leaves á as it is and changes only a to z, and LOWER likewise keeps Á.
    EXPECT_EQ(result.rows[0][1].asText(), QStringLiteral("áCIDO€"));
    EXPECT_EQ(result.rows[0][2].asText(), QStringLiteral("áCIDO"));
    EXPECT_EQ(result.rows[0][3].asText(), QStringLiteral("Ácido"));
}

TEST_F(DriverTest, BlobsLongerThanOneSegmentArriveWhole)
{
    QByteArray bytes;
    // Multiplying by 7 modulo 256 spreads every byte value over the 200000 bytes.
    for (int i = 0; i < 200000; ++i)
        bytes.append(char(i * 7 % 256));
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("ção€ ");
    db->execute(QStringLiteral("CREATE TABLE B (ID INTEGER, T BLOB SUB_TYPE TEXT, B BLOB)"));
    db->prepare(QStringLiteral("INSERT INTO B VALUES (1, ?, ?)"))->execute({Value::text(text), Value::bytes(bytes)});
    const QueryResult result = db->query(QStringLiteral("SELECT T, B, OCTET_LENGTH(T) FROM B"));
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][0].asText(), text);
    EXPECT_EQ(result.rows[0][1].asBytes(), bytes);
    EXPECT_EQ(result.rows[0][2].unscaled(), text.size());
}

// Parameters in a type other than the column's are converted; decimals round half away from zero on their
// decimal digits, as the user typed them.
TEST_F(DriverTest, ParametersConvertToTheColumnType)
{
    db->execute(QStringLiteral("CREATE TABLE N (ID INTEGER, P NUMERIC(15,2), S VARCHAR(10), D DATE)"));
    auto insert = db->prepare(QStringLiteral("INSERT INTO N VALUES (?, ?, ?, ?)"));
    const struct
    {
        Value price;
        qint64 stored;
    } cases[] = {
        {Value::real(2.675), 268},        {Value::real(-2.675), -268},        {Value::real(0.004), 0},
        {Value::integer(12345, 3), 1235}, {Value::integer(-12345, 3), -1235}, {Value::text(QStringLiteral("7.5")), 750},
        {Value::integer(42), 4200},
    };
    int id = 0;
    for (const auto& c : cases)
        insert->execute(
            {Value::integer(++id), c.price, Value::integer(15, 1), Value::text(QStringLiteral("2024-01-31"))});
    const QueryResult result = db->query(QStringLiteral("SELECT P, S, D FROM N ORDER BY ID"));
    ASSERT_EQ(result.rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(result.rows[i][0].unscaled(), cases[i].stored) << i;
        EXPECT_EQ(result.rows[i][1].asText(), QStringLiteral("1.5"));
        EXPECT_EQ(result.rows[i][2].asDate(), QDate(2024, 1, 31));
    }
    // Supplying one value for four parameters is refused.
    EXPECT_THROW(insert->execute({Value::integer(1)}), DatabaseError);
}

TEST_F(DriverTest, StatementsMayEndInASemicolon)
{
    // A trailing semicolon is accepted with spaces before it or a newline after it.
    db->execute(QStringLiteral("CREATE TABLE S (ID INTEGER) ;"));
    db->execute(QStringLiteral("INSERT INTO S VALUES (5);\n"));
    EXPECT_EQ(db->query(QStringLiteral("SELECT ID FROM S;")).rows.at(0).at(0).unscaled(), 5);
}

// The catalog statement of the statement builder: system columns come back readable, and the Portuguese
// literal in it survives.
TEST_F(DriverTest, CatalogQueryReadsColumnTypes)
{
    db->execute(QStringLiteral("CREATE TABLE FORMULAS (CODIGOFORM INTEGER NOT NULL PRIMARY KEY, FORMULA VARCHAR(50), "
                               "PRECO NUMERIC(15,6), ROTULO BLOB SUB_TYPE TEXT, DATAHORA TIMESTAMP)"));
    const QueryResult result = db->query(QStringLiteral(
        "SELECT DISTINCT(REPLACE(R.RDB$FIELD_NAME,' ','')) AS Nome_Campo, R.RDB$DESCRIPTION AS Descricao_Campo, "
        "R.RDB$DEFAULT_SOURCE AS Valor_Padrao_Campo,CASE R.RDB$NULL_FLAG WHEN 1 THEN 'SIM' ELSE 'NÃO' END AS "
        "Restricao_NotNull_Campo, F.RDB$FIELD_LENGTH AS Tamanho_Campo, F.RDB$FIELD_PRECISION AS Precisao_Campo,"
        "F.RDB$FIELD_SCALE AS Escala_Campo, REPLACE(CASE F.RDB$FIELD_TYPE WHEN 7 THEN 'SMALLINT' WHEN 8 THEN "
        "'INTEGER' WHEN 9 THEN 'QUAD' WHEN 10 THEN 'FLOAT' WHEN 11 THEN 'D_FLOAT' WHEN 12 THEN 'DATE' WHEN 13 THEN "
        "'TIME' WHEN 14 THEN 'CHAR' WHEN 16 THEN 'INT64' WHEN 27 THEN 'DOUBLE' WHEN 35 THEN 'TIMESTAMP' WHEN 37 THEN "
        "'VARCHAR' WHEN 40 THEN 'CSTRING' WHEN 261 THEN 'BLOB' ELSE 'UNKNOWN' END,' ','') AS Tipo_Campo, "
        "F.RDB$FIELD_SUB_TYPE AS SubTipo_Campo, CSET.RDB$CHARACTER_SET_NAME AS CHARSET_Campo FROM RDB$RELATION_FIELDS "
        "R LEFT JOIN RDB$FIELDS F ON R.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME LEFT JOIN RDB$COLLATIONS COLL ON "
        "F.RDB$COLLATION_ID = COLL.RDB$COLLATION_ID LEFT JOIN RDB$CHARACTER_SETS CSET ON F.RDB$CHARACTER_SET_ID = "
        "CSET.RDB$CHARACTER_SET_ID WHERE R.RDB$RELATION_NAME = 'FORMULAS' ORDER BY R.RDB$FIELD_NAME;"));
    // Columns are found by their aliases, so the check does not depend on their positions in the
    // select list.
    const int name = result.columnIndex(QStringLiteral("Nome_Campo"));
    const int type = result.columnIndex(QStringLiteral("Tipo_Campo"));
    const int notNull = result.columnIndex(QStringLiteral("Restricao_NotNull_Campo"));
    QStringList seen;
    for (const auto& row : result.rows)
        seen << row[name].asText() + u' ' + row[type].asText() + u' ' + row[notNull].asText();
    // Rows come back ordered by field name; PRECO, declared NUMERIC(15,6), is reported by the
    // query's CASE as INT64.
    EXPECT_EQ(seen, QStringList({QStringLiteral("CODIGOFORM INTEGER SIM"), QStringLiteral("DATAHORA TIMESTAMP NÃO"),
                                 QStringLiteral("FORMULA VARCHAR NÃO"), QStringLiteral("PRECO INT64 NÃO"),
                                 QStringLiteral("ROTULO BLOB NÃO")}));
}

TEST_F(DriverTest, CommitKeepsAndRollbackDropsTheTransactionsWork)
{
    db->execute(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    auto kept = db->startTransaction();
    db->execute(QStringLiteral("INSERT INTO T VALUES (1)"), kept.get());
    db->prepare(QStringLiteral("INSERT INTO T VALUES (?)"))->execute({Value::integer(2)}, kept.get());
    kept->commit();
    EXPECT_FALSE(kept->active());
    auto dropped = db->startTransaction();
    db->execute(QStringLiteral("INSERT INTO T VALUES (3)"), dropped.get());
    // Inside its own transaction the uncommitted third row is counted.
    EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) FROM T"), dropped.get()).rows[0][0].unscaled(), 3);
    dropped->rollback();
    // After rollback only the two committed rows remain.
    EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) FROM T")).rows[0][0].unscaled(), 2);
    // An ended transaction can neither commit again nor run statements.
    EXPECT_THROW(dropped->commit(), DatabaseError);
    EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO T VALUES (4)"), dropped.get()), DatabaseError);
}

// Inside a transaction a statement sent again with the same text runs again without a new prepare, also while
// its first copy is still in use; once the transaction ends none is kept, so another attachment may drop the
// table (the engine makes the drop wait while a prepared statement names the table).
TEST_F(DriverTest, StatementsRunAgainInATransactionGiveTheirRowsAndHoldNothingAfterIt)
{
    // A second attachment to the same database, later used to drop the table.
    auto other = attach(scratch.parameters());
    other->execute(QStringLiteral("CREATE TABLE T (ID INTEGER, S VARCHAR(10))"));

    const QString insert = QStringLiteral("INSERT INTO T (ID, S) VALUES (?, ?)");
    const QString read = QStringLiteral("SELECT ID, S FROM T ORDER BY ID");
    auto writing = db->startTransaction();
    for (int id = 1; id <= 3; ++id) {
        db->prepare(insert, writing.get())
            ->execute({Value::integer(id), Value::text(QString::number(id))}, writing.get());
        // The row count grows by one each pass, so each insert is visible to the next read in the
        // same transaction.
        EXPECT_EQ(db->query(read, writing.get()).rows.size(), size_t(id));
    }
    // held stays alive while the same text is prepared and run again, so two copies of the
    // statement are in use together.
    auto held = db->prepare(insert, writing.get());
    db->prepare(insert, writing.get())
        ->execute({Value::integer(4), Value::text(QStringLiteral("quatro"))}, writing.get());
    held->execute({Value::integer(5), Value::text(QStringLiteral("cinco"))}, writing.get());
    // Releasing held before commit leaves no prepared statement naming T once the transaction
    // ends.
    held.reset();
    const QueryResult rows = db->query(read, writing.get());
    ASSERT_EQ(rows.rows.size(), 5u);
    EXPECT_EQ(rows.rows[3][1].asText(), QStringLiteral("quatro"));
    EXPECT_EQ(rows.rows[4][1].asText(), QStringLiteral("cinco"));
    writing->commit();

    EXPECT_NO_THROW(other->execute(QStringLiteral("DROP TABLE T")));
}

// A reader on another attachment sees only committed rows and never waits on the writer's locks: with
// waiting switched off, a conflict would raise at once.
TEST_F(DriverTest, UncommittedRowsAreInvisibleToOtherAttachmentsWithoutWaiting)
{
    db->execute(QStringLiteral("CREATE TABLE T (ID INTEGER, S VARCHAR(10))"));
    db->execute(QStringLiteral("INSERT INTO T VALUES (1, 'antes')"));
    auto writing = db->startTransaction();
    db->execute(QStringLiteral("UPDATE T SET S = 'depois'"), writing.get());
    db->execute(QStringLiteral("INSERT INTO T VALUES (2, 'novo')"), writing.get());

    AttachParameters parameters = scratch.parameters();
    // With lock waiting off, any wait on the writer's locks would raise at once rather than block.
    parameters.waitOnLocks = false;
    auto reader = attach(parameters);
    const QueryResult seen = reader->query(QStringLiteral("SELECT ID, S FROM T ORDER BY ID"));
    // The reader sees only the committed row, with its value from before the update.
    ASSERT_EQ(seen.rows.size(), 1u);
    EXPECT_EQ(seen.rows[0][1].asText(), QStringLiteral("antes"));

    writing->commit();
    // Both the updated row and the new one now differ from 'antes', so the reader's next query
    // sees the commit.
    EXPECT_EQ(reader->query(QStringLiteral("SELECT COUNT(*) FROM T WHERE S <> 'antes'")).rows[0][0].unscaled(), 2);
}

TEST_F(DriverTest, RefusedStatementsCarryTheServersMessage)
{
    try {
        db->execute(QStringLiteral("INSERT INTO NOPE VALUES (1)"));
        // FAIL() runs only if execute returned without throwing.
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Table unknown"))) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("NOPE"))) << error.what();
        // The server's error code is carried over as it is.
        EXPECT_EQ(error.sqlCode(), -204);
    }
    db->execute(QStringLiteral("CREATE TABLE K (ID INTEGER NOT NULL PRIMARY KEY)"));
    db->execute(QStringLiteral("INSERT INTO K VALUES (1)"));
    try {
        db->execute(QStringLiteral("INSERT INTO K VALUES (1)"));
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("violation of PRIMARY or UNIQUE KEY"))) << error.what();
    }
    // The failed statement's own transaction was rolled back: the attachment goes on working.
    EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) FROM K")).rows[0][0].unscaled(), 1);
}

TEST_F(DriverTest, TextsWithoutAWindows1252CodeAreRefusedBeforeReachingTheDatabase)
{
    db->execute(QStringLiteral("CREATE TABLE T (S VARCHAR(10))"));
    try {
        // The α in the statement text is refused, and the message quotes the character.
        db->execute(QStringLiteral("INSERT INTO T VALUES ('α')"));
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("\"α\""))) << error.what();
    }
    // The same check applies to text passed as a parameter.
    EXPECT_THROW(db->prepare(QStringLiteral("INSERT INTO T VALUES (?)"))->execute({Value::text(QStringLiteral("ok→"))}),
                 DatabaseError);
    // Nothing reached the table from either refused statement.
    EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) FROM T")).rows[0][0].unscaled(), 0);
}

TEST_F(DriverTest, UnreachableDatabasesFailWithAMessage)
{
    const QString databases[] = {
        QStringLiteral(":C:\\korvante\\Nada\\KORVANTE.BD"),                // no such file
        QStringLiteral("127.0.0.1/3999:C:\\korvante\\Dados\\KORVANTE.BD"), // no server listening
    };
    for (const QString& database : databases) {
        AttachParameters parameters = scratch.parameters();
        parameters.database = database;
        try {
            attach(parameters);
            // ADD_FAILURE rather than FAIL, so a database that opens does not end the loop before
            // the other one is tried.
            ADD_FAILURE() << database.toStdString();
        } catch (const DatabaseError& error) {
            EXPECT_FALSE(error.message().isEmpty()) << database.toStdString();
        }
    }
}

TEST_F(DriverTest, DetachedAttachmentsRefuseWorkAndDetachingTwiceIsHarmless)
{
    auto transaction = db->startTransaction();
    auto statement = db->prepare(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    // Detaching ends the open transaction and leaves the prepared statement unusable.
    db->detach();
    EXPECT_FALSE(transaction->active());
    EXPECT_THROW(db->query(QStringLiteral("SELECT 1 FROM RDB$DATABASE")), DatabaseError);
    EXPECT_THROW(statement->query({}), DatabaseError);
    EXPECT_THROW(db->ping(), DatabaseError);
    // The second detach must not throw.
    db->detach();
}

TEST(ClientLibraryTest, LibraryNamesMapToThePlatformsClient)
{
    ScratchDatabase scratch;
    // The folder is created with its own spelling, and the expected result below follows that
    // spelling rather than the upper-case one in the configured path.
    QDir().mkpath(scratch.drive.drive('C') + QStringLiteral("/Cliente"));
    // The library name maps the same way whatever its case.
    EXPECT_EQ(clientLibraryFile(QStringLiteral("gds32.dll")), QStringLiteral("libfbclient.so.2"));
    EXPECT_EQ(clientLibraryFile(QStringLiteral("GDS32.DLL")), QStringLiteral("libfbclient.so.2"));
    EXPECT_EQ(clientLibraryFile(QStringLiteral("C:\\CLIENTE\\GDS32.DLL")),
              scratch.drive.drive('C') + QStringLiteral("/Cliente/libfbclient.so.2"));
}

TEST(ClientLibraryTest, AClientFromAConfiguredFolderIsUsedAndAMissingOneIsNamed)
{
    ScratchDatabase scratch;
    // The database is created first, so the first attach below can fail only because of the client
    // library.
    scratch.create()->detach();
    AttachParameters parameters = scratch.parameters();

    parameters.clientLibrary = QStringLiteral("C:\\CLIENTE\\GDS32.DLL");
    try {
        // The folder does not exist yet, so loading the client fails and the message names the
        // configured path.
        attach(parameters);
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("C:\\CLIENTE\\GDS32.DLL"))) << error.what();
    }

    const QString folder = scratch.drive.drive('C') + QStringLiteral("/CLIENTE");
    QDir().mkpath(folder);
    // The client is linked into the mapped folder, or copied if linking fails, so the configured
    // path now resolves to a working library.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/lib/x86_64-linux-gnu/libfbclient.so.2"),
                            folder + QStringLiteral("/libfbclient.so.2")) ||
                QFile::copy(QStringLiteral("/usr/lib/x86_64-linux-gnu/libfbclient.so.2"),
                            folder + QStringLiteral("/libfbclient.so.2")));
    EXPECT_EQ(attach(parameters)->query(QStringLiteral("SELECT 1 FROM RDB$DATABASE")).rows.size(), 1u);
}

TEST(DatabaseStringTest, AnEmptyHostOpensTheMappedFile)
{
    ScratchDatabase scratch;
    // A database string with a host is passed on unchanged.
    EXPECT_EQ(clientDatabaseString(QStringLiteral("127.0.0.1:C:\\korvante\\Dados\\KORVANTE.BD")),
              QStringLiteral("127.0.0.1:C:\\korvante\\Dados\\KORVANTE.BD"));
    EXPECT_EQ(clientDatabaseString(QStringLiteral("SERVIDOR:C:\\korvante\\Interfac\\KORVANTE.BD")),
              QStringLiteral("SERVIDOR:C:\\korvante\\Interfac\\KORVANTE.BD"));
    // With an empty host, the path is mapped onto the local folder that stands for drive C.
    EXPECT_EQ(clientDatabaseString(QStringLiteral(":C:\\korvante\\Dados\\KORVANTE.BD")),
              scratch.drive.drive('C') + QStringLiteral("/korvante/Dados/KORVANTE.BD"));
}

TEST(ValueTest, ExactNumbersKeepTheirDigits)
{
    const struct
    {
        Value value;
        const char* text;
        double number;
    } cases[] = {
        {Value::integer(12500000, 6), "12.500000", 12.5},
        {Value::integer(-5, 2), "-0.05", -0.05},
        {Value::integer(7), "7", 7},
        {Value::integer(std::numeric_limits<qint64>::min()), "-9223372036854775808", -9.223372036854775808e18},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.decimalText(), QLatin1String(c.text));
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.number);
    }
    // Equality compares numeric value across scales: 12.50 equals 12.500000.
    EXPECT_EQ(Value::integer(1250, 2), Value::integer(12500000, 6));
    EXPECT_FALSE(Value::integer(1250, 2) == Value::integer(1251, 2));
    EXPECT_FALSE(Value::integer(std::numeric_limits<qint64>::max(), 0) == Value::integer(1, 2));
    // Zero is not equal to null.
    EXPECT_FALSE(Value::integer(0) == Value::null());
    EXPECT_THROW(Value::text(QStringLiteral("abc")).asDouble(), DatabaseError);
}

// Texts are held as Windows-1252 bytes, inline when short; what that code page cannot write is held as it is.
// However a text is made, equal texts are equal values, and copies outlive the value they came from.
TEST(ValueTest, TextsAndBytesKeepEveryCharacterWhereverTheyAreHeld)
{
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    const QString cases[] = {
        QString(),
        QStringLiteral("ação"),
        QStringLiteral("14 bytes: açã"),           // the longest held inline
        QStringLiteral("15 bytes: açã€"),          // the shortest held apart
        QStringLiteral("Ω, 😀 and €"),              // no Windows-1252 code: held as it is
        korvante::platform::fromCp1252(everyByte), // every code, the undefined ones included
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        const Value made = Value::text(text);
        EXPECT_EQ(made.kind(), Value::Kind::Text);
        EXPECT_EQ(made.asText(), text);
        // The byte checks run only for texts Windows-1252 can write.
        if (korvante::platform::isCp1252(text)) {
            const QByteArray bytes = korvante::platform::toCp1252(text);
            EXPECT_EQ(Value::textFromCp1252(bytes.constData(), bytes.size()), made);
            EXPECT_EQ(made.asBytes(), bytes);
            EXPECT_EQ(Value::bytes(bytes).asBytes(), bytes);
            // A byte value is never equal to a text value, even with identical bytes.
            EXPECT_FALSE(Value::bytes(bytes) == made);
        }
        Value copy = made;
        Value moved;
        {
            Value original = Value::text(text);
            moved = std::move(original);
            // Self-assignment must leave copy intact.
            copy = copy; // NOLINT: a self-assignment keeps the value
            // A moved-from value can be assigned again and then compares equal to the original
            // text.
            original = copy;
            EXPECT_EQ(original, made);
        }
        EXPECT_EQ(copy.asText(), text);
        EXPECT_EQ(moved, made);
        EXPECT_FALSE(made == Value::text(text + u'x'));
        EXPECT_FALSE(made == Value::null());
    }
    // Two held-apart texts that differ only in their last character must compare unequal.
    EXPECT_FALSE(Value::text(QStringLiteral("15 bytes: açã€")) == Value::text(QStringLiteral("15 bytes: açã‚")));
    // asBytes gives "?" for a character with no Windows-1252 code, while asText keeps the
    // character itself.
    EXPECT_EQ(Value::text(QStringLiteral("Ω")).asBytes(), QByteArray("?"));
}

// Values key hashes (a client dataset shares the long texts a column repeats): equal values hash alike.
TEST(ValueTest, EqualValuesHashAlike)
{
    const QByteArray bytes = korvante::platform::toCp1252(QStringLiteral("Usar conforme orientação médica."));
    const std::pair<Value, Value> equal[] = {
        {Value::integer(1250, 2), Value::integer(12500000, 6)},
        {Value::integer(0, 3), Value::integer(0)},
        {Value::integer(-70, 1), Value::integer(-7)},
        {Value::real(-0.0), Value::real(0.0)},
        {Value::text(QStringLiteral("Usar conforme orientação médica.")),
         Value::textFromCp1252(bytes.constData(), bytes.size())},
        {Value::text(QStringLiteral("Ω")), Value::text(QStringLiteral("Ω"))},
        {Value::timestamp(QDate(2024, 3, 15), QTime(1, 2)), Value::timestamp(QDate(2024, 3, 15), QTime(1, 2))},
    };
    for (const auto& [a, b] : equal) {
        SCOPED_TRACE(a.asText().toStdString());
        EXPECT_EQ(a, b);
        // The same seed, 7, is used for both sides so that only the values differ.
        EXPECT_EQ(qHash(a, 7), qHash(b, 7));
    }
}

TEST(ValueTest, DatesTimesAndStampsKeepTheirWallClock)
{
    const QDate day(2024, 2, 29);
    const QTime time(23, 59, 58, 765);
    const Value date = Value::date(day), clock = Value::time(time), stamp = Value::timestamp(day, time);
    EXPECT_EQ(date.asDate(), day);
    // A date read as a time gives midnight, and read as a timestamp gives midnight UTC.
    EXPECT_EQ(date.asTime(), QTime(0, 0));
    EXPECT_EQ(date.asTimestamp(), QDateTime(day, QTime(0, 0), Qt::UTC));
    EXPECT_EQ(clock.asTime(), time);
    // A time has no date part, so asDate throws.
    EXPECT_THROW(clock.asDate(), DatabaseError);
    EXPECT_EQ(stamp.asTimestamp(), QDateTime(day, time, Qt::UTC));
    EXPECT_EQ(stamp.asText(), QStringLiteral("2024-02-29 23:59:58.765"));
    EXPECT_EQ(clock.asText(), QStringLiteral("23:59:58.765"));
    // A local-time QDateTime gives the same stamp, because only the wall-clock date and time are
    // kept.
    EXPECT_EQ(Value::timestamp(QDateTime(day, time, Qt::LocalTime)), stamp);
    // A midnight timestamp and a date of the same day are different values.
    EXPECT_FALSE(Value::timestamp(day, QTime(0, 0)) == date);
    EXPECT_FALSE(Value::timestamp(day, time.addMSecs(1)) == stamp);
    // An invalid QDate gives a null value.
    EXPECT_TRUE(Value::date(QDate()).isNull());
    EXPECT_EQ(Value::real(-0.1).asDouble(), -0.1);
    EXPECT_EQ(Value::boolean(true).asText(), QStringLiteral("TRUE"));
}

} // namespace

#ifndef _WIN32
#include <csignal>

namespace {
// Does nothing; it serves only as a marker to find in the installed handler afterwards.
void noteTermination(int) {}
} // namespace

// The engine takes SIGINT and SIGTERM for itself and then carries on; the program must still end when asked.
TEST(ClientLibraryTest, TheProgramKeepsItsTerminationSignals)
{
    ScratchDatabase scratch;
    struct sigaction mine = {}, before = {}, after = {};
    mine.sa_handler = noteTermination;
    // The handler is installed before the engine is loaded, and the previous one is saved to be
    // restored.
    sigaction(SIGTERM, &mine, &before);
    scratch.create()->detach();
    korvante::driver::attach(scratch.parameters())->detach();
    // Restoring the old handler reports the one in place at that moment, which must still be
    // noteTermination after the engine has loaded and been used.
    sigaction(SIGTERM, &before, &after);
    EXPECT_EQ(after.sa_handler, noteTermination);
}
#endif
