#include "support/ShellFixture.h"

#include "shell/Workstation.h"

namespace {

using namespace korvante;
using test::ShellTest;

using WorkstationTest = ShellTest;

TEST_F(WorkstationTest, LookupDoublesQuotesAndKeepsTheStoredRowUnchanged)
{
    p().executeCentral(QStringLiteral("insert into ESTACOES (ESTACAO, DATBASNAM, USUARIO, EMUSO) values "
                                      "('123', 'x', 'O''Brien', 'N')"));
    startOrFail();
    s().UserName = QStringLiteral("o'brien");
    EXPECT_EQ(p().program().shell().workstation.SelectWorkstation(), QStringLiteral("x"));
    EXPECT_EQ(s().WorkstationCode.text(), QStringLiteral("12"));
    EXPECT_EQ(p().ui().EditNome->text(), QStringLiteral("o'brien"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_FALSE(p().dm().Estacoes.Active());
    p().dm().SQLDS_Estacoes.SetCommandText(QStringLiteral("select * from ESTACOES where ESTACAO = '123'"));
    p().dm().Estacoes.Open();
    EXPECT_EQ(p().dm().Estacoes.FieldByName(QStringLiteral("EMUSO")).AsString(), QStringLiteral("N"));
    EXPECT_TRUE(p().dm().Estacoes.FieldByName(QStringLiteral("ATCAIXA")).IsNull());
    p().dm().Estacoes.Close();
    p().executeCentral(QStringLiteral("delete from ESTACOES where ESTACAO = '123'"));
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
