/*
 * Builds the questions, messages and SQL text of a formula deletion, and runs the deletion. It
 * asks three yes/no questions, deletes the item rows and then the formula row in one transaction,
 * and reads back on the main connection to check that both are gone. DeleteFormula reads the name
 * and code from the current Formulas record before anything else. It then asks confirmed, and only
 * after that does it touch the transaction connection. The result decides whether Excluir and
 * Alterar are hidden, and the session's NewFormulaPending flag silences both the success and the
 * failure message.
 */
#include "catalogue/FormulaDeletion.h"

#include "catalogue/ScreenStates.h"
#include "controls/FormFormulasControls.h"
#include "data/Connections.h"
#include "data/DataModules.h"
#include "data/GroupedWrite.h"
#include "data/StatementBuilder.h"
#include "platform/Dialogs.h"
#include "session/Session.h"

#include <QPushButton>

namespace korvante::catalogue {

namespace {

// Double quote placed around the formula name in every question and message below.
const QChar DQ = QChar(u'"');

// Wraps the code in single quotes after LiteralText; for a code LiteralText leaves as it is, e.g.
// 1200, the clause ends = '1200'.
QString quotedCode(const QString& code)
{
    return QStringLiteral("'") + data::LiteralText(code) + QStringLiteral("'");
}

} // namespace

QString ConfirmDeletionQuestion(const QString& name)
{
    return QStringLiteral("Confirma a exclusão da fórmula ") + DQ + name + DQ + QStringLiteral("?");
}

QString IrreversibleDeletionQuestion(const QString& name)
{
    return QStringLiteral("Processo irreversível. Tem certeza que deseja excluir a fórmula ") + DQ + name + DQ +
           QStringLiteral("?");
}

QString LastDeletionQuestion(const QString& name)
{
    return QStringLiteral("Clique em SIM para excluir a fórmula ") + DQ + name + DQ + QStringLiteral(".");
}

QString DeletionFailedMessage(const QString& name, const QString& code)
{
    return QStringLiteral("Erro ao tentar excluir a fórmula ") + DQ + name + DQ + QStringLiteral(" (Código: ") + code +
           QStringLiteral(")!");
}

QString DeleteItemsStatement(const QString& code)
{
    return QStringLiteral("Delete from COMPFORM where CODIGOFORM = ") + quotedCode(code);
}

QString DeleteFormulaStatement(const QString& code)
{
    return QStringLiteral("Delete from FORMULAS where CODIGOFORM = ") + quotedCode(code);
}

QString RemainingItemsStatement(const QString& code)
{
    return QStringLiteral("Select * from COMPFORM where CODIGOFORM = ") + quotedCode(code);
}

QString DeletedFormulaStatement(const QString& code)
{
    return QStringLiteral("Select * from FORMULAS where CODIGOFORM = ") + quotedCode(code);
}

// Returns true with no question when there is nothing to confirm. Otherwise each question is asked
// only after a yes to the one before, so the first no ends the chain and returns false.
bool FormulaDeletion::confirmed(const QString& name)
{
    // Nothing worth three questions: no name, no items, or a formula never saved.
    if (name.isEmpty() || !DM.CompForm.Active() || DM.CompForm.IsEmpty() || session().NewFormulaPending)
        return true;
    platform::Dialogs& dialogs = platform::dialogs();
    return dialogs.ask(ConfirmDeletionQuestion(name), DeletionCaption) &&
           dialogs.ask(IrreversibleDeletionQuestion(name), DeletionCaption) &&
           dialogs.ask(LastDeletionQuestion(name), DeletionCaption);
}

bool FormulaDeletion::DeleteFormula()
{
    const Session& s = session();
    platform::Dialogs& dialogs = platform::dialogs();
    const QString name = DM.Formulas.FieldByName(QStringLiteral("FORMULA")).AsString();
    const QString code = DM.Formulas.FieldByName(QStringLiteral("CODIGOFORM")).AsString();

    // A refusal reports the cancellation and leaves the database untouched.
    if (!confirmed(name)) {
        dialogs.message(DeletionCancelledMessage);
        return false;
    }

    // The items and the formula go together or not at all.
    if (!DM.PrepareTransactionConnection()) {
        dialogs.message(data::CentralConnectionMessage);
        return false;
    }
    // Items go first, then the formula; an exception from either rolls the transaction back and
    // propagates to the caller.
    try {
        DM.SQLConnection_Transacao.ExecuteDirect(DeleteItemsStatement(code));
        DM.SQLConnection_Transacao.ExecuteDirect(DeleteFormulaStatement(code));
    } catch (...) {
        data::RollbackTransactionConnection(DM);
        throw;
    }

    bool gone = false;
    // The result is checked only after a commit, and on the main connection rather than the
    // transaction one; a failed commit is rolled back and counts as not gone.
    if (data::CommitPendingStatements(DM)) {
        data::SQLQuery& query = DM.SQLQuery1;
        query.Close();
        query.SetSQL(RemainingItemsStatement(code));
        if (!data::TestConnection(DM.SQLConnection1)) {
            dialogs.message(data::CentralConnectionMessage);
            return false;
        }
        int remaining = 0;
        {
            // Closes the query when this block ends, also when Open throws.
            data::CloseOnExit closeQuery(query);
            query.Open();
            remaining = query.RecordCount();
        }
        // With no items left, the formula row is deleted once more on the main connection and
        // Formulas is reopened on that code: an empty result is the proof that the formula is
        // gone.
        if (remaining == 0) {
            DM.SQLConnection1.ExecuteDirect(DeleteFormulaStatement(code));
            DM.Formulas.Close();
            DM.SQLDS_Formulas.SetCommandText(DeletedFormulaStatement(code));
            if (!data::TestConnection(DM.SQLConnection1)) {
                dialogs.message(data::CentralConnectionMessage);
                return false;
            }
            DM.Formulas.Open();
            gone = DM.Formulas.IsEmpty();
        }
    } else {
        data::RollbackTransactionConnection(DM);
    }

    // Closing Formulas clears the deleted record from the screen; Excluir and Alterar hide because
    // there is no record left for them.
    if (gone) {
        DM.Formulas.Close();
        if (!s.NewFormulaPending)
            dialogs.message(FormulaDeletedMessage);
        ui.btnExcluir->hide();
        ui.btnAlterar->hide();
    } else if (!s.NewFormulaPending) {
        dialogs.message(DeletionFailedMessage(name, code));
    }
    // The fields end locked whether or not the formula went.
    screenStates_.LockFormulaFields();
    return gone;
}

} // namespace korvante::catalogue
