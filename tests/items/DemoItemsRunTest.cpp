// A formula entered on the demo installation with components of its register: items chosen by the keyboard, a
// duplicate and an incompatible component refused, the formula saved, found again and shown with its items.
#include "support/InstalledProgram.h"
#include "support/StoredRows.h"

#include "app/Program.h"
#include "data/DataModules.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

namespace {

using namespace korvante;

// Runs end to end on the demo installation through the real handlers and keyboard, and checks the
// saved rows in the central database as well as the screen.
TEST(DemoItemsRunTest, AFormulaWithComponentsOfTheRegisterIsSavedAndShownAgainWithItsItems)
{
    // Validity and start are asserted before any widget is used, because every step after this
    // needs the running program's window and data module.
    test::InstalledProgram p({u"--demo"_qs});
    ASSERT_TRUE(p.isValid());
    ASSERT_TRUE(p.start());
    // Key clicks and the focusWidget checks below only work on an active window, so the test waits
    // until it is active.
    QApplication::setActiveWindow(&p.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window()));
    controls::FormFormulasControls& ui = p.ui();
    controls::Handlers& handlers = p.program().handlers();
    data::TDM& dm = p.dm();
    ui.EditNome->setText(u"DEMO"_qs);
    ui.EditSenhaU->setText(u"1234"_qs);
    ui.BotOkSenha->click();
    p.processEvents();

    // After the name is typed and Enter pressed, USO, FORMAFARMA and GRUPO are set on the dataset
    // directly, each to the first entry of its combo, and not through the controls.
    handlers.click(ui.btnNovo);
    QTest::keyClicks(ui.EditFormula, u"gel clareador de teste"_qs);
    QTest::keyClick(ui.EditFormula, Qt::Key_Return);
    dm.Formulas.Edit();
    dm.Formulas.FieldByName(u"USO"_qs).SetAsString(ui.DBUso->itemText(0));
    dm.Formulas.FieldByName(u"FORMAFARMA"_qs).SetAsString(ui.DBFormaFar->itemText(0));
    dm.Formulas.FieldByName(u"GRUPO"_qs).SetAsString(ui.DBGrupo->itemText(0));
    dm.Formulas.Post();

    // The text, Enter, the row of that name, Enter; then quantity and unit, Enter to "Confirma".
    const auto choose = [&](const QString& typed, const QString& listed) {
        // An ASSERT in this lambda only returns from the lambda, so each call is wrapped in
        // ASSERT_NO_FATAL_FAILURE. Every failure message carries the dialog texts shown so far.
        ui.EditPesqItem->clear();
        QTest::keyClicks(ui.EditPesqItem, typed);
        QTest::keyClick(ui.EditPesqItem, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), ui.DBGridPesqItem) << p.dialogs().messages().join(u'|').toStdString();
        data::ClientDataSet& result = dm.CDS_SQLQuery1;
        ASSERT_TRUE(result.Active()) << typed.toStdString() << ": " << p.dialogs().messages().join(u'|').toStdString();
        // The result's cursor is moved to the row named listed. The Enter on the grid below then
        // chooses the current record; if the walk reaches Eof, the name was not listed.
        for (result.First(); !result.Eof() && result.FieldByName(u"Componente"_qs).AsString() != listed;)
            result.Next();
        ASSERT_FALSE(result.Eof()) << typed.toStdString();
        QTest::keyClick(ui.DBGridPesqItem, Qt::Key_Return);
    };
    const auto enterItem = [&](const QString& quantity) {
        // Enter moves from the quantity through unit and price to Confirma, which must end up
        // focused; Space presses it. A hidden item panel afterwards means the item was accepted.
        ASSERT_FALSE(ui.PainelItem->isHidden()) << p.dialogs().messages().join(u'|').toStdString();
        QTest::keyClicks(ui.DBEditQde, quantity);
        QTest::keyClick(ui.DBEditQde, Qt::Key_Return);
        QTest::keyClick(ui.dbcbbUNID, Qt::Key_Return);
        QTest::keyClick(ui.DBEditPreco, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), ui.btnSalvarItem);
        QTest::keyClick(ui.btnSalvarItem, Qt::Key_Space);
        ASSERT_TRUE(ui.PainelItem->isHidden()) << p.dialogs().messages().join(u'|').toStdString();
    };

    handlers.click(ui.btnNovoItem);
    ASSERT_NO_FATAL_FAILURE(choose(u"vitamina c"_qs, u"Vitamina C"_qs));
    ASSERT_NO_FATAL_FAILURE(enterItem(u"5"_qs));
    // Vitamina C is chosen again and Nicotinamida after it, with no enterItem, because both are
    // refused: the first as a duplicate, the second as incompatible. Their messages are checked
    // next, and the item panel stays closed.
    ASSERT_NO_FATAL_FAILURE(choose(u"vitamina c"_qs, u"Vitamina C"_qs));
    ASSERT_NO_FATAL_FAILURE(choose(u"nicotinamida"_qs, u"Nicotinamida"_qs));
    EXPECT_EQ(p.dialogs().messages(), (QStringList{u"Componente \"Vitamina C\" já cadastrado!"_qs,
                                                   u"Nicotinamida é incompatível com \"Vitamina C\"."_qs}));
    EXPECT_TRUE(ui.PainelItem->isHidden());
    // "alanto" is only a prefix; the search still lists Alantoína.
    ASSERT_NO_FATAL_FAILURE(choose(u"alanto"_qs, u"Alantoína"_qs));
    ASSERT_NO_FATAL_FAILURE(enterItem(u"2"_qs));
    // Escape in the search text closes the item search panel; the formula is then saved from the
    // main buttons.
    QTest::keyClick(ui.EditPesqItem, Qt::Key_Escape);
    ASSERT_TRUE(ui.Painel_Pesquisa_Item->isHidden());

    // The earlier refusals are cleared, so only the save message is compared.
    p.dialogs().clear();
    handlers.click(ui.btnSalvar);
    EXPECT_EQ(p.dialogs().messages(), QStringList{u"Procedimento realizado com sucesso!"_qs});
    // Both items are read from COMPFORM in ORDEM order, with quantities 5 and 2. The formula name
    // is queried as "Gel clareador de teste", capitalised from the lowercase text typed.
    EXPECT_EQ(test::centralRows(u"select c.COMPONENTE, c.QDE from COMPFORM c join FORMULAS f on f.CODIGOFORM = "
                                "c.CODIGOFORM where f.FORMULA = 'Gel clareador de teste' order by c.ORDEM"_qs),
              (std::vector<QStringList>{{u"Vitamina C"_qs, u"5"_qs}, {u"Alantoína"_qs, u"2"_qs}}));

    // A prefix search lists the formula, and Enter on the grid opens the selected result on
    // screen.
    handlers.click(ui.btnPesquisar);
    QTest::keyClicks(ui.PesqFormula, u"gel clareador de"_qs);
    QTest::keyClick(ui.PesqFormula, Qt::Key_Return);
    QTest::keyClick(ui.GradeFormulas, Qt::Key_Return);
    EXPECT_EQ(ui.EditFormula->text(), u"Gel clareador de teste"_qs);
    QStringList shown;
    // Column 0 of the items grid holds the component names, read in display order.
    for (int row = 0; row < ui.GradeCompform->model()->rowCount(); ++row)
        shown << ui.GradeCompform->model()->index(row, 0).data().toString();
    EXPECT_EQ(shown, (QStringList{u"Vitamina C"_qs, u"Alantoína"_qs}));
}

} // namespace
