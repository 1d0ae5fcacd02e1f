/*
 * Loads onto the main panel the formula marked in the search list CDS_Formulas2, reading the
 * formula row and then its items from the central database by code. It sets the buttons for
 * browsing, or for search only when the session's first argument is Pesquisa. It also holds three
 * small handlers of that panel: the information lines' toggle, the name caption's click and the
 * keys typed in the item grid. ScreenStates locks and unlocks the formula fields, and Session
 * supplies the pending statements, the search mode and the remembered button positions.
 */
#include "catalogue/FormulaDetails.h"

#include "catalogue/ScreenStates.h"
#include "controls/Focus.h"
#include "controls/FormFormulasControls.h"
#include "controls/Handlers.h"
#include "data/Connections.h"
#include "data/DataModules.h"
#include "data/StatementBuilder.h"
#include "platform/Dialogs.h"
#include "session/Session.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace korvante::catalogue {

// The code is passed through LiteralText and quoted, as in the deletion statements.
QString SelectFormulaStatement(const QString& code)
{
    return QStringLiteral("Select * from formulas where CODIGOFORM = '") + data::LiteralText(code) +
           QStringLiteral("'");
}

// The code goes in as given, without quotes, and the items come back in ORDEM order.
QString SelectFormulaItemsStatement(const QString& code)
{
    return QStringLiteral("Select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, COMPONENTE, "
                          "DATAHORA from COMPFORM where CODIGOFORM = ") +
           code + QStringLiteral(" order by ORDEM");
}

void FormulaDetails::btnMostrarDetalhesClick()
{
    Session& s = session();
    platform::Dialogs& dialogs = platform::dialogs();
    // Statements queued by earlier entry work are dropped, so none of them carries over to the
    // formula loaded here.
    if (s.PendingStatements)
        s.PendingStatements->clear();

    // A closed list holds no row, and a row counts as chosen only when it is marked.
    data::ClientDataSet& list = DM.CDS_Formulas2;
    if (list.Active() && !list.IsEmpty()) {
        if (list.FieldByName(QStringLiteral("Selecionar")).AsString() != QLatin1String("1")) {
            dialogs.message(SelectFormulaFromListMessage);
            return;
        }
        const QString code = list.FieldByName(QStringLiteral("CODIGOFORM")).AsString();

        DM.Formulas.Close();
        DM.SQLDS_Formulas.SetCommandText(SelectFormulaStatement(code));
        if (!data::TestConnection(DM.SQLConnection1)) {
            dialogs.message(data::CentralConnectionMessage);
            return;
        }
        DM.Formulas.Open();

        // Outside Pesquisa mode the formula can be browsed and altered; in that mode Pesquisar is
        // the only one of these buttons left shown.
        if (s.argument(1) != QLatin1String("Pesquisa")) {
            screenStates_.SetEditingButtons(false);
            ui.btnAlterar->show();
        } else {
            ui.btnCancelar->hide();
            ui.btnSalvar->hide();
            ui.btnAlterar->hide();
            ui.btnExcluir->hide();
            ui.btnPesquisar->show();
            ui.btnNovo->hide();
        }

        if (DM.Formulas.IsEmpty()) {
            // Deleted since it was listed: there is no code to read items by, and the list row's items must go.
            DM.CompForm.Close();
        } else {
            // Items are read by the code of the row just loaded, not by the list's code.
            DM.SQLDS_CompForm.SetCommandText(
                SelectFormulaItemsStatement(DM.Formulas.FieldByName(QStringLiteral("CODIGOFORM")).AsString()));
            if (!data::TestConnection(DM.SQLConnection1)) {
                dialogs.message(data::CentralConnectionMessage);
                return;
            }
            DM.CompForm.Open();
        }
    }
    // The list is closed in every case, also when it was inactive or empty.
    list.Close();

    // The fields are unlocked while the focus is placed and pending events run, then locked again
    // at the end, so the screen ends up browsing.
    if (!ui.BotUsarForm->isHidden()) {
        ui.BotUsarForm->setFocus();
        screenStates_.UnlockFormulaFields();
        ui.pnlProcura->hide();
    } else {
        screenStates_.UnlockFormulaFields();
        ui.pnlProcura->hide();
        controls::focusControl(ui.EditFormula);
    }
    QApplication::processEvents();

    // In search mode BotUsarForm takes the left position stored for btnCancelaPesq in HomeLeft, or
    // that button's current x when none is stored, since btnCancelaPesq is hidden right after.
    if (s.SearchMode) {
        const auto home = s.HomeLeft.find(QStringLiteral("btnCancelaPesq"));
        const int left = home != s.HomeLeft.end() ? home->second : ui.btnCancelaPesq->x();
        ui.BotUsarForm->move(left, ui.BotUsarForm->y());
    }
    screenStates_.LockFormulaFields();
    ui.btnCancelaPesq->hide();
}

void FormulaDetails::PainelDeFormulasDblClick()
{
    // Label4's visibility decides for all four, so they end shown or hidden together even if they
    // differed before.
    const bool show = ui.Label4->isHidden();
    for (QWidget* line : std::initializer_list<QWidget*>{ui.Label4, ui.Label5, ui.DBText1, ui.DBText2})
        line->setVisible(show);
}

void FormulaDetails::Label213Click(controls::Handlers& handlers)
{
    // The search text lies on the search panel, which covers this caption whenever it is open.
    if (!ui.btnSalvar->isHidden()) {
        if (ui.EditFormula->isEnabled())
            controls::focusControl(ui.EditFormula);
        return;
    }
    // Outside entry, the click works as a click on Pesquisar, and only while that button is shown.
    if (!ui.btnPesquisar->isHidden())
        handlers.click(ui.btnPesquisar);
}

bool FormulaDetails::DBGridGradeCompFormKeyPress(const QKeyEvent& key)
{
    // Tab is no character here: it still moves the focus on.
    if (key.text().isEmpty() || key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
        return false;
    // Any other typed character sends the focus to the name field; true tells the caller the key
    // was taken.
    controls::focusControl(ui.EditFormula);
    return true;
}

} // namespace korvante::catalogue
