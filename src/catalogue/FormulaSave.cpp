/*
 * Saves the formula on screen together with its items into the central database. The button
 * handler first lets the focused field hand over its text, then `save` runs a fixed chain of
 * steps: check the required fields, take a new formula code for a new formula, check that the name
 * is free, take codes for the items not yet stored, and write it all. The write takes place in one
 * transaction on the transaction connection. The codes taken along the way live in `state_` and
 * `newItemCodes_`, and `write` reads them back to tell new rows from stored ones. Only a committed
 * write returns the screen to browsing and keeps the caller's `MayClose`.
 */
#include "catalogue/FormulaSave.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/ScreenStates.h"
#include "controls/FormFormulasControls.h"
#include "controls/Paint.h"
#include "data/Connections.h"
#include "data/DataModules.h"
#include "data/GroupedWrite.h"
#include "data/StatementBuilder.h"
#include "platform/Colours.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "session/Session.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace korvante::catalogue {

namespace {

// Field names here are plain ASCII, so a Latin-1 conversion gives them unchanged.
QString field(const char* name)
{
    return QString::fromLatin1(name);
}

// Only the space character is removed, so a value made only of spaces counts as empty.
QString withoutBlanks(QString text)
{
    return text.remove(u' ');
}

} // namespace

QString LastFormulaCodeStatement()
{
    return QStringLiteral("Select max(CodigoForm) as UltCod from Formulas");
}

// Both sides compare upper-cased: the server's UPPER on the stored name, and `upperAscii` on the
// typed one. `exceptCode` is appended as the caller formatted it.
QString DuplicateNameStatement(const QString& name, const QString& exceptCode)
{
    QString statement = QStringLiteral("Select UPPER(FORMULA) FORMULA from FORMULAS where UPPER(FORMULA) = '") +
                        data::LiteralText(platform::upperAscii(name)) + QStringLiteral("'");
    if (!exceptCode.isEmpty())
        statement += QStringLiteral(" and CODIGOFORM <> ") + exceptCode;
    return statement;
}

QString LastItemCodeStatement()
{
    return QStringLiteral("Select max(CodigoCF) as UltCodCF from CompForm");
}

// Yields a row only when this item code is already stored under this very formula.
QString StoredItemStatement(const QString& itemCode, const QString& formulaCode)
{
    return QStringLiteral("Select CODIGOCF from COMPFORM where CODIGOCF = '") + data::LiteralText(itemCode) +
           QStringLiteral("' and CODIGOFORM = '") + data::LiteralText(formulaCode) + QStringLiteral("'");
}

// Orders refer to a formula by its name text, so a rename must rewrite them. The old name is
// matched whatever its case.
QString RenameOrderFormulasStatement(const QString& newName, const QString& oldName)
{
    return QStringLiteral("Update PEDIFORM set NOMEFORMULA = '") + data::LiteralText(newName) +
           QStringLiteral("' where UPPER(NOMEFORMULA) = '") + data::LiteralText(platform::upperAscii(oldName)) +
           QStringLiteral("'");
}

// The caller's `MayClose` is set back only after a successful save.
void FormulaSave::btnSalvarClick()
{
    Session& s = session();
    const bool mayClose = s.MayClose;
    // Whatever ends this save before the formula is stored (a refusal, a failure, an error) leaves it false.
    s.MayClose = false;
    // Runs before any check, so that a field still being edited is already in the dataset when it
    // is validated and written.
    if (HandOverFocusedField)
        HandOverFocusedField();
    if (save())
        s.MayClose = mayClose;
}

bool FormulaSave::save()
{
    hideRequiredMarkers();
    // While the item panel or the item search is open, the save stops here without a message.
    if (!ui.PainelItem->isHidden() || !ui.Painel_Pesquisa_Item->isHidden())
        return false;
    if (!requiredFieldsComplete())
        return false;
    // The formula code comes before the item step because `allocateItemCodes` stamps each new item
    // with `CODIGOFORM`.
    if (session().NewFormulaPending && !allocateFormulaCode())
        return false;
    if (!nameIsFree())
        return false;
    if (!allocateItemCodes())
        return false;
    const bool stored = write();
    if (stored)
        returnToBrowsing();
    hideRequiredMarkers();
    return stored;
}

void FormulaSave::hideRequiredMarkers()
{
    for (QLabel* label : {ui.lblObrig1, ui.lblObrig2, ui.lblObrig3, ui.lblObrig4, ui.lblObrig5})
        label->hide();
}

bool FormulaSave::requiredFieldsComplete()
{
    // A null `field` means the check is on the items grid rather than on a formula column.
    struct Required
    {
        const char* field; // none: the items
        QWidget* control;
        QLabel* label;
    };
    const Required required[] = {
        {"FORMULA", ui.EditFormula, ui.lblObrig1},   {"USO", ui.DBUso, ui.lblObrig2},
        {"FORMAFARMA", ui.DBFormaFar, ui.lblObrig3}, {"GRUPO", ui.DBGrupo, ui.lblObrig4},
        {nullptr, ui.GradeCompform, ui.lblObrig5},
    };
    int missing = 0;
    for (const Required& r : required) {
        // The items count as missing when their dataset is closed as well as when it is empty.
        const bool empty = r.field ? withoutBlanks(DM.Formulas.FieldByName(field(r.field)).AsString()).isEmpty()
                                   : !DM.CompForm.Active() || DM.CompForm.IsEmpty();
        // A complete field is painted white, which clears the highlight left by an earlier failed
        // attempt.
        if (!empty) {
            controls::paintControl(r.control, platform::clWhite);
            continue;
        }
        // The labels are numbered in the order the fields are missing. If only USO and GRUPO are
        // empty, `lblObrig2` shows "1" and `lblObrig4` shows "2".
        ++missing;
        r.label->setText(QString::number(missing));
        r.label->show();
        controls::paintControl(r.control, platform::clRequiredMissing);
    }
    if (missing == 0)
        return true;
    platform::dialogs().message(RequiredFieldsMessage);
    return false;
}

bool FormulaSave::allocateFormulaCode()
{
    data::SQLQuery& query = DM.SQLQuery1;
    query.Close();
    query.SetSQL(LastFormulaCodeStatement());
    if (!data::TestConnection(DM.SQLConnection1)) {
        platform::dialogs().message(data::CentralConnectionMessage);
        return false;
    }
    {
        // `CloseOnExit` closes the query when this block ends, and also when `Open` or the read
        // throws.
        data::CloseOnExit closeQuery(query);
        query.Open();
        state_.NewFormulaCode = std::int32_t(query.FieldByName(field("UltCod")).AsInteger());
    }
    // The next code is the highest stored code plus one. With a stored maximum of 57, the new
    // formula gets 58.
    ++state_.NewFormulaCode;

    // `Post` stores the code only in the client dataset; the database sees it when `write` runs.
    DM.Formulas.Edit();
    DM.Formulas.FieldByName(field("CODIGOFORM")).SetAsInteger(state_.NewFormulaCode);
    DM.Formulas.Post();
    return true;
}

bool FormulaSave::nameIsFree()
{
    const Session& s = session();
    const QString name = DM.Formulas.FieldByName(field("FORMULA")).AsString();
    QString exceptCode;
    if (!s.NewFormulaPending) {
        // An altered formula may keep its name, in any case; a new name must be free as a new formula's is.
        if (platform::upperAscii(name) == platform::upperAscii(state_.FormulaNameOnEntry.text()))
            return true;
        exceptCode = data::KeyLiteral(DM.Formulas.FieldByName(field("CODIGOFORM")));
    }

    data::SQLQuery& query = DM.SQLQuery1;
    query.Close();
    query.SetSQL(DuplicateNameStatement(name, exceptCode));
    if (!data::TestConnection(DM.SQLConnection1)) {
        platform::dialogs().message(data::CentralConnectionMessage);
        return false;
    }
    data::CloseOnExit closeQuery(query);
    query.Open();
    // The server's upper-cased name must also equal the client's `upperAscii` form before the save
    // is refused.
    if (!query.IsEmpty() && query.FieldByName(field("FORMULA")).AsString() == platform::upperAscii(name)) {
        platform::dialogs().message(DuplicateNameMessage);
        return false;
    }
    return true;
}

// Takes the next free item code once and then hands out consecutive codes. With a stored maximum
// of 120 and three items, the first of which is already stored, the other two get 121 and 122.
// `newItemCodes_` then holds {121, 122}, and `LastItemCode` ends at 123.
bool FormulaSave::allocateItemCodes()
{
    data::SQLQuery& query = DM.SQLQueryTemp;
    query.Close();
    query.SetSQL(LastItemCodeStatement());
    if (!data::TestConnection(DM.SQLConnection1)) {
        platform::dialogs().message(data::CentralConnectionMessage);
        return false;
    }
    {
        data::CloseOnExit closeQuery(query);
        query.Open();
        state_.LastItemCode = std::int32_t(query.FieldByName(field("UltCodCF")).AsInteger() + 1);
    }

    data::ClientDataSet& items = DM.CompForm;
    // The formula code is read after `allocateFormulaCode`, so a new formula's items get its fresh
    // code.
    const QString formulaCode = DM.Formulas.FieldByName(field("CODIGOFORM")).AsString();
    // Only this save's codes may count as new rows in `write`.
    newItemCodes_.clear();
    // The look-ups share one read-only transaction: a transaction of its own for each item costs more than
    // the look-up.
    data::ReadTransaction reads(DM.SQLConnection1);
    // Only items not yet stored under this formula take new codes: an altered formula keeps its stored ones.
    for (items.First(); !items.Eof(); items.Next()) {
        query.SetSQL(StoredItemStatement(items.FieldByName(field("CODIGOCF")).AsString(), formulaCode));
        // Declared inside the loop, so the query closes at the end of each pass before the next
        // `SetSQL`.
        data::CloseOnExit closeQuery(query);
        query.Open();
        // A missing row or a blank stored code both mean the item is not yet stored under this
        // formula.
        if (query.IsEmpty() || query.Fields(0).AsString().isEmpty()) {
            items.Edit();
            items.FieldByName(field("CODIGOCF")).SetAsInteger(state_.LastItemCode);
            items.FieldByName(field("CODIGOFORM")).SetAsString(formulaCode);
            items.Post();
            newItemCodes_.insert(state_.LastItemCode);
            ++state_.LastItemCode;
        }
    }
    // Leaves the cursor on the first item for whatever reads the items next.
    items.First();
    return true;
}

bool FormulaSave::write()
{
    Session& s = session();
    // The log is created once per session and emptied for each save.
    if (!s.StatementLog)
        s.StatementLog.emplace();
    s.StatementLog->clear();

    // Everything from here to the commit is one transaction: a failure leaves no part of the formula stored.
    if (!DM.PrepareTransactionConnection()) {
        platform::dialogs().message(data::CentralConnectionMessage);
        return false;
    }
    try {
        data::StatementBuilder builder(DM);
        // The codes this save took are free only as far as it read them: another workstation may have stored
        // rows under them since, and those must make this write fail, not be overwritten.
        builder.IsNewRow = [this, newFormula = s.NewFormulaPending](data::ClientDataSet& rows) {
            if (&rows == &DM.Formulas)
                return newFormula;
            return newItemCodes_.contains(rows.FieldByName(field("CODIGOCF")).AsInteger());
        };
        bool written = builder.WriteRowsToTable(DM.CompForm, QStringLiteral("COMPFORM"), DM.SQLConnection1);
        // The builder call sits on the left of `&&`, so the formula row is still written even when
        // the items failed. The failure is kept in `written`.
        written = builder.WriteRowsToTable(DM.Formulas, QStringLiteral("Formulas"), DM.SQLConnection1) && written;

        const QString name = ui.EditFormula->text();
        const QString oldName = state_.FormulaNameOnEntry.text();
        if (!s.NewFormulaPending && platform::upperAscii(name) != platform::upperAscii(oldName)) {
            try {
                // This runs on the transaction connection, so the rename joins the formula's
                // transaction and is rolled back with it.
                DM.SQLConnection_Transacao.ExecuteDirect(RenameOrderFormulasStatement(name, oldName));
            } catch (const std::exception&) {
                written = false;
            }
        }

        if (!written) {
            data::RollbackTransactionConnection(DM);
            platform::dialogs().message(WriteFailedMessage);
            return false;
        }
        // The rows are only pending until this commit. A failure here rolls them all back.
        if (!data::CommitPendingStatements(DM)) {
            data::RollbackTransactionConnection(DM);
            platform::dialogs().message(CommitFailedMessage);
            return false;
        }
    } catch (...) {
        // Every other exception rolls the transaction back and then propagates to the caller.
        data::RollbackTransactionConnection(DM);
        throw;
    }
    return true;
}

void FormulaSave::returnToBrowsing()
{
    Session& s = session();
    // The editing buttons are switched back only when an edit or an insertion was actually under
    // way.
    if (s.NewFormulaPending || s.FormulaChangesPending)
        screenStates_.SetEditingButtons(false);
    s.NewFormulaPending = false;
    s.FormulaChangesPending = false;
    for (QPushButton* button :
         {ui.btnCancelar, ui.btnAlterar, ui.btnExcluir, ui.btnNovoItem, ui.btnExcluirItem, ui.btnAlterarItem})
        button->hide();
    ui.btnPesquisar->show();
    ui.btnNovo->show();
    screenStates_.LockFormulaFields();
    // Closing both datasets leaves nothing shown until the next search.
    DM.Formulas.Close();
    DM.CompForm.Close();
    ui.Label219->setText(QStringLiteral("Componentes da Fórmula"));
    platform::dialogs().message(SavedMessage);
}

} // namespace korvante::catalogue
