#include "catalogue/ScreenStates.h"

#include "controls/FormFormulasControls.h"
#include "data/Connections.h"
#include "platform/Dialogs.h"
#include "session/Session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

namespace korvante::catalogue {

int ScreenStates::homeLeft(const QWidget* button) const
{
    const auto& homes = session().HomeLeft;
    const auto found = homes.find(button->objectName());
    // Before activation has recorded the homes, a button's home is where it stands.
    return found != homes.end() ? found->second : button->x();
}

namespace {

void moveTo(QWidget& widget, int left)
{
    widget.move(left, widget.y());
}

} // namespace

void ScreenStates::UpdateItemButtons()
{
    auto& novo = *ui.btnNovoItem;
    auto& excluir = *ui.btnExcluirItem;
    auto& alterar = *ui.btnAlterarItem;
    auto& grid = *ui.GradeCompform;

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
        moveTo(excluir, homeLeft(ui.btnExcluirItem));
        moveTo(novo, homeLeft(ui.btnNovoItem));
        moveTo(alterar, homeLeft(ui.btnAlterarItem));
        return;
    }
    // A formula without items: the only item button stands at the right-hand item position.
    novo.show();
    excluir.hide();
    alterar.hide();
    moveTo(novo, homeLeft(ui.btnExcluirItem));
}

void ScreenStates::SetEditingButtons(bool editing)
{
    auto& salvar = *ui.btnSalvar;
    auto& cancelar = *ui.btnCancelar;
    auto& pesquisar = *ui.btnPesquisar;
    auto& novo = *ui.btnNovo;
    auto& alterar = *ui.btnAlterar;
    auto& excluir = *ui.btnExcluir;

    // A listing closes the formulas and would throw away the one being entered.
    ui.BitBtn1->setEnabled(!editing);
    if (editing) {
        moveTo(salvar, homeLeft(ui.btnPesquisar));
        moveTo(cancelar, homeLeft(ui.btnNovo));
        cancelar.show();
        salvar.show();
        alterar.hide();
        excluir.hide();
        pesquisar.hide();
        novo.hide();
        return;
    }
    moveTo(pesquisar, homeLeft(ui.btnPesquisar));
    moveTo(novo, homeLeft(ui.btnNovo));
    moveTo(excluir, homeLeft(ui.btnSalvar));
    moveTo(alterar, homeLeft(ui.btnExcluir));
    cancelar.hide();
    salvar.hide();
    pesquisar.show();
    novo.show();
    excluir.show(); // created after "Relatório", so it covers it
}

void ScreenStates::setFieldsEnabled(bool enabled)
{
    if (!enabled) {
        // A field disabled with the focus hands it to the next field, whose Enter handler would run, down the
        // whole row (the procedure memos then start editing the formula): the locked row keeps no focus.
        QWidget* focused = QApplication::focusWidget();
        for (QWidget* field : ui.formulaFields()) {
            if (focused && (focused == field || field->isAncestorOf(focused))) {
                focused->clearFocus();
                break;
            }
        }
    }
    for (QWidget* field : ui.formulaFields())
        field->setEnabled(enabled);
}

void ScreenStates::LockFormulaFields()
{
    setFieldsEnabled(false);
    try {
        DM.CompForm.Refresh();
    } catch (const std::exception&) {
        // A closed item list has nothing to refresh.
    }
    ui.GradeCompform->setEnabled(false);
}

void ScreenStates::UnlockFormulaFields()
{
    setFieldsEnabled(true);
    ui.GradeCompform->setEnabled(true);
    try {
        DM.CompForm.Refresh();
        ui.FormFormulas->repaint();
    } catch (const std::exception&) {
        // A closed item list has nothing to refresh; the repaint waits for the next paint.
    }
    QApplication::processEvents();
}

void ScreenStates::FillLookupLists()
{
    auto& formaFar = *ui.DBFormaFar;
    auto& uso = *ui.DBUso;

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
