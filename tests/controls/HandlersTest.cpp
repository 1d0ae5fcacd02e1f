// The one guard and the wiring helper, in the running program: what an uncaught error, a click on a disabled
// button and a message box during a focus move do.
#include "support/ShellFixture.h"

#include "controls/Handlers.h"
#include "platform/Dialogs.h"

#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>
#include <stdexcept>

namespace {

using namespace korvante;
using test::ShellTest;

using HandlersTest = ShellTest;

TEST_F(HandlersTest, AnErrorNoStepCatchesEndsOnlyItsHandlerAndIsShown)
{
    startOrFail();
    auto* probe = new QPushButton(p().ui().PainelLogin);
    bool afterError = false;
    p().program().handlers().onClick(probe, "probeClick", [&] {
        throw std::runtime_error("Tabela USUARIOS não encontrada");
        afterError = true;
    });
    probe->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Tabela USUARIOS não encontrada")});
    EXPECT_FALSE(afterError);
    p().program().handlers().onClick(probe, "probeClick", [] { throw 42; });
    probe->click();
    EXPECT_EQ(messages().value(1), QStringLiteral("Erro inesperado em probeClick."));
    EXPECT_TRUE(p().window().isVisible());

    // The program goes on with the next event.
    p().ui().BotCancSenha->click();
    p().processEvents();
    EXPECT_FALSE(p().window().isVisible());
}

TEST_F(HandlersTest, ClosingClicksADisabledSaveButtonAsAUserClickWould)
{
    startOrFail();
    int saves = 0;
    p().program().handlers().onClick(p().ui().btnSalvar, "btnSalvarClick", [&] {
        ++saves;
        s().NewFormulaPending = false;
    });
    p().ui().btnSalvar->setEnabled(false); // as an item panel leaves it
    s().NewFormulaPending = true;
    p().dialogs().answer(true); // save the new formula
    EXPECT_FALSE(p().program().shell().closing.FormClose());
    EXPECT_EQ(saves, 1);
}

TEST_F(HandlersTest, AMessageBoxShownWhileLeavingAControlDoesNotLeaveItAgain)
{
    startOrFail();
    QApplication::setActiveWindow(&p().window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p().window()));
    platform::setDialogs(std::make_shared<platform::QtDialogs>()); // a real box takes the focus and gives it back
    int exits = 0;
    int enters = 0;
    // A refused entry: back to the control, then the message.
    p().program().handlers().onExit(p().ui().EditSenhaU, "EditSenhaUExit", [&] {
        ++exits;
        p().ui().EditSenhaU->setFocus();
        QTimer::singleShot(50, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        platform::dialogs().message(QStringLiteral("Senha?"));
    });
    p().program().handlers().onEnter(p().ui().BotOkSenha, "BotOkSenhaEnter", [&] { ++enters; });
    p().ui().EditSenhaU->setFocus();
    p().ui().BotOkSenha->setFocus();
    // The window system gives the window back its activation once the box is gone.
    QApplication::setActiveWindow(&p().window());
    (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == p().ui().EditSenhaU; }, 2000);
    platform::setDialogs(nullptr);
    EXPECT_EQ(QApplication::focusWidget(), p().ui().EditSenhaU);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(enters, 0) << "the focus never reached the button";

    // The next real move leaves the control once more.
    p().ui().BotOkSenha->setFocus();
    EXPECT_EQ(exits, 2);
}

} // namespace
