/*
 * Checks how the shell looks up a user's workstation in ESTACOES: a user name with a quote and
 * another letter case still finds its row and leaves it unchanged, and a lookup that errors ends
 * the program in both search and interactive starts. Each test changes the central database
 * through the installed-program fixture and undoes the change before it ends.
 */
#include "support/ShellFixture.h"

#include "shell/Workstation.h"

namespace {

using namespace korvante;
using test::ShellTest;

using WorkstationTest = ShellTest;

TEST_F(WorkstationTest, LookupDoublesQuotesAndKeepsTheStoredRowUnchanged)
{
    // The doubled quote stores the name O'Brien, with EMUSO 'N' and no ATCAIXA, the values checked
    // after the lookup.
    p().executeCentral(QStringLiteral("insert into ESTACOES (ESTACAO, DATBASNAM, USUARIO, EMUSO) values "
                                      "('123', 'x', 'O''Brien', 'N')"));
    startOrFail();
    // Lower case plus a single quote: the lookup still has to match the row stored as O'Brien.
    s().UserName = QStringLiteral("o'brien");
    EXPECT_EQ(p().program().shell().workstation.SelectWorkstation(), QStringLiteral("x"));
    // The stored station '123' shows only its first two characters in the code field.
    EXPECT_EQ(s().WorkstationCode.text(), QStringLiteral("12"));
    EXPECT_EQ(p().ui().EditNome->text(), QStringLiteral("o'brien"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    // The lookup leaves the dataset closed, so the check reopens it with a command of its own.
    EXPECT_FALSE(p().dm().Estacoes.Active());
    p().dm().SQLDS_Estacoes.SetCommandText(QStringLiteral("select * from ESTACOES where ESTACAO = '123'"));
    p().dm().Estacoes.Open();
    EXPECT_EQ(p().dm().Estacoes.FieldByName(QStringLiteral("EMUSO")).AsString(), QStringLiteral("N"));
    EXPECT_TRUE(p().dm().Estacoes.FieldByName(QStringLiteral("ATCAIXA")).IsNull());
    p().dm().Estacoes.Close();
    // Removes the row so later tests on the same installation do not find it.
    p().executeCentral(QStringLiteral("delete from ESTACOES where ESTACAO = '123'"));
}

// A lookup that fails (a schema fault here; a connection dropped at the wrong moment does the same) is no
// workstation: its error, the message, and the program ends, in both modes, with the fields never unlocked.
TEST_F(WorkstationTest, ALookupThatFailsEndsTheSessionAsForAUserWithoutWorkstation)
{
    p().executeCentral(QStringLiteral("alter table ESTACOES drop CNPJ"));
    // Puts the dropped column back when the test leaves, even after a failed ASSERT, so later
    // tests see the whole schema.
    struct Restore
    {
        test::InstalledProgram& p;
        ~Restore() { p.executeCentral(QStringLiteral("alter table ESTACOES add CNPJ varchar(14)")); }
    } restore{p()};

    startOrFail({QStringLiteral("Pesquisa"), QStringLiteral("01"), QStringLiteral("1234"), QStringLiteral("1"),
                 QStringLiteral("DEMO")});
    p().processEvents();
    // The closing of search mode then finds no workstation folder for the notice.
    ASSERT_EQ(messages().size(), 3) << messages().join(u'|').toStdString();
    // The first message is the database error, which names the missing column.
    EXPECT_TRUE(messages().at(0).contains(QStringLiteral("CNPJ"))) << messages().at(0).toStdString();
    EXPECT_EQ(messages().at(1), QStringLiteral("Não foi identificada uma área de trabalho para o usuáro DEMO"));
    EXPECT_EQ(messages().at(2), QStringLiteral("ERRO ao enviar aviso sobre inclusão da fórmula pronta."));
    EXPECT_FALSE(p().window().isVisible());
    EXPECT_FALSE(p().ui().EditFormula->isEnabled());
    EXPECT_TRUE(s().WorkstationCode.isEmpty());

    // Interactive start: after the login the same failure shows only the error and the
    // missing-workstation notice.
    startOrFail();
    p().ui().EditNome->setText(QStringLiteral("demo"));
    p().ui().EditSenhaU->setText(QStringLiteral("1234"));
    p().ui().BotOkSenha->click();
    p().processEvents();
    ASSERT_EQ(messages().size(), 2) << messages().join(u'|').toStdString();
    EXPECT_EQ(messages().at(1), QStringLiteral("Não foi identificada uma área de trabalho para o usuáro DEMO"));
    EXPECT_FALSE(p().window().isVisible());
    EXPECT_FALSE(p().ui().EditFormula->isEnabled());
}

TEST(WorkstationMessageTest, PiecesAreJoinedWithSingleCarriageReturns)
{
    EXPECT_EQ(shell::WorkstationMissingMessage(QStringLiteral("ANA")),
              QStringLiteral("Não foi possível selecionar uma área de trabalho para o usuário \"ANA\". \r\rCausas "
                             "prováveis: \r\r  1) Na tabela \"Estacoes.db\" não foi incluída uma estação para o "
                             "usuário \"ANA\".\r     Obs: Criar também a área de trabalho física (pasta "
                             "C:\\Korvante\\InterfacXX) para este usuário.\r  --> Favor contactar o suporte técnico "
                             "da TOVELA SISTEMAS <--"));
}

} // namespace
