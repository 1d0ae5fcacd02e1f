#include "ScreenStates.h"

#include "Connections.h"
#include "Controls.h"
#include "Dialogs.h"
#include "Session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QWidget>

namespace korvante::catalogue {

using platform::control;

const char* const ScreenStates::FormulaFieldNames[15] = {
    "DBNavigator4", "EditFormula", "DBUso",     "DBFormaFar", "DBEdit100", "DBEdit101",        "DBGrupo", "DBEdit105",
    "DBEdit102",    "DBEdit103",   "DBEdit104", "DBEditOBS",  "DBEdit107", "EditProced_Manip", "DBMemo1"};

int ScreenStates::homeLeft(const char* button) const
{
    const auto& homes = session().HomeLeft;
    const auto found = homes.find(QLatin1String(button));
    // Before activation has recorded the homes, a button's home is where it stands.
    return found != homes.end() ? found->second : control<QWidget>(window_, button).x();
}

namespace {

void moveTo(QWidget& widget, int left)
{
    widget.move(left, widget.y());
}

} // namespace

void ScreenStates::UpdateItemButtons()
{
    auto& novo = control<QWidget>(window_, "btnNovoItem");
    auto& excluir = control<QWidget>(window_, "btnExcluirItem");
    auto& alterar = control<QWidget>(window_, "btnAlterarItem");
    auto& grid = control<QWidget>(window_, "GradeCompform");

    if (!DM.Formulas.Active() || !grid.isEnabled() || DM.Formulas.IsEmpty()) {
        novo.hide();
        excluir.hide();
        alterar.hide();
        return;
    }
    if (DM.CompForm.Active() && !DM.CompForm.IsEmpty()) {
        novo.show();
        excluir.show();
        alterar.show();
        moveTo(excluir, homeLeft("btnExcluirItem"));
        moveTo(novo, homeLeft("btnNovoItem"));
        moveTo(alterar, homeLeft("btnAlterarItem"));
        return;
    }
    // A formula without items: the only item button stands at the right-hand item position.
    novo.show();
    excluir.hide();
    alterar.hide();
    moveTo(novo, homeLeft("btnExcluirItem"));
}

void ScreenStates::SetEditingButtons(bool editing)
{
    auto& salvar = control<QWidget>(window_, "btnSalvar");
    auto& cancelar = control<QWidget>(window_, "btnCancelar");
    auto& pesquisar = control<QWidget>(window_, "btnPesquisar");
    auto& novo = control<QWidget>(window_, "btnNovo");
    auto& alterar = control<QWidget>(window_, "btnAlterar");
    auto& excluir = control<QWidget>(window_, "btnExcluir");

    if (editing) {
        moveTo(salvar, homeLeft("btnPesquisar"));
        moveTo(cancelar, homeLeft("btnNovo"));
        cancelar.show();
        salvar.show();
        alterar.hide();
        excluir.hide();
        pesquisar.hide();
        novo.hide();
        return;
    }
    moveTo(pesquisar, homeLeft("btnPesquisar"));
    moveTo(novo, homeLeft("btnNovo"));
    moveTo(excluir, homeLeft("btnSalvar"));
    moveTo(alterar, homeLeft("btnExcluir"));
    cancelar.hide();
    salvar.hide();
    pesquisar.show();
    novo.show();
    excluir.show(); // created after "Relatório", so it covers it
}

void ScreenStates::setFieldsEnabled(bool enabled)
{
    for (const char* name : FormulaFieldNames)
        control<QWidget>(window_, name).setEnabled(enabled);
}

void ScreenStates::LockFormulaFields()
{
    setFieldsEnabled(false);
    try {
        DM.CompForm.Refresh();
    } catch (const std::exception&) {
        // A closed item list has nothing to refresh.
    }
    control<QWidget>(window_, "GradeCompform").setEnabled(false);
}

void ScreenStates::UnlockFormulaFields()
{
    setFieldsEnabled(true);
    control<QWidget>(window_, "GradeCompform").setEnabled(true);
    try {
        DM.CompForm.Refresh();
        window_.repaint();
    } catch (const std::exception&) {
        // A closed item list has nothing to refresh; the repaint waits for the next paint.
    }
    QApplication::processEvents();
}

void ScreenStates::FillLookupLists()
{
    auto& formaFar = control<QComboBox>(window_, "DBFormaFar");
    auto& uso = control<QComboBox>(window_, "DBUso");

    // Clearing the list must not clear what the combo shows of the record.
    auto clearKeepingText = [](QComboBox& combo) {
        const QString text = combo.currentText();
        combo.clear();
        combo.setEditText(text);
    };
    auto appendKeepingText = [](QComboBox& combo, const QString& item) {
        const QString text = combo.currentText();
        combo.addItem(item);
        combo.setEditText(text);
    };

    // Each list is read after its own connection test; a failed test stops there.
    auto fill = [&](QComboBox& combo, data::ClientDataSet& list, const QString& field) {
        clearKeepingText(combo);
        if (!data::TestConnection(DM.SQLConnection1)) {
            platform::dialogs().message(data::CentralConnectionMessage);
            return false;
        }
        list.Open();
        for (list.First(); !list.Eof(); list.Next())
            appendKeepingText(combo, list.FieldByName(field).AsString());
        list.Close();
        return true;
    };
    if (fill(formaFar, DM.FormaFar, QStringLiteral("FormaFarma")))
        fill(uso, DM.USO, QStringLiteral("Uso"));
}

} // namespace korvante::catalogue
