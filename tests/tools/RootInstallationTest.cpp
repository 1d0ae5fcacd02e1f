#include "data/Connections.h"
#include "data/DataModules.h"
#include "data/GroupedWrite.h"
#include "platform/Paths.h"
#include "platform/Sharing.h"
#include "session/Session.h"
#include "shell/ActivityTimer.h"
#include "shell/Closing.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace korvante;

namespace {

// The account the check runs as: nobody, in the engine's group or outside it.
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

QString installedFolder()
{
    return qEnvironmentVariable("KORVANTE_ACCESS_CHECK");
}

// Runs this test program again as nobody, for the check below, over the installation in `folder`.
QProcess::ExitStatus runAsNobody(const QString& folder, bool inGroup, const QString& home, QString& output,
                                 int& exitCode)
{
    const struct group* engine = getgrnam(platform::sharedGroup().toLocal8Bit().constData());
    QStringList arguments{u"--reuid=%1"_qs.arg(Nobody), u"--regid=%1"_qs.arg(NoGroup)};
    arguments << (inGroup && engine ? u"--groups=%1"_qs.arg(engine->gr_gid) : u"--clear-groups"_qs);
    // A copy of this program, since the build folder may lie where nobody cannot reach (root's home).
    const QString self = home + u"/root_installation_check"_qs;
    QFile::remove(self);
    if (!QFile::copy(QFileInfo(u"/proc/self/exe"_qs).symLinkTarget(), self))
        return QProcess::CrashExit;
    QFile::setPermissions(self, QFile::permissions(self) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    arguments << u"--"_qs << self << u"--gtest_filter=RootInstallationCheck.*"_qs;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"KORVANTE_ACCESS_CHECK"_qs, folder);
    environment.insert(u"KORVANTE_ACCESS_EXPECT"_qs, inGroup ? u"granted"_qs : u"denied"_qs);
    environment.insert(u"HOME"_qs, home);
    environment.insert(u"XDG_RUNTIME_DIR"_qs, home);
    environment.remove(u"FIREBIRD"_qs);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"setpriv"_qs, arguments);
    process.waitForFinished(180000);
    output = QString::fromLocal8Bit(process.readAll());
    exitCode = process.exitCode();
    return process.exitStatus();
}

// Made by root with the installation tool, the installation is used by an ordinary account of the engine's
// group: both databases open and take writes, and the activity file, the notice and the error report are
// written. An account outside the group is refused with the program's own message.
TEST(RootInstallation, AnOrdinaryAccountOfTheGroupUsesTheInstallation)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "installs as root and then runs as nobody";
    if (QStandardPaths::findExecutable(u"setpriv"_qs).isEmpty() || !getgrnam("firebird"))
        GTEST_SKIP() << "needs setpriv (util-linux) and the firebird group (firebird3.0-server-core)";
    test::ScratchDrive drive;
    ASSERT_TRUE(QFile::setPermissions(drive.root(), QFile::permissions(drive.root()) | QFileDevice::ExeOther));
    const QString folder = drive.drive('D') + u"/K"_qs;
    const QString home = drive.root() + u"/home"_qs;
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_EQ(chown(QFile::encodeName(home).constData(), Nobody, NoGroup), 0);

    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(test::setupToolPath(), {u"--program"_qs, test::programPath(), folder});
    ASSERT_TRUE(tool.waitForFinished(300000));
    const QString report = QString::fromUtf8(tool.readAll());
    ASSERT_EQ(tool.exitCode(), 0) << report.toStdString();
    EXPECT_TRUE(report.contains(u"contas do grupo firebird"_qs)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"usermod -aG firebird"_qs)) << report.toStdString();

    for (const bool inGroup : {true, false}) {
        SCOPED_TRACE(inGroup ? "in the group" : "outside the group");
        QString output;
        int exitCode = -1;
        ASSERT_EQ(runAsNobody(folder, inGroup, home, output, exitCode), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_qs)) << output.toStdString();
    }
    // What nobody wrote is there.
    EXPECT_TRUE(QFile::exists(drive.native(u"C:\\korvante\\ULTATIV.LLF"_qs)));
    EXPECT_TRUE(QFile::exists(folder + u"/Interfac01/ADICIONA.TXT"_qs));
    EXPECT_TRUE(QFile::exists(folder + u"/Interfac01/Relatório de Erros.txt"_qs));
}

// The part run as nobody (skipped unless the test above starts it).
TEST(RootInstallationCheck, OpensTheDatabasesAndWritesTheFiles)
{
    if (installedFolder().isEmpty())
        GTEST_SKIP() << "run by RootInstallation as an ordinary account";
    const bool granted = qEnvironmentVariable("KORVANTE_ACCESS_EXPECT") == u"granted"_qs;
    test::application();
    test::ScriptedDialogsScope dialogs;
    platform::setExecutablePathForTesting(installedFolder() + u"/korvante-formulas"_qs);
    resetSession();
    session().ProgramFolder = platform::programFolder();
    session().WorkstationCode = u"01"_qs;
    data::TDM dm;
    data::TDM2 dm2;

    ASSERT_EQ(data::TestConnection(dm.SQLConnection1), granted);
    ASSERT_EQ(data::TestConnection(dm2.SQLConnection1), granted);
    if (!granted)
        return;

    dm2.SQLConnection1.ExecuteDirect(u"insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA) values ('99', 1, 1)"_qs);
    dm2.SQLConnection1.ExecuteDirect(u"delete from PEDIFORM where ESTACAO = '99'"_qs);
    dm.SQLConnection1.ExecuteDirect(u"update UNIDADES set UNIDADE = UNIDADE"_qs);

    // A grouped write the database refuses leaves the error report in the interface folder.
    ASSERT_TRUE(dm.PrepareTransactionConnection());
    session().StatementLog.emplace();
    session().PendingStatements.emplace(QStringList{u"delete from SEM_TABELA"_qs});
    EXPECT_FALSE(data::CommitPendingStatements(dm));
    EXPECT_TRUE(QFile::exists(platform::nativePath(data::ErrorReportPath())));

    QTimer timer;
    shell::Timer1Timer(timer);
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(shell::CopyOrderNotice());
    EXPECT_TRUE(dialogs.dialogs().messages().isEmpty());

    dm.SQLConnection1.release();
    dm.SQLConnection_Transacao.release();
    dm2.SQLConnection1.release();
    platform::setExecutablePathForTesting(QString());
}

} // namespace
