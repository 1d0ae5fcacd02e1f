#include "data/Connections.h"
#include "data/Credential.h"
#include "data/DataModules.h"
#include "session/Session.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace korvante;

namespace {

// A program folder on drive C: means the server at 127.0.0.1: the tool creates both databases through it
// (the server's databases.conf maps the Windows paths), and the program's own connections then reach them.
TEST(ServerInstallation, MakesDatabasesTheProgramReachesThroughTheServer)
{
    // Any other value, including an unset variable, skips the test instead of failing it.
    if (qEnvironmentVariable("KORVANTE_TEST_SERVER") != QLatin1String("1"))
        GTEST_SKIP() << "needs a Firebird server on 127.0.0.1 (KORVANTE_TEST_SERVER=1, scripts/firebird-server)";
    test::ScratchDrive drive;
    const QString folder = drive.drive('C') + QStringLiteral("/k");

    QProcess tool;
    tool.setProgram(test::setupToolPath());
    tool.setArguments({QStringLiteral("--server"), QStringLiteral("--force"), QStringLiteral("--user"),
                       QStringLiteral("ana"), QStringLiteral("--password"), QStringLiteral("abc"), folder});
    tool.start();
    ASSERT_TRUE(tool.waitForFinished(5 * 60 * 1000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    resetSession();
    // The program folder is given in its Windows form, with the drive letter and a trailing
    // backslash.
    session().ProgramFolder = QStringLiteral("C:\\k\\");
    data::TDM dm;
    data::TDM2 dm2;
    dm.SetupCentralConnection();
    EXPECT_EQ(dm.SQLConnection1.param(QStringLiteral("DataBase")),
              QStringLiteral("127.0.0.1:C:\\korvante\\Dados\\KORVANTE.BD"));
    ASSERT_TRUE(data::TestConnection(dm.SQLConnection1));
    ASSERT_TRUE(data::TestConnection(dm2.SQLConnection1));

    dm.Usuarios.Open();
    // The tool was given "ana" and "abc", but the stored key and password are the encoded
    // upper-case forms.
    EXPECT_TRUE(dm.Usuarios.FindKey(QStringList{data::EncodeCredential(QStringLiteral("ANA"))}));
    EXPECT_EQ(dm.Usuarios.FieldByName(QStringLiteral("SENHA")).AsString(),
              data::EncodeCredential(QStringLiteral("ABC")));
    dm.Usuarios.Close();

    dm.SQLQueryTemp.SetSQL(QStringLiteral("select count(*) from UNIDADES where UNIDADE = 'qsp'"));
    dm.SQLQueryTemp.Open();
    EXPECT_EQ(dm.SQLQueryTemp.Fields(0).AsInteger(), 1);
    dm.SQLQueryTemp.Close();
    dm.SQLConnection1.release();
    dm2.SQLConnection1.release();
    resetSession();
}

} // namespace
