/*
 * Runs the "Novo Item" search panel, in which the user finds one component by name or synonym,
 * marks it and adds it to the formula's items. btnNovoItemClick opens the panel and locks the
 * formula screen. btnPesquisaItemClick fills DM.CDS_SQLQuery1 from the search text. Cell clicks,
 * typed keys and double clicks mark a row of that result, and the keys and double clicks also
 * click "confirm". btnConfirmaItemClick appends the marked component to DM.CompForm, numbers it
 * from state_.LastItemCode, loads its units and hands over to the item panel. btn3Click closes the
 * panel without adding anything.
 */
#include "items/ItemSearch.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/FormulaDetails.h"
#include "catalogue/ScreenStates.h"
#include "controls/Focus.h"
#include "controls/FormFormulasControls.h"
#include "controls/Handlers.h"
#include "data/Connections.h"
#include "data/DataModules.h"
#include "data/StatementBuilder.h"
#include "data/dataset/Field.h"
#include "data/qt/DataSetModel.h"
#include "items/ItemConflicts.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace korvante::items {

namespace {

const QString SelecionarField = QStringLiteral("Selecionar");
// Keeps only rows whose SELECIONAR is not 0. While it is on, the grid shows the marked row alone.
const QString MarkedOnlyFilter = QStringLiteral(" not (SELECIONAR in (0)) ");

bool isEnter(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// Matches the field name, upper-cased, against either name. A null model, or a column with no
// field, gives false.
bool isMarkingColumn(data::DataSetModel* model, int column)
{
    const data::Field* field = model ? model->fieldAt(column) : nullptr;
    if (!field)
        return false;
    const QString name = platform::upperAscii(field->FieldName());
    return name == QLatin1String("SELECIONAR") || name == QLatin1String("DESMARCAR");
}

} // namespace

QString ItemSearchStatement(const QString& searchText)
{
    // The text is cut to 35 characters and upper-cased before the literal is made. It is used
    // twice, once against component names and once against synonyms. For example, "dipirona"
    // becomes like 'DIPIRONA%', and an empty text becomes like '%', which lists every component.
    // The Selecionar column comes out as 0 in every row.
    const QString p = data::LiteralText(platform::upperAscii(searchText.left(35)));
    return QStringLiteral("Select Tabela.componente \"Componente\", case when(current_date is not null) then 0 else 0 "
                          "end \"Selecionar\", Tabela.codigo, componen.familia, componen.grupo, componen.unid from "
                          "componen, (select componen.componente, componen.codigo from componen where "
                          "upper(componen.componente) like '") +
           p + QStringLiteral("%'  union select sinonimo.apelido Item, sinonimo.codigo from ") +
           QStringLiteral("sinonimo where upper(sinonimo.apelido) like '") + p +
           QStringLiteral("%') Tabela where tabela.codigo = componen.codigo");
}

QString UnitOfSaleStatement(const QString& componentCode)
{
    // Compares the code upper-cased on both sides, so the match ignores the case of a to z.
    return QStringLiteral("Select UNID_VENDA from COMPONEN where UPPER(CODIGO) = '") +
           data::LiteralText(platform::upperAscii(componentCode)) + QStringLiteral("'");
}

void SetUnitList(QComboBox* combo, const QStringList& units)
{
    // The shown text is read before clear() empties the list, and is put back as the edit text
    // afterwards.
    const QString shown = combo->currentText();
    combo->clear();
    combo->addItems(units);
    combo->setEditText(shown);
}

bool ItemSearch::resultHasRows() const
{
    // Both checks are needed: a closed dataset and an open one with no rows must both count as
    // having no rows.
    return DM.CDS_SQLQuery1.Active() && !DM.CDS_SQLQuery1.IsEmpty();
}

void ItemSearch::btnNovoItemClick()
{
    // A second press while the search or item panel is open does nothing, so a search or an entry
    // in progress is not reset.
    if (!ui.PainelItem->isHidden() || !ui.Painel_Pesquisa_Item->isHidden())
        return;
    DM.CDS_SQLQuery1.SetFiltered(false);
    DM.CDS_SQLQuery1.Close();

    ui.Painel_Pesquisa_Item->setGeometry(121, 112, 552, 321);
    ui.PainelCabecalhoItem->setText(QStringLiteral("Novo Item"));
    ui.Painel_Pesquisa_Item->show();
    ui.Painel_Pesquisa_Item->raise();
    ui.EditPesqItem->clear();
    ui.btnConfirmaItem->hide();
    controls::focusControl(ui.EditPesqItem);

    // The formula fields and Save, Cancel and Exit stay disabled until btn3Click enables them
    // again.
    screenStates_.LockFormulaFields();
    ui.btnSalvar->setEnabled(false);
    ui.btnCancelar->setEnabled(false);
    ui.btnSair->setEnabled(false);
}

void ItemSearch::btnPesquisaItemClick()
{
    platform::Dialogs& dialogs = platform::dialogs();
    // ListAllText is cleared so the search runs with an empty pattern and lists everything. Text
    // made only of spaces is refused.
    if (ui.EditPesqItem->text() == ListAllText)
        ui.EditPesqItem->clear();
    else if (QString(ui.EditPesqItem->text()).remove(u' ').isEmpty()) {
        dialogs.message(ItemNameMissingMessage);
        return;
    }
    // A non-empty message from the check refuses the search and returns focus to the edit.
    if (const QString refusal = data::UnwritableCharacterMessage(ui.EditPesqItem->text()); !refusal.isEmpty()) {
        dialogs.message(refusal);
        controls::focusControl(ui.EditPesqItem);
        return;
    }

    data::ClientDataSet& result = DM.CDS_SQLQuery1;
    result.SetFiltered(false);
    result.Close();
    DM.SQLQuery1.SetSQL(ItemSearchStatement(ui.EditPesqItem->text()));
    // A new result holds no marked row.
    if (auto* model = qobject_cast<data::DataSetModel*>(ui.DBGridPesqItem->model()))
        model->setColumnTitle(1, SelecionarField);
    // When the connection test fails, the result stays closed, so resultHasRows stays false.
    if (!data::TestConnection(DM.SQLConnection1)) {
        dialogs.message(data::CentralConnectionMessage);
        return;
    }
    result.Open();

    // The empty result is closed so that marking and confirming find no rows.
    if (result.IsEmpty()) {
        dialogs.message(NoItemFoundMessage);
        ui.btnConfirmaItem->hide();
        result.Close();
        controls::focusControl(ui.EditPesqItem);
        return;
    }
    auto* model = qobject_cast<data::DataSetModel*>(ui.DBGridPesqItem->model());
    // The columns are 0 Componente, 1 Selecionar, 2 codigo, 3 familia, 4 grupo and 5 unid. Hiding
    // 2 to 5 leaves only the name and the mark on screen.
    for (int column = 2; column <= 5; ++column) {
        if (model)
            model->setColumnHidden(column, true);
        else
            ui.DBGridPesqItem->setColumnHidden(column, true);
    }
    ui.btnConfirmaItem->show();
    ui.DBGridPesqItem->setFocus();
}

bool ItemSearch::EditPesqItemKeyPress(const QKeyEvent& key, controls::Handlers& handlers)
{
    if (!isEnter(key))
        return false;
    // The search runs through the handlers like a real click. Returning true tells the caller the
    // key was taken.
    handlers.click(ui.btnPesquisaItem);
    ui.DBGridPesqItem->setFocus();
    return true;
}

void ItemSearch::btn2Click(controls::Handlers& handlers)
{
    // The search sees ListAllText, clears it and lists every component.
    ui.EditPesqItem->setText(ListAllText);
    handlers.click(ui.btnPesquisaItem);
}

void ItemSearch::DBGridPesqItemCellClick(const QModelIndex& index)
{
    auto* model = qobject_cast<data::DataSetModel*>(ui.DBGridPesqItem->model());
    if (!model || !resultHasRows())
        return;
    data::ClientDataSet& result = DM.CDS_SQLQuery1;
    if (isMarkingColumn(model, index.column())) {
        data::Field& selecionar = result.FieldByName(SelecionarField);
        // The click toggles the mark. Marking a row (0 to 1) filters the result down to marked
        // rows and retitles the column "Desmarcar". Unmarking (1 to 0) lifts the filter and
        // restores the title. Since only marked rows are visible while filtered, clicks keep at
        // most one row marked.
        if (selecionar.AsInteger() == 1) {
            result.Edit();
            selecionar.SetAsInteger(0);
            result.Post();
            result.SetFiltered(false);
            model->setColumnTitle(1, SelecionarField);
        } else {
            result.Edit();
            selecionar.SetAsInteger(1);
            result.Post();
            result.SetFiltered(false);
            result.SetFilter(MarkedOnlyFilter);
            result.SetFiltered(true);
            model->setColumnTitle(1, QStringLiteral("Desmarcar"));
        }
    }
    // Filtering changes the visible rows, so the grid selection is moved to the dataset's cursor.
    // A cursor of -1 leaves the selection alone.
    const int row = result.CurrentIndex();
    if (row >= 0)
        ui.DBGridPesqItem->setCurrentIndex(model->index(row, 0));
}

void ItemSearch::chooseCurrentRow(controls::Handlers& handlers)
{
    // After "Nenhum item encontrado!" there is no row: editing would start one.
    if (!resultHasRows())
        return;
    data::ClientDataSet& result = DM.CDS_SQLQuery1;
    // The current row is marked whatever its mark was, so the "0" check in btnConfirmaItemClick
    // passes.
    result.Edit();
    result.FieldByName(SelecionarField).SetAsString(QStringLiteral("1"));
    result.Post();
    handlers.click(ui.btnConfirmaItem);
}

bool ItemSearch::DBGridPesqItemKeyPress(const QKeyEvent& key, controls::Handlers& handlers)
{
    // Tab and Esc keep their meaning.
    const int k = key.key();
    // Keys with no text, such as arrows and modifiers, are returned untaken so the grid still
    // navigates. Any printable character chooses the row.
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Escape || key.text().isEmpty())
        return false;
    chooseCurrentRow(handlers);
    return true;
}

void ItemSearch::DBGridPesqItemDblClick(const QModelIndex& index, controls::Handlers& handlers)
{
    // A double click outside the cells gives an invalid index and is ignored.
    if (index.isValid())
        chooseCurrentRow(handlers);
}

void ItemSearch::dropAppendedItem(std::int32_t lastItemCodeBefore)
{
    // Left pending, the half-made row would be posted by the next refresh and saved with the formula.
    DM.CompForm.Cancel();
    // The code the cancelled row took is given back. For example, a LastItemCode of 7 that was
    // raised to 8 returns to 7.
    state_.LastItemCode = lastItemCodeBefore;
}

void ItemSearch::btnConfirmaItemClick()
{
    platform::Dialogs& dialogs = platform::dialogs();
    if (!resultHasRows())
        return;
    data::ClientDataSet& result = DM.CDS_SQLQuery1;
    // Checks the current row, which is the marked one while the filter is on.
    if (result.FieldByName(SelecionarField).AsString() == QLatin1String("0")) {
        dialogs.message(catalogue::SelectFormulaFromListMessage);
        return;
    }
    data::ClientDataSet& items = DM.CompForm;
    // Conflicts are checked only when the formula already has items. A true result stops the
    // confirmation.
    if (items.RecordCount() > 0 && conflicts_.CheckItemConflicts()) {
        controls::focusControl(ui.EditPesqItem);
        return;
    }

    const QString component = result.FieldByName(QStringLiteral("Componente")).AsString();
    const QString code = result.FieldByName(QStringLiteral("CODIGO")).AsString();
    const QString group = result.FieldByName(QStringLiteral("GRUPO")).AsString();
    // Saved so that dropAppendedItem can undo the increment made below.
    const std::int32_t lastItemCodeBefore = state_.LastItemCode;
    items.Append();
    state_.LastItemCode += 1;
    items.FieldByName(QStringLiteral("CODIGOCF")).SetAsInteger(state_.LastItemCode);
    items.FieldByName(QStringLiteral("CODIGOFORM"))
        .SetAsString(DM.Formulas.FieldByName(QStringLiteral("CODIGOFORM")).AsString());
    items.FieldByName(QStringLiteral("ORDEM")).SetAsInteger(items.RecordCount());
    items.FieldByName(QStringLiteral("COMPONENTE")).SetAsString(component);
    items.FieldByName(QStringLiteral("CODIGOCOMP")).SetAsString(code);
    items.FieldByName(QStringLiteral("GRUPO")).SetAsString(group);
    items.FieldByName(QStringLiteral("PRECO")).SetAsInteger(0);

    data::SQLQuery& query = DM.SQLQueryTemp;
    query.Close();
    query.SetSQL(UnitOfSaleStatement(code));
    if (!data::TestConnection(DM.SQLConnection1)) {
        dropAppendedItem(lastItemCodeBefore);
        dialogs.message(data::CentralConnectionMessage);
        return;
    }
    // A code with no COMPONEN row leaves UNID empty.
    query.Open();
    items.FieldByName(QStringLiteral("UNID"))
        .SetAsString(query.IsEmpty() ? QString() : query.FieldByName(QStringLiteral("Unid_Venda")).AsString());
    query.Close();

    query.SetSQL(UnitsStatement);
    if (!data::TestConnection(DM.SQLConnection1)) {
        dropAppendedItem(lastItemCodeBefore);
        dialogs.message(data::CentralConnectionMessage);
        return;
    }
    QStringList units;
    for (query.Open(); !query.Eof(); query.Next())
        units << query.FieldByName(QStringLiteral("Unidade")).AsString();
    SetUnitList(ui.dbcbbUNID, units);

    // The appended row stays in edit in DM.CompForm for the item panel. Only the search result is
    // closed.
    result.Close();
    ui.PainelItem->setGeometry(206, 148, 386, 209);
    ui.PainelItem->show();
    ui.PainelItem->raise();
    // The item panel takes the focus before the search panel goes, so that no other control receives it
    // in between.
    controls::focusControl(ui.DBEditQde);
    ui.Painel_Pesquisa_Item->hide();
}

void ItemSearch::btn3Click()
{
    // Undoes the lock made by btnNovoItemClick. The result is left as it is, and btnNovoItemClick
    // closes it the next time the panel opens.
    screenStates_.UnlockFormulaFields();
    ui.btnSalvar->setEnabled(true);
    ui.btnCancelar->setEnabled(true);
    ui.btnSair->setEnabled(true);
    ui.Painel_Pesquisa_Item->hide();
}

} // namespace korvante::items
