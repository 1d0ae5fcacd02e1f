// The program entry as the process runs it: its own application object and event loop. Each test runs in a
// process of its own, with no application object made before.
#include "app/Program.h"
#include "platform/Paths.h"
#include "session/Session.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <string>
#include <vector>

namespace {

using namespace korvante;

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(drive.isValid());
        QProcess setup;
        setup.setProcessChannelMode(QProcess::MergedChannels);
        setup.start(test::setupToolPath(), {QStringLiteral("--program"), test::programPath(), folder()});
        ASSERT_TRUE(setup.waitForFinished(120000) && setup.exitCode() == 0) << setup.readAll().toStdString();
        platform::setExecutablePathForTesting(folder() + QStringLiteral("/korvante-formulas"));
    }
    void TearDown() override { platform::setExecutablePathForTesting(QString()); }

    QString folder() const { return drive.drive('D') + QStringLiteral("/K"); }

    int run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> texts{"korvante-formulas"};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        return app::runProgram(int(texts.size()), argv.data());
    }

    test::ScratchDrive drive;
    test::ScriptedDialogsScope scope;
};

TEST_F(ProgramTest, SearchModeWithoutAWorkstationEndsTheProgramAfterBothMessages)
{
    // Without a workstation code the closing's notice goes to "Interfac" itself.
    ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("/Interfac")));
    EXPECT_EQ(run({"Pesquisa", "01", "1234", "2", "NINGUEM"}), 0);
    ASSERT_EQ(scope.dialogs().messages().size(), 2) << scope.dialogs().messages().join(u'|').toStdString();
    EXPECT_EQ(scope.dialogs().messages().at(1),
              QStringLiteral("Não foi identificada uma área de trabalho para o usuáro NINGUEM"));
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/Interfac/ADICIONA.TXT")));
}

// Options that Qt would take for itself are arguments like any other to the order-entry side.
TEST_F(ProgramTest, TheCommandLineReachesTheProgramUntouched)
{
    qputenv("KORVANTE_QUIT_AFTER_ACTIVATION", "1");
    EXPECT_EQ(run({"Pesquisa", "01", "1234", "-session", "DEMO"}), 0);
    qunsetenv("KORVANTE_QUIT_AFTER_ACTIVATION");
    EXPECT_EQ(session().argument(4), QStringLiteral("-session"));
    EXPECT_EQ(session().UserName.text(), QStringLiteral("DEMO"));
    EXPECT_EQ(session().WorkstationCode.text(), QStringLiteral("01"));
    EXPECT_TRUE(scope.dialogs().messages().isEmpty()) << scope.dialogs().messages().join(u'|').toStdString();
}

TEST_F(ProgramTest, AMissingConfigurationEndsTheProgramWithCodeZero)
{
    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("/KORVANTE.INI")));
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(scope.dialogs().messages(),
              QStringList{
                  QStringLiteral("Arquivo KORVANTE.INI não encontrado. Execute o programa Dorvex.exe para criá-lo.")});
}

} // namespace
