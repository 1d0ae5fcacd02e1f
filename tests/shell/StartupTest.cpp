/*
 * Starts the formula program under different command lines through the shell fixture and checks
 * what each run shows and stores in the session. The runs cover maintenance mode with its login
 * panel, search mode bound to a workstation, and the failures for a missing configuration file, a
 * missing workstation or an unreachable database. They also cover the configured background colour
 * and the keys handled in search mode. The fixture tests start the program before reading
 * p().ui(), s() and messages(), so what they inspect belongs to the latest start. Tests that
 * change the installation, such as the INI file or ESTACOES rows, put it back at their end.
 */
#include "support/ShellFixture.h"

#include "shell/Startup.h"
#include "shell/Workstation.h"

#include <QComboBox>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

using namespace korvante;
using test::ShellTest;

using StartupTest = ShellTest;

// Object names of the thirteen buttons whose x positions the session records at startup in
// HomeLeft. The maintenance-mode test checks both that count and each recorded value against the
// widget found under the name.
const char* const HomeButtons[] = {"btnSalvar",      "btnCancelar", "btnPesquisar", "btnNovo",
                                   "btnAlterar",     "btnExcluir",  "btnProxItens", "btnItensAnteriores",
                                   "btnCancelaPesq", "BotUsarForm", "btnNovoItem",  "btnExcluirItem",
                                   "btnAlterarItem"};

// Checks the command-line helpers with no program started. Search mode needs the argument right
// after the program name to equal "Pesquisa" exactly, case included. The same word in a later
// position counts for nothing.
TEST(RunModeTest, OnlyTheExactFirstArgumentPesquisaSelectsSearchMode)
{
    struct Case
    {
        QStringList arguments;
        bool search;
    };
    const Case cases[] = {
        {{QStringLiteral("prog")}, false},
        {{QStringLiteral("prog"), QStringLiteral("X")}, false},
        {{QStringLiteral("prog"), QStringLiteral("pesquisa")}, false},
        {{QStringLiteral("prog"), QStringLiteral("PESQUISA")}, false},
        {{QStringLiteral("prog"), QStringLiteral("Pesquisa")}, true},
        {{QStringLiteral("prog"), QStringLiteral("Pesquisa"), QStringLiteral("01")}, true},
        {{QStringLiteral("prog"), QStringLiteral("01"), QStringLiteral("Pesquisa")}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::IsSearchModeCommandLine(c.arguments), c.search) << c.arguments.join(u' ').toStdString();
    // Each underscore becomes one space, so the length is kept: two underscores give two spaces.
    EXPECT_EQ(shell::UserNameFromArgument(QStringLiteral("USER_ONE__X")), QStringLiteral("USER ONE  X"));
}

TEST_F(StartupTest, MaintenanceModeOpensTheLoginPanelAndPreparesTheSession)
{
    // Three command lines that all mean maintenance mode: none, an unknown word, and "pesquisa" in
    // lower case. Each must leave the same login state.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("X")}, QStringList{QStringLiteral("pesquisa")}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        startOrFail(arguments);
        QWidget& login = *p().ui().PainelLogin;
        EXPECT_TRUE(login.isVisible());
        EXPECT_EQ(login.geometry(), QRect(232, 141, 331, 130));
        EXPECT_FALSE(p().ui().PainelDeFormulas->isVisible());
        // The login name is prefilled from the system user name cut to 60 characters, and the
        // session's user name takes the same value.
        EXPECT_EQ(p().ui().EditNome->text(), shell::GetSystemUserName().left(60));
        EXPECT_EQ(s().UserName.text(), shell::GetSystemUserName().left(60));
        // While the login panel is up, the Esc key belongs to the password panel's cancel button.
        EXPECT_EQ(p().ui().EscapeButton, p().ui().BotCancSenha);
        EXPECT_FALSE(s().SearchMode);
        EXPECT_FALSE(s().CloseWithoutAsking);
        EXPECT_EQ(s().PageSize, 5);
        EXPECT_EQ(p().ui().cbb1->currentText(), QStringLiteral("5"));
        // Both must exist before the next line dereferences the log, so an ASSERT stops this pass
        // instead of a null dereference.
        ASSERT_TRUE(s().StatementLog && s().PendingStatements);
        EXPECT_TRUE(s().StatementLog->isEmpty());
        // HomeLeft holds exactly one entry per name in HomeButtons, and each entry must equal that
        // button's current x.
        ASSERT_EQ(s().HomeLeft.size(), 13u);
        for (const char* name : HomeButtons)
            EXPECT_EQ(s().HomeLeft[QString::fromLatin1(name)],
                      p().window().findChild<QWidget*>(QLatin1String(name))->x())
                << name;
        EXPECT_EQ(p().window().size(), QSize(800, 600));
        EXPECT_EQ(s().OrderFormulaColumns, columns::OrderFormulaColumns);
        EXPECT_EQ(s().FormulaColumns, columns::FormulaColumns);
        EXPECT_TRUE(messages().isEmpty());
    }
}

TEST_F(StartupTest, ConnectionsAreTestedAtActivationOnlyWhenArgumentsWereGiven)
{
    {
        // Inside this block the central database cannot be reached. With no arguments the start
        // tests no connection and shows nothing.
        Unreachable central(p(), "Dados");
        ASSERT_TRUE(central.moved());
        startOrFail();
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_FALSE(s().CloseWithoutAsking);

        // Any argument, even one that doesn't select search mode, makes activation test the
        // connections. The failure is reported and the session is set to close without asking.
        startOrFail({QStringLiteral("X")});
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Erro ao tentar conectar a base de dados central!")});
        EXPECT_TRUE(s().CloseWithoutAsking);
        EXPECT_TRUE(p().ui().PainelLogin->isVisible()) << "the window still opens in its mode";
    }
    // Once the inner block has ended, only the temporary database is expected to fail, so its
    // message is the only one.
    Unreachable temporary(p(), "Interfac");
    startOrFail({QStringLiteral("X")});
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Erro ao tentar conectar a base de dados temporária!")});
    EXPECT_TRUE(s().CloseWithoutAsking);
}

TEST_F(StartupTest, SearchModeBindsTheWorkstationAndOpensTheSearchPanel)
{
    // Search-mode arguments in the order this file passes them: "Pesquisa", workstation code,
    // order number, slot and user name. With "demo" a workstation is found, the search panel opens
    // over the formula panel, and both formula tables become read-only.
    startOrFail({QStringLiteral("Pesquisa"), QStringLiteral("01"), QStringLiteral("1234"), QStringLiteral("2"),
                 QStringLiteral("demo")});
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_TRUE(s().SearchMode);
    EXPECT_EQ(s().UserName.text(), QStringLiteral("demo"));
    EXPECT_EQ(s().WorkstationCode.text(), QStringLiteral("01"));
    EXPECT_EQ(p().window().windowTitle(),
              QStringLiteral("  FÓRMULAS PRÉ-DEFINIDAS  -  Usuário: \"demo\"   Estação: 01"));
    QWidget& search = *p().ui().pnlProcura;
    EXPECT_TRUE(search.isVisible());
    EXPECT_EQ(search.geometry(), QRect(9, 8, 766, 271));
    EXPECT_TRUE(p().ui().btnCancelaPesq->isVisible());
    EXPECT_TRUE(p().ui().BotUsarForm->isVisible());
    EXPECT_TRUE(p().ui().PainelDeFormulas->isVisible());
    EXPECT_FALSE(p().ui().PainelLogin->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), p().ui().PesqFormula);
    EXPECT_TRUE(p().dm().Formulas.ReadOnly());
    EXPECT_TRUE(p().dm().CompForm.ReadOnly());
    EXPECT_EQ(p().ui().cbb1->currentText(), QStringLiteral("5"));
    // Collects the navigator buttons that aren't hidden and sorts their names, so the check
    // doesn't depend on child order. Only the four moving buttons remain.
    QStringList shown;
    for (QToolButton* button : p().ui().DBNavigator4->findChildren<QToolButton*>())
        if (!button->isHidden())
            shown << button->objectName();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("nbFirst"), QStringLiteral("nbLast"), QStringLiteral("nbNext"),
                                  QStringLiteral("nbPrior")}));
}

TEST_F(StartupTest, SearchModeWithoutAWorkstationReportsItAndCloses)
{
    const QString notice = p().nativeFolder() + QStringLiteral("/Interfac/ADICIONA.TXT");
    QDir().mkpath(p().nativeFolder() + QStringLiteral("/Interfac"));
    // Removes a notice left by an earlier run, so finding it after the closing shows that this run
    // wrote it.
    QFile::remove(notice);

    startOrFail({QStringLiteral("Pesquisa"), QStringLiteral("01"), QStringLiteral("1234"), QStringLiteral("2"),
                 QStringLiteral("USER_ONE")});
    // No workstation is expected for USER ONE. The missing-workstation text is shown first, then
    // the notice naming the user, and the window closes with search mode cleared.
    EXPECT_EQ(s().UserName.text(), QStringLiteral("USER ONE"));
    ASSERT_EQ(messages().size(), 2);
    EXPECT_EQ(messages().at(0), shell::WorkstationMissingMessage(QStringLiteral("USER ONE")));
    EXPECT_EQ(messages().at(1), QStringLiteral("Não foi identificada uma área de trabalho para o usuáro USER ONE"));
    EXPECT_FALSE(p().window().isVisible());
    EXPECT_FALSE(s().SearchMode);
    // Closing in search mode with no workstation code leaves the notice in "Interfac" itself.
    EXPECT_TRUE(QFile::exists(notice));
}

TEST_F(StartupTest, SearchModeWithoutUserNameEndsTheMessageAfterTheWord)
{
    QDir().mkpath(p().nativeFolder() + QStringLiteral("/Interfac")); // where the closing's notice goes
    // With only four arguments the user name stays empty, so the message ends after its last word
    // and its trailing space.
    startOrFail({QStringLiteral("Pesquisa"), QStringLiteral("01"), QStringLiteral("1234"), QStringLiteral("2")});
    EXPECT_TRUE(s().UserName.isEmpty());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Não foi identificada uma área de trabalho para o usuáro ")});
    EXPECT_FALSE(p().window().isVisible());
}

TEST_F(StartupTest, AMissingConfigurationEndsTheProgramBeforeAnyWindowWithCodeZero)
{
    const QString ini = p().nativeFolder() + QStringLiteral("/KORVANTE.INI");
    // The INI file is moved aside only around p().start() and is back before any assertion, so a
    // failing expectation can't leave the installation without it.
    ASSERT_TRUE(QFile::rename(ini, ini + QStringLiteral(".away")));
    const bool started = p().start();
    QFile::rename(ini + QStringLiteral(".away"), ini);
    EXPECT_FALSE(started);
    // Ending for a missing configuration reports exit code 0 and shows the one message before any
    // window.
    EXPECT_EQ(p().exitCode(), 0);
    EXPECT_EQ(messages(), QStringList{QStringLiteral(
                              "Arquivo KORVANTE.INI não encontrado. Execute o programa Dorvex.exe para criá-lo.")});
}

TEST_F(StartupTest, ArgumentFiveNamesTheUserCutTo60AndReplacesTheTypedNameBeforeTheLookup)
{
    // The 70-character argument is 35 A's, an underscore and 34 B's. Cut to 60 characters with the
    // underscore turned into a space, 24 B's remain: 35 + 1 + 24 = 60. Row 07 stores exactly that
    // cut name, so the lookup matches only if the cut comes before it.
    const QString long70 = QString(35, u'A') + u'_' + QString(34, u'B');
    const QString cut60 = QString(35, u'A') + u' ' + QString(24, u'B');
    p().executeCentral(
        QStringLiteral("insert into ESTACOES (ESTACAO, DATBASNAM, USUARIO) values ('07', 'x', '%1')").arg(cut60));
    // Row 08 names "Outra Pessoa" with a space where the argument has an underscore.
    p().executeCentral(
        QStringLiteral("insert into ESTACOES (ESTACAO, DATBASNAM, USUARIO) values ('08', 'x', 'Outra Pessoa')"));
    struct Case
    {
        const char* name;
        QStringList arguments;
        bool login; // maintenance mode: log in as the demo user
        QString user;
        QString workstation;
    };
    const Case cases[] = {
        {"search mode, a name of 70 characters",
         {QStringLiteral("Pesquisa"), QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("2"), long70},
         false,
         cut60,
         QStringLiteral("07")},
        {"maintenance mode with five arguments",
         {QStringLiteral("X"), QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("2"),
          QStringLiteral("Outra_Pessoa")},
         true,
         QStringLiteral("Outra Pessoa"),
         QStringLiteral("08")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOrFail(c.arguments);
        // In maintenance mode the login is made as "demo", yet the fifth argument still names the
        // session's user. The workstation found is therefore 08, the row of "Outra Pessoa".
        if (c.login)
            login(QStringLiteral("demo"), QStringLiteral("1234"));
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
        EXPECT_EQ(s().UserName.text(), c.user);
        EXPECT_EQ(s().WorkstationCode.text(), c.workstation);
        EXPECT_EQ(p().ui().EditNome->text(), c.user);
        EXPECT_EQ(p().window().windowTitle(), shell::SessionCaption(c.user, c.workstation));
        EXPECT_TRUE(p().window().isVisible());
    }
    // Removes the two rows added above, so later tests see the table as it was.
    p().executeCentral(QStringLiteral("delete from ESTACOES where ESTACAO in ('07', '08')"));
}

TEST_F(StartupTest, TheConfiguredColourPaintsTheWindowAndTheFormulaScreen)
{
    const QString ini = p().nativeFolder() + QStringLiteral("/KORVANTE.INI");
    QFile original(ini);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Keeps the installed bytes: each case appends its colour line to them, and they are written
    // back at the end.
    const QByteArray installed = original.readAll();
    original.close();
    const QPalette style = QApplication::palette();
    struct Case
    {
        const char* value;
        QColor colour;
    };
    // Each case pairs a value for the colour key with the colour expected. The last two cases take
    // their expectation from the application palette instead of a fixed colour.
    const Case cases[] = {
        {"255", QColor(255, 0, 0)},
        {"16315375", QColor(0xEF, 0xF3, 0xF8)},
        {"-16777201", style.color(QPalette::Active, QPalette::Button)}, // the system button face
        {"536870912", style.color(QPalette::Active, QPalette::Window)}, // "the default colour": as the style has it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(installed + "COR DE FUNDO DAS TELAS.........................: " + c.value + "\r\n");
        file.close();
        startOrFail();
        QWidget& panel = *p().ui().PainelDeFormulas;
        // The formula panel must fill its own background, or its palette colour would never be
        // painted.
        EXPECT_EQ(panel.palette().color(QPalette::Window), c.colour);
        EXPECT_TRUE(panel.autoFillBackground());
        // A bare spot of the window, beside the login panel.
        EXPECT_EQ(p().window().grab().toImage().pixelColor(20, 580), c.colour);
    }
    QFile restore(ini);
    ASSERT_TRUE(restore.open(QIODevice::WriteOnly));
    restore.write(installed);
}

TEST_F(StartupTest, InSearchModeEscClicksCancelarWhileItIsVisibleAndAltKeysReachTheirControls)
{
    startOrFail({QStringLiteral("Pesquisa"), QStringLiteral("01"), QStringLiteral("1234"), QStringLiteral("2"),
                 QStringLiteral("demo")});
    // "&Descrição" takes the focus to the name once the fields are unlocked.
    p().program().catalogue().screenStates.UnlockFormulaFields();
    // Alt+D is sent to the whole window, and the focus is expected on the formula name editor.
    QTest::keyClick(&p().window(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), p().ui().EditFormula);

    // Cancelling the search ends a search-mode run: Esc does it only while "Cancelar" is shown.
    auto& cancel = *p().ui().btnCancelaPesq;
    p().ui().PesqFormula->setFocus();
    cancel.hide();
    // With the cancel button hidden, Esc in the search field leaves the window open. Shown again,
    // the same key closes it.
    QTest::keyClick(p().ui().PesqFormula, Qt::Key_Escape);
    p().processEvents();
    EXPECT_TRUE(p().window().isVisible());
    cancel.show();
    QTest::keyClick(p().ui().PesqFormula, Qt::Key_Escape);
    p().processEvents();
    EXPECT_FALSE(p().window().isVisible());
}

} // namespace
