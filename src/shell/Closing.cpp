/*
 * Handles the closing of the main formula window. When the session does not say to close without
 * asking, FormClose checks the central connection. If it is up, FormClose settles pending formula
 * work by clicking the screen's own save or cancel button, and vetoes the close if MayClose was
 * cleared along the way. If it is down, FormClose asks twice before letting the window go. Once
 * the window may close, a run started with the "Pesquisa" argument copies the order notice. The
 * session's statement lists are then released.
 */
#include "shell/Closing.h"

#include "controls/FormFormulasControls.h"
#include "controls/Handlers.h"
#include "data/DataModules.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "session/Session.h"

#include <QPushButton>
#include <QWidget>

namespace korvante::shell {

namespace {
const QChar DQ = QChar(u'"');
}

// For a formula named ABC this gives: Deseja Salvar a fórmula "ABC"?
QString SaveNewFormulaQuestion(const QString& formulaName)
{
    return QStringLiteral("Deseja Salvar a fórmula ") + DQ + formulaName + DQ + QStringLiteral("?");
}

QString DataMayBeLostQuestion()
{
    return QStringLiteral("Informações novas ou recém alteradas podem ser perdidas, clique em ") + DQ +
           QStringLiteral("NÃO") + DQ + QStringLiteral(" para continuar!");
}

bool CopyOrderNotice()
{
    Session& s = session();
    s.OrderNoticePath = bounded<72>(s.ProgramFolder.text() + QStringLiteral("KORVANTE.INI"));
    s.AddedNoticePath = bounded<83>(
        bounded<70>(bounded<68>(s.ProgramFolder.text() + QStringLiteral("Interfac")) + s.WorkstationCode.text()) +
        QStringLiteral("\\ADICIONA.TXT"));
    return platform::copyFileOver(s.OrderNoticePath, s.AddedNoticePath);
}

bool Closing::FormClose()
{
    Session& s = session();
    if (!s.CloseWithoutAsking) {
        if (data::TestConnection(dm_.SQLConnection1)) {
            // Set before the clicks, so the check below vetoes the close only when MayClose is
            // false after them.
            s.MayClose = true;
            if (s.NewFormulaPending) {
                const QString name = dm_.Formulas.FieldByName(QStringLiteral("FORMULA")).AsString();
                const bool save = platform::dialogs().ask(SaveNewFormulaQuestion(name), NewRecordCaption);
                // The answer is carried out through the screen's own button, so the same handler
                // runs as for a manual click.
                handlers_.click(save ? ui.btnSalvar : ui.btnCancelar);
            }
            if (s.FormulaChangesPending) {
                const bool save = platform::dialogs().ask(SaveChangesQuestion, NewRecordCaption);
                handlers_.click(save ? ui.btnSalvar : ui.btnCancelar);
            }
            if (!s.MayClose)
                return true;
            restoreDataSets();
            platform::clearScreenSaverRunning();
        } else {
            if (!platform::dialogs().ask(ForceCloseQuestion, ExitCaption))
                return true;
            // The message asks for "NÃO" to continue, so a "yes" here keeps the window open.
            if (platform::dialogs().ask(DataMayBeLostQuestion(), ExitCaption))
                return true;
        }
    }

    // A failed notice is reported but does not veto the close.
    if (s.argument(1) == QLatin1String("Pesquisa") && !CopyOrderNotice())
        platform::dialogs().message(NoticeFailedMessage);

    // Only the first closing that gets here finds the lists.
    s.PendingStatements.reset();
    s.StatementLog.reset();
    return false;
}

void Closing::restoreDataSets()
{
    data::ClientDataSet& items = dm_.CompForm;
    data::ClientDataSet& formulas = dm_.Formulas;
    if (!session().SearchMode) {
        // Hands over what the controls still hold; a dataset that cannot take it is left as it is.
        try {
            // Any throw skips the rest of the block; if the items dataset fails to post, the
            // formulas dataset is not written either.
            items.Edit();
            items.Post();
            formulas.Edit();
            formulas.Post();
        } catch (...) {
        }
    }
    // Both datasets are closed and made writable again, whether or not the write-back above ran or
    // succeeded.
    items.Close();
    items.SetReadOnly(false);
    formulas.Close();
    formulas.SetReadOnly(false);
}

// The three exit commands only ask the window to close, leaving the decision to its close handler.
void Closing::BotSairFormulasClick()
{
    ui.FormFormulas->close();
}

void Closing::Sair1Click()
{
    ui.FormFormulas->close();
}

void Closing::btnSairClick()
{
    ui.FormFormulas->close();
}

} // namespace korvante::shell
