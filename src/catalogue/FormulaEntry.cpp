/*
 * Starts a new formula, opens the current one for change and cancels either, keeping the shared
 * CatalogueState and Session flags in step. It also applies the per-control rules while entry is
 * open. Nova opens empty Formulas and CompForm datasets with a WHERE that matches no row, appends
 * a record coded above the highest stored one, and remembers the highest item code. Alterar puts
 * the loaded record into edit and keeps its stored name. Exit handlers write what a control shows
 * into the Formulas record through putIntoRecord, and HandOverFocusedField runs the right handler
 * when no focus move will. Cancelar discards the work, reloads the stored formula when a code
 * remains, and repaints the fields.
 */
#include "catalogue/FormulaEntry.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/FormulaName.h"
#include "catalogue/ScreenStates.h"
#include "controls/Focus.h"
#include "controls/FormFormulasControls.h"
#include "controls/Paint.h"
#include "data/Connections.h"
#include "data/DataModules.h"
#include "data/StatementBuilder.h"
#include "data/dataset/Field.h"
#include "data/qt/FieldLink.h"
#include "platform/Colours.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "session/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace korvante::catalogue {

namespace {

const QString CodeField = QStringLiteral("CODIGOFORM");

// Both the main Return key and the keypad Enter count.
bool isEnter(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// The control the focus goes to from `control` as Tab takes it: the next one in tab order that can take it.
QWidget* nextInTabOrder(QWidget* control)
{
    // Stops when the chain wraps round to control. To take the focus, a control must accept Tab
    // focus, be visible and enabled, have no focus proxy, and sit in the same window.
    for (QWidget* next = control->nextInFocusChain(); next && next != control; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled() && !next->focusProxy() &&
            next->window() == control->window())
            return next;
    }
    return nullptr;
}

} // namespace

QString NewFormulaStatement()
{
    // A comparison with null matches no row in SQL, so this opens the session's FORMULAS columns
    // with no record: an empty set to append to.
    return QStringLiteral("Select ") + session().FormulaColumns +
           QStringLiteral(" from FORMULAS WHERE CODIGOFORM = null");
}

QString StoredFormulaStatement(const QString& code)
{
    return QStringLiteral("Select ") + session().FormulaColumns +
           QStringLiteral(" from FORMULAS where CODIGOFORM = '") + data::LiteralText(code) + QStringLiteral("'");
}

bool FormulaEntry::readHighest(const QString& statement, const QString& column, qint64& highest)
{
    // The formula-code read uses SQLQuery1 and any other statement uses SQLQueryTemp; the query is
    // closed again once the value is read.
    data::SQLQuery& query = statement == HighestFormulaCodeStatement ? DM.SQLQuery1 : DM.SQLQueryTemp;
    query.Close();
    query.SetSQL(statement);
    if (!data::TestConnection(DM.SQLConnection1)) {
        platform::dialogs().message(data::CentralConnectionMessage);
        return false;
    }
    query.Open();
    highest = query.FieldByName(column).AsInteger();
    query.Close();
    return true;
}

void FormulaEntry::btnNovoClick()
{
    Session& s = session();
    if (s.PendingStatements)
        s.PendingStatements->clear();
    screenStates_.UnlockFormulaFields();

    DM.Formulas.Close();
    DM.SQLDS_Formulas.SetCommandText(NewFormulaStatement());
    if (!data::TestConnection(DM.SQLConnection1)) {
        platform::dialogs().message(data::CentralConnectionMessage);
        return;
    }
    DM.Formulas.Open();
    DM.Formulas.Append();

    qint64 highest = 0;
    if (!readHighest(HighestFormulaCodeStatement, QStringLiteral("UltCod"), highest))
        return;
    // The new code lies 100 above the highest stored one, e.g. 4200 gives 4300, and it is posted
    // at once into the appended record.
    state_.NewFormulaCode = std::int32_t(highest + 100);
    DM.Formulas.Edit();
    DM.Formulas.FieldByName(CodeField).SetAsInteger(state_.NewFormulaCode);
    DM.Formulas.Post();

    DM.CompForm.Close();
    DM.SQLDS_CompForm.SetCommandText(NewItemsStatement);
    if (!data::TestConnection(DM.SQLConnection1)) {
        platform::dialogs().message(data::CentralConnectionMessage);
        return;
    }
    DM.CompForm.Open();

    // The flag is set only once both datasets are open; a connection failure above returns with it
    // unchanged.
    s.NewFormulaPending = true;
    // A new formula has no stored name to keep.
    state_.FormulaNameOnEntry = QString();
    screenStates_.UpdateItemButtons();
    screenStates_.SetEditingButtons(true);
    screenStates_.FillLookupLists();

    if (!readHighest(HighestItemCodeStatement, QStringLiteral("UltCodCF"), highest))
        return;
    state_.LastItemCode = std::int32_t(highest);
    controls::focusControl(ui.EditFormula);
}

void FormulaEntry::btnAlterarClick()
{
    Session& s = session();
    if (s.PendingStatements)
        s.PendingStatements->clear();
    // Marks the session as altering a stored formula; Cancelar clears this flag again.
    s.FormulaChangesPending = true;

    screenStates_.SetEditingButtons(true);
    screenStates_.UnlockFormulaFields();
    DM.Formulas.Edit();
    // The orders carry the name as stored; what is typed later, left and typed again must not stand for it.
    state_.FormulaNameOnEntry = DM.Formulas.FieldByName(QStringLiteral("FORMULA")).AsString();
    controls::focusControl(ui.EditFormula);

    screenStates_.UpdateItemButtons();
    screenStates_.FillLookupLists();

    qint64 highest = 0;
    // If the read fails, LastItemCode keeps its earlier value.
    if (readHighest(HighestItemCodeStatement, QStringLiteral("UltCodCF"), highest))
        state_.LastItemCode = std::int32_t(highest);
}

void FormulaEntry::btnCancelarClick()
{
    Session& s = session();
    // Item removals of a cancelled change must never run with a later save or deletion.
    if (s.PendingStatements)
        s.PendingStatements->clear();

    bool discarded = false;
    if (s.NewFormulaPending) {
        // Only memory holds the new formula: a failed save may have left its final code to another
        // workstation's formula, which must stay.
        DM.Formulas.Close();
        DM.CompForm.Close();
        discarded = true;
    } else {
        // Cancel drops the unposted edits of each open dataset, while the record itself stays
        // loaded.
        if (DM.Formulas.Active())
            DM.Formulas.Cancel();
        if (DM.CompForm.Active())
            DM.CompForm.Cancel();
        ui.btnAlterar->show();
        controls::focusControl(ui.EditFormula);
    }

    s.FormulaChangesPending = false;
    screenStates_.SetEditingButtons(false);
    if (discarded) {
        s.NewFormulaPending = false;
        ui.btnExcluir->hide();
    }

    // Read after the branch: for a new formula Formulas is already closed, so the code is empty
    // and both datasets stay closed.
    state_.ReturnFormulaCode = DM.Formulas.Active() ? DM.Formulas.FieldByName(CodeField).AsString() : QString();
    const QString returnCode = state_.ReturnFormulaCode.text();
    // A code made only of spaces counts as none. Otherwise the formula is read again from the
    // database, so the screen shows what is stored rather than what was cancelled.
    if (!QString(returnCode).remove(u' ').isEmpty()) {
        DM.Formulas.Close();
        DM.SQLDS_Formulas.SetCommandText(StoredFormulaStatement(returnCode));
        if (!data::TestConnection(DM.SQLConnection1)) {
            platform::dialogs().message(data::CentralConnectionMessage);
            return;
        }
        DM.Formulas.Open();
    } else {
        DM.Formulas.Close();
        DM.CompForm.Close();
    }
    // Cleared once used.
    state_.ReturnFormulaCode = QString();

    screenStates_.LockFormulaFields();
    screenStates_.UpdateItemButtons();
    // The required-field markers and the entry fields' highlight go, as they would after leaving
    // each field.
    for (QLabel* marker : {ui.lblObrig1, ui.lblObrig2, ui.lblObrig3, ui.lblObrig4, ui.lblObrig5})
        marker->hide();
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui.GradeCompform, ui.DBGrupo, ui.DBFormaFar, ui.EditFormula, ui.DBUso})
        controls::paintControl(control, platform::clWhite);
}

bool FormulaEntry::EntryKeyPress(QWidget* control, const QKeyEvent& key)
{
    if (!isEnter(key))
        return false;
    // With no control to move to, the key is still taken and the focus stays where it is.
    if (QWidget* next = nextInTabOrder(control))
        next->setFocus(Qt::TabFocusReason);
    return true;
}

void FormulaEntry::PaintFocused(QWidget* control)
{
    controls::paintControl(control, platform::clInfoBk);
}

void FormulaEntry::PaintLeft(QWidget* control)
{
    controls::paintControl(control, platform::clWhite);
}

void FormulaEntry::putIntoRecord(const QString& fieldName, const QString& text)
{
    data::ClientDataSet& formulas = DM.Formulas;
    // A closed or read-only record is left alone.
    if (!formulas.Active() || formulas.ReadOnly())
        return;
    data::Field& field = formulas.FieldByName(fieldName);
    // An unchanged value writes nothing, so leaving a field without typing does not put the record
    // into edit.
    if (field.AsString() == text)
        return;
    formulas.Edit();
    field.SetAsString(text);
}

void FormulaEntry::EditFormulaExit()
{
    // A character the field cannot take is refused by the field's binding, once, with the focus given back.
    if (data::UnwritableCharacterMessage(ui.EditFormula->text()).isEmpty())
        putIntoRecord(QStringLiteral("FORMULA"), NormalizeFormulaName(ui.EditFormula->text()));
    // The field is repainted even when its text was refused.
    PaintLeft(ui.EditFormula);
}

void FormulaEntry::DBEdit103Exit()
{
    // Same character check as the name; the unit is stored in lower-case ASCII.
    if (data::UnwritableCharacterMessage(ui.DBEdit103->text()).isEmpty())
        putIntoRecord(QStringLiteral("UNIDADE"), platform::lowerAscii(ui.DBEdit103->text()));
}

void FormulaEntry::ListCheckExit(QComboBox* combo, const QString& fieldName)
{
    const QString text = combo->currentText();
    // Matches without regard to ASCII case; e.g. a typed "comprimido" against a listed
    // "Comprimido" writes and shows the listed spelling.
    if (!text.isEmpty()) {
        const QString wanted = platform::upperAscii(text);
        for (int i = 0; i < combo->count(); ++i) {
            if (platform::upperAscii(combo->itemText(i)) == wanted) {
                putIntoRecord(fieldName, combo->itemText(i));
                combo->setEditText(combo->itemText(i));
                PaintLeft(combo);
                return;
            }
        }
    }
    // With no match, or nothing typed, both the field and the text are cleared.
    putIntoRecord(fieldName, QString());
    combo->setEditText(QString());
    // Leaving for "Salvar" (which marks the empty combo) or "Cancelar" is always allowed, a combo whose list was
    // never loaded could never be left, and a refused field taking its focus back must have it.
    QWidget* going = QApplication::focusWidget();
    if (going == ui.btnSalvar || going == ui.btnCancelar || combo->count() == 0 ||
        data::FieldLink::isTakingFocusBack()) {
        PaintLeft(combo);
        return;
    }
    // Otherwise the focus is pulled back, keeping the focused ground, until a listed value is
    // chosen or the text is left empty for one of the cases above.
    combo->setFocus(Qt::OtherFocusReason);
}

void FormulaEntry::DBEdit105Enter()
{
    PaintFocused(ui.DBEdit105);
    // Opens the validity menu just under the field's lower left corner as the field gets the
    // focus.
    ui.PopupMenu1->popup(ui.DBEdit105->mapToGlobal(QPoint(0, ui.DBEdit105->height())));
}

void FormulaEntry::ValidityChosen(const QString& text)
{
    // Written without comparing to the current value, so each choice puts the record into edit.
    if (!DM.Formulas.Active() || DM.Formulas.ReadOnly())
        return;
    DM.Formulas.Edit();
    DM.Formulas.FieldByName(QStringLiteral("VALIDADE")).SetAsString(text);
}

void FormulaEntry::HandOverFocusedField()
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return;
    // An editable combo's focus can sit in a child editor, hence isAncestorOf; the first control
    // that holds the focus decides which exit rule runs.
    auto holds = [focused](QWidget* control) { return focused == control || control->isAncestorOf(focused); };
    if (holds(ui.EditFormula))
        EditFormulaExit();
    else if (holds(ui.DBEdit103))
        DBEdit103Exit();
    else if (holds(ui.DBUso))
        ListCheckExit(ui.DBUso, QStringLiteral("USO"));
    else if (holds(ui.DBFormaFar))
        ListCheckExit(ui.DBFormaFar, QStringLiteral("FORMAFARMA"));
    else if (holds(ui.DBGrupo))
        ListCheckExit(ui.DBGrupo, QStringLiteral("GRUPO"));
}

} // namespace korvante::catalogue
