/*
 * Runs the formula search panel, which lists formulas a page at a time by the start of their name
 * or lists all of them. `btnPesquisarClick` opens the panel and remembers the formula on screen.
 * The find and list-all buttons set `FilterByName` and call `RunSearch` for page 1, and the paging
 * buttons call it for the next or previous page. On page 1 `RunSearch` counts the matches, takes
 * the page size from the combo into the session, and fixes `PageCount`; later pages reuse both.
 * Clicking the Selecionar column marks a row and narrows the list to marked rows. Enter or a
 * double click marks the current row and clicks `btnMostrarDetalhes`. Cancelling either closes the
 * form or reloads the formula that was shown before the search.
 */
#include "catalogue/FormulaSearch.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/ScreenStates.h"
#include "controls/Focus.h"
#include "controls/FormFormulasControls.h"
#include "controls/Handlers.h"
#include "controls/LabelFit.h"
#include "data/Connections.h"
#include "data/DataModules.h"
#include "data/StatementBuilder.h"
#include "data/dataset/Field.h"
#include "data/qt/DataSetModel.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "session/Session.h"
#include "shell/Closing.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace korvante::catalogue {

namespace {

// The name of the marking column and also its normal grid title.
const QString SelecionarField = QStringLiteral("Selecionar");
// Keeps only the rows whose SELECIONAR is not 0, that is, the marked ones.
const QString MarkedOnlyFilter = QStringLiteral(" not (SELECIONAR in (0)) ");
// Appended after the session's column list, it adds a Selecionar column that is 0 in every row, so
// each fetched list starts unmarked.
const QString ListTail = QStringLiteral(", case when(current_date is not null) then 0 else 0 end Selecionar ");

QString withoutBlanks(QString text)
{
    return text.remove(u' ');
}

// The like pattern's text: upper-cased as the server's UPPER does it, so that both sides compare alike.
QString searchPattern(const QString& searchText)
{
    return data::LiteralText(platform::upperAscii(searchText));
}

// A prefix match: the search text "cre" becomes `where Upper(FORMULA) like 'CRE%'`.
QString nameCondition(const QString& searchText)
{
    return QStringLiteral("where Upper(FORMULA) like '") + searchPattern(searchText) + QStringLiteral("%'");
}

// The session keeps a home x for each button by object name. A button without an entry stays where
// it is.
int homeLeft(const QWidget* button)
{
    const auto& homes = session().HomeLeft;
    const auto found = homes.find(button->objectName());
    return found != homes.end() ? found->second : button->x();
}

// Only the x changes: `button` takes the home x of `homeOf` and keeps its own y.
void moveToHome(QWidget* button, const QWidget* homeOf)
{
    button->move(homeLeft(homeOf), button->y());
}

bool isEnter(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

QString CountStatement(bool filterByName, const QString& searchText)
{
    if (!filterByName)
        return QStringLiteral("Select count(CODIGOFORM) QDEREG FROM FORMULAS");
    return QStringLiteral("Select count(CODIGOFORM)  QDEREG FROM FORMULAS ") + nameCondition(searchText);
}

// The server skips `skip` rows and returns at most `pageSize` rows. Ordering by FORMULA keeps the
// pages in the same order from one call to the next.
QString PageStatement(std::int32_t pageSize, std::int64_t skip, bool filterByName, const QString& searchText)
{
    QString statement = QStringLiteral("Select FIRST ") + QString::number(pageSize) + QStringLiteral(" SKIP ") +
                        QString::number(skip) + u' ' + session().FormulaColumns + ListTail +
                        QStringLiteral("FROM FORMULAS ");
    if (filterByName)
        statement += nameCondition(searchText);
    return statement + QStringLiteral(" order by FORMULA");
}

// It uses the same columns and Selecionar tail as the page, so the list dataset and its grid can
// reopen on this single formula.
QString ReturnFormulaStatement(const QString& code)
{
    return QStringLiteral("Select ") + session().FormulaColumns + ListTail +
           QStringLiteral("from FORMULAS where CODIGOFORM = '") + data::LiteralText(code) + QStringLiteral("'");
}

QString PageCaption(int page, int pages)
{
    return QStringLiteral("Lista %1 de %2...").arg(page).arg(pages);
}

// Examples: " to das " gives All, " 10 " gives Number 10, "-3" gives Number -3, and "abc" gives
// Invalid.
PageSizeChoice ReadPageSize(const QString& comboText)
{
    if (platform::upperAscii(withoutBlanks(comboText)) == QLatin1String("TODAS"))
        return {PageSizeChoice::Kind::All, 0};
    bool ok = false;
    const int number = comboText.trimmed().toInt(&ok, 10);
    if (!ok)
        return {PageSizeChoice::Kind::Invalid, 0};
    return {PageSizeChoice::Kind::Number, number};
}

data::DataSetModel* FormulaSearch::listModel() const
{
    // Null when the grid's model is not a `DataSetModel`, and callers check for that.
    return qobject_cast<data::DataSetModel*>(ui.GradeFormulas->model());
}

bool FormulaSearch::listHasRows() const
{
    return DM.CDS_Formulas2.Active() && !DM.CDS_Formulas2.IsEmpty();
}

void FormulaSearch::btnPesquisarClick()
{
    moveToHome(ui.btnCancelaPesq, ui.btnCancelaPesq);
    moveToHome(ui.BotUsarForm, ui.BotUsarForm);

    for (QWidget* w :
         {static_cast<QWidget*>(ui.lbl_Lista), static_cast<QWidget*>(ui.lbl2), static_cast<QWidget*>(ui.cbb1)})
        w->hide();
    // With the datasets closed, no paging button visibility is left to restore.
    PrevWasVisible = false;
    NextWasVisible = false;

    // The remembered code lets cancelling the search reload this formula. It is empty when no
    // formula was open.
    state_.ReturnFormulaCode =
        DM.Formulas.Active() ? DM.Formulas.FieldByName(QStringLiteral("CODIGOFORM")).AsString() : QString();

    ui.PesqFormula->clear();
    ui.Label219->setText(QStringLiteral("Componentes da Fórmula"));
    for (QPushButton* b : {ui.btnProxItens, ui.btnItensAnteriores, ui.btnMostrarDetalhes, ui.btnAlterar})
        b->hide();
    screenStates_.LockFormulaFields();

    DM.Formulas.Close();
    DM.CDS_Formulas2.Close();
    DM.CDS_Formulas2.SetFiltered(false);
    DM.CompForm.Close();

    ui.btnCancelaPesq->show();
    ui.pnlProcura->setGeometry(9, 8, 766, 280);
    ui.pnlProcura->show();
    ui.pnlProcura->raise();
    controls::focusControl(ui.PesqFormula);

    ui.btnCancelar->hide();
}

void FormulaSearch::btnLocalizarFormClick()
{
    // A name made only of spaces is refused before any query runs.
    if (withoutBlanks(ui.PesqFormula->text()).isEmpty()) {
        platform::dialogs().message(NameMissingMessage);
        return;
    }
    FilterByName = true;
    RunSearch(false, false);
}

void FormulaSearch::btnListarTodasClick()
{
    FilterByName = false;
    ui.PesqFormula->clear();
    DM.CDS_Formulas2.SetFiltered(false);
    RunSearch(false, false);
}

bool FormulaSearch::PesqFormulaKeyPress(const QKeyEvent& key, controls::Handlers& handlers)
{
    if (!isEnter(key))
        return false;
    // The grid takes the focus first, so the keyboard lands on the list the search fills.
    ui.GradeFormulas->setFocus();
    handlers.click(ui.btnLocalizarForm);
    return true;
}

void FormulaSearch::cbb1Click()
{
    ui.GradeFormulas->setFocus();
}

bool FormulaSearch::cbb1KeyPress(const QKeyEvent& key)
{
    if (!isEnter(key))
        return false;
    // The combo would act on Enter itself as well (select a matching item and announce it): the focus moving
    // on is all Enter means here.
    ui.GradeFormulas->setFocus();
    return true;
}

void FormulaSearch::cbb1Exit(controls::Handlers& handlers)
{
    // Leaving the combo repeats the search from page 1 with the page size just chosen: by name
    // when there is text, otherwise for all formulas.
    if (!withoutBlanks(ui.PesqFormula->text()).isEmpty())
        handlers.click(ui.btnLocalizarForm);
    else
        handlers.click(ui.btnListarTodas);
}

void FormulaSearch::RunSearch(bool next, bool previous)
{
    Session& s = session();
    platform::Dialogs& dialogs = platform::dialogs();
    // These three values let an invalid page size leave the screen exactly as it was.
    const int pageBefore = CurrentPage;
    const bool nextShownBefore = !ui.btnProxItens->isHidden();
    const bool prevShownBefore = !ui.btnItensAnteriores->isHidden();
    // No stored name holds a character Windows-1252 lacks: refused as typed, before the page changes.
    if (FilterByName) {
        // An empty text from `UnwritableCharacterMessage` means the search text is accepted.
        const QString refusal = data::UnwritableCharacterMessage(ui.PesqFormula->text());
        if (!refusal.isEmpty()) {
            dialogs.message(refusal);
            controls::focusControl(ui.PesqFormula);
            return;
        }
    }

    if (next)
        ++CurrentPage;
    else if (previous)
        --CurrentPage;
    else
        CurrentPage = 1;
    ui.btnProxItens->hide();
    ui.btnItensAnteriores->hide();

    // The count and the page size are read only on page 1. Paging within a search keeps
    // `PageCount` and `PageSize`, and a new combo value only applies to the next new search.
    if (CurrentPage == 1) {
        DM.SQLQueryTemp.Close();
        DM.SQLQueryTemp.SetSQL(CountStatement(FilterByName, ui.PesqFormula->text()));
        if (!data::TestConnection(DM.SQLConnection1)) {
            dialogs.message(data::CentralConnectionMessage);
            return;
        }
        DM.SQLQueryTemp.Open();
        const qint64 matches = DM.SQLQueryTemp.FieldByName(QStringLiteral("QDEREG")).AsInteger();
        DM.SQLQueryTemp.Close();

        const PageSizeChoice choice = ReadPageSize(ui.cbb1->currentText());
        switch (choice.kind) {
        case PageSizeChoice::Kind::All:
            // With no matches, "Todas" keeps the previous page size.
            if (matches >= 1)
                s.PageSize = std::int32_t(matches);
            break;
        case PageSizeChoice::Kind::Invalid:
            ui.cbb1->setEditText(QStringLiteral("5"));
            dialogs.message(InvalidPageSizeMessage);
            // Nothing was replaced: the list on screen keeps its page and its paging.
            CurrentPage = pageBefore;
            ui.btnProxItens->setVisible(nextShownBefore);
            ui.btnItensAnteriores->setVisible(prevShownBefore);
            return;
        case PageSizeChoice::Kind::Number:
            // A refused size keeps the previous page size, but the search still goes on.
            if (choice.number <= 0)
                dialogs.message(RefusedPageSizeMessage);
            else
                s.PageSize = choice.number;
            break;
        }
        // This rounds up: 23 matches at 5 per page give (23 + 4) / 5 = 5 pages. No matches give 0
        // pages.
        PageCount = int((matches + s.PageSize - 1) / s.PageSize);
    }

    const QString statement =
        PageStatement(s.PageSize, std::int64_t(CurrentPage - 1) * s.PageSize, FilterByName, ui.PesqFormula->text());
    data::ClientDataSet& list = DM.CDS_Formulas2;
    list.Close();
    // Drops the marked-only filter a previous list may have left on.
    list.SetFiltered(false);
    DM.SQLDS_Formulas2.SetCommandText(statement);
    // A new list holds no marked row.
    if (data::DataSetModel* model = listModel())
        model->setColumnTitle(3, SelecionarField);
    NextWasVisible = false;
    PrevWasVisible = false;
    if (!data::TestConnection(DM.SQLConnection1)) {
        dialogs.message(data::CentralConnectionMessage);
        return;
    }
    list.Open();

    controls::setCaptionFitting(ui.lbl_Lista, PageCaption(CurrentPage, PageCount), 13);

    // On a single page, or with no matches, neither paging button is shown.
    const bool hasNext = CurrentPage < PageCount;
    const bool hasPrev = CurrentPage > 1;
    if (hasNext) {
        moveToHome(ui.btnProxItens, ui.btnProxItens);
        ui.btnProxItens->show();
    }
    if (hasPrev) {
        moveToHome(ui.btnItensAnteriores, ui.btnItensAnteriores);
        ui.btnItensAnteriores->show();
    }
    // When only "next" is shown, it takes the home slot of "previous", so there is no gap where
    // "previous" would be.
    if (hasNext && !hasPrev)
        moveToHome(ui.btnProxItens, ui.btnItensAnteriores);

    if (list.IsEmpty()) {
        for (QWidget* w : {static_cast<QWidget*>(ui.lbl_Lista), static_cast<QWidget*>(ui.lbl2),
                           static_cast<QWidget*>(ui.cbb1), static_cast<QWidget*>(ui.btnMostrarDetalhes)})
            w->hide();
        dialogs.message(NoFormulaFoundMessage);
        controls::focusControl(ui.PesqFormula);
        return;
    }
    for (QWidget* w : {static_cast<QWidget*>(ui.lbl_Lista), static_cast<QWidget*>(ui.lbl2),
                       static_cast<QWidget*>(ui.cbb1), static_cast<QWidget*>(ui.btnMostrarDetalhes)})
        w->show();
    ui.GradeFormulas->setFocus();
    // Opening put the cursor on the first row and loaded its items already; moving there again would read them
    // a second time.
    if (list.RecNo() != 1)
        list.First();
}

void FormulaSearch::GradeFormulasCellClick(const QModelIndex& index)
{
    data::DataSetModel* model = listModel();
    if (!model || !listHasRows())
        return;
    data::ClientDataSet& list = DM.CDS_Formulas2;
    // Marking a row narrows the list to marked rows, retitles the column "Desmarcar", and hides
    // the paging buttons after noting whether they were shown. Unmarking removes the filter and
    // shows those buttons again as they were.
    if (index.column() == model->columnOf(SelecionarField)) {
        data::Field& selecionar = list.FieldByName(SelecionarField);
        if (selecionar.AsInteger() == 1) {
            list.Edit();
            selecionar.SetAsInteger(0);
            list.Post();
            list.SetFiltered(false);
            model->setColumnTitle(3, SelecionarField);
            ui.btnItensAnteriores->setVisible(PrevWasVisible);
            ui.btnProxItens->setVisible(NextWasVisible);
            PrevWasVisible = false;
            NextWasVisible = false;
        } else {
            list.Edit();
            selecionar.SetAsInteger(1);
            list.Post();
            list.SetFiltered(false);
            list.SetFilter(MarkedOnlyFilter);
            list.SetFiltered(true);
            model->setColumnTitle(3, QStringLiteral("Desmarcar"));
            NextWasVisible = !ui.btnProxItens->isHidden();
            PrevWasVisible = !ui.btnItensAnteriores->isHidden();
            ui.btnProxItens->hide();
            ui.btnItensAnteriores->hide();
        }
    }
    // Brings the grid's current cell to the dataset's cursor, which the filter may have moved.
    const int row = list.CurrentIndex();
    if (row >= 0)
        ui.GradeFormulas->setCurrentIndex(model->index(row, 0));
}

void FormulaSearch::markCurrentRow()
{
    data::ClientDataSet& list = DM.CDS_Formulas2;
    list.Edit();
    list.FieldByName(SelecionarField).SetAsString(QStringLiteral("1"));
    list.Post();
}

void FormulaSearch::showMarkedFormula(controls::Handlers& handlers)
{
    // An empty list has no row to mark, and editing it would start a new one.
    if (!listHasRows())
        return;
    markCurrentRow();
    handlers.click(ui.btnMostrarDetalhes);
}

bool FormulaSearch::GradeFormulasKeyPress(const QKeyEvent& key, controls::Handlers& handlers)
{
    if (isEnter(key)) {
        showMarkedFormula(handlers);
        return true;
    }
    // Tab and Esc keep their meaning; any other character would edit the list.
    const int k = key.key();
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Escape)
        return false;
    // Returning true takes the key, so every printable character is dropped while keys without
    // text pass on.
    return !key.text().isEmpty();
}

void FormulaSearch::GradeFormulasDblClick(const QModelIndex& index, controls::Handlers& handlers)
{
    if (index.isValid())
        showMarkedFormula(handlers);
}

void FormulaSearch::leaveNothingShown()
{
    DM.Formulas.Close();
    DM.CompForm.Close();
    screenStates_.LockFormulaFields();
    ui.btnAlterar->hide();
}

// When the form was started for searching only, cancelling closes it. Otherwise it reloads the
// formula remembered by `btnPesquisarClick`, or shows nothing if none was remembered.
void FormulaSearch::btnCancelaPesqClick(controls::Handlers& handlers)
{
    Session& s = session();
    ui.Label219->setText(QString());

    if (s.argument(1) == QLatin1String("Pesquisa")) {
        platform::clearScreenSaverRunning();
        // The closing copies the notice again and reports a failure; this copy's result does not matter.
        shell::CopyOrderNotice();
        ui.FormFormulas->close();
    } else {
        screenStates_.UnlockFormulaFields();
        const QString returnCode = state_.ReturnFormulaCode.text();
        if (!withoutBlanks(returnCode).isEmpty()) {
            data::ClientDataSet& list = DM.CDS_Formulas2;
            list.SetFiltered(false);
            list.Close();
            DM.SQLDS_Formulas2.SetCommandText(ReturnFormulaStatement(returnCode));
            if (!data::TestConnection(DM.SQLConnection1)) {
                platform::dialogs().message(data::CentralConnectionMessage);
                return;
            }
            list.Open();
            // Cleared so that a later cancel does not reload the same formula again.
            state_.ReturnFormulaCode = QString();
            if (list.IsEmpty()) {
                // Deleted meanwhile: there is nothing to mark or show.
                leaveNothingShown();
            } else {
                markCurrentRow();
                handlers.click(ui.btnMostrarDetalhes);
                // A formula shown with an empty name does not offer "Alterar".
                if (DM.Formulas.Active() && DM.Formulas.FieldByName(QStringLiteral("FORMULA")).AsString().isEmpty())
                    ui.btnAlterar->hide();
            }
        } else {
            DM.Formulas.Close();
            DM.CompForm.Close();
        }
        ui.btnCancelaPesq->hide();
        ui.pnlProcura->hide();
        // The focus goes to the name field only when that field can take it.
        if (!ui.EditFormula->isHidden() && ui.EditFormula->isEnabled())
            controls::focusControl(ui.EditFormula);
    }

    // The search list is closed on both paths, so the next search starts from a closed dataset.
    DM.CDS_Formulas2.Close();
    if (!ui.btnPesquisar->isHidden())
        ui.btnPesquisar->setFocus();
    // Lets the queued hide, show and focus changes be handled before the handler returns.
    QApplication::processEvents();
}

} // namespace korvante::catalogue
