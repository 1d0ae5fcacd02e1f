/*
 * Runs the item panel of the formula screen over the CompForm items. Altering opens the panel,
 * loads the unit list and puts the current item in edit, with the screen's save, cancel and exit
 * buttons disabled. Confirming checks the quantity and unit the controls show, then posts the
 * item, and cancelling drops the edit. Both buttons, and the focus leaving the panel, go through
 * PainelItemExit, which re-enables those buttons and clears the markers. Deletion removes the item
 * in memory and, for an item already stored under its formula, queues a DELETE in the session's
 * pending statements.
 */
#include "items/ItemEntry.h"

#include "catalogue/ScreenStates.h"
#include "controls/Focus.h"
#include "controls/FormFormulasControls.h"
#include "controls/Paint.h"
#include "data/Connections.h"
#include "data/DataModules.h"
#include "data/StatementBuilder.h"
#include "items/ItemSearch.h"
#include "platform/Colours.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "session/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvante::items {

namespace {

const QString ItemTable = QStringLiteral("COMPFORM");
constexpr std::uint32_t PaleYellow = 0xD2FFFF; // red 255, green 255, blue 210

bool isEnter(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

QString withoutBlanks(QString text)
{
    return text.remove(u' ');
}

QString trimmedRight(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

} // namespace

// True lets the key through. With text "1," a second comma is refused but a full stop is accepted,
// since only the last character is compared; any other character, a minus sign included, is
// refused.
bool AcceptNumericKey(QChar key, const QString& text)
{
    if (key == QChar(8))
        return true;
    if (key >= u'0' && key <= u'9')
        return true;
    if (key == u',' || key == u'.')
        return !text.endsWith(key);
    return false;
}

QString DeleteItemStatement(const QString& keyCondition)
{
    return QStringLiteral("Delete from COMPFORM where ") + keyCondition + QStringLiteral(";");
}

void ItemEntry::openItemPanel(const QString& caption)
{
    // The panel is placed at a fixed position and size and raised above its siblings each time it
    // opens.
    ui.PainelItem->setGeometry(206, 148, 386, 209);
    ui.PainelCabecalhoItem->setText(caption);
    ui.PainelItem->show();
    ui.PainelItem->raise();
}

void ItemEntry::btnAlterarItemClick()
{
    // Nothing happens while the item panel or the item search panel is open, so only one item
    // action runs at a time.
    if (!ui.PainelItem->isHidden() || !ui.Painel_Pesquisa_Item->isHidden())
        return;
    // Editing an empty item list would start a new item.
    if (!DM.CompForm.Active() || DM.CompForm.IsEmpty())
        return;
    openItemPanel(QStringLiteral("Alterar Item"));

    // The filter is cleared and the dataset closed before its statement changes, so reopening
    // loads every unit the statement returns.
    DM.CDS_SQLQuery1.SetFiltered(false);
    DM.CDS_SQLQuery1.Close();
    DM.SQLQuery1.SetSQL(UnitsStatement);
    if (!data::TestConnection(DM.SQLConnection1)) {
        platform::dialogs().message(data::CentralConnectionMessage);
        return;
    }
    DM.CDS_SQLQuery1.Open();
    QStringList units;
    for (DM.CDS_SQLQuery1.First(); !DM.CDS_SQLQuery1.Eof(); DM.CDS_SQLQuery1.Next())
        units << DM.CDS_SQLQuery1.FieldByName(QStringLiteral("Unidade")).AsString();
    SetUnitList(ui.dbcbbUNID, units);
    DM.CDS_SQLQuery1.Close();

    // Locking refreshes the items, which would end an edit begun before it.
    screenStates_.LockFormulaFields();
    DM.CompForm.Edit();
    // These stay disabled until PainelItemExit re-enables them, so the formula cannot be saved,
    // cancelled or left while an item edit is open.
    ui.btnSalvar->setEnabled(false);
    ui.btnCancelar->setEnabled(false);
    ui.btnSair->setEnabled(false);
    controls::focusControl(ui.DBEditQde);
}

QString ItemEntry::keyCondition()
{
    data::StatementBuilder builder(DM);
    // Only fields whose upper-cased name is among the key columns of COMPFORM join the condition.
    const QStringList key = builder.PrimaryKeyColumns(ItemTable, DM.SQLConnection1);
    QString condition;
    data::ClientDataSet& items = DM.CompForm;
    for (int i = 0; i < items.FieldCount(); ++i) {
        const data::Field& field = items.Fields(i);
        const QString column = platform::upperAscii(field.FieldName());
        if (key.contains(column))
            condition += QStringLiteral("(") + column + QStringLiteral(" = ") + data::KeyLiteral(field) +
                         QStringLiteral(") AND");
    }
    // Removes the last "AND": "(A = a) AND(B = b) AND" becomes "(A = a) AND(B = b) ". When no
    // field matched a key column the condition stays empty.
    condition.chop(3);
    return condition;
}

bool ItemEntry::storedItem(const QString& condition, bool& unreachable)
{
    data::SQLQuery& query = DM.SQLQueryTemp;
    query.Close();
    query.SetSQL(QStringLiteral("Select CODIGOFORM from COMPFORM where ") + condition);
    if (!data::TestConnection(DM.SQLConnection1)) {
        platform::dialogs().message(data::CentralConnectionMessage);
        unreachable = true;
        return false;
    }
    query.Open();
    const QString formula = DM.CompForm.FieldByName(QStringLiteral("CODIGOFORM")).AsString();
    // Stored means a row answers the key and its CODIGOFORM equals the current item's, both
    // without trailing blanks; a row under another formula counts as not stored.
    const bool stored = !query.IsEmpty() && trimmedRight(query.Fields(0).AsString()) == trimmedRight(formula);
    query.Close();
    return stored;
}

void ItemEntry::btnExcluirItemClick()
{
    if (!ui.PainelItem->isHidden() || !ui.Painel_Pesquisa_Item->isHidden())
        return;
    data::ClientDataSet& items = DM.CompForm;
    if (!items.Active() || items.IsEmpty()) {
        screenStates_.UpdateItemButtons();
        return;
    }
    platform::Dialogs& dialogs = platform::dialogs();
    Session& s = session();
    const QString component = items.FieldByName(QStringLiteral("COMPONENTE")).AsString();
    if (dialogs.ask(QStringLiteral("Confirma a exclusão do componente \"") + component + QStringLiteral("\"?"),
                    QStringLiteral("Exclusão"))) {
        // An item added since entry began exists in memory only: its code may belong, once saved, to another
        // item, which a queued delete would then remove.
        QString condition;
        bool stored = false;
        bool refused = false;
        if (!s.NewFormulaPending) {
            // Without its key the removal could not be queued, and an empty condition fails every later save.
            condition = keyCondition();
            bool unreachable = false;
            if (condition.isEmpty())
                refused = true;
            else
                stored = storedItem(condition, unreachable);
            // An unreachable database refuses too, so nothing is removed that could not be
            // checked.
            refused = refused || unreachable;
        }
        if (!refused) {
            bool deleted = false;
            // If Edit or Delete throws, the edit is cancelled, a failure of that cancel is
            // ignored, and the item stays with an error message.
            try {
                items.Edit();
                items.Delete();
                deleted = true;
            } catch (const std::exception&) {
                try {
                    items.Cancel();
                } catch (const std::exception&) {
                }
                dialogs.message(QStringLiteral("Erro ao tentar deletar \"") + component + QStringLiteral("\"!"));
            }
            // A delete is queued only after the in-memory removal succeeded and only for a stored
            // item; the pending list is created on first use.
            if (deleted && stored) {
                if (!s.PendingStatements)
                    s.PendingStatements.emplace();
                s.PendingStatements->append(DeleteItemStatement(condition));
            }
        }
    }
    // Runs on every path past the panel check, refusals and declined confirmations included.
    screenStates_.UpdateItemButtons();
}

void ItemEntry::btnSalvarItemClick()
{
    ui.lblObrig6->hide();
    ui.lblObrig7->hide();
    int missing = 0;
    // What the controls show: typing reaches the item only when the focus leaves them.
    const auto check = [&missing](QWidget* control, const QString& text, QLabel* marker) {
        // Empty or blanks only counts as missing. Markers are numbered in the order found, so a
        // blank unit alone shows "1" on lblObrig7.
        if (withoutBlanks(text).isEmpty()) {
            controls::paintControl(control, PaleYellow);
            marker->setText(QString::number(++missing));
            marker->show();
        } else {
            controls::paintControl(control, platform::clWhite);
        }
    };
    check(ui.DBEditQde, ui.DBEditQde->text(), ui.lblObrig6);
    check(ui.dbcbbUNID, ui.dbcbbUNID->currentText(), ui.lblObrig7);
    if (missing > 0) {
        platform::dialogs().message(RequiredFieldsMessage);
        return;
    }

    screenStates_.UnlockFormulaFields();
    data::ClientDataSet& items = DM.CompForm;
    items.Edit();
    // Only a unit of exactly "qsp", compared case-sensitively, sets ORDEM to 99 before the post.
    if (items.FieldByName(QStringLiteral("UNID")).AsString() == QLatin1String("qsp"))
        items.FieldByName(QStringLiteral("ORDEM")).SetAsInteger(99);
    items.Post();

    ui.PainelItem->hide();
    // Leaving the panel restores the screen also when the focus was not in it.
    PainelItemExit();
    screenStates_.UpdateItemButtons();
    // After a confirmed item, control passes on to the item search's new-item action.
    search_.btnNovoItemClick();
}

void ItemEntry::btn4Click()
{
    // Discards the changes of the edit begun in btnAlterarItemClick.
    DM.CompForm.Cancel();
    ui.PainelItem->hide();
    // Leaving the panel restores the screen also when the focus was not in it.
    PainelItemExit();
}

void ItemEntry::PainelItemExit()
{
    screenStates_.UnlockFormulaFields();
    ui.btnSalvar->setEnabled(true);
    ui.btnCancelar->setEnabled(true);
    ui.btnSair->setEnabled(true);
    ui.lblObrig6->hide();
    ui.lblObrig7->hide();
    controls::paintControl(ui.dbcbbUNID, platform::clWhite);
    controls::paintControl(ui.DBEditQde, platform::clWhite);
}

bool ItemEntry::DBEditQdeKeyDown(const QKeyEvent& key)
{
    // Editing and navigation keys return false so the edit handles them as usual; Enter gets
    // through here and DBEditQdeKeyPress moves it on.
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return false;
    default:
        break;
    }
    // Any Ctrl, Alt or Meta combination is taken, which blocks Ctrl+V and other shortcuts that
    // could insert text past the character rule.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    // A character goes on to the character rule; a key that types nothing does nothing here.
    return key.text().isEmpty();
}

bool ItemEntry::DBEditQdeKeyPress(const QKeyEvent& key)
{
    if (DBEditQdeKeyDown(key))
        return true;
    if (isEnter(key)) {
        ui.dbcbbUNID->setFocus();
        return true;
    }
    const QString text = key.text();
    // Keys the edit handles itself pass untouched; otherwise only the first typed character is
    // checked against the text before it.
    if (text.isEmpty() || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete || key.key() == Qt::Key_Tab ||
        key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Escape)
        return false;
    // True refuses the character: with text "12" a comma is accepted, with "12," a second comma is
    // refused.
    return !AcceptNumericKey(text.at(0), ui.DBEditQde->text());
}

void ItemEntry::DBEditQdeExit()
{
    // Only a move to another field or to "Confirma" checks the quantity: "Cancelar" leaves it as it is, and a
    // panel already gone has nothing to check.
    if (ui.PainelItem->isHidden() || QApplication::focusWidget() == ui.btn4)
        return;
    // The focus is pulled back before the message, so the quantity stays the field to correct.
    if (ui.DBEditQde->text().isEmpty()) {
        ui.DBEditQde->setFocus();
        platform::dialogs().message(QuantityBlankMessage);
    }
}

bool ItemEntry::dbcbbUNIDKeyPress(const QKeyEvent& key)
{
    // Enter walks from quantity to unit, then to price, then to the confirm button.
    if (!isEnter(key))
        return false;
    ui.DBEditPreco->setFocus();
    return true;
}

bool ItemEntry::DBEditPrecoKeyPress(const QKeyEvent& key)
{
    if (!isEnter(key))
        return false;
    ui.btnSalvarItem->setFocus();
    return true;
}

void ItemEntry::PanelControlExit(QWidget* control)
{
    // The quantity check runs first; the panel's exit runs only when the new focus lies outside
    // the panel, and not when no widget has focus.
    if (control == ui.DBEditQde)
        DBEditQdeExit();
    QWidget* now = QApplication::focusWidget();
    if (now && !ui.PainelItem->isAncestorOf(now))
        PainelItemExit();
}

} // namespace korvante::items
