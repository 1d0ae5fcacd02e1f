/*
 * Drives Salvar on the formula catalogue screen against the central database and checks both what
 * is stored and what the screen is left showing. Each test empties COMPFORM, FORMULAS and PEDIFORM
 * and may load the Stored rows. It then builds the entry state directly in the datasets, as Nova
 * or Alterar would leave it, instead of going through those buttons. Statements are captured on
 * both the central and the transaction connection. Results are read back with centralRows, or
 * compared whole with catalogueSnapshot. Two check constraints added once per suite let a test
 * make the server refuse a write just by choosing a name.
 */
#include "support/ShellFixture.h"

#include "catalogue/CatalogueWiring.h"
#include "catalogue/FormulaSave.h"
#include "controls/Handlers.h"
#include "data/GroupedWrite.h"
#include "support/StoredRows.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>

namespace {

using namespace korvante;
using test::catalogueSnapshot;
using test::centralRows;
using test::ShellTest;

// Two formulas with items (the highest codes 11 and 50), a name with a quote, and the central order formulas a
// renaming of "Creme Base" meets.
const QStringList Stored{
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (7, 'Creme Base', 'Externo', 'MP', "
    "'Creme')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(41, 7, 'C1', 10, 'g', 1, 'Ureia')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(42, 7, 'C2', 5, 'g', 2, 'Glicerina')"_qs,
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (9, 'Xarope Teste', 'Oral', 'MP', "
    "'Xarope')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(50, 9, 'C3', 1, 'mL', 1, 'Mel')"_qs,
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (11, 'Creme D''Água', 'Externo', "
    "'MP', 'Creme')"_qs,
    u"insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA) values ('01', 1, 1, 'CREME BASE')"_qs,
    u"insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA) values ('01', 1, 2, 'creme base')"_qs,
    u"insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA) values ('01', 1, 3, 'Creme Base X')"_qs,
    u"insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA) values ('02', 5, 1, 'Xarope Teste')"_qs,
};

// One item to append: its component code and its name. Quantity, unit and order come from
// appendItems.
struct Item
{
    QString code;
    QString name;
};
// Three items, the last with an accented name, used by most new-formula entries.
const QList<Item> ThreeItems{{u"N1"_qs, u"Ureia"_qs}, {u"N2"_qs, u"Glicerina"_qs}, {u"N3"_qs, u"Água"_qs}};

class FormulaSaveTest : public ShellTest
{
protected:
    // Constraints added once for the suite. They refuse only the names Recusada and Renomeada, so
    // other names are stored normally.
    static void SetUpTestSuite()
    {
        ShellTest::SetUpTestSuite();
        if (!installed_->isValid())
            return;
        // Rows the server refuses, by name.
        installed_->executeCentral(
            u"alter table FORMULAS add constraint CK_RECUSADA check (FORMULA is distinct from 'Recusada')"_qs);
        installed_->executeCentral(
            u"alter table PEDIFORM add constraint CK_RENOMEADA check (NOMEFORMULA is distinct from 'Renomeada')"_qs);
    }

    // Every test starts from empty tables; the suite-level constraints stay.
    void SetUp() override
    {
        ShellTest::SetUp();
        clearCatalogue();
    }

    void clearCatalogue()
    {
        for (const char* table : {"COMPFORM", "FORMULAS", "PEDIFORM"})
            p().executeCentral(u"delete from "_qs + QLatin1String(table));
    }
    // Loads formulas 7, 9 and 11 and items up to code 50, so a new formula is expected at code 12
    // and new items from 51.
    void store()
    {
        for (const QString& sql : Stored)
            p().executeCentral(sql);
    }

    controls::FormFormulasControls& ui() { return p().ui(); }
    data::TDM& dm() { return p().dm(); }
    catalogue::Catalogue& cat() { return p().program().catalogue(); }

    void startLoggedIn()
    {
        ASSERT_NO_FATAL_FAILURE(startOrFail());
        login(u"DEMO"_qs, u"1234"_qs);
        ASSERT_FALSE(ui().PainelDeFormulas->isHidden());
    }

    // Item codes run on from firstCode, and the order continues from the rows already there, with
    // QDE equal to the order. For example, two stored items plus one appended give order 3 and QDE
    // 3.
    void appendItems(const QList<Item>& items, int firstCode, int formulaCode)
    {
        data::ClientDataSet& compForm = dm().CompForm;
        int order = compForm.RecordCount();
        for (const Item& item : items) {
            compForm.Append();
            compForm.FieldByName(u"CODIGOCF"_qs).SetAsInteger(firstCode++);
            compForm.FieldByName(u"CODIGOFORM"_qs).SetAsInteger(formulaCode);
            compForm.FieldByName(u"CODIGOCOMP"_qs).SetAsString(item.code);
            compForm.FieldByName(u"QDE"_qs).SetAsInteger(++order);
            compForm.FieldByName(u"UNID"_qs).SetAsString(u"g"_qs);
            compForm.FieldByName(u"ORDEM"_qs).SetAsInteger(order);
            compForm.FieldByName(u"COMPONENTE"_qs).SetAsString(item.name);
            compForm.Post();
        }
    }

    // The screen as "Nova" leaves it, filled in: the formula under a provisional code in memory only, its
    // fields unlocked, Salvar and Cancelar shown, and the items appended with provisional codes.
    void enterNewFormula(const QString& name, const QList<Item>& items = ThreeItems, const QString& use = u"Externo"_qs,
                         const QString& form = u"Loção"_qs, const QString& group = u"MP"_qs)
    {
        ASSERT_NO_FATAL_FAILURE(startLoggedIn());
        data::ClientDataSet& formulas = dm().Formulas;
        formulas.Close();
        // A comparison with null is never true in SQL, so the query matches no row and the dataset
        // opens empty but with the right columns.
        dm().SQLDS_Formulas.SetCommandText(u"Select "_qs + s().FormulaColumns +
                                           u" from FORMULAS WHERE CODIGOFORM = null"_qs);
        formulas.Open();
        formulas.Append();
        // 900 is a provisional code that the save is expected to replace with the next free one.
        formulas.FieldByName(u"CODIGOFORM"_qs).SetAsInteger(900);
        formulas.FieldByName(u"FORMULA"_qs).SetAsString(name);
        formulas.FieldByName(u"USO"_qs).SetAsString(use);
        formulas.FieldByName(u"FORMAFARMA"_qs).SetAsString(form);
        formulas.FieldByName(u"GRUPO"_qs).SetAsString(group);
        formulas.Post();
        dm().CompForm.Close();
        dm().SQLDS_CompForm.SetCommandText(u"Select * from COMPFORM WHERE CODIGOFORM = null"_qs);
        dm().CompForm.Open();
        // The flag and button states that Nova would set, so Salvar takes the new-formula path.
        s().NewFormulaPending = true;
        cat().screenStates.UnlockFormulaFields();
        cat().screenStates.SetEditingButtons(true);
        // Items 501 to 503 go under formula 900, codes the save is expected to replace.
        appendItems(items, 501, 900);
    }

    // The screen as "Alterar" leaves it over a stored formula, with the name it had recorded.
    void alterFormula(int code)
    {
        ASSERT_NO_FATAL_FAILURE(startLoggedIn());
        dm().Formulas.Close();
        // Opens the stored row by code. The assertion stops the test if that code is not stored.
        dm().SQLDS_Formulas.SetCommandText(u"Select * from formulas where CODIGOFORM = '%1'"_qs.arg(code));
        dm().Formulas.Open();
        ASSERT_FALSE(dm().Formulas.IsEmpty());
        cat().screenStates.UnlockFormulaFields();
        dm().Formulas.Edit();
        // The save matches PEDIFORM rows against this name when renaming order formulas, as the
        // Update checked in a later test shows.
        cat().state.FormulaNameOnEntry = dm().Formulas.FieldByName(u"FORMULA"_qs).AsString();
        s().FormulaChangesPending = true;
        cat().screenStates.SetEditingButtons(true);
    }

    // Writes straight into the dataset, bypassing the screen's field rules, so a name keeps
    // apostrophes and case that typing would change.
    void setFormulaField(const QString& name, const QString& value)
    {
        dm().Formulas.Edit();
        dm().Formulas.FieldByName(name).SetAsString(value);
        dm().Formulas.Post();
    }

    // Clicks through the shared handlers, as a user pressing Salvar would.
    void save() { p().program().handlers().click(ui().btnSalvar); }

    // The statements sent to the central database and to the transaction connection.
    void monitor()
    {
        // Both hooks stay installed for the rest of the test, appending in order to the two lists
        // below.
        dm().SQLConnection1.OnStatement = [this](const QString& sql) { central << sql; };
        dm().SQLConnection_Transacao.OnStatement = [this](const QString& sql) { transaction << sql; };
    }
    QStringList central;
    QStringList transaction;

    // True while the screen is still in entry: Salvar is shown and a new formula or an alteration
    // is pending, as after a refused or failed save.
    bool stillEntering() { return !ui().btnSalvar->isHidden() && (s().NewFormulaPending || s().FormulaChangesPending); }
};

// The required-field highlight and the normal background, compared with a control's palette Base
// colour.
const QColor LightYellow(255, 255, 210);
const QColor White(255, 255, 255);

QColor base(QWidget* control)
{
    return control->palette().color(QPalette::Base);
}

TEST_F(FormulaSaveTest, ANewFormulaTakesTheNextCodeAndItsItemsTheNextItemCodesInItemOrder)
{
    struct Case
    {
        bool catalogueStored;
        QString code;
        QStringList itemCodes;
    };
    // An empty catalogue gives code 1 and items 1 to 3. With Stored, the highest codes 11 and 50
    // give code 12 and items 51 to 53. Either way the provisional 900 and 501 to 503 are replaced.
    for (const Case& c :
         {Case{false, u"1"_qs, {u"1"_qs, u"2"_qs, u"3"_qs}}, Case{true, u"12"_qs, {u"51"_qs, u"52"_qs, u"53"_qs}}}) {
        SCOPED_TRACE(c.catalogueStored ? "stored formulas" : "an empty catalogue");
        clearCatalogue();
        if (c.catalogueStored)
            store();
        ASSERT_NO_FATAL_FAILURE(enterNewFormula(u"Loção Nova"_qs));
        // MayClose is set beforehand so the test can see a successful save leave it set.
        s().MayClose = true;
        monitor();

        save();

        EXPECT_EQ(messages(), QStringList{u"Procedimento realizado com sucesso!"_qs});
        EXPECT_EQ(centralRows(u"select CODIGOFORM, FORMULA, USO, FORMAFARMA, GRUPO from FORMULAS where FORMULA = "
                              "'Loção Nova'"_qs),
                  (std::vector<QStringList>{{c.code, u"Loção Nova"_qs, u"Externo"_qs, u"Loção"_qs, u"MP"_qs}}));
        EXPECT_EQ(centralRows(u"select CODIGOCF, CODIGOFORM, CODIGOCOMP, COMPONENTE from COMPFORM where CODIGOCOMP "
                              "starting with 'N' order by ORDEM"_qs),
                  (std::vector<QStringList>{{c.itemCodes[0], c.code, u"N1"_qs, u"Ureia"_qs},
                                            {c.itemCodes[1], c.code, u"N2"_qs, u"Glicerina"_qs},
                                            {c.itemCodes[2], c.code, u"N3"_qs, u"Água"_qs}}));
        // The name is compared upper-cased in a to z only, as the server's UPPER does it.
        EXPECT_TRUE(central.contains(u"Select UPPER(FORMULA) FORMULA from FORMULAS where UPPER(FORMULA) = "
                                     "'LOçãO NOVA'"_qs))
            << central.join(u'\n').toStdString();
        // The first item is looked up by its provisional code 501 but under the formula's final
        // code.
        EXPECT_TRUE(central.contains(u"Select CODIGOCF from COMPFORM where CODIGOCF = '501' and CODIGOFORM = '"_qs +
                                     c.code + u"'"_qs));

        // Browsing with nothing loaded, the lists and switches as after a save.
        EXPECT_FALSE(s().NewFormulaPending);
        EXPECT_TRUE(s().MayClose);
        EXPECT_FALSE(dm().Formulas.Active());
        EXPECT_FALSE(dm().CompForm.Active());
        EXPECT_FALSE(dm().SQLConnection_Transacao.InTransaction());
        EXPECT_TRUE(s().PendingStatements->isEmpty());
        EXPECT_EQ(s().StatementLog->size(), 4);
        EXPECT_EQ(ui().Label219->text(), u"Componentes da Fórmula"_qs);
        EXPECT_FALSE(ui().EditFormula->isEnabled());
        for (QWidget* hidden :
             std::initializer_list<QWidget*>{ui().btnSalvar, ui().btnCancelar, ui().btnAlterar, ui().btnExcluir,
                                             ui().btnNovoItem, ui().lblObrig1, ui().lblObrig5})
            EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
        EXPECT_FALSE(ui().btnPesquisar->isHidden());
        EXPECT_FALSE(ui().btnNovo->isHidden());
    }
}

TEST_F(FormulaSaveTest, MissingRequiredFieldsAreNumberedInScreenOrderAndNothingIsWritten)
{
    struct Case
    {
        const char* what;
        QString name;
        QString use;
        QString form;
        QString group;
        QList<Item> items;
        QStringList markers; // lblObrig1 to lblObrig5: the number shown, empty when hidden
    };
    // Markers count missing fields in screen order, not by position. In the first case, use and
    // group are the second and fourth controls but show 1 and 2.
    const Case cases[] = {
        {"use and group",
         u"Loção"_qs,
         u""_qs,
         u"Loção"_qs,
         u""_qs,
         ThreeItems,
         {u""_qs, u"1"_qs, u""_qs, u"2"_qs, u""_qs}},
        {"a blank name, the form and the items",
         u"   "_qs,
         u"Oral"_qs,
         u" "_qs,
         u"MP"_qs,
         {},
         {u"1"_qs, u""_qs, u"2"_qs, u""_qs, u"3"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A name of spaces and a form of one space count as empty, and an empty item list marks
        // the item grid.
        ASSERT_NO_FATAL_FAILURE(enterNewFormula(c.name, c.items, c.use, c.form, c.group));
        s().MayClose = true;
        monitor();

        save();

        EXPECT_EQ(messages(), QStringList{u"Todos os campos em amarelo são de preenchimento obrigatório!"_qs});
        QLabel* labels[] = {ui().lblObrig1, ui().lblObrig2, ui().lblObrig3, ui().lblObrig4, ui().lblObrig5};
        QWidget* controls[] = {ui().EditFormula, ui().DBUso, ui().DBFormaFar, ui().DBGrupo, ui().GradeCompform};
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(labels[i]->objectName().toStdString());
            const bool missing = !c.markers[i].isEmpty();
            EXPECT_EQ(!labels[i]->isHidden(), missing);
            if (missing)
                EXPECT_EQ(labels[i]->text(), c.markers[i]);
            // Each missing control is painted light yellow, the others white.
            EXPECT_EQ(base(controls[i]), missing ? LightYellow : White);
        }
        // A refused save clears MayClose, which the closing test below relies on.
        EXPECT_FALSE(s().MayClose);
        EXPECT_TRUE(stillEntering());
        // Nothing reaches the server: the checks run before the first statement.
        EXPECT_TRUE(central.isEmpty()) << central.join(u'\n').toStdString();
        EXPECT_TRUE(centralRows(u"select * from FORMULAS"_qs).empty());
    }
}

TEST_F(FormulaSaveTest, TheFocusedFieldIsHandedOverBeforeAnythingIsChecked)
{
    // What the close box leaves in the name field, never handed to the formula by a focus change.
    ASSERT_NO_FATAL_FAILURE(enterNewFormula(u"  "_qs));
    // If this hook did not run before the checks, the blank name would be refused as missing.
    cat().save.HandOverFocusedField = [this] { setFormulaField(u"FORMULA"_qs, u"Loção Nova"_qs); };

    save();

    EXPECT_EQ(messages(), QStringList{u"Procedimento realizado com sucesso!"_qs});
    EXPECT_EQ(centralRows(u"select FORMULA from FORMULAS"_qs), (std::vector<QStringList>{{u"Loção Nova"_qs}}));
}

TEST_F(FormulaSaveTest, ADuplicateNameIsRefusedIgnoringCaseAndTheCorrectedFormulaIsSaved)
{
    store();
    ASSERT_NO_FATAL_FAILURE(enterNewFormula(u"creme d'Água"_qs));
    s().MayClose = true;
    monitor();
    // Snapshot of the catalogue tables, to prove the refused save wrote nothing.
    const auto before = catalogueSnapshot();

    save();

    EXPECT_EQ(messages(), QStringList{u"Já existe uma fórmula cadastrada com o nome informado!"_qs});
    // The stored Creme D'Água and the new creme d'Água meet in upper case. Á, already upper-case,
    // is left alone, and the quote is doubled in the literal.
    EXPECT_TRUE(central.contains(u"Select UPPER(FORMULA) FORMULA from FORMULAS where UPPER(FORMULA) = "
                                 "'CREME D''ÁGUA'"_qs))
        << central.join(u'\n').toStdString();
    EXPECT_EQ(catalogueSnapshot(), before);
    EXPECT_FALSE(s().MayClose);
    EXPECT_TRUE(stillEntering());
    // The row already carries its final code; the next try allocates it again.
    EXPECT_EQ(dm().Formulas.FieldByName(u"CODIGOFORM"_qs).AsString(), u"12"_qs);

    // The new name bypasses the field rules and keeps its apostrophe. Dialogs are cleared so
    // messages() holds only the second save's text.
    setFormulaField(u"FORMULA"_qs, u"Creme D'Água Forte"_qs);
    p().dialogs().clear();
    save();

    EXPECT_EQ(messages(), QStringList{u"Procedimento realizado com sucesso!"_qs});
    // The retry still takes code 12 and moves all three items under it.
    EXPECT_EQ(centralRows(u"select CODIGOFORM, FORMULA from FORMULAS where CODIGOFORM > 11"_qs),
              (std::vector<QStringList>{{u"12"_qs, u"Creme D'Água Forte"_qs}}));
    EXPECT_EQ(centralRows(u"select count(*) from COMPFORM where CODIGOFORM = 12"_qs),
              (std::vector<QStringList>{{u"3"_qs}}));
}

TEST_F(FormulaSaveTest, AnAlterationKeepsTheStoredItemCodesAndRenamesTheOrderFormulasIgnoringCase)
{
    store();
    ASSERT_NO_FATAL_FAILURE(alterFormula(7));
    // Screen text and record both carry the new name, so they agree whichever one the save reads.
    ui().EditFormula->setText(u"Creme Base D'Ouro"_qs);
    setFormulaField(u"FORMULA"_qs, u"Creme Base D'Ouro"_qs);
    // Stored item 41 changes its quantity to 12, and a new item with provisional code 43 follows.
    dm().CompForm.First();
    dm().CompForm.Edit();
    dm().CompForm.FieldByName(u"QDE"_qs).SetAsInteger(12);
    dm().CompForm.Post();
    appendItems({{u"N1"_qs, u"Mel"_qs}}, 43, 7);
    monitor();

    save();

    EXPECT_EQ(messages(), QStringList{u"Procedimento realizado com sucesso!"_qs});
    // Stored codes 41 and 42 stay. The new item gets 51, the highest stored item code 50 plus one,
    // instead of 43, and keeps the QDE of 3 set by appendItems.
    EXPECT_EQ(centralRows(u"select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE from COMPFORM where CODIGOFORM = 7 order "
                          "by ORDEM"_qs),
              (std::vector<QStringList>{{u"41"_qs, u"7"_qs, u"C1"_qs, u"12"_qs},
                                        {u"42"_qs, u"7"_qs, u"C2"_qs, u"5"_qs},
                                        {u"51"_qs, u"7"_qs, u"N1"_qs, u"3"_qs}}));
    EXPECT_EQ(centralRows(u"select FORMULA from FORMULAS where CODIGOFORM = 7"_qs),
              (std::vector<QStringList>{{u"Creme Base D'Ouro"_qs}}));
    // Only case-insensitive exact matches of Creme Base are renamed: CREME BASE and creme base
    // change, while Creme Base X and the other station's row do not.
    EXPECT_EQ(centralRows(u"select NOMEFORMULA from PEDIFORM order by ESTACAO, NPEDIDO, NFORMULA"_qs),
              (std::vector<QStringList>{
                  {u"Creme Base D'Ouro"_qs}, {u"Creme Base D'Ouro"_qs}, {u"Creme Base X"_qs}, {u"Xarope Teste"_qs}}));
    // The rename runs on the transaction connection, comparing upper-cased names with the name on
    // entry and doubling the quote in the new one.
    EXPECT_TRUE(transaction.contains(u"Update PEDIFORM set NOMEFORMULA = 'Creme Base D''Ouro' where "
                                     "UPPER(NOMEFORMULA) = 'CREME BASE'"_qs))
        << transaction.join(u'\n').toStdString();
    // The new name is checked against the other formulas only, and no formula code is allocated.
    EXPECT_TRUE(central.contains(u"Select UPPER(FORMULA) FORMULA from FORMULAS where UPPER(FORMULA) = "
                                 "'CREME BASE D''OURO' and CODIGOFORM <> 7"_qs))
        << central.join(u'\n').toStdString();
    EXPECT_FALSE(central.contains(u"Select max(CodigoForm) as UltCod from Formulas"_qs));
    EXPECT_FALSE(s().FormulaChangesPending);
}

TEST_F(FormulaSaveTest, RenamingToAnotherFormulasNameIsRefusedWhileChangingTheCaseOfItsOwnIsSaved)
{
    struct Case
    {
        QString name;
        bool stored;
    };
    // XAROPE teste matches formula 9 ignoring case and is refused. CREME BASE is formula 7's own
    // name in another case, which the CODIGOFORM <> 7 clause excludes, so it is saved.
    for (const Case& c : {Case{u"XAROPE teste"_qs, false}, Case{u"CREME BASE"_qs, true}}) {
        SCOPED_TRACE(c.name.toStdString());
        clearCatalogue();
        store();
        ASSERT_NO_FATAL_FAILURE(alterFormula(7));
        ui().EditFormula->setText(c.name);
        setFormulaField(u"FORMULA"_qs, c.name);
        s().MayClose = true;
        const auto before = catalogueSnapshot();

        save();

        if (c.stored) {
            EXPECT_EQ(messages(), QStringList{u"Procedimento realizado com sucesso!"_qs});
            EXPECT_EQ(centralRows(u"select FORMULA from FORMULAS where CODIGOFORM = 7"_qs),
                      (std::vector<QStringList>{{c.name}}));
            // Only the case changed: the order formulas keep theirs.
            EXPECT_EQ(centralRows(u"select NOMEFORMULA from PEDIFORM where NFORMULA < 3 and ESTACAO = '01'"_qs),
                      (std::vector<QStringList>{{u"CREME BASE"_qs}, {u"creme base"_qs}}));
        } else {
            EXPECT_EQ(messages(), QStringList{u"Já existe uma fórmula cadastrada com o nome informado!"_qs});
            EXPECT_EQ(catalogueSnapshot(), before);
            EXPECT_FALSE(s().MayClose);
            EXPECT_TRUE(stillEntering());
        }
    }
}

TEST_F(FormulaSaveTest, ASaveThatFailsLeavesTheDatabaseExactlyAsItWasAndCanBeRepeated)
{
    struct Case
    {
        const char* what;
        bool alter;
        QString name;
        QString message;
        std::function<void()> cause;
        std::function<void()> cure;
    };
    // Returns a closure that copies the name, because it is stored in cases and runs after rename
    // has returned.
    const auto rename = [this](const QString& name) {
        return [this, name] {
            ui().EditFormula->setText(name);
            setFormulaField(u"FORMULA"_qs, name);
        };
    };
    // Each case pairs a way to make the save fail with the change that lets the same entry save. A
    // null cause means the name alone meets a constraint. The queued deletion names a table that
    // does not exist.
    const Case cases[] = {
        {"the server refuses the new formula's row, written after its items", false, u"Recusada"_qs,
         u"Erro ao tentar gravar as informações no banco de dados!"_qs, nullptr, rename(u"Aceita"_qs)},
        {"the server refuses the renaming of the order formulas", true, u"Renomeada"_qs,
         u"Erro ao tentar gravar as informações no banco de dados!"_qs, nullptr, rename(u"Aceita"_qs)},
        {"the server refuses a queued item deletion", false, u"Nova"_qs, u"Falha ao tentar gravar as informações!"_qs,
         [this] { s().PendingStatements->append(u"delete from SEM_TABELA"_qs); },
         [this] { s().PendingStatements->clear(); }},
        {"the transaction connection cannot connect", false, u"Nova"_qs,
         u"Erro ao tentar conectar a base de dados central!"_qs,
         [this] {
             // Throwing from BeforeConnect makes every connect attempt on the transaction
             // connection fail.
             dm().SQLConnection_Transacao.BeforeConnect = [](data::SQLConnection&) {
                 throw std::runtime_error("no connection");
             };
         },
         [this] {
             // Restores the connect step to the one SQLConnection1 uses.
             dm().SQLConnection_Transacao.BeforeConnect = [this](data::SQLConnection&) {
                 dm().SQLConnection1BeforeConnect();
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearCatalogue();
        store();
        if (c.alter) {
            ASSERT_NO_FATAL_FAILURE(alterFormula(7));
            ui().EditFormula->setText(c.name);
            setFormulaField(u"FORMULA"_qs, c.name);
            // The alteration changes the current item's quantity and appends an item, so a failed
            // save has item writes to undo.
            dm().CompForm.Edit();
            dm().CompForm.FieldByName(u"QDE"_qs).SetAsInteger(99);
            dm().CompForm.Post();
            appendItems({{u"N1"_qs, u"Mel"_qs}}, 43, 7);
        } else {
            ASSERT_NO_FATAL_FAILURE(enterNewFormula(c.name));
        }
        if (c.cause)
            c.cause();
        s().MayClose = true;
        const auto before = catalogueSnapshot();

        save();

        EXPECT_EQ(messages(), QStringList{c.message});
        // Whichever step failed, the stored tables match the snapshot and no transaction is left
        // open.
        EXPECT_EQ(catalogueSnapshot(), before);
        EXPECT_FALSE(s().MayClose);
        EXPECT_TRUE(stillEntering());
        EXPECT_FALSE(dm().SQLConnection_Transacao.InTransaction());
        // The entry itself survives the failure: two stored items plus one appended, or the three
        // new ones.
        EXPECT_EQ(dm().CompForm.RecordCount(), 3);

        // Corrected, the same entry is saved whole.
        c.cure();
        p().dialogs().clear();
        save();
        EXPECT_EQ(messages(), QStringList{u"Procedimento realizado com sucesso!"_qs});
        // The code is 7 when altering and 12 for a new formula. Only a new formula adds a row,
        // giving 3 stored plus 1.
        const QString code = c.alter ? u"7"_qs : u"12"_qs;
        EXPECT_EQ(centralRows(u"select count(*) from COMPFORM where CODIGOFORM = "_qs + code),
                  (std::vector<QStringList>{{u"3"_qs}}));
        EXPECT_EQ(centralRows(u"select count(*) from FORMULAS"_qs),
                  (std::vector<QStringList>{{c.alter ? u"3"_qs : u"4"_qs}}));
    }
}

TEST_F(FormulaSaveTest, OfTwoWorkstationsSavingOneNewNameAtOnceOnlyOneStoresIt)
{
    ASSERT_NO_FATAL_FAILURE(enterNewFormula(u"Creme Nova"_qs));
    // The other workstation stores its formula after this one found the name free.
    dm().SQLConnection1.OnStatement = [this](const QString& sql) {
        if (sql == catalogue::LastItemCodeStatement())
            p().executeCentral(u"insert into FORMULAS (CODIGOFORM, FORMULA) values (600, 'CREME NOVA')"_qs);
    };

    save();

    // The write is refused: only row 600 remains, no items are stored, and the screen stays in
    // entry.
    EXPECT_EQ(messages(), QStringList{u"Erro ao tentar gravar as informações no banco de dados!"_qs});
    EXPECT_EQ(centralRows(u"select CODIGOFORM from FORMULAS"_qs), (std::vector<QStringList>{{u"600"_qs}}));
    EXPECT_TRUE(centralRows(u"select * from COMPFORM"_qs).empty());
    EXPECT_TRUE(stillEntering());
}

TEST_F(FormulaSaveTest, ClosingWithYesClosesOnlyWhenTheSaveStoredTheFormula)
{
    struct Case
    {
        const char* what;
        QString name;
        QString use;
        bool itemPanelOpen;
        bool closes;
    };
    // The save is refused for an empty use, fails on the Recusada constraint, is blocked by an
    // open item panel, or stores the formula.
    const Case cases[] = {
        {"the save is refused", u"Loção"_qs, u""_qs, false, false},
        {"the save fails", u"Recusada"_qs, u"Oral"_qs, false, false},
        {"an item panel is open", u"Loção"_qs, u"Oral"_qs, true, false},
        {"the save stores the formula", u"Loção"_qs, u"Oral"_qs, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearCatalogue();
        ASSERT_NO_FATAL_FAILURE(enterNewFormula(c.name, ThreeItems, c.use));
        // An open item panel alone keeps the window open, even though every required field is
        // filled.
        ui().PainelItem->setVisible(c.itemPanelOpen);
        // The close question is answered Yes in advance.
        p().dialogs().answer(true);

        // Closing the window asks whether to save. processEvents lets the close and whatever it
        // triggers run to completion.
        p().window().close();
        p().processEvents();

        ASSERT_EQ(p().dialogs().questions().size(), 1u);
        EXPECT_EQ(p().dialogs().questions()[0].text, u"Deseja Salvar a fórmula \""_qs + c.name + u"\"?"_qs);
        // The window stays visible and the formula pending unless the save stored it. A stored
        // formula is then the only row, since the tables were emptied.
        EXPECT_EQ(p().window().isVisible(), !c.closes);
        EXPECT_EQ(s().NewFormulaPending, !c.closes);
        EXPECT_EQ(centralRows(u"select count(*) from FORMULAS"_qs),
                  (std::vector<QStringList>{{c.closes ? u"1"_qs : u"0"_qs}}));
    }
}

} // namespace
