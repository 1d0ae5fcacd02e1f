/*
 * Checks how the central and interface connections are described and tested. It covers the
 * connection string built from the program folder, the client library path read from
 * CaminhoGDS.txt, and the parameters set on both SQLConnection1 connections. It also covers the
 * transaction connection that copies the central one. The fixture tests also require that no
 * dialog message is raised unless a case says otherwise.
 */
#include "data/Connections.h"
#include "platform/Files.h"
#include "support/ModulesFixture.h"

using namespace korvante;
using namespace korvante::data;

TEST(BuildDatabaseString, FollowsTheProgramFolder)
{
    struct Case
    {
        const char16_t* folder;
        const char16_t* name;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"C:\\KORVANTE\\", u"Dados", u"127.0.0.1:C:\\korvante\\Dados\\KORVANTE.BD"},
        {u"c:\\korvante\\", u"Interfac", u"127.0.0.1:C:\\korvante\\Interfac\\KORVANTE.BD"},
        {u"\\\\SERVIDOR\\KORVANTE\\", u"Interfac", u"SERVIDOR:C:\\korvante\\Interfac\\KORVANTE.BD"},
        {u"\\\\SERVIDOR", u"Dados", u"SERVIDOR:C:\\korvante\\Dados\\KORVANTE.BD"},
        {u"D:\\KORVANTE\\", u"Dados", u":C:\\korvante\\Dados\\KORVANTE.BD"},
        {u"\\home\\ana\\korvante\\", u"Dados", u":C:\\korvante\\Dados\\KORVANTE.BD"},
        {u"", u"Dados", u":C:\\korvante\\Dados\\KORVANTE.BD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildDatabaseString(QString::fromUtf16(c.folder), QString::fromUtf16(c.name)),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.folder).toStdString();
}

TEST(ClientLibraryName, ComesFromCaminhoGDSWhenItNamesAFolder)
{
    korvante::test::ScratchDrive drive;
    const QString file = QStringLiteral("c:\\korvante\\CaminhoGDS.txt");
    // Before CaminhoGDS.txt exists, the default client library name is returned.
    EXPECT_EQ(ClientLibraryName(), QStringLiteral("gds32.dll"));

    // The scratch drive's C folder needs its korvante subfolder before the file can be written
    // there.
    QDir().mkpath(drive.drive('C') + QStringLiteral("/korvante"));
    // Only the first line is used. A folder, with or without a trailing backslash, gets GDS32.DLL
    // appended once. A blank first line or an empty file falls back to gds32.dll.
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("C:\\CLIENTE")}, QStringLiteral("C:\\CLIENTE\\GDS32.DLL")},
        {{QStringLiteral("C:\\CLIENTE\\"), QStringLiteral("ignored")}, QStringLiteral("C:\\CLIENTE\\GDS32.DLL")},
        {{QString()}, QStringLiteral("gds32.dll")},
        {{}, QStringLiteral("gds32.dll")},
    };
    for (const auto& [lines, expected] : cases) {
        platform::writeTextLines(file, lines);
        EXPECT_EQ(ClientLibraryName(), expected) << lines.join(u'|').toStdString();
    }
}

class ConnectionsTest : public korvante::test::ModulesTest
{
};

TEST_F(ConnectionsTest, TheSetupsConfigureBothConnectionsBeforeEveryConnect)
{
    // TestConnection reports success but leaves each connection disconnected afterwards.
    EXPECT_TRUE(TestConnection(dm->SQLConnection1));
    EXPECT_TRUE(TestConnection(dm2->SQLConnection1));
    EXPECT_FALSE(dm->SQLConnection1.Connected());
    EXPECT_FALSE(dm2->SQLConnection1.Connected());

    const auto& p = dm->SQLConnection1.params();
    // Both the count and the order of the six parameters are checked.
    ASSERT_EQ(p.size(), 6u);
    const QStringList names = {u"DataBase"_qs,   u"User_Name"_qs, u"PassWord"_qs,
                               u"SQLDialect"_qs, u"BlobSize"_qs,  u"WaitOnlucks"_qs};
    const QStringList values = {
        u":C:\\korvante\\Dados\\KORVANTE.BD"_qs, u"SYSDBA"_qs, u"pinecrest"_qs, u"3"_qs, u"-1"_qs, u"True"_qs};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p[i].first, names[i]);
        EXPECT_EQ(p[i].second, values[i]);
    }
    EXPECT_EQ(dm->SQLConnection1.DriverName, u"interbase"_qs);
    EXPECT_EQ(dm->SQLConnection1.GetDriverFunc, u"getSQLDriverINTERBASE"_qs);
    EXPECT_EQ(dm->SQLConnection1.LibraryName, u"dbexpint.dll"_qs);
    EXPECT_EQ(dm->SQLConnection1.VendorLib, u"gds32.dll"_qs);
    // The interface connection points at the Interfac folder instead of Dados.
    EXPECT_EQ(dm2->SQLConnection1.param(u"DataBase"_qs), u":C:\\korvante\\Interfac\\KORVANTE.BD"_qs);
    EXPECT_TRUE(scripted.dialogs().messages().isEmpty());
}

TEST_F(ConnectionsTest, AnUnreachableDatabaseFailsTheTestSilently)
{
    // Removing the central database file makes only the central test fail. The interface database
    // stays reachable, and no dialog is shown.
    QFile::remove(db.drive.native(korvante::test::DataSetDatabase::central));
    EXPECT_FALSE(TestConnection(dm->SQLConnection1));
    EXPECT_FALSE(dm->SQLConnection1.Connected());
    EXPECT_TRUE(TestConnection(dm2->SQLConnection1));
    EXPECT_TRUE(scripted.dialogs().messages().isEmpty());
}

TEST_F(ConnectionsTest, TheTransactionConnectionCopiesTheCentralOneAndHoldsATransaction)
{
    // Connecting it runs the central setup, which disconnects the central connection.
    dm->SQLConnection1.setConnected(true);
    // Preparing leaves SQLConnection_Transacao connected, inside a transaction and with the same
    // DataBase parameter, while the central connection ends up disconnected.
    ASSERT_TRUE(dm->PrepareTransactionConnection());
    EXPECT_FALSE(dm->SQLConnection1.Connected());
    EXPECT_TRUE(dm->SQLConnection_Transacao.Connected());
    EXPECT_TRUE(dm->SQLConnection_Transacao.InTransaction());
    EXPECT_EQ(dm->SQLConnection_Transacao.param(u"DataBase"_qs), dm->SQLConnection1.param(u"DataBase"_qs));

    // What an earlier failure left open is dropped, never committed.
    dm->SQLConnection_Transacao.ExecuteDirect(u"insert into USO (USO) values ('Abandonado')"_qs);
    // A second prepare discards the uncommitted insert, so the later Commit writes nothing and the
    // row is absent.
    ASSERT_TRUE(dm->PrepareTransactionConnection());
    dm->SQLConnection_Transacao.Commit();
    EXPECT_TRUE(centralQuery(u"select USO from USO where USO = 'Abandonado'"_qs).rows.empty());

    QFile::remove(db.drive.native(korvante::test::DataSetDatabase::central));
    // release drops the open connection, so the next prepare must reconnect to the removed file.
    // That fails and leaves it disconnected.
    dm->SQLConnection_Transacao.release();
    EXPECT_FALSE(dm->PrepareTransactionConnection());
    EXPECT_FALSE(dm->SQLConnection_Transacao.Connected());
}
