/*
 * Checks what clicking "Excluir" does to a formula shown on the catalogue screen: the
 * confirmations, the rows left on the central database, the statements sent and the screen left
 * behind. Each test resets the four tables to the rows in Stored, then showFormula opens one
 * formula by code and starts recording every statement on the transaction connection into
 * transaction. The answers to the confirmation dialogs must be queued before excluir() clicks the
 * button, because the click reads them as it asks. questionTexts and the shared messages() then
 * show what the user was asked and told.
 */
#include "support/ShellFixture.h"

#include "catalogue/CatalogueWiring.h"
#include "controls/Handlers.h"
#include "support/StoredRows.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace {

using namespace korvante;
using test::catalogueSnapshot;
using test::centralRows;
using test::ShellTest;

// A formula with items, one without, another that stays, and an order formula carrying the first one's name.
const QStringList Stored{
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (7, 'Creme D''Água', 'Externo', "
    "'MP', 'Creme')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(41, 7, 'C1', 10, 'g', 1, 'Ureia')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(42, 7, 'C2', 5, 'g', 2, 'Glicerina')"_qs,
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (8, 'Sem Itens', 'Oral', 'MP', "
    "'Xarope')"_qs,
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (9, 'Xarope Teste', 'Oral', 'MP', "
    "'Xarope')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(50, 9, 'C3', 1, 'mL', 1, 'Mel')"_qs,
    u"insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA) values ('01', 1, 1, 'Creme D''Água')"_qs,
};

const QString Name = u"Creme D'Água"_qs;

// Formula 7 has two items and its name in an order formula, 8 has no items, and 9 keeps one item
// so a deletion can be seen to touch only its own formula's rows.
class FormulaDeletionTest : public ShellTest
{
protected:
    static void SetUpTestSuite()
    {
        // REFERENCIA is created once per suite on the installed database, after the base suite
        // set-up that provides installed_.
        ShellTest::SetUpTestSuite();
        // A row that refers to a formula keeps the server from deleting it.
        if (installed_->isValid())
            installed_->executeCentral(
                u"create table REFERENCIA (CODIGOFORM integer references FORMULAS (CODIGOFORM))"_qs);
    }

    void SetUp() override
    {
        ShellTest::SetUp();
        // REFERENCIA goes first because its rows reference FORMULAS, and a referencing row left
        // behind would make the FORMULAS delete fail.
        for (const char* table : {"REFERENCIA", "COMPFORM", "FORMULAS", "PEDIFORM"})
            p().executeCentral(u"delete from "_qs + QLatin1String(table));
        for (const QString& sql : Stored)
            p().executeCentral(sql);
    }

    controls::FormFormulasControls& ui() { return p().ui(); }
    data::TDM& dm() { return p().dm(); }

    // Logged in and browsing a stored formula, as the details view leaves it.
    void showFormula(int code)
    {
        ASSERT_NO_FATAL_FAILURE(startOrFail());
        login(u"DEMO"_qs, u"1234"_qs);
        dm().Formulas.Close();
        // The code is spliced between quotes, the same shape of statement that showing a formula's
        // details sends.
        dm().SQLDS_Formulas.SetCommandText(u"Select * from formulas where CODIGOFORM = '%1'"_qs.arg(code));
        dm().Formulas.Open();
        ASSERT_FALSE(dm().Formulas.IsEmpty());
        p().program().catalogue().screenStates.SetEditingButtons(false);
        ui().btnAlterar->show();
        // The lambda appends to the member list, so the statements stay readable after the click;
        // nothing before this point is recorded.
        dm().SQLConnection_Transacao.OnStatement = [this](const QString& sql) { transaction << sql; };
    }

    void excluir() { p().program().handlers().click(ui().btnExcluir); }

    QStringList questionTexts()
    {
        QStringList texts;
        for (const auto& q : p().dialogs().questions()) {
            // Every question must carry the "Exclusão" caption, whatever its text.
            EXPECT_EQ(q.caption, u"Exclusão"_qs);
            texts << q.text;
        }
        return texts;
    }

    QStringList transaction;
};

const QStringList Questions{
    u"Confirma a exclusão da fórmula \"Creme D'Água\"?"_qs,
    u"Processo irreversível. Tem certeza que deseja excluir a fórmula \"Creme D'Água\"?"_qs,
    u"Clique em SIM para excluir a fórmula \"Creme D'Água\"."_qs,
};

TEST_F(FormulaDeletionTest, AnyNoToTheThreeQuestionsCancelsTheDeletion)
{
    // The No comes first, second or third; Questions.mid(0, answers.size()) expects only the
    // questions up to that No, e.g. {true, false} sees two and never the third.
    for (const QList<bool>& answers : {QList<bool>{false}, QList<bool>{true, false}, QList<bool>{true, true, false}}) {
        SCOPED_TRACE(answers.size());
        ASSERT_NO_FATAL_FAILURE(showFormula(7));
        for (bool yes : answers)
            p().dialogs().answer(yes);
        const auto before = catalogueSnapshot();

        excluir();

        EXPECT_EQ(questionTexts(), Questions.mid(0, answers.size()));
        EXPECT_EQ(messages(), QStringList{u"Procedimento cancelado!"_qs});
        EXPECT_EQ(catalogueSnapshot(), before);
        EXPECT_TRUE(transaction.isEmpty());
        // A cancelled deletion keeps the formula open and "Excluir" available for another try.
        EXPECT_TRUE(dm().Formulas.Active());
        EXPECT_FALSE(ui().btnExcluir->isHidden());
    }
}

TEST_F(FormulaDeletionTest, ThreeYesesDeleteTheFormulaAndItsItemsAndLeaveTheOrderFormulasAlone)
{
    ASSERT_NO_FATAL_FAILURE(showFormula(7));
    for (int i = 0; i < 3; ++i)
        p().dialogs().answer(true);

    excluir();

    EXPECT_EQ(questionTexts(), Questions);
    EXPECT_EQ(messages(), QStringList{u"Fórmula excluída com sucesso!"_qs});
    // The items go before the formula, both inside the transaction connection.
    EXPECT_EQ(transaction, (QStringList{u"Delete from COMPFORM where CODIGOFORM = '7'"_qs,
                                        u"Delete from FORMULAS where CODIGOFORM = '7'"_qs}));
    EXPECT_EQ(centralRows(u"select CODIGOFORM from FORMULAS order by CODIGOFORM"_qs),
              (std::vector<QStringList>{{u"8"_qs}, {u"9"_qs}}));
    EXPECT_EQ(centralRows(u"select CODIGOCF from COMPFORM"_qs), (std::vector<QStringList>{{u"50"_qs}}));
    // The order formula keeps the deleted formula's name: order formulas are left alone, not
    // matched by name.
    EXPECT_EQ(centralRows(u"select NOMEFORMULA from PEDIFORM"_qs), (std::vector<QStringList>{{Name}}));
    EXPECT_FALSE(dm().Formulas.Active());
    // The transaction is no longer open once the deletion has succeeded.
    EXPECT_FALSE(dm().SQLConnection_Transacao.InTransaction());
    EXPECT_TRUE(ui().btnExcluir->isHidden());
    EXPECT_TRUE(ui().btnAlterar->isHidden());
    EXPECT_FALSE(ui().EditFormula->isEnabled());
}

TEST_F(FormulaDeletionTest, AFormulaWithoutItemsIsDeletedWithoutQuestions)
{
    ASSERT_NO_FATAL_FAILURE(showFormula(8));

    excluir();

    // With no items the deletion asks nothing, yet still reports success and removes only formula
    // 8.
    EXPECT_TRUE(p().dialogs().questions().empty());
    EXPECT_EQ(messages(), QStringList{u"Fórmula excluída com sucesso!"_qs});
    EXPECT_EQ(centralRows(u"select CODIGOFORM from FORMULAS order by CODIGOFORM"_qs),
              (std::vector<QStringList>{{u"7"_qs}, {u"9"_qs}}));
}

TEST_F(FormulaDeletionTest, ADeletionThatFailsLeavesTheFormulaAndItsItemsStored)
{
    struct Case
    {
        const char* what;
        std::function<void()> cause;
        QString message; // empty: the server's own error text
    };
    // The first case lets the COMPFORM delete succeed and makes the FORMULAS delete fail, so an
    // unchanged snapshot shows the item deletion was undone too.
    const Case cases[] = {
        {"the server refuses to delete the formula after its items",
         [this] { p().executeCentral(u"insert into REFERENCIA (CODIGOFORM) values (7)"_qs); }, QString()},
        {"the server refuses a queued item deletion",
         [this] { s().PendingStatements->append(u"delete from SEM_TABELA"_qs); },
         u"Erro ao tentar excluir a fórmula \"Creme D'Água\" (Código: 7)!"_qs},
        {"the transaction connection cannot connect",
         [this] {
             // Throwing here makes the transaction connection fail before any statement is sent.
             dm().SQLConnection_Transacao.BeforeConnect = [](data::SQLConnection&) {
                 throw std::runtime_error("no connection");
             };
         },
         u"Erro ao tentar conectar a base de dados central!"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases run in one test with one SetUp, so the first case's referencing row must be
        // removed before the next case starts.
        p().executeCentral(u"delete from REFERENCIA"_qs);
        ASSERT_NO_FATAL_FAILURE(showFormula(7));
        c.cause();
        for (int i = 0; i < 3; ++i)
            p().dialogs().answer(true);
        const auto before = catalogueSnapshot();

        excluir();

        // Exactly one message is expected; on failure every message is printed, joined by '|'.
        ASSERT_EQ(messages().size(), 1) << messages().join(u'|').toStdString();
        if (c.message.isEmpty()) {
            // The server's wording is not fixed, so the check is only that success was not
            // claimed.
            EXPECT_NE(messages()[0], u"Fórmula excluída com sucesso!"_qs);
        } else {
            EXPECT_EQ(messages()[0], c.message);
        }
        EXPECT_EQ(catalogueSnapshot(), before);
        // No failure may leave the transaction open.
        EXPECT_FALSE(dm().SQLConnection_Transacao.InTransaction());
    }
}

} // namespace
