/*
 * Tests the login panel against an installed program and its central database. It covers the
 * module access check, the order in which refusals are reported and which edit takes the focus,
 * and what a success, Enter, Cancel and Escape do to the panels, the session and the window.
 * ShellTest supplies the program p(), its session s() and the captured messages(), while
 * Unreachable puts a named database out of reach for as long as it lives. Users are stored with
 * encoded name and password and a 20-character access field.
 */
#include "support/ShellFixture.h"

#include "data/Credential.h"
#include "shell/Login.h"
#include "shell/Workstation.h"

#include <QKeyEvent>
#include <QtTest/QTest>

namespace {

using namespace korvante;
using test::ShellTest;

using LoginTest = ShellTest;

// A user of the central database, with or without the access character for its initial.
void addUser(test::InstalledProgram& p, const QString& name, const QString& password, bool access)
{
    // Index 17 of the access field holds the user's initial plus 19, for example 'S' + 19 = 'f'
    // for the admitted user here; an 'X' there grants nothing.
    QString acesso(20, u'X');
    acesso[17] = access ? QChar(name.at(0).unicode() + 19) : u'X';
    p.executeCentral(QStringLiteral("insert into USUARIOS (USUARIO, SENHA, ACESSO) values ('%1', '%2', '%3')")
                         .arg(data::EncodeCredential(name), data::EncodeCredential(password), acesso));
}

TEST(AccessCheckTest, ThePositionEighteenCharacterLess19IsTheInitial)
{
    QString text(18, u'.');
    text[17] = u'T'; // 84 = 'A' + 19
    EXPECT_TRUE(shell::HasModuleAccess(text, u'A'));
    EXPECT_FALSE(shell::HasModuleAccess(text, u'B'));
    // A 17-character text has no 18th character, so it grants access to no module.
    EXPECT_FALSE(shell::HasModuleAccess(text.left(17), u'A'));
    text[17] = QChar(0x07); // wraps: 7 - 19 = 244 modulo 256, 'ô'
    EXPECT_TRUE(shell::HasModuleAccess(text, QChar(0xF4)));
}

TEST_F(LoginTest, RefusalsComeInTheirFixedOrderAndKeepThePanel)
{
    // The static flag inserts the two users only on this body's first run in the process, so
    // repeated runs do not insert them again.
    static bool usersAdded = false;
    if (!usersAdded) {
        addUser(p(), QStringLiteral("SEMACESSO"), QStringLiteral("1"), false);
        addUser(p(), QStringLiteral("SEMESTACAO"), QStringLiteral("1"), true);
        usersAdded = true;
    }
    struct Case
    {
        const char* name;
        QString user;
        QString password;
        QString message;
        const char* focus;
    };
    // 32 characters, one more than the 31 that names and passwords may have.
    const QString tooLong(32, u'A');
    // The cases follow the order of the checks: an empty or over-long name, an over-long password,
    // characters outside Windows-1252, an unknown user, a wrong password, then missing access.
    // Each refusal focuses the edit to correct, keeps the login panel shown and leaves the user
    // table closed.
    const Case cases[] = {
        {"empty name", QString(), QStringLiteral("1234"), shell::EmptyNameMessage, "EditNome"},
        {"name over 31", tooLong, QStringLiteral("1234"), shell::NameTooLongMessage, "EditNome"},
        {"password over 31", QStringLiteral("demo"), tooLong, shell::PasswordTooLongMessage, "EditSenhaU"},
        {"name outside Windows-1252", QStringLiteral("demoΨ"), QStringLiteral("1234"), shell::NameCharacterMessage,
         "EditNome"},
        {"password outside Windows-1252", QStringLiteral("demo"), QStringLiteral("1Ψ"), shell::PasswordCharacterMessage,
         "EditSenhaU"},
        {"unknown name", QStringLiteral("ninguem"), QStringLiteral("1234"),
         QStringLiteral("Usuário ninguem não autorizado"), "EditNome"},
        {"wrong password", QStringLiteral("demo"), QStringLiteral("4321"), shell::WrongPasswordMessage, "EditSenhaU"},
        {"seven characters never match", QStringLiteral("demo"), QStringLiteral("1234567"), shell::WrongPasswordMessage,
         "EditSenhaU"},
        {"no access right", QStringLiteral("semacesso"), QStringLiteral("1"),
         QStringLiteral("Usuário semacesso não autorizado"), "EditNome"},
    };
    startOrFail();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p().dialogs().clear();
        login(c.user, c.password);
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(QApplication::focusWidget(), p().window().findChild<QWidget*>(QLatin1String(c.focus)));
        EXPECT_TRUE(p().ui().PainelLogin->isVisible());
        EXPECT_FALSE(p().ui().PainelDeFormulas->isVisible());
        EXPECT_FALSE(p().dm().Usuarios.Active());
    }
    // The access field of the refused SEMACESSO row, all X at its start, stays in the session
    // after the refusal.
    EXPECT_TRUE(s().AccessRights.text().startsWith(QStringLiteral("XXXX"))) << "kept from the refused user";

    // A user admitted but without a workstation: both messages, then the program closes.
    p().dialogs().clear();
    // SEMESTACAO has access but no workstation: both messages follow, and the window closes
    // instead of showing the formulas.
    login(QStringLiteral("semestacao"), QStringLiteral("1"));
    ASSERT_EQ(messages().size(), 2);
    EXPECT_EQ(messages().at(0), shell::WorkstationMissingMessage(QStringLiteral("SEMESTACAO")));
    EXPECT_EQ(messages().at(1), QStringLiteral("Não foi identificada uma área de trabalho para o usuáro SEMESTACAO"));
    EXPECT_FALSE(p().window().isVisible());
}

TEST_F(LoginTest, ACentralDatabaseOutOfReachStopsTheLoginAfterTheNameCheck)
{
    startOrFail();
    Unreachable central(p(), "Dados");
    const QString centralMessage = QStringLiteral("Erro ao tentar conectar a base de dados central!");
    login(QString(), QStringLiteral("1234"));
    // Even an empty name first shows the central connection error, and the name check still
    // reports after it.
    EXPECT_EQ(messages(), (QStringList{centralMessage, shell::EmptyNameMessage}));
    p().dialogs().clear();
    login(QStringLiteral("demo"), QStringLiteral("1234"));
    // The button's own test, then the login's.
    EXPECT_EQ(messages(), QStringList(2, centralMessage));
    EXPECT_TRUE(p().ui().PainelLogin->isVisible());
}

TEST_F(LoginTest, ASuccessfulLoginOpensTheFormulaScreenNamingUserAndWorkstation)
{
    startOrFail();
    // Making the temporary database unreachable makes its connection error the only message
    // expected.
    Unreachable temporary(p(), "Interfac");
    QApplication::setActiveWindow(&p().window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p().window()));
    p().ui().EditNome->setFocus();
    p().ui().EditNome->setText(QStringLiteral("demo"));
    p().ui().EditSenhaU->setFocus(); // leaving the name upper-cases it
    EXPECT_EQ(p().ui().EditNome->text(), QStringLiteral("DEMO"));

    p().ui().EditSenhaU->setText(QStringLiteral("1234"));
    // Clicking the button runs its own connection tests before the login itself.
    p().ui().BotOkSenha->click();
    p().processEvents();
    // The temporary database's test fails, and the login goes on all the same.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Erro ao tentar conectar a base de dados temporária!")});
    EXPECT_TRUE(p().ui().PainelDeFormulas->isVisible());
    EXPECT_FALSE(p().ui().PainelLogin->isVisible());
    EXPECT_EQ(s().UserName.text(), QStringLiteral("DEMO"));
    EXPECT_EQ(s().WorkstationCode.text(), QStringLiteral("01"));
    EXPECT_EQ(p().window().windowTitle(),
              QStringLiteral("  FÓRMULAS PRÉ-DEFINIDAS  -  Usuário: \"DEMO\"   Estação: 01"));
    // On success the name stays upper-cased, the password edit is emptied, no escape button is
    // left set and a LOG folder exists in the program folder.
    EXPECT_EQ(p().ui().EditNome->text(), QStringLiteral("DEMO"));
    EXPECT_TRUE(p().ui().EditSenhaU->text().isEmpty());
    EXPECT_EQ(p().ui().EscapeButton, nullptr);
    EXPECT_TRUE(p().window().isVisible());
    EXPECT_TRUE(QDir(p().nativeFolder() + QStringLiteral("/LOG")).exists());
}

// What the program puts in an edit it focuses is selected: typing replaces the system's user name and, after a
// refusal, the wrong password.
TEST_F(LoginTest, TypingReplacesTheTextOfAnEditTheProgramFocused)
{
    startOrFail();
    QApplication::setActiveWindow(&p().window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p().window()));
    ASSERT_EQ(QApplication::focusWidget(), p().ui().EditNome); // holding the operating system's user name
    // The start left the system user name selected, so these keys replace it rather than append to
    // it.
    QTest::keyClicks(p().ui().EditNome, QStringLiteral("demo"));
    EXPECT_EQ(p().ui().EditNome->text(), QStringLiteral("demo"));

    p().ui().EditSenhaU->setFocus();
    QTest::keyClicks(p().ui().EditSenhaU, QStringLiteral("4321"));
    QTest::keyClick(p().ui().EditSenhaU, Qt::Key_Return);
    EXPECT_EQ(messages(), QStringList{shell::WrongPasswordMessage});
    // After the refusal the wrong password is selected, so typing replaces it with 1234.
    QTest::keyClicks(p().ui().EditSenhaU, QStringLiteral("1234"));
    EXPECT_EQ(p().ui().EditSenhaU->text(), QStringLiteral("1234"));
}

TEST_F(LoginTest, EnterMovesFromTheNameToThePasswordAndThereRunsTheLoginWithoutTheButtonsTests)
{
    startOrFail();
    Unreachable temporary(p(), "Interfac");
    auto& name = *p().ui().EditNome;
    auto& password = *p().ui().EditSenhaU;
    ASSERT_EQ(QApplication::focusWidget(), &name);
    name.setText(QStringLiteral("demo"));
    // One key event is reused for both edits; sendEvent delivers it at once rather than through
    // the event queue.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&name, &enter);
    EXPECT_EQ(QApplication::focusWidget(), &password);
    EXPECT_EQ(name.text(), QStringLiteral("DEMO")) << "leaving the name upper-cases it";
    EXPECT_TRUE(p().ui().PainelLogin->isVisible()) << "Enter in the name does not log in";

    password.setText(QStringLiteral("1234"));
    // Enter in the password logs in without the button's connection tests, so the unreachable
    // temporary database shows no message here, unlike a click.
    QApplication::sendEvent(&password, &enter);
    p().processEvents();
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_TRUE(p().ui().PainelDeFormulas->isVisible());
}

TEST_F(LoginTest, CancelClosesWithoutAskingAnything)
{
    startOrFail();
    s().NewFormulaPending = true; // would ask, were closing not told otherwise
    p().ui().BotCancSenha->click();
    p().processEvents();
    // Cancel sets CloseWithoutAsking, so the pending formula raises no question, and no statement
    // log is opened.
    EXPECT_TRUE(s().CloseWithoutAsking);
    EXPECT_FALSE(p().ui().PainelLogin->isVisible());
    EXPECT_FALSE(p().window().isVisible());
    EXPECT_TRUE(p().dialogs().questions().empty());
    EXPECT_FALSE(s().StatementLog.has_value());
}

TEST_F(LoginTest, EscCancelsTheLoginOnlyWhileItsPanelIsShown)
{
    startOrFail();
    // On the login panel Escape closes the window at once, with CloseWithoutAsking set.
    QTest::keyClick(p().ui().EditNome, Qt::Key_Escape);
    p().processEvents();
    EXPECT_FALSE(p().window().isVisible());
    EXPECT_TRUE(s().CloseWithoutAsking);

    // A second start logs in; on the formula screen Escape must neither close the window nor click
    // anything.
    startOrFail();
    login(QStringLiteral("demo"), QStringLiteral("1234"));
    ASSERT_TRUE(p().ui().PainelDeFormulas->isVisible());
    int usarClicks = 0;
    // Counts clicks so the test can show that the Alt+U shortcut of the hidden button does
    // nothing.
    QObject::connect(p().ui().BotUsarForm, &QPushButton::clicked, [&] { ++usarClicks; });
    QTest::keyClick(&p().window(), Qt::Key_Escape);
    QTest::keyClick(&p().window(), Qt::Key_U, Qt::AltModifier); // "&Usar Fórmula" is hidden here
    p().processEvents();
    EXPECT_TRUE(p().window().isVisible());
    EXPECT_FALSE(s().CloseWithoutAsking);
    EXPECT_EQ(usarClicks, 0);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_TRUE(p().dialogs().questions().empty());
}

} // namespace
