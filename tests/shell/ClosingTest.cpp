/*
 * Tests the window closing logic. FormClose returns true to keep the window open. With nothing
 * pending it asks nothing and releases the statement lists. Pending new or changed formulas are
 * offered for saving, and each answer runs the Salvar or Cancelar click handler. An unreachable
 * central database asks whether to force the close. In search mode every close copies KORVANTE.INI
 * to the workstation's ADICIONA.TXT, and a failed copy is reported without stopping the close.
 */
#include "support/ShellFixture.h"

#include "controls/Handlers.h"
#include "shell/Closing.h"

#include <QDeadlineTimer>
#include <QTimer>

namespace {

using namespace korvante;
using test::ShellTest;

using ClosingTest = ShellTest;

// The arguments that start the program in search mode, with workstation "01".
const QStringList SearchArguments{QStringLiteral("Pesquisa"), QStringLiteral("01"), QStringLiteral("1234"),
                                  QStringLiteral("2"), QStringLiteral("DEMO")};

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ClosingTest, WithNothingPendingClosingAsksNothingAndReleasesTheListsOnce)
{
    startOrFail();
    // false means no veto, so the window may close.
    EXPECT_FALSE(p().program().shell().closing.FormClose());
    EXPECT_TRUE(p().dialogs().questions().empty());
    // Closing clears both statement lists and leaves Formulas writable.
    EXPECT_FALSE(s().StatementLog.has_value());
    EXPECT_FALSE(s().PendingStatements.has_value());
    EXPECT_FALSE(p().dm().Formulas.ReadOnly());
    // A second request finds them released and closes all the same.
    EXPECT_FALSE(p().program().shell().closing.FormClose());
}

TEST_F(ClosingTest, PendingWorkIsOfferedForSavingWithTheFormulaNameAndNoCancelsIt)
{
    struct Case
    {
        bool newFormula;
        const char* question;
    };
    // The question depends on which flag is set, and the new formula's name is empty, so it shows
    // as "".
    for (const Case& c : {Case{true, "Deseja Salvar a fórmula \"\"?"}, Case{false, "Deseja salvar as alterações?"}}) {
        SCOPED_TRACE(c.question);
        startOrFail();
        s().NewFormulaPending = c.newFormula;
        s().FormulaChangesPending = !c.newFormula;
        p().dialogs().clear();
        // No is the first answer, so the Cancelar handler runs.
        p().dialogs().answer(false);
        EXPECT_FALSE(p().program().shell().closing.FormClose());
        ASSERT_EQ(p().dialogs().questions().size(), 1u);
        EXPECT_EQ(p().dialogs().questions()[0].text, QString::fromUtf8(c.question));
        EXPECT_EQ(p().dialogs().questions()[0].caption, QStringLiteral("Novo Registro"));
        // "Cancelar" ran: nothing is pending any more.
        EXPECT_FALSE(s().NewFormulaPending);
        EXPECT_FALSE(s().FormulaChangesPending);
    }
}

TEST_F(ClosingTest, EachQuestionRunsTheHandlerOfTheButtonItsAnswerNames)
{
    startOrFail();
    int saves = 0;
    int cancels = 0;
    // The closing runs the buttons' handlers themselves.
    p().program().handlers().onClick(p().ui().btnSalvar, "btnSalvarClick", [&] { ++saves; });
    p().program().handlers().onClick(p().ui().btnCancelar, "btnCancelarClick", [&] { ++cancels; });
    s().NewFormulaPending = true;
    s().FormulaChangesPending = true;
    // The new-formula question gets No and runs Cancelar; the changes question gets Yes and runs
    // Salvar.
    p().dialogs().answer(false);
    p().dialogs().answer(true);
    EXPECT_FALSE(p().program().shell().closing.FormClose());
    ASSERT_EQ(p().dialogs().questions().size(), 2u);
    EXPECT_EQ(p().dialogs().questions()[0].text, QStringLiteral("Deseja Salvar a fórmula \"\"?"));
    EXPECT_EQ(p().dialogs().questions()[0].caption, QStringLiteral("Novo Registro"));
    EXPECT_EQ(p().dialogs().questions()[1].text, QStringLiteral("Deseja salvar as alterações?"));
    EXPECT_EQ(p().dialogs().questions()[1].caption, QStringLiteral("Novo Registro"));
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(saves, 1);
}

TEST_F(ClosingTest, ARefusedSaveKeepsTheWindowOpen)
{
    startOrFail();
    p().program().handlers().onClick(p().ui().btnSalvar, "btnSalvarClick", [] {
        // Setting MayClose to false is what makes the closing veto.
        session().MayClose = false; // what a save that refuses the formula does
        session().NewFormulaPending = false;
    });
    s().NewFormulaPending = true;
    p().dialogs().answer(true);
    // Closing through the window goes through FormClose, and the veto keeps the window visible and
    // the lists in place.
    p().window().close();
    p().processEvents();
    EXPECT_TRUE(p().window().isVisible());
    EXPECT_TRUE(s().StatementLog.has_value());
}

TEST_F(ClosingTest, AnUnreachableCentralDatabaseAsksWhetherToForceTheClosing)
{
    struct Case
    {
        const char* name;
        std::vector<bool> answers;
        bool veto;
    };
    // A No to the first question, or a Yes to both, vetoes; only Yes then No lets the window
    // close.
    const Case cases[] = {
        {"No keeps the window", {false}, true},
        {"Yes then Yes keeps the window", {true, true}, true},
        {"Yes then No closes", {true, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOrFail();
        s().NewFormulaPending = true;
        // While central lives, connecting to the central database fails.
        Unreachable central(p(), "Dados");
        for (bool answer : c.answers)
            p().dialogs().answer(answer);
        EXPECT_EQ(p().program().shell().closing.FormClose(), c.veto);
        const auto& questions = p().dialogs().questions();
        ASSERT_EQ(questions.size(), c.answers.size());
        EXPECT_EQ(questions[0].text, QStringLiteral("Erro ao tentar conectar a base de dados central. Deseja forçar o "
                                                    "encerramento da aplicação?"));
        EXPECT_EQ(questions[0].caption, QStringLiteral("Sair"));
        if (questions.size() > 1) {
            EXPECT_EQ(questions[1].text, QStringLiteral("Informações novas ou recém alteradas podem ser perdidas, "
                                                        "clique em \"NÃO\" para continuar!"));
        }
        // The statement lists are released only when the window really closes.
        EXPECT_EQ(s().StatementLog.has_value(), c.veto);
    }
}

TEST_F(ClosingTest, InSearchModeEveryClosingCopiesTheNotice)
{
    startOrFail(SearchArguments);
    ASSERT_TRUE(s().SearchMode);
    // The notice lands in the workstation's Interfac01 folder under the program folder.
    const QString notice = p().nativeFolder() + QStringLiteral("/Interfac01/ADICIONA.TXT");
    QFile::remove(notice);
    EXPECT_FALSE(p().program().shell().closing.FormClose());
    // The notice is a byte copy of KORVANTE.INI.
    EXPECT_EQ(readFile(notice), readFile(p().nativeFolder() + QStringLiteral("/KORVANTE.INI")));
    // Both paths are recorded in Windows form.
    EXPECT_EQ(s().OrderNoticePath, QStringLiteral("D:\\K\\KORVANTE.INI"));
    EXPECT_EQ(s().AddedNoticePath, QStringLiteral("D:\\K\\Interfac01\\ADICIONA.TXT"));
    EXPECT_FALSE(p().dm().Formulas.ReadOnly());
    EXPECT_FALSE(p().dm().CompForm.ReadOnly());

    QFile::remove(notice);
    // Even when closing without asking, the notice is copied again and no question or message
    // appears.
    s().CloseWithoutAsking = true;
    EXPECT_FALSE(p().program().shell().closing.FormClose());
    EXPECT_TRUE(QFile::exists(notice)) << "copied again, asking nothing";
    EXPECT_TRUE(p().dialogs().questions().empty());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ClosingTest, AFailedNoticeCopyIsReportedAndTheWindowStillCloses)
{
    startOrFail(SearchArguments);
    // Workstation 99 points the copy at a folder that does not exist, so the copy fails.
    s().WorkstationCode = QStringLiteral("99"); // no such folder
    p().window().close();
    p().processEvents();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("ERRO ao enviar aviso sobre inclusão da fórmula pronta.")});
    EXPECT_FALSE(p().window().isVisible());
}

TEST_F(ClosingTest, TheSairButtonsAskTheWindowToClose)
{
    // Both buttons close the window through the same path.
    for (const char* button : {"btnSair", "BotSairFormulas"}) {
        SCOPED_TRACE(button);
        startOrFail();
        p().window().findChild<QPushButton*>(QLatin1String(button))->click();
        p().processEvents();
        EXPECT_FALSE(p().window().isVisible());
    }
}

} // namespace
