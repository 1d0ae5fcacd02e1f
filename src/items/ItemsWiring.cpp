/*
 * Connects the controls of the main window to the ItemSearch and ItemEntry held in an Items. Most
 * handlers are registered through Handlers under an event name. The lambdas capture search, entry
 * and handlers by reference, so all three must outlive the controls they are wired to.
 */
#include "items/ItemsWiring.h"

#include "controls/FormFormulasControls.h"
#include "controls/GridDelegates.h"
#include "controls/Handlers.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace korvante::items {

void wireItems(controls::Handlers& handlers, controls::FormFormulasControls& ui, data::TDM&, Items& items)
{
    ItemSearch& search = items.search;
    handlers.onClick(ui.btnNovoItem, "btnNovoItemClick", [&search] { search.btnNovoItemClick(); });
    handlers.onClick(ui.btnPesquisaItem, "btnPesquisaItemClick", [&search] { search.btnPesquisaItemClick(); });
    handlers.onKeyPress(ui.EditPesqItem, "EditPesqItemKeyPress",
                        [&search, &handlers](QKeyEvent& key) { return search.EditPesqItemKeyPress(key, handlers); });
    handlers.onClick(ui.btn2, "btn2Click", [&search, &handlers] { search.btn2Click(handlers); });
    // DBGridPesqItemDrawColumnCell: the marking column shows a radio glyph in place of its 0 or 1.
    ui.DBGridPesqItem->setItemDelegateForColumn(1, new controls::RadioGlyphDelegate(ui.DBGridPesqItem));
    // The grid is the context object, so the connection ends when the grid is destroyed. The call
    // still runs through handlers.run under its event name, like the clicks registered with
    // onClick.
    QObject::connect(
        ui.DBGridPesqItem, &QTableView::clicked, ui.DBGridPesqItem, [&search, &handlers](const QModelIndex& index) {
            handlers.run("DBGridPesqItemCellClick", [&search, index] { search.DBGridPesqItemCellClick(index); });
        });
    QObject::connect(ui.DBGridPesqItem, &QTableView::doubleClicked, ui.DBGridPesqItem,
                     [&search, &handlers](const QModelIndex& index) {
                         // The index is copied into the inner lambda, because run receives a
                         // callable that outlives the signal's argument only through its own
                         // capture.
                         handlers.run("DBGridPesqItemDblClick",
                                      [&search, &handlers, index] { search.DBGridPesqItemDblClick(index, handlers); });
                     });
    handlers.onKeyPress(ui.DBGridPesqItem, "DBGridPesqItemKeyPress",
                        [&search, &handlers](QKeyEvent& key) { return search.DBGridPesqItemKeyPress(key, handlers); });
    handlers.onClick(ui.btnConfirmaItem, "btnConfirmaItemClick", [&search] { search.btnConfirmaItemClick(); });
    handlers.onClick(ui.btn3, "btn3Click", [&search] { search.btn3Click(); });

    ItemEntry& entry = items.entry;
    handlers.onClick(ui.btnAlterarItem, "btnAlterarItemClick", [&entry] { entry.btnAlterarItemClick(); });
    handlers.onClick(ui.btnExcluirItem, "btnExcluirItemClick", [&entry] { entry.btnExcluirItemClick(); });
    handlers.onClick(ui.btnSalvarItem, "btnSalvarItemClick", [&entry] { entry.btnSalvarItemClick(); });
    handlers.onClick(ui.btn4, "btn4Click", [&entry] { entry.btn4Click(); });
    handlers.onKeyPress(ui.DBEditQde, "DBEditQdeKeyPress",
                        [&entry](QKeyEvent& key) { return entry.DBEditQdeKeyPress(key); });
    handlers.onKeyPress(ui.dbcbbUNID, "dbcbbUNIDKeyPress",
                        [&entry](QKeyEvent& key) { return entry.dbcbbUNIDKeyPress(key); });
    handlers.onKeyPress(ui.DBEditPreco, "DBEditPrecoKeyPress",
                        [&entry](QKeyEvent& key) { return entry.DBEditPrecoKeyPress(key); });
    // PainelItemExit runs from the exits of the panel's controls, on a real move of the focus out of the panel.
    const std::pair<QWidget*, const char*> panelControls[] = {
        {ui.DBEditQde, "DBEditQdeExit"},      {ui.dbcbbUNID, "PainelItemExit"}, {ui.DBEditPreco, "PainelItemExit"},
        {ui.btnSalvarItem, "PainelItemExit"}, {ui.btn4, "PainelItemExit"},
    };
    // Each control's exit calls PanelControlExit with that control. The init-capture copies the
    // pointer, because a structured binding cannot be captured directly before C++20.
    for (const auto& [control, name] : panelControls)
        handlers.onExit(control, name, [&entry, control = control] { entry.PanelControlExit(control); });
}

} // namespace korvante::items
