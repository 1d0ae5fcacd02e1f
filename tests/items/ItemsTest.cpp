/*
 * Checks the item part of the formula screen. The statement builders and the quantity key filter
 * are called directly. The fixture tests drive the window through search, choice, the item panel,
 * removal and save, then check widgets, dataset state, queued statements and the rows stored
 * centrally. Each test starts with startLoggedIn, then "Novo" or alterFormula, and uses the
 * fixture's search, choose, addItem and confirmItem. messages() gathers dialog texts, so tests
 * clear p().dialogs() before the step they check. Steps run inside an Unreachable scope expect
 * ConnectionMessage and leave no new row, no new code and no queued statement.
 */
#include "items/ItemsFixture.h"

#include "catalogue/CatalogueState.h"
#include "controls/Paint.h"
#include "items/ItemConflicts.h"
#include "items/ItemEntry.h"
#include "items/ItemSearch.h"
#include "platform/Colours.h"
#include "support/StoredRows.h"

#include <QLabel>

namespace {

using namespace korvante;
using test::ItemsTest;

// The message expected from every step taken while an Unreachable scope holds the "Dados"
// connection.
const QString ConnectionMessage = u"Erro ao tentar conectar a base de dados central!"_qs;

TEST(ItemStatementsTest, TheSearchCutsTheTextTo35CharactersUpperCasesItAndDoublesItsQuotes)
{
    // Only ASCII letters are upper-cased, so "ó" stays as typed, while "leo d" becomes "LEO D".
    // The quote is doubled and "%" appended, in both halves of the union over component names and
    // synonyms.
    EXPECT_EQ(items::ItemSearchStatement(u"óleo d'o"_qs),
              u"Select Tabela.componente \"Componente\", case when(current_date is not null) then 0 else 0 end "
              "\"Selecionar\", Tabela.codigo, componen.familia, componen.grupo, componen.unid from componen, (select "
              "componen.componente, componen.codigo from componen where upper(componen.componente) like 'óLEO "
              "D''O%'  union select sinonimo.apelido Item, sinonimo.codigo from sinonimo where "
              "upper(sinonimo.apelido) like 'óLEO D''O%') Tabela where tabela.codigo = componen.codigo"_qs);
    // 34 'a' plus "bcd" is 37 characters. The cut to 35 keeps 34 'A' and "B", so "cd" never
    // reaches the pattern before "%'".
    EXPECT_TRUE(items::ItemSearchStatement(QString(34, u'a') + u"bcd"_qs).contains(QString(34, u'A') + u"B%'"_qs));
    // The code is upper-cased and its quote doubled: "i0'5" becomes 'I0''5'.
    EXPECT_EQ(items::UnitOfSaleStatement(u"i0'5"_qs),
              u"Select UNID_VENDA from COMPONEN where UPPER(CODIGO) = 'I0''5'"_qs);
    // Only the substance is upper-cased; the code "x'1" keeps its lower-case x and only has its
    // quote doubled.
    EXPECT_EQ(
        items::IncompatibilityStatement(u"d'agua"_qs, u"x'1"_qs),
        u"Select SUBSTANCIA, CODIGO from INCOMPAT where UPPER(SUBSTANCIA) = 'D''AGUA' AND UPPER(CODIGO) = 'x''1'"_qs);
    // The condition is placed as given, trailing space included, between "where" and the
    // semicolon.
    EXPECT_EQ(items::DeleteItemStatement(u"(CODIGOCF = 17) "_qs), u"Delete from COMPFORM where (CODIGOCF = 17) ;"_qs);
}

TEST(ItemStatementsTest, TheQuantityTakesDigitsBackspaceAndASeparatorNotRepeatedAtTheEnd)
{
    // Each case is a key, the text already in the field, and whether the key is let through.
    const struct
    {
        QChar key;
        const char* text;
        bool accepted;
    } cases[] = {
        {u'7', "", true},    {QChar(8), "2", true}, {u',', "", true},   {u',', "2", true},
        {u',', "2,", false}, {u'.', "2.", false},   {u'.', "2,", true}, {u',', "2.", true},
        {u',', "2,5", true}, {u'a', "2", false},    {u'-', "", false},  {u' ', "2", false},
    };
    // The failure output names the case, with the key printed as its code so that backspace shows
    // as 8.
    for (const auto& c : cases)
        EXPECT_EQ(items::AcceptNumericKey(c.key, QLatin1String(c.text)), c.accepted)
            << c.text << " + " << int(c.key.unicode());
}

TEST_F(ItemsTest, ComponentsAreFoundByNameAndBySynonymAndTheSearchPanelShowsOnlyNameAndMark)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    click(ui().btnNovo);
    click(ui().btnNovoItem);
    // Opening a new item shows the search panel first, with the formula's "Salvar" disabled behind
    // it.
    EXPECT_FALSE(ui().Painel_Pesquisa_Item->isHidden());
    EXPECT_EQ(ui().Painel_Pesquisa_Item->geometry(), QRect(121, 112, 552, 321));
    EXPECT_EQ(ui().PainelCabecalhoItem->text(), u"Novo Item"_qs);
    EXPECT_FALSE(ui().btnSalvar->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), ui().EditPesqItem);

    // A blank text is refused; both the name and the synonym of one component are listed.
    search(u"   "_qs);
    // A text of spaces alone counts as blank.
    EXPECT_EQ(messages(), QStringList{u"Informe o nome do item que deseja procurar por favor!"_qs});
    search(u"glic"_qs);
    // Sorted before comparing, since the union's row order is not part of the rule.
    QStringList found = listed();
    found.sort();
    EXPECT_EQ(found, (QStringList{u"GLICERINA"_qs, u"GLICEROL"_qs}));
    // Both rows carry code I02, so one of them is a synonym of the same component.
    for (dm().CDS_SQLQuery1.First(); !dm().CDS_SQLQuery1.Eof(); dm().CDS_SQLQuery1.Next())
        EXPECT_EQ(dm().CDS_SQLQuery1.FieldByName(u"CODIGO"_qs).AsString(), u"I02"_qs);
    // Columns 2 to 5 are the code, family, group and unit of the search statement; only the name
    // and the "Selecionar" mark stay visible.
    for (int column = 2; column <= 5; ++column)
        EXPECT_TRUE(ui().DBGridPesqItem->isColumnHidden(column)) << column;
    EXPECT_FALSE(ui().btnConfirmaItem->isHidden());

    // Confirming without a mark is refused; marking hides the unmarked rows, unmarking shows them again.
    p().dialogs().clear();
    click(ui().btnConfirmaItem);
    // Confirming needs at least one marked row.
    EXPECT_EQ(messages(), QStringList{u"Selecione uma fórmula da lista por favor!"_qs});
    auto* model = ui().DBGridPesqItem->model();
    dm().CDS_SQLQuery1.First();
    // A click on column 1 of the first row marks it. Marking filters the result down to the marked
    // row and relabels the column "Desmarcar"; the second click undoes both.
    Q_EMIT ui().DBGridPesqItem->clicked(model->index(0, 1));
    EXPECT_EQ(listed().size(), 1);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), u"Desmarcar"_qs);
    Q_EMIT ui().DBGridPesqItem->clicked(model->index(0, 1));
    EXPECT_EQ(listed().size(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), u"Selecionar"_qs);

    // The first 35 characters count; a quote is searched for as typed.
    search(u"extrato glicolico de camomila flore-nada disso"_qs);
    EXPECT_EQ(listed(), QStringList{u"EXTRATO GLICOLICO DE CAMOMILA FLORES SECAS"_qs});
    p().dialogs().clear();
    // The doubled quote lets the statement run, so no message follows.
    search(u"oleo d'o"_qs);
    EXPECT_EQ(listed(), QStringList{u"OLEO D'OLIVA"_qs});
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();

    // "Listar Tudo" lists every component and synonym and leaves the text empty.
    click(ui().btn2);
    EXPECT_EQ(listed().size(), 8);
    EXPECT_TRUE(ui().EditPesqItem->text().isEmpty());

    // Nothing found: the result is closed, and neither a key nor a click in it adds anything.
    search(u"nada assim"_qs);
    // An empty result closes the query and hides "Confirma".
    EXPECT_EQ(messages(), QStringList{u"Nenhum item encontrado!"_qs});
    EXPECT_FALSE(dm().CDS_SQLQuery1.Active());
    EXPECT_TRUE(ui().btnConfirmaItem->isHidden());
    // Neither Return, a letter nor a double click on the closed result starts an item row, and
    // none of them adds a second message.
    QTest::keyClick(ui().DBGridPesqItem, Qt::Key_Return);
    QTest::keyClick(ui().DBGridPesqItem, Qt::Key_A);
    Q_EMIT ui().DBGridPesqItem->doubleClicked(model->index(0, 0));
    EXPECT_EQ(dm().CompForm.RecordCount(), 0);
    EXPECT_EQ(dm().CompForm.State(), data::DataSetState::Browse);
    EXPECT_TRUE(ui().PainelItem->isHidden());
    EXPECT_EQ(messages().size(), 1);

    // "Cancelar" gives the formula back its fields and buttons.
    click(ui().btn3);
    EXPECT_TRUE(ui().Painel_Pesquisa_Item->isHidden());
    EXPECT_TRUE(ui().btnSalvar->isEnabled());
    EXPECT_TRUE(ui().EditFormula->isEnabled());
}

TEST_F(ItemsTest, NewItemsTakeTheItemCountAsOrderAndQspComesLast)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    click(ui().btnNovo);
    catalogue::CatalogueState& state = p().program().catalogue().state;
    // Taken before the choice, to show that choosing a row raises the count by one and gives it to
    // the row as CODIGOCF.
    const std::int32_t lastItemCode = state.LastItemCode;

    // A double click chooses a row as a key does; the item panel takes quantity, unit and price.
    click(ui().btnNovoItem);
    search(u"ureia"_qs);
    Q_EMIT ui().DBGridPesqItem->doubleClicked(ui().DBGridPesqItem->model()->index(0, 0));
    ASSERT_FALSE(ui().PainelItem->isHidden());
    EXPECT_TRUE(ui().Painel_Pesquisa_Item->isHidden());
    EXPECT_EQ(ui().PainelItem->geometry(), QRect(206, 148, 386, 209));
    EXPECT_EQ(QApplication::focusWidget(), ui().DBEditQde);
    EXPECT_EQ(state.LastItemCode, lastItemCode + 1);
    EXPECT_EQ(item("CODIGOCF"), QString::number(lastItemCode + 1));
    // The new row belongs to the formula on screen; its code, unit and group come from the chosen
    // component.
    EXPECT_EQ(item("CODIGOFORM"), dm().Formulas.FieldByName(u"CODIGOFORM"_qs).AsString());
    EXPECT_EQ(item("CODIGOCOMP"), u"I01"_qs);
    EXPECT_EQ(item("UNID"), u"g"_qs);
    EXPECT_EQ(item("GRUPO"), u"MP"_qs);
    // The units of UNIDADES, as stored.
    EXPECT_EQ(ui().dbcbbUNID->itemText(0), u"mg"_qs);
    // "qsp" is one of the listed units; it decides the order given to the item below.
    EXPECT_GE(ui().dbcbbUNID->findText(u"qsp"_qs), 0);
    // Quantity 2 in grams, confirmed through the fixture.
    confirmItem(u"2"_qs, u"g"_qs);
    // After "Confirma" the search opens again for the next item.
    EXPECT_TRUE(ui().PainelItem->isHidden());
    EXPECT_FALSE(ui().Painel_Pesquisa_Item->isHidden());
    // Closes the search that "Confirma" reopened.
    click(ui().btn3);

    ASSERT_NO_FATAL_FAILURE(addItem(u"glicerol"_qs, u"GLICEROL"_qs, u"5"_qs, u"qsp"_qs));
    click(ui().btn3);
    // A component without a unit of sale gets none, and "QSP" is no "qsp".
    ASSERT_NO_FATAL_FAILURE(choose(u"oleo"_qs, u"OLEO D'OLIVA"_qs));
    EXPECT_TRUE(item("UNID").isEmpty());
    // Set on the item: the combo's completion would turn the typed letters into the listed "qsp".
    dm().CompForm.FieldByName(u"QDE"_qs).SetAsString(u"1"_qs);
    dm().CompForm.FieldByName(u"UNID"_qs).SetAsString(u"QSP"_qs);
    // The item is saved with the upper-case "QSP" set on its field.
    click(ui().btnSalvarItem);
    click(ui().btn3);

    // Ordinary items take the number of items before them as order: 0 for the first, 2 for the
    // third. Only the lower-case "qsp" unit gives 99; "QSP" does not.
    EXPECT_EQ(itemsWithOrder(), (QStringList{u"UREIA:0"_qs, u"GLICEROL:99"_qs, u"OLEO D'OLIVA:2"_qs}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
}

TEST_F(ItemsTest, ADuplicateAndIncompatibleCandidateGivesAMessagePerFindingAndIsRefusedOnce)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    ASSERT_NO_FATAL_FAILURE(alterFormula(u"Itens Base"_qs));
    // The formula "Itens Base" holds three items, among them UREIA and two it is incompatible
    // with.
    ASSERT_EQ(dm().CompForm.RecordCount(), 3);

    ASSERT_NO_FATAL_FAILURE(choose(u"ureia"_qs, u"UREIA"_qs));
    // One message for the duplicate and one for each incompatible item, in this order, shown
    // before the single refusal.
    EXPECT_EQ(messages(), (QStringList{u"Componente \"UREIA\" já cadastrado!"_qs,
                                       u"UREIA é incompatível com \"ACIDO SALICILICO\"."_qs,
                                       u"UREIA é incompatível com \"ACIDO BORICO\"."_qs}));
    // The refusal adds no row, leaves the dataset browsing and keeps the search open with the
    // focus in its text.
    EXPECT_EQ(dm().CompForm.RecordCount(), 3);
    EXPECT_EQ(dm().CompForm.State(), data::DataSetState::Browse);
    EXPECT_TRUE(ui().PainelItem->isHidden());
    EXPECT_FALSE(ui().Painel_Pesquisa_Item->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), ui().EditPesqItem);
}

TEST_F(ItemsTest, IncompatibilityCountsEitherWayRoundAndOneComponentNeverEntersTwice)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    ASSERT_NO_FATAL_FAILURE(alterFormula(u"Itens Ureia"_qs));

    const struct
    {
        const char* search;
        const char* listed;
        // The messages expected, in order, for a candidate that is refused.
        QStringList messages;
    } refused[] = {
        // The pair is stored as substance UREIA against the candidate's code.
        {"acido s", "ACIDO SALICILICO", {u"ACIDO SALICILICO é incompatível com \"UREIA\"."_qs}},
        // The same component under a synonym.
        {"carba", "CARBAMIDA", {u"Componente \"CARBAMIDA\" já cadastrado!"_qs}},
    };
    // Each refused choice leaves the formula with its one item; "Cancelar" closes the search
    // before the next case.
    for (const auto& c : refused) {
        // Labels any failure with the search text of the case.
        SCOPED_TRACE(c.search);
        p().dialogs().clear();
        ASSERT_NO_FATAL_FAILURE(choose(QLatin1String(c.search), QLatin1String(c.listed)));
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(dm().CompForm.RecordCount(), 1);
        EXPECT_TRUE(ui().PainelItem->isHidden());
        click(ui().btn3);
    }

    // A candidate that cannot be checked is refused.
    p().dialogs().clear();
    click(ui().btnNovoItem);
    search(u"glicerina"_qs);
    {
        // Only the Return that would check the candidate runs while the connection is unreachable;
        // the search ran before it.
        Unreachable central(p(), "Dados");
        ASSERT_TRUE(central.moved());
        QTest::keyClick(ui().DBGridPesqItem, Qt::Key_Return);
    }
    // A check that cannot be made gives only the connection message, and no row is added.
    EXPECT_EQ(messages(), QStringList{ConnectionMessage});
    EXPECT_EQ(dm().CompForm.RecordCount(), 1);
    EXPECT_TRUE(ui().PainelItem->isHidden());
    click(ui().btn3);

    // Compatible and new: accepted.
    p().dialogs().clear();
    // GLICERINA is neither in the formula nor incompatible with UREIA, so the item panel opens
    // without a message.
    ASSERT_NO_FATAL_FAILURE(choose(u"glicerina"_qs, u"GLICERINA"_qs));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_FALSE(ui().PainelItem->isHidden());
}

TEST_F(ItemsTest, AConfirmationThatCannotReadTheUnitLeavesNoRowAndTheItemCodeAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    click(ui().btnNovo);
    const std::int32_t lastItemCode = p().program().catalogue().state.LastItemCode;
    click(ui().btnNovoItem);
    search(u"ureia"_qs);
    {
        Unreachable central(p(), "Dados");
        ASSERT_TRUE(central.moved());
        // Return here chooses the row, which needs the unit read from the central database.
        QTest::keyClick(ui().DBGridPesqItem, Qt::Key_Return);
    }
    EXPECT_EQ(messages(), QStringList{ConnectionMessage});
    // The unread unit leaves the dataset browsing with no visible row, and LastItemCode at its
    // value from before the choice.
    EXPECT_EQ(dm().CompForm.State(), data::DataSetState::Browse);
    EXPECT_EQ(dm().CompForm.VisibleRowCount(), 0);
    EXPECT_EQ(p().program().catalogue().state.LastItemCode, lastItemCode);
    EXPECT_FALSE(ui().Painel_Pesquisa_Item->isHidden());
    // Leaving the search does not bring the row back.
    click(ui().btn3);
    // RecordCount, not just the visible rows, is still zero after the search closes.
    EXPECT_EQ(dm().CompForm.RecordCount(), 0);
}

TEST_F(ItemsTest, MissingQuantityAndUnitAreNumberedInScreenOrder)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    click(ui().btnNovo);
    ASSERT_NO_FATAL_FAILURE(choose(u"oleo"_qs, u"OLEO D'OLIVA"_qs));
    // The highlight given to each empty required field.
    const QColor paleYellow(255, 255, 210);

    click(ui().btnSalvarItem);
    // One message covers every empty required field.
    EXPECT_EQ(messages(), QStringList{u"Todos os campos em amarelo são de preenchimento obrigatório!"_qs});
    // The labels number the missing fields in screen order, quantity first and unit second.
    EXPECT_EQ(ui().lblObrig6->text(), u"1"_qs);
    EXPECT_EQ(ui().lblObrig7->text(), u"2"_qs);
    EXPECT_FALSE(ui().lblObrig6->isHidden());
    EXPECT_FALSE(ui().lblObrig7->isHidden());
    EXPECT_EQ(controls::controlColour(ui().DBEditQde), paleYellow);
    EXPECT_EQ(controls::controlColour(ui().dbcbbUNID), paleYellow);
    EXPECT_FALSE(ui().PainelItem->isHidden());

    // Focus moves to the unit before the next save, so the typed quantity has left its field.
    type(ui().DBEditQde, u"3"_qs);
    ui().dbcbbUNID->setFocus();
    click(ui().btnSalvarItem);
    EXPECT_TRUE(ui().lblObrig6->isHidden());
    // With the quantity filled in, the unit is renumbered from 2 to 1 and the quantity's highlight
    // goes back to white.
    EXPECT_EQ(ui().lblObrig7->text(), u"1"_qs);
    EXPECT_EQ(controls::controlColour(ui().DBEditQde), platform::colourFromEncoding(platform::clWhite));

    // "Cancelar" drops the new row and leaves the panel white and unnumbered.
    click(ui().btn4);
    EXPECT_TRUE(ui().PainelItem->isHidden());
    EXPECT_TRUE(ui().lblObrig7->isHidden());
    EXPECT_EQ(controls::controlColour(ui().dbcbbUNID), platform::colourFromEncoding(platform::clWhite));
    EXPECT_EQ(dm().CompForm.RecordCount(), 0);
    EXPECT_TRUE(ui().btnSalvar->isEnabled());
}

TEST_F(ItemsTest, TheQuantityTakesTheCharacterRuleAndTheEditingKeys)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    click(ui().btnNovo);
    ASSERT_NO_FATAL_FAILURE(choose(u"ureia"_qs, u"UREIA"_qs));
    // Each pair is the keys typed and the text left. "2,,5" loses its second comma, "2,.5" keeps
    // both separators because they differ, and "1a-2 x" keeps only its digits.
    const std::pair<const char*, const char*> typed[] = {{"2,,5", "2,5"}, {"2,.5", "2,.5"}, {"1a-2 x", "12"}};
    for (const auto& [keysTyped, shown] : typed) {
        ui().DBEditQde->clear();
        type(ui().DBEditQde, QLatin1String(keysTyped));
        EXPECT_EQ(ui().DBEditQde->text(), QLatin1String(shown)) << keysTyped;
    }
    // The editing keys pass the filter: Delete at Home turns "25" into "5", and End then Left puts
    // the cursor before the "5", so "0" gives "05".
    ui().DBEditQde->setText(u"25"_qs);
    QTest::keyClick(ui().DBEditQde, Qt::Key_Home);
    QTest::keyClick(ui().DBEditQde, Qt::Key_Delete);
    QTest::keyClick(ui().DBEditQde, Qt::Key_End);
    QTest::keyClick(ui().DBEditQde, Qt::Key_Left);
    keys(ui().DBEditQde, u"0"_qs);
    EXPECT_EQ(ui().DBEditQde->text(), u"05"_qs);
    // Enter moves on to the unit, and from there to the price and "Confirma".
    QTest::keyClick(ui().DBEditQde, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ui().dbcbbUNID);
    QTest::keyClick(ui().dbcbbUNID, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ui().DBEditPreco);
    QTest::keyClick(ui().DBEditPreco, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ui().btnSalvarItem);
}

// The focus rules with real message boxes, which take the focus and give it back.
TEST_F(ItemsTest, AnEmptyQuantityKeepsTheFocusOnceAndCancelLeavesThePanelWithIt)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    click(ui().btnNovo);
    ASSERT_NO_FATAL_FAILURE(choose(u"ureia"_qs, u"UREIA"_qs));
    // Real message boxes, closed by a timer, replace the scripted dialogs. Their texts are
    // recorded, so the focus moves that boxes cause really happen.
    auto real = std::make_shared<test::ClosedByTimerDialogs>();
    platform::setDialogs(real);

    // The quantity is emptied and left for the unit. Activating the window lets the focus rule
    // run, and the wait gives the box up to 2000 ms to close and hand the focus back.
    ui().DBEditQde->clear();
    ui().dbcbbUNID->setFocus();
    QApplication::setActiveWindow(&p().window());
    (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == ui().DBEditQde; }, 2000);
    EXPECT_EQ(real->texts, QStringList{u"Este campo não pode ficar em branco. Favor corrigir"_qs});
    EXPECT_EQ(QApplication::focusWidget(), ui().DBEditQde);
    // The panel is still open: the formula stays locked behind it.
    EXPECT_FALSE(ui().PainelItem->isHidden());
    EXPECT_FALSE(ui().btnSalvar->isEnabled());
    EXPECT_FALSE(ui().EditFormula->isEnabled());

    // "Cancelar" is reached with the quantity still empty.
    ui().btn4->setFocus();
    click(ui().btn4);
    p().processEvents();
    scriptedDialogsAgain();
    // Leaving the empty quantity for "Cancelar" adds no second box.
    EXPECT_EQ(real->texts.size(), 1) << real->texts.join(u'|').toStdString();
    EXPECT_TRUE(ui().PainelItem->isHidden());
    EXPECT_TRUE(ui().btnSalvar->isEnabled());
    EXPECT_TRUE(ui().EditFormula->isEnabled());
    EXPECT_EQ(dm().CompForm.RecordCount(), 0);
}

TEST_F(ItemsTest, EscClosesTheItemPanelAndTheItemSearch)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    click(ui().btnNovo);
    ASSERT_NO_FATAL_FAILURE(choose(u"ureia"_qs, u"UREIA"_qs));
    // Esc in the quantity drops the new row along with the panel.
    QTest::keyClick(ui().DBEditQde, Qt::Key_Escape);
    EXPECT_TRUE(ui().PainelItem->isHidden());
    EXPECT_EQ(dm().CompForm.RecordCount(), 0);

    click(ui().btnNovoItem);
    // Esc in the search text closes the search and gives "Salvar" back to the formula.
    QTest::keyClick(ui().EditPesqItem, Qt::Key_Escape);
    EXPECT_TRUE(ui().Painel_Pesquisa_Item->isHidden());
    EXPECT_TRUE(ui().btnSalvar->isEnabled());
}

TEST_F(ItemsTest, RemovingAStoredItemQueuesItsDeleteAndANewOneOnlyLeavesMemory)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    ASSERT_NO_FATAL_FAILURE(alterFormula(u"Itens Base"_qs));
    dm().CompForm.First();
    // The first stored item, UREIA, has code 9101, which the queued delete uses below.
    ASSERT_EQ(item("CODIGOCF"), u"9101"_qs);

    // No: nothing changes.
    click(ui().btnExcluirItem);
    // Exactly one question, with this text and caption; with no answer set it counts as "no".
    ASSERT_EQ(p().dialogs().questions().size(), 1u);
    EXPECT_EQ(p().dialogs().questions()[0].text, u"Confirma a exclusão do componente \"UREIA\"?"_qs);
    EXPECT_EQ(p().dialogs().questions()[0].caption, u"Exclusão"_qs);
    EXPECT_EQ(dm().CompForm.RecordCount(), 3);
    // The queue may not exist yet, or may be empty; both mean nothing is queued.
    EXPECT_TRUE(!s().PendingStatements || s().PendingStatements->isEmpty());

    // The key cannot be read: the item stays and nothing is queued.
    p().dialogs().clear();
    // A "yes" for the next question, given before the connection is made unreachable.
    p().dialogs().answer(true);
    {
        Unreachable central(p(), "Dados");
        ASSERT_TRUE(central.moved());
        click(ui().btnExcluirItem);
    }
    EXPECT_EQ(messages(), QStringList{ConnectionMessage});
    EXPECT_EQ(dm().CompForm.RecordCount(), 3);
    EXPECT_TRUE(!s().PendingStatements || s().PendingStatements->isEmpty());

    p().dialogs().answer(true);
    click(ui().btnExcluirItem);
    // A stored item leaves memory and queues its delete, built as DeleteItemStatement builds it.
    EXPECT_EQ(dm().CompForm.RecordCount(), 2);
    ASSERT_TRUE(s().PendingStatements);
    EXPECT_EQ(*s().PendingStatements, QStringList{u"Delete from COMPFORM where (CODIGOCF = 9101) ;"_qs});

    // An item added since "Alterar" is removed from memory alone.
    ASSERT_NO_FATAL_FAILURE(addItem(u"glicerina"_qs, u"GLICERINA"_qs, u"1"_qs, u"ml"_qs));
    click(ui().btn3);
    dm().CompForm.Last();
    // The item added last is the one removed next.
    ASSERT_EQ(item("COMPONENTE"), u"GLICERINA"_qs);
    p().dialogs().answer(true);
    click(ui().btnExcluirItem);
    // A new item only leaves memory: the count drops back to 2 and the queue keeps its single
    // statement.
    EXPECT_EQ(dm().CompForm.RecordCount(), 2);
    EXPECT_EQ(s().PendingStatements->size(), 1);

    // A cancel forgets the queued removal.
    click(ui().btnCancelar);
    EXPECT_TRUE(!s().PendingStatements || s().PendingStatements->isEmpty());
}

TEST_F(ItemsTest, AlterarItemOpensThePanelOnTheCurrentItemAndCancelGivesItsValuesBack)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    ASSERT_NO_FATAL_FAILURE(alterFormula(u"Itens Ureia"_qs));
    click(ui().btnAlterarItem);
    EXPECT_FALSE(ui().PainelItem->isHidden());
    // The panel opens on the current item, and the formula stays locked while it is open.
    EXPECT_EQ(ui().PainelCabecalhoItem->text(), u"Alterar Item"_qs);
    EXPECT_EQ(ui().DBEditComponente->text(), u"UREIA"_qs);
    EXPECT_FALSE(ui().btnSalvar->isEnabled());
    // Typing over the selection replaces the quantity 10 with 7. "Cancelar" then gives the stored
    // 10 back.
    ui().DBEditQde->selectAll();
    type(ui().DBEditQde, u"7"_qs);
    ui().dbcbbUNID->setFocus();
    click(ui().btn4);
    EXPECT_EQ(item("QDE"), u"10"_qs);

    click(ui().btnAlterarItem);
    ui().DBEditQde->selectAll();
    type(ui().DBEditQde, u"7"_qs);
    ui().dbcbbUNID->setFocus();
    // "Confirma" keeps the 7 and opens the search again.
    click(ui().btnSalvarItem);
    EXPECT_EQ(item("QDE"), u"7"_qs);
    // After "Confirma" the search opens for the next item.
    EXPECT_FALSE(ui().Painel_Pesquisa_Item->isHidden());
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
}

// The removals run with the save, and an item added since "Alterar" and removed again queues nothing: its code,
// given at the save to the next new item, would otherwise delete that item once stored.
TEST_F(ItemsTest, TheSaveRunsTheQueuedRemovalsAndStoresANewItemThatTakesARemovedNewItemsCode)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    ASSERT_NO_FATAL_FAILURE(alterFormula(u"Itens Remover"_qs));
    // Read before any item is added, so the expected code of the item stored at the save can be
    // derived.
    const QString highest = test::centralRows(u"select max(CODIGOCF) from COMPFORM"_qs)[0][0];

    ASSERT_NO_FATAL_FAILURE(addItem(u"oleo"_qs, u"OLEO D'OLIVA"_qs, u"1"_qs, u"ml"_qs));
    ASSERT_NO_FATAL_FAILURE(
        addItem(u"extrato"_qs, u"EXTRATO GLICOLICO DE CAMOMILA FLORES SECAS"_qs, u"2"_qs, u"ml"_qs));
    click(ui().btn3);
    // Removes the new OLEO D'OLIVA and the stored UREIA.
    for (const char* removed : {"OLEO D'OLIVA", "UREIA"}) {
        // Walks from the first row to the named item.
        for (dm().CompForm.First(); item("COMPONENTE") != QLatin1String(removed);)
            dm().CompForm.Next();
        p().dialogs().answer(true);
        click(ui().btnExcluirItem);
    }
    ASSERT_TRUE(s().PendingStatements);
    // Only UREIA's delete is queued; the removed new item queues nothing.
    EXPECT_EQ(*s().PendingStatements, QStringList{u"Delete from COMPFORM where (CODIGOCF = 9301) ;"_qs});

    p().dialogs().clear();
    click(ui().btnSalvar);
    EXPECT_EQ(messages(), QStringList{u"Procedimento realizado com sucesso!"_qs});
    // GLICERINA keeps its code 9302. The remaining new item is stored with the highest code plus
    // one, the code the removed new item would have held.
    EXPECT_EQ(test::centralRows(u"select CODIGOCF, COMPONENTE from COMPFORM where CODIGOFORM = 9300 order by ORDEM"_qs),
              (std::vector<QStringList>{
                  {u"9302"_qs, u"GLICERINA"_qs},
                  {QString::number(highest.toInt() + 1), u"EXTRATO GLICOLICO DE CAMOMILA FLORES SECAS"_qs}}));
    // Removes this formula's items from the central database.
    p().executeCentral(u"delete from COMPFORM where CODIGOFORM = 9300"_qs);
}

TEST_F(ItemsTest, ANewFormulaIsEnteredWithItsItemsSavedAndFoundAgainWithThem)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    click(ui().btnNovo);
    // Typed in lower case; the formula is stored and shown with a capital first letter.
    type(ui().EditFormula, u"creme itens novo"_qs);
    ui().DBUso->setFocus();
    // The use, form and group are set on the dataset directly rather than through their controls.
    dm().Formulas.Edit();
    dm().Formulas.FieldByName(u"USO"_qs).SetAsString(u"TÓPICO"_qs);
    dm().Formulas.FieldByName(u"FORMAFARMA"_qs).SetAsString(u"Creme"_qs);
    dm().Formulas.FieldByName(u"GRUPO"_qs).SetAsString(u"MP"_qs);
    dm().Formulas.Post();

    ASSERT_NO_FATAL_FAILURE(addItem(u"ureia"_qs, u"UREIA"_qs, u"10"_qs, u"g"_qs));
    ASSERT_NO_FATAL_FAILURE(addItem(u"glicerol"_qs, u"GLICEROL"_qs, u"100"_qs, u"qsp"_qs));
    // The same component by its name, and one incompatible with the first item: both refused.
    for (const char* refused : {"UREIA", "ACIDO SALICILICO"}) {
        // Each search text is an exact name, and Return chooses its first row.
        search(QLatin1String(refused));
        QTest::keyClick(ui().DBGridPesqItem, Qt::Key_Return);
        EXPECT_TRUE(ui().PainelItem->isHidden()) << refused;
    }
    EXPECT_EQ(messages(), (QStringList{u"Componente \"UREIA\" já cadastrado!"_qs,
                                       u"ACIDO SALICILICO é incompatível com \"UREIA\"."_qs}));
    click(ui().btn3);
    p().dialogs().clear();

    click(ui().btnSalvar);
    EXPECT_EQ(messages(), QStringList{u"Procedimento realizado com sucesso!"_qs});
    // Exactly one stored formula has the capitalised name.
    const auto formula = test::centralRows(u"select CODIGOFORM from FORMULAS where FORMULA = 'Creme itens novo'"_qs);
    ASSERT_EQ(formula.size(), 1u);
    // Both items are stored with their codes, quantities and units. UREIA has order 0 and the
    // "qsp" item has order 99.
    EXPECT_EQ(
        test::centralRows(u"select COMPONENTE, CODIGOCOMP, QDE, UNID, ORDEM from COMPFORM where CODIGOFORM = "_qs +
                          formula[0][0] + u" order by ORDEM"_qs),
        (std::vector<QStringList>{{u"UREIA"_qs, u"I01"_qs, u"10"_qs, u"g"_qs, u"0"_qs},
                                  {u"GLICEROL"_qs, u"I02"_qs, u"100"_qs, u"qsp"_qs, u"99"_qs}}));

    // Searching for the formula opens it again with its two items in order.
    click(ui().btnPesquisar);
    ui().PesqFormula->setText(u"creme itens"_qs);
    click(ui().btnLocalizarForm);
    QTest::keyClick(ui().GradeFormulas, Qt::Key_Return);
    EXPECT_EQ(ui().EditFormula->text(), u"Creme itens novo"_qs);
    EXPECT_EQ(ui().GradeCompform->model()->rowCount(), 2);
    EXPECT_EQ(itemsWithOrder(), (QStringList{u"UREIA:0"_qs, u"GLICEROL:99"_qs}));

    // The items go before the formula that holds them.
    p().executeCentral(u"delete from COMPFORM where CODIGOFORM = "_qs + formula[0][0]);
    p().executeCentral(u"delete from FORMULAS where CODIGOFORM = "_qs + formula[0][0]);
}

} // namespace
