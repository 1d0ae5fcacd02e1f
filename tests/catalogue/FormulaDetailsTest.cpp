/*
 * Checks "Mostrar detalhes", which takes the row marked in the search list, opens that formula and
 * its items, closes the search and lays out the buttons for maintenance or for search mode.
 * Maintenance is started without arguments and search mode with SearchArguments. In both, list()
 * fills CDS_Formulas2 as the search does and markCurrentRow() marks one row before showDetails()
 * clicks the button. Tests then look at the statements sent, the messages and the datasets left
 * open or closed. The same screen state also serves tests of the panel double-click, the item
 * grid's keys and the name caption. A last test checks how the listed code is quoted into the
 * select.
 */
#include "support/ShellFixture.h"

#include "catalogue/FormulaDetails.h"
#include "catalogue/FormulaName.h"
#include "catalogue/ScreenStates.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

namespace {

using namespace korvante;
using test::ShellTest;

// The items of 8001 are inserted with ORDEM 2 before ORDEM 1, so only an ORDEM ordering puts
// "Ureia" first; 8002 has no items.
const QStringList Fixture{
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (8001, 'Loção Detalhe', 'Externo', "
    "'MP', 'Loção')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(80012, 8001, 'C2', 5, 'g', 2, 'Glicerina')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(80011, 8001, 'C1', 1, 'g', 1, 'Ureia')"_qs,
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (8002, 'Xarope Detalhe', 'Oral', "
    "'MP', 'Xarope')"_qs,
};

const QStringList SearchArguments{u"Pesquisa"_qs, u"01"_qs, u"1234"_qs, u"1"_qs, u"DEMO"_qs};

class FormulaDetailsTest : public ShellTest
{
protected:
    static void SetUpTestSuite()
    {
        ShellTest::SetUpTestSuite();
        // The fixture rows are inserted once per suite, so every test shares them and none may
        // delete them.
        if (installed_->isValid()) {
            for (const QString& sql : Fixture)
                installed_->executeCentral(sql);
        }
    }

    controls::FormFormulasControls& ui() { return p().ui(); }
    data::TDM& dm() { return p().dm(); }

    // Maintenance mode, logged in, with the search panel open over the formula screen as the search opens it.
    void startMaintenance()
    {
        ASSERT_NO_FATAL_FAILURE(startOrFail());
        login(u"DEMO"_qs, u"1234"_qs);
        ASSERT_FALSE(ui().PainelDeFormulas->isHidden());
        // The panel is raised above the formula screen so it covers the screen's buttons, as an
        // open search would.
        ui().pnlProcura->show();
        ui().pnlProcura->raise();
        ui().btnCancelaPesq->show();
    }

    // The search list as the search fills it: every row unmarked.
    void list(const QString& condition)
    {
        dm().CDS_Formulas2.Close();
        // The case expression yields 0 on both branches, so the Selecionar column starts at 0 on
        // every row; rows come out by CODIGOFORM, 8001 before 8002.
        dm().SQLDS_Formulas2.SetCommandText(u"Select "_qs + s().FormulaColumns +
                                            u", case when(current_date is not null) then 0 else 0 end Selecionar "
                                            "FROM FORMULAS where "_qs +
                                            condition + u" order by CODIGOFORM"_qs);
        dm().CDS_Formulas2.Open();
    }

    void markCurrentRow()
    {
        // Edit, set and Post mark only the row the cursor is on; moving first with Next marks
        // another row.
        dm().CDS_Formulas2.Edit();
        dm().CDS_Formulas2.FieldByName(u"Selecionar"_qs).SetAsString(u"1"_qs);
        dm().CDS_Formulas2.Post();
    }

    void showDetails() { p().program().handlers().click(ui().btnMostrarDetalhes); }

    // The x coordinate inside the parent, which the layout checks compare against fixed pixel
    // positions.
    int left(QWidget* w) { return w->x(); }
};

const QString Items8001 = u"Select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, COMPONENTE, "
                          "DATAHORA from COMPFORM where CODIGOFORM = 8001 order by ORDEM"_qs;

TEST_F(FormulaDetailsTest, MaintenanceShowsTheMarkedFormulaLockedWithExcluirOverRelatorioAndAlterarBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(startMaintenance());
    list(u"CODIGOFORM in (8001, 8002)"_qs);
    markCurrentRow();
    // A statement is queued before the click; the empty queue checked afterwards shows that
    // showing the details ran it.
    s().PendingStatements->append(u"delete from COMPFORM where CODIGOCF = 1"_qs);

    const QStringList sent = selectsDuring([&] { showDetails(); });

    // The items are read as the formula opens, then again by the unlock and the lock that refresh them.
    EXPECT_EQ(sent,
              (QStringList{u"Select * from formulas where CODIGOFORM = '8001'"_qs, Items8001, Items8001, Items8001}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_TRUE(s().PendingStatements->isEmpty());
    EXPECT_EQ(ui().EditFormula->text(), u"Loção Detalhe"_qs);
    ASSERT_TRUE(dm().CompForm.Active());
    EXPECT_EQ(dm().CompForm.RecordCount(), 2);
    // The first item is the ORDEM 1 row even though it was inserted second.
    EXPECT_EQ(dm().CompForm.FieldByName(u"COMPONENTE"_qs).AsString(), u"Ureia"_qs);
    // The search list is closed once the formula is shown.
    EXPECT_FALSE(dm().CDS_Formulas2.Active());
    // Locking the fields after the name took the focus starts no editing.
    EXPECT_EQ(dm().Formulas.State(), data::DataSetState::Browse);

    struct Button
    {
        QPushButton* button;
        bool shown;
        int left;
    };
    // A left of -1 marks a button whose position is not checked because it must be hidden.
    const Button buttons[] = {
        {ui().btnPesquisar, true, 9},  {ui().btnNovo, true, 126},        {ui().btnExcluir, true, 234},
        {ui().btnAlterar, true, 342},  {ui().btnSair, true, 666},        {ui().btnSalvar, false, -1},
        {ui().btnCancelar, false, -1}, {ui().btnCancelaPesq, false, -1}, {ui().BotUsarForm, false, -1},
    };
    for (const Button& b : buttons) {
        EXPECT_EQ(!b.button->isHidden(), b.shown) << b.button->objectName().toStdString();
        if (b.left >= 0) {
            EXPECT_EQ(left(b.button), b.left) << b.button->objectName().toStdString();
        }
    }
    // "Excluir" lies on top of "Relatório".
    EXPECT_EQ(ui().PainelDeFormulas->childAt(ui().BitBtn1->geometry().center()), ui().btnExcluir);
    EXPECT_TRUE(ui().pnlProcura->isHidden());
    EXPECT_FALSE(ui().EditFormula->isEnabled());
    EXPECT_FALSE(ui().GradeCompform->isEnabled());
}

TEST_F(FormulaDetailsTest, SearchModeShowsTheFormulaWithUsarFormulaInCancelarsPlaceHoldingTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(startOrFail(SearchArguments));
    ASSERT_NO_FATAL_FAILURE(activate());
    list(u"CODIGOFORM in (8001, 8002)"_qs);
    // Next moves from 8001 to 8002, so the second row is the one marked.
    dm().CDS_Formulas2.Next();
    markCurrentRow();

    const QStringList sent = selectsDuring([&] { showDetails(); });

    EXPECT_EQ(sent.value(0), u"Select * from formulas where CODIGOFORM = '8002'"_qs);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_EQ(ui().EditFormula->text(), u"Xarope Detalhe"_qs);
    ASSERT_TRUE(dm().CompForm.Active());
    // Formula 8002 has no items, so the items dataset is opened but empty rather than left closed.
    EXPECT_TRUE(dm().CompForm.IsEmpty());
    EXPECT_EQ(left(ui().BotUsarForm), 644);
    EXPECT_FALSE(ui().BotUsarForm->isHidden());
    // In search mode "Usar fórmula" takes Cancelar's place at x 644 and holds the focus.
    EXPECT_EQ(QApplication::focusWidget(), ui().BotUsarForm);
    for (QPushButton* hidden :
         {ui().btnNovo, ui().btnAlterar, ui().btnExcluir, ui().btnSalvar, ui().btnCancelar, ui().btnCancelaPesq})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    for (QPushButton* shown : {ui().btnPesquisar, ui().BitBtn1, ui().btnSair})
        EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
    EXPECT_TRUE(ui().pnlProcura->isHidden());
    EXPECT_FALSE(ui().EditFormula->isEnabled());
}

TEST_F(FormulaDetailsTest, AnUnmarkedRowIsRefusedWithTheSearchLeftAsItWas)
{
    // An empty argument list runs the case in maintenance mode and SearchArguments in search mode.
    for (const QStringList& arguments : {QStringList{}, SearchArguments}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        if (arguments.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(startMaintenance());
        } else {
            ASSERT_NO_FATAL_FAILURE(startOrFail(arguments));
        }
        list(u"CODIGOFORM in (8001, 8002)"_qs);

        const QStringList sent = selectsDuring([&] { showDetails(); });

        EXPECT_EQ(messages(), QStringList{u"Selecione uma fórmula da lista por favor!"_qs});
        // A refusal sends no select at all, and the search list keeps both rows.
        EXPECT_TRUE(sent.isEmpty()) << sent.join(u'|').toStdString();
        EXPECT_FALSE(dm().Formulas.Active());
        EXPECT_TRUE(dm().CDS_Formulas2.Active());
        EXPECT_EQ(dm().CDS_Formulas2.RecordCount(), 2);
        EXPECT_FALSE(ui().pnlProcura->isHidden());
        EXPECT_FALSE(ui().btnCancelaPesq->isHidden());
    }
}

TEST_F(FormulaDetailsTest, AnUnreachableCentralDatabaseLeavesTheSearchOpenWithItsList)
{
    ASSERT_NO_FATAL_FAILURE(startMaintenance());
    list(u"CODIGOFORM in (8001, 8002)"_qs);
    markCurrentRow();
    QStringList sent;
    {
        // central must report moved() before the click, so the click runs while the central
        // database cannot be reached.
        Unreachable central(p(), "Dados");
        ASSERT_TRUE(central.moved());
        sent = selectsDuring([&] { showDetails(); });
    }

    EXPECT_EQ(messages(), QStringList{u"Erro ao tentar conectar a base de dados central!"_qs});
    EXPECT_TRUE(sent.isEmpty()) << sent.join(u'|').toStdString();
    EXPECT_FALSE(dm().Formulas.Active());
    ASSERT_TRUE(dm().CDS_Formulas2.Active());
    // A failed connection leaves the search list and panel as they were, so the user can retry.
    EXPECT_EQ(dm().CDS_Formulas2.RecordCount(), 2);
    EXPECT_FALSE(ui().pnlProcura->isHidden());
    EXPECT_FALSE(ui().btnCancelaPesq->isHidden());
}

// With no row to show the search closes on the screen as it was, without a message and without touching a row.
TEST_F(FormulaDetailsTest, AnEmptyOrClosedListClosesTheSearchLoadingNothing)
{
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "empty list" : "closed list");
        ASSERT_NO_FATAL_FAILURE(startMaintenance());
        // opened lists a condition no row meets, giving an empty list; otherwise the list is never
        // opened.
        if (opened)
            list(u"CODIGOFORM = -1"_qs);

        const QStringList sent = selectsDuring([&] { showDetails(); });

        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
        EXPECT_TRUE(sent.isEmpty()) << sent.join(u'|').toStdString();
        EXPECT_FALSE(dm().Formulas.Active());
        EXPECT_FALSE(dm().CDS_Formulas2.Active());
        EXPECT_TRUE(ui().pnlProcura->isHidden());
        EXPECT_TRUE(ui().btnCancelaPesq->isHidden());
        EXPECT_FALSE(ui().EditFormula->isEnabled());
    }
}

// A formula deleted after it was listed has no code to read items by: no broken statement, no stale items.
TEST_F(FormulaDetailsTest, AFormulaDeletedSinceTheSearchShowsNoItems)
{
    ASSERT_NO_FATAL_FAILURE(startMaintenance());
    p().executeCentral(u"insert into FORMULAS (CODIGOFORM, FORMULA) values (8003, 'Apagada')"_qs);
    p().executeCentral(
        u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, ORDEM) values (80031, 8003, 'C1', 1)"_qs);
    list(u"CODIGOFORM = 8003"_qs);
    markCurrentRow();
    // Marking the row already loaded 8003's one item; deleting both rows afterwards tests that
    // this item is not carried over.
    ASSERT_EQ(dm().CompForm.RecordCount(), 1);
    p().executeCentral(u"delete from COMPFORM where CODIGOFORM = 8003"_qs);
    p().executeCentral(u"delete from FORMULAS where CODIGOFORM = 8003"_qs);

    const QStringList sent = selectsDuring([&] { showDetails(); });

    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_EQ(sent, QStringList{u"Select * from formulas where CODIGOFORM = '8003'"_qs});
    ASSERT_TRUE(dm().Formulas.Active());
    EXPECT_TRUE(dm().Formulas.IsEmpty());
    EXPECT_EQ(dm().Formulas.State(), data::DataSetState::Browse);
    // With the formula gone its code cannot be read, so no items select is sent and the items
    // dataset stays closed.
    EXPECT_FALSE(dm().CompForm.Active());
    EXPECT_TRUE(ui().pnlProcura->isHidden());
}

TEST_F(FormulaDetailsTest, DoubleClickingThePanelTwiceShowsThenHidesTheCodeAndLastChange)
{
    ASSERT_NO_FATAL_FAILURE(startMaintenance());
    list(u"CODIGOFORM = 8001"_qs);
    markCurrentRow();
    showDetails();

    QWidget* panel = ui().PainelDeFormulas;
    // The assertion below proves nothing lies under this point, so the double-click reaches the
    // panel itself.
    const QPoint empty(785, 300);
    ASSERT_EQ(panel->childAt(empty), nullptr);
    const QList<QWidget*> lines{ui().Label4, ui().Label5, ui().DBText1, ui().DBText2};

    QTest::mouseDClick(panel, Qt::LeftButton, {}, empty);
    for (QWidget* line : lines)
        EXPECT_TRUE(line->isVisible()) << line->objectName().toStdString();
    // DBText1 shows the formula's code.
    EXPECT_EQ(ui().DBText1->text(), u"8001"_qs);

    QTest::mouseDClick(panel, Qt::LeftButton, {}, empty);
    for (QWidget* line : lines)
        EXPECT_TRUE(line->isHidden()) << line->objectName().toStdString();
}

// A character typed in the item grid goes nowhere and lands the cursor in the name; moving keys still move.
TEST_F(FormulaDetailsTest, ACharacterTypedInTheItemGridMovesToTheNameAndChangesNoItem)
{
    ASSERT_NO_FATAL_FAILURE(startMaintenance());
    ASSERT_NO_FATAL_FAILURE(activate());
    list(u"CODIGOFORM = 8001"_qs);
    markCurrentRow();
    showDetails();
    // As an alteration leaves it: the fields and the grid open.
    p().program().catalogue().screenStates.UnlockFormulaFields();
    QTableView* grid = ui().GradeCompform;

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    // Down moves from the ORDEM 1 item to the ORDEM 2 item.
    EXPECT_EQ(dm().CompForm.FieldByName(u"COMPONENTE"_qs).AsString(), u"Glicerina"_qs);

    // A letter, a digit and a space each send the focus to the name; the focus leaves the name
    // again at the start of the next pass.
    for (const char key : {'x', '5', ' '}) {
        grid->setFocus();
        QTest::keyClick(grid, key);
        EXPECT_EQ(QApplication::focusWidget(), ui().EditFormula) << key;
        // Only leaving the name, as the previous key made the cursor do, may have changed it: stored names are
        // normalised.
        const QString name = ui().EditFormula->text();
        EXPECT_TRUE(name == u"Loção Detalhe"_qs || name == catalogue::NormalizeFormulaName(u"Loção Detalhe"_qs))
            << name.toStdString();
    }
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ui().EditFormula);

    EXPECT_EQ(dm().CompForm.RecordCount(), 2);
    // No item was added, removed or changed by the keys.
    EXPECT_EQ(dm().CompForm.ChangeCount(), 0);
    EXPECT_EQ(dm().CompForm.FieldByName(u"COMPONENTE"_qs).AsString(), u"Glicerina"_qs);
}

// The name's caption opens the search where "Pesquisar" stands, and only goes to the name while one is entered.
TEST_F(FormulaDetailsTest, TheNameCaptionOpensTheSearchOrGoesToTheNameWhileEditing)
{
    ASSERT_NO_FATAL_FAILURE(startMaintenance());
    ASSERT_NO_FATAL_FAILURE(activate());
    list(u"CODIGOFORM = 8001"_qs);
    markCurrentRow();
    showDetails();
    int searches = 0;
    // The counting handler takes btnPesquisar's place, so a click that would open the search is
    // counted instead.
    p().program().handlers().onClick(ui().btnPesquisar, "btnPesquisarClick", [&searches] { ++searches; });

    QTest::mouseClick(ui().Label213, Qt::LeftButton);
    EXPECT_EQ(searches, 1);

    catalogue::ScreenStates& states = p().program().catalogue().screenStates;
    // Editing buttons and unlocked fields are what a name being entered looks like; the focus is
    // placed elsewhere first so the move to the name can be seen.
    states.SetEditingButtons(true);
    states.UnlockFormulaFields();
    ui().btnSalvar->setFocus();
    QTest::mouseClick(ui().Label213, Qt::LeftButton);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(QApplication::focusWidget(), ui().EditFormula);
}

} // namespace

namespace {

// The list's code goes between quotes: a quote in it is doubled, never closing the text early.
TEST(FormulaDetailsStatementTest, TheListedCodeIsSplicedWithItsQuotesDoubled)
{
    // "12'3" shows the quote doubled inside the quoted code.
    EXPECT_EQ(korvante::catalogue::SelectFormulaStatement(u"12'3"_qs),
              u"Select * from formulas where CODIGOFORM = '12''3'"_qs);
}

} // namespace
