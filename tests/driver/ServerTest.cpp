/*
 * Runs one round trip against a live server on loopback, skipped unless KORVANTE_TEST_SERVER is 1.
 * An Attachment prepares a fresh probe table. An SQLConnection configured like the program then
 * writes accented text, reconnects, and reads the text back with its uppercase form and octet
 * length. It drops the table, and a wrong password must then be refused.
 */
#include "driver/Attachment.h"
#include "driver/SQLConnection.h"

#include <gtest/gtest.h>

using namespace korvante::driver;

namespace {

// Against a real Firebird server on loopback (scripts/firebird-server start), reached the way the program
// reaches its central database: an alias in the server's databases.conf stands for the Windows path.
TEST(ServerTest, RoundTripThroughTheServer)
{
    if (qEnvironmentVariable("KORVANTE_TEST_SERVER") != QLatin1String("1"))
        GTEST_SKIP() << "needs a Firebird server on 127.0.0.1 (KORVANTE_TEST_SERVER=1, scripts/firebird-server)";

    AttachParameters parameters;
    parameters.database = QStringLiteral("127.0.0.1:C:\\korvante\\Dados\\KORVANTE.BD");
    parameters.user = QStringLiteral("SYSDBA");
    parameters.password = QStringLiteral("pinecrest");
    std::unique_ptr<Attachment> db;
    try {
        db = attach(parameters);
    } catch (const DatabaseError&) {
        db = createDatabase(parameters); // the alias names a file not made yet
    }
    // RECREATE replaces any probe table left from a previous run.
    db->execute(QStringLiteral("RECREATE TABLE KVT_DRIVER_PROBE (ID INTEGER, S VARCHAR(20))"));
    db->detach();

    SQLConnection connection(QStringLiteral("SQLConnection1"));
    connection.VendorLib = QStringLiteral("gds32.dll");
    connection.setParam(QStringLiteral("DataBase"), parameters.database);
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    connection.setParam(QStringLiteral("PassWord"), QStringLiteral("pinecrest"));
    connection.setParam(QStringLiteral("SQLDialect"), QStringLiteral("3"));
    connection.setParam(QStringLiteral("BlobSize"), QStringLiteral("-1"));
    connection.setParam(QStringLiteral("WaitOnlucks"), QStringLiteral("True"));
    connection.ExecuteDirect(QStringLiteral("INSERT INTO KVT_DRIVER_PROBE VALUES (1, 'ação é €');"));
    // The query after Close reconnects.
    connection.Close();
    const QueryResult result = connection.query(
        QStringLiteral("SELECT S, UPPER(S), OCTET_LENGTH(S) FROM KVT_DRIVER_PROBE WHERE S LIKE 'ação%'"));
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][0].asText(), QStringLiteral("ação é €"));
    // Only the plain letters change case in the expected text; the accented ones stay as written.
    EXPECT_EQ(result.rows[0][1].asText(), QStringLiteral("AçãO é €"));
    // 8 octets for 8 characters means one byte each, where UTF-8 would need 13.
    EXPECT_EQ(result.rows[0][2].unscaled(), 8);
    connection.ExecuteDirect(QStringLiteral("DROP TABLE KVT_DRIVER_PROBE"));
    connection.release();

    parameters.password = QStringLiteral("errada");
    // A wrong password is refused.
    EXPECT_THROW(attach(parameters), DatabaseError);
}

} // namespace
