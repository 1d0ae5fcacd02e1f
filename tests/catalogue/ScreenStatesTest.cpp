/*
 * Checks the screen-state object on its own against a test database, without running the whole
 * program. SetUp stores one formula with an item and one without. Each test then calls the state
 * methods directly and reads the named widgets for visibility, x position and enabled state. The
 * tests cover the item buttons, the editing and browsing button arrangements, locking the formula
 * fields, and filling the lookup combos from the database.
 */
#include "support/CatalogueFixture.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>

using namespace korvante;
using korvante::test::CatalogueTest;

namespace {

class ScreenStatesTest : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        central(u"insert into FORMULAS (CODIGOFORM, FORMULA) values (1, 'Creme Base')"_qs);
        central(u"insert into FORMULAS (CODIGOFORM, FORMULA) values (2, 'Sem Itens')"_qs);
        // Formula 1 has one item and formula 2 has none; the item-button test depends on this
        // difference.
        central(u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, ORDEM, COMPONENTE) "
                u"values (10, 1, 5, 0, 'Ureia')"_qs);
    }

    // The formula on screen with its items, as the details view leaves it.
    void openFormula(int code)
    {
        // Uses the session's formula column list, or every column when that list is empty.
        dm->SQLDS_Formulas.SetCommandText(
            u"Select %1 from FORMULAS where CODIGOFORM = %2"_qs
                .arg(session().FormulaColumns.isEmpty() ? u"*"_qs : session().FormulaColumns)
                .arg(code));
        dm->Formulas.Open();
        dm->SQLDS_CompForm.SetCommandText(u"Select * from COMPFORM where CODIGOFORM = %1 order by ORDEM"_qs.arg(code));
        // CompForm is closed first so it opens with the new statement. Callers close Formulas
        // themselves before opening another code.
        dm->CompForm.Close();
        dm->CompForm.Open();
    }

    struct Arrangement
    {
        bool novo, alterar, excluir;
        // novoLeft is only checked when "Novo Item" is expected to show.
        int novoLeft;
    };
    void expectItemButtons(const Arrangement& expected)
    {
        EXPECT_EQ(shown("btnNovoItem"), expected.novo);
        EXPECT_EQ(shown("btnAlterarItem"), expected.alterar);
        EXPECT_EQ(shown("btnExcluirItem"), expected.excluir);
        if (expected.novo) {
            EXPECT_EQ(named("btnNovoItem").x(), expected.novoLeft);
        }
    }
};

TEST_F(ScreenStatesTest, ItemButtonsFollowTheFormulaAndItsItems)
{
    // Closed formula: nothing, whatever the items hold.
    states.UnlockFormulaFields();
    states.UpdateItemButtons();
    expectItemButtons({false, false, false, 0});

    // A formula with items, fields unlocked: all three at their homes.
    openFormula(1);
    states.UpdateItemButtons();
    // With items and unlocked fields, the three buttons stand at 9, 114 and 219.
    expectItemButtons({true, true, true, 9});
    EXPECT_EQ(named("btnAlterarItem").x(), 114);
    EXPECT_EQ(named("btnExcluirItem").x(), 219);

    // Locked grid: all hidden again, although the formula has items.
    states.LockFormulaFields();
    states.UpdateItemButtons();
    // Locking hides all three even though formula 1 has an item.
    expectItemButtons({false, false, false, 0});

    // A formula without items: "Novo Item" alone, at the place of "Excluir Item".
    dm->Formulas.Close();
    openFormula(2);
    states.UnlockFormulaFields();
    states.UpdateItemButtons();
    // Without items, "Novo Item" alone moves to 219, the place of "Excluir Item".
    expectItemButtons({true, false, false, 219});

    // Back to a formula with items: "Novo Item" returns to its own home.
    dm->Formulas.Close();
    openFormula(1);
    states.UpdateItemButtons();
    expectItemButtons({true, true, true, 9});
}

TEST_F(ScreenStatesTest, EditingAndBrowsingArrangements)
{
    states.SetEditingButtons(true);
    EXPECT_EQ(named("btnSalvar").x(), 9);
    EXPECT_EQ(named("btnCancelar").x(), 126);
    for (const char* name : {"btnSalvar", "btnCancelar", "BitBtn1", "btnSair"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char* name : {"btnAlterar", "btnExcluir", "btnPesquisar", "btnNovo"})
        EXPECT_FALSE(shown(name)) << name;

    states.SetEditingButtons(false);
    EXPECT_EQ(named("btnPesquisar").x(), 9);
    EXPECT_EQ(named("btnNovo").x(), 126);
    // In browsing mode, "Excluir" takes 234, the home of "Salvar", and overlaps "Relatório".
    EXPECT_EQ(named("btnExcluir").x(), 234); // the home of "Salvar", where "Relatório" stands
    EXPECT_EQ(named("btnAlterar").x(), 342);
    for (const char* name : {"btnPesquisar", "btnNovo", "btnExcluir", "BitBtn1", "btnSair"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char* name : {"btnSalvar", "btnCancelar", "btnAlterar"})
        EXPECT_FALSE(shown(name)) << name;

    // "Excluir" lies on top of "Relatório".
    window->show();
    const QPoint centre = named("BitBtn1").geometry().center();
    EXPECT_EQ(window->ui.PainelDeFormulas->childAt(centre), &named("btnExcluir"));

    // "Alterar" keeps the visibility its caller gave it; homes stay those recorded at activation.
    states.SetEditingButtons(true);
    named("btnAlterar").show();
    // Switching back to browsing leaves "Alterar" shown as the test set it. The positions stay
    // those recorded at activation, not the current ones.
    states.SetEditingButtons(false);
    EXPECT_TRUE(shown("btnAlterar"));
    EXPECT_EQ(named("btnSalvar").x(), 9);
    EXPECT_EQ(named("btnExcluir").x(), 234);
    window->hide();
}

TEST_F(ScreenStatesTest, LockAndUnlockSwitchEveryFieldAndTheGridSilently)
{
    ASSERT_FALSE(dm->CompForm.Active());
    QStringList fields;
    for (const QWidget* field : window->ui.formulaFields())
        fields << field->objectName();
    // The formula fields, in this exact order and count of fifteen, are the set that the lock and
    // unlock methods switch.
    EXPECT_EQ(fields,
              (QStringList{u"DBNavigator4"_qs, u"EditFormula"_qs, u"DBUso"_qs, u"DBFormaFar"_qs, u"DBEdit100"_qs,
                           u"DBEdit101"_qs, u"DBGrupo"_qs, u"DBEdit105"_qs, u"DBEdit102"_qs, u"DBEdit103"_qs,
                           u"DBEdit104"_qs, u"DBEditOBS"_qs, u"DBEdit107"_qs, u"EditProced_Manip"_qs, u"DBMemo1"_qs}));

    states.UnlockFormulaFields();
    for (const QWidget* field : window->ui.formulaFields())
        EXPECT_TRUE(field->isEnabled()) << field->objectName().toStdString();
    EXPECT_TRUE(named("GradeCompform").isEnabled());

    states.LockFormulaFields();
    for (const QWidget* field : window->ui.formulaFields())
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
    EXPECT_FALSE(named("GradeCompform").isEnabled());
    // Neither locking nor unlocking shows a message.
    EXPECT_TRUE(scripted.dialogs().messages().isEmpty());
}

TEST_F(ScreenStatesTest, LookupListsComeFromTheDatabaseEveryTime)
{
    auto& formaFar = static_cast<QComboBox&>(named("DBFormaFar"));
    auto& uso = static_cast<QComboBox&>(named("DBUso"));
    auto items = [](const QComboBox& combo) {
        QStringList list;
        for (int i = 0; i < combo.count(); ++i)
            list << combo.itemText(i);
        return list;
    };

    states.FillLookupLists();
    // With empty FORMAFAR and USO tables, both combos end up empty.
    EXPECT_TRUE(items(formaFar).isEmpty());
    EXPECT_TRUE(items(uso).isEmpty());

    central(u"insert into FORMAFAR (FORMAFARMA) values ('Creme')"_qs);
    central(u"insert into FORMAFAR (FORMAFARMA) values ('Cápsula')"_qs);
    central(u"insert into USO (USO) values ('Interno')"_qs);
    central(u"insert into USO (USO) values ('Externo')"_qs);
    states.FillLookupLists();
    EXPECT_EQ(items(formaFar).size(), 2);
    EXPECT_TRUE(items(formaFar).contains(u"Cápsula"_qs));
    // Uses are listed in alphabetical order: "Interno" was inserted first but comes second. For
    // forms, only the count and one entry are checked.
    EXPECT_EQ(items(uso), (QStringList{u"Externo"_qs, u"Interno"_qs}));
    EXPECT_TRUE(scripted.dialogs().messages().isEmpty());

    // Unreachable at the first check: the forms are gone, the uses stay.
    dm->SQLConnection1.release();
    // With the connection released and the central file deleted, refilling clears the forms, keeps
    // the uses and reports CentralConnectionMessage once.
    QFile::remove(db.drive.native(korvante::test::DataSetDatabase::central));
    states.FillLookupLists();
    EXPECT_TRUE(items(formaFar).isEmpty());
    EXPECT_EQ(items(uso), (QStringList{u"Externo"_qs, u"Interno"_qs}));
    EXPECT_EQ(scripted.dialogs().messages(), QStringList{data::CentralConnectionMessage});
}

} // namespace
