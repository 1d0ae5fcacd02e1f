/*
 * Connects the formula screen's controls to the parts of Catalogue, registering each handler
 * through Handlers under its event name. Table-driven loops cover the repeated cases. The
 * navigator buttons act on the Formulas dataset. The entry controls each get a key handler, plus
 * optional enter and exit painting. The validity menu actions pass their own text. The remaining
 * controls are registered one by one, against the entry, memo focus, search, details, save and
 * deletion parts. The lambdas capture dm, ui, handlers and the catalogue parts by reference, so
 * all of them must outlive the registered handlers.
 */
#include "catalogue/CatalogueWiring.h"

#include "catalogue/SearchKeyboard.h"

#include "controls/FormFormulasControls.h"
#include "controls/GridDelegates.h"
#include "controls/Handlers.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace korvante::catalogue {

void wireCatalogue(controls::Handlers& handlers, controls::FormFormulasControls& ui, data::TDM& dm,
                   Catalogue& catalogue)
{
    // Pairs a tool button with the ClientDataSet member to call on Formulas; every row shares the
    // handler name "DBNavigator4Click".
    struct NavigatorButton
    {
        QToolButton* button;
        const char* name;
        void (data::ClientDataSet::*action)();
    };
    const NavigatorButton navigatorButtons[] = {
        {ui.nbFirst, "DBNavigator4Click", &data::ClientDataSet::First},
        {ui.nbPrior, "DBNavigator4Click", &data::ClientDataSet::Prior},
        {ui.nbNext, "DBNavigator4Click", &data::ClientDataSet::Next},
        {ui.nbLast, "DBNavigator4Click", &data::ClientDataSet::Last},
        {ui.nbInsert, "DBNavigator4Click", &data::ClientDataSet::Append},
        {ui.nbDelete, "DBNavigator4Click", &data::ClientDataSet::Delete},
        {ui.nbEdit, "DBNavigator4Click", &data::ClientDataSet::Edit},
        {ui.nbPost, "DBNavigator4Click", &data::ClientDataSet::Post},
        {ui.nbCancel, "DBNavigator4Click", &data::ClientDataSet::Cancel},
        {ui.nbRefresh, "DBNavigator4Click", &data::ClientDataSet::Refresh},
    };
    for (const auto& nb : navigatorButtons) {
        // The member pointer is copied into the lambda because nb is local to the loop. A click
        // does nothing while Formulas is not active.
        handlers.onClick(nb.button, nb.name, [&dm, action = nb.action] {
            if (dm.Formulas.Active())
                (dm.Formulas.*action)();
        });
    }

    confineTabToSearchPanel(ui);

    FormulaEntry& entry = catalogue.entry;
    handlers.onClick(ui.btnNovo, "btnNovoClick", [&entry] { entry.btnNovoClick(); });
    handlers.onClick(ui.btnAlterar, "btnAlterarClick", [&entry] { entry.btnAlterarClick(); });
    handlers.onClick(ui.btnCancelar, "btnCancelarClick", [&entry] { entry.btnCancelarClick(); });
    // A null name means that event is not registered; every row has a key handler.
    struct EntryControl
    {
        QWidget* control;
        const char* enterName; // null: no Enter handler of its own
        const char* exitName;
        const char* keyName;
    };
    const EntryControl entryControls[] = {
        {ui.EditFormula, "EditFormulaEnter", "EditFormulaExit", "EditFormulaKeyPress"},
        {ui.DBUso, "DBUsoEnter", "DBUsoExit", "DBUsoKeyPress"},
        {ui.DBFormaFar, "DBFormaFarEnter", "DBFormaFarExit", "DBFormaFarKeyPress"},
        {ui.DBEdit100, "DBEdit100Enter", "DBEdit100Exit", "DBEdit100KeyPress"},
        {ui.DBEdit101, "DBEdit101Enter", "DBEdit101Exit", "DBEdit101KeyPress"},
        {ui.DBGrupo, "DBGrupoEnter", "DBGrupoExit", "DBGrupoKeyPress"},
        {ui.DBEdit105, "DBEdit105Enter", "DBEdit105Exit", "DBEdit105KeyPress"},
        {ui.DBEdit102, "DBEdit102Enter", "DBEdit102Exit", "DBEdit102KeyPress"},
        {ui.DBEdit103, nullptr, "DBEdit103Exit", "DBEdit103KeyPress"},
        {ui.DBEdit104, "DBEdit104Enter", "DBEdit104Exit", "DBEdit104KeyPress"},
        {ui.DBEditOBS, nullptr, nullptr, "DBEditOBSKeyPress"},
        {ui.DBEdit107, nullptr, nullptr, "DBEdit107KeyPress"},
        {ui.EditProced_Manip, nullptr, nullptr, "EditProced_ManipKeyPress"},
        {ui.DBMemo1, nullptr, nullptr, "DBMemo1KeyPress"},
    };
    for (const EntryControl& c : entryControls) {
        QWidget* control = c.control;
        // The control pointer is captured by value so each lambda refers to its own field. The key
        // handler returns whatever EntryKeyPress returns.
        handlers.onKeyPress(control, c.keyName,
                            [&entry, control](QKeyEvent& key) { return entry.EntryKeyPress(control, key); });
        if (c.enterName)
            handlers.onEnter(control, c.enterName, [&entry, control] { entry.PaintFocused(control); });
        if (c.exitName)
            handlers.onExit(control, c.exitName, [&entry, control] { entry.PaintLeft(control); });
    }
    // The controls whose leaving does more than paint.
    handlers.onExit(ui.EditFormula, "EditFormulaExit", [&entry] { entry.EditFormulaExit(); });
    // EditFormula, DBEdit103, DBUso, DBFormaFar and DBGrupo already received a painting exit under
    // the same name in the loop. How the two registrations combine depends on Handlers.
    handlers.onExit(ui.DBEdit103, "DBEdit103Exit", [&entry] { entry.DBEdit103Exit(); });
    // List-backed fields check their value on exit against the list named by the column: USO,
    // FORMAFARMA or GRUPO.
    handlers.onExit(ui.DBUso, "DBUsoExit", [&entry, &ui] { entry.ListCheckExit(ui.DBUso, QStringLiteral("USO")); });
    handlers.onExit(ui.DBFormaFar, "DBFormaFarExit",
                    [&entry, &ui] { entry.ListCheckExit(ui.DBFormaFar, QStringLiteral("FORMAFARMA")); });
    handlers.onExit(ui.DBGrupo, "DBGrupoExit",
                    [&entry, &ui] { entry.ListCheckExit(ui.DBGrupo, QStringLiteral("GRUPO")); });
    handlers.onEnter(ui.DBEdit105, "DBEdit105Enter", [&entry] { entry.DBEdit105Enter(); });
    struct ValidityItem
    {
        QAction* action;
        const char* name;
        const char* text;
    };
    // Each menu action sends its own text to ValidityChosen.
    const ValidityItem validityItems[] = {
        {ui.UsaravalidadedaMatriaPrima1, "UsaravalidadedaMatriaPrima1Click", "1 mes"},
        {ui.N3meses1, "N3meses1Click", "2 meses"},
        {ui.N6meses1, "N6meses1Click", "3 meses"},
        {ui.N3meses2, "N3meses2Click", "6 meses"},
        {ui.N6meses2, "N6meses2Click", "1 ano"},
        {ui.N1ano1, "N1ano1Click", "Da MP"},
    };
    for (const ValidityItem& item : validityItems) {
        // The text is converted from UTF-8 once, when wiring, and is kept by value in the lambda.
        handlers.onTriggered(item.action, item.name,
                             [&entry, text = QString::fromUtf8(item.text)] { entry.ValidityChosen(text); });
    }

    // The four memo-like fields got only key handlers from the entry table, because their enter
    // and exit handling belongs to MemoFocus.
    MemoFocus& memos = catalogue.memoFocus;
    handlers.onEnter(ui.DBEditOBS, "DBEditOBSEnter", [&memos] { memos.DBEditOBSEnter(); });
    handlers.onExit(ui.DBEditOBS, "DBEditOBSExit", [&memos] { memos.DBEditOBSExit(); });
    handlers.onEnter(ui.DBEdit107, "DBEdit107Enter", [&memos] { memos.DBEdit107Enter(); });
    handlers.onExit(ui.DBEdit107, "DBEdit107Exit", [&memos] { memos.DBEdit107Exit(); });
    handlers.onEnter(ui.EditProced_Manip, "EditProced_ManipEnter", [&memos] { memos.EditProced_ManipEnter(); });
    handlers.onExit(ui.EditProced_Manip, "EditProced_ManipExit", [&memos] { memos.EditProced_ManipExit(); });
    handlers.onEnter(ui.DBMemo1, "DBMemo1Enter", [&memos] { memos.DBMemo1Enter(); });
    handlers.onExit(ui.DBMemo1, "DBMemo1Exit", [&memos] { memos.DBMemo1Exit(); });

    FormulaSearch& search = catalogue.search;
    handlers.onClick(ui.btnPesquisar, "btnPesquisarClick", [&search] { search.btnPesquisarClick(); });
    // The menu action clicks btnPesquisar through handlers, so it follows the same path as the
    // button's own click.
    handlers.onTriggered(ui.Pesquisa1, "Pesquisa1Click", [&ui, &handlers] { handlers.click(ui.btnPesquisar); });
    handlers.onClick(ui.btnLocalizarForm, "btnLocalizarFormClick", [&search] { search.btnLocalizarFormClick(); });
    handlers.onClick(ui.btnListarTodas, "btnListarTodasClick", [&search] { search.btnListarTodasClick(); });
    handlers.onClick(ui.btnProxItens, "btnProxItensClick", [&search] { search.btnProxItensClick(); });
    handlers.onClick(ui.btnItensAnteriores, "btnItensAnterioresClick", [&search] { search.btnItensAnterioresClick(); });
    handlers.onClick(ui.btnCancelaPesq, "btnCancelaPesqClick",
                     [&search, &handlers] { search.btnCancelaPesqClick(handlers); });
    handlers.onKeyPress(ui.PesqFormula, "PesqFormulaKeyPress",
                        [&search, &handlers](QKeyEvent& key) { return search.PesqFormulaKeyPress(key, handlers); });
    // The combo box is the connection's context object, so Qt removes the connection when the box
    // is destroyed. handlers.run wraps the call under the name "cbb1Click", as the other
    // registrations do.
    QObject::connect(ui.cbb1, &QComboBox::activated, ui.cbb1,
                     [&search, &handlers](int) { handlers.run("cbb1Click", [&search] { search.cbb1Click(); }); });
    handlers.onKeyPress(ui.cbb1, "cbb1KeyPress", [&search](QKeyEvent& key) { return search.cbb1KeyPress(key); });
    handlers.onExit(ui.cbb1, "cbb1Exit", [&search, &handlers] { search.cbb1Exit(handlers); });
    // The clicked model index is copied into the inner lambda, so it stays valid inside
    // handlers.run.
    QObject::connect(
        ui.GradeFormulas, &QTableView::clicked, ui.GradeFormulas, [&search, &handlers](const QModelIndex& index) {
            handlers.run("GradeFormulasCellClick", [&search, index] { search.GradeFormulasCellClick(index); });
        });
    QObject::connect(ui.GradeFormulas, &QTableView::doubleClicked, ui.GradeFormulas,
                     [&search, &handlers](const QModelIndex& index) {
                         handlers.run("GradeFormulasDblClick",
                                      [&search, &handlers, index] { search.GradeFormulasDblClick(index, handlers); });
                     });
    handlers.onKeyPress(ui.GradeFormulas, "GradeFormulasKeyPress",
                        [&search, &handlers](QKeyEvent& key) { return search.GradeFormulasKeyPress(key, handlers); });
    // GradeFormulasDrawColumnCell: the fourth column, the marking, shows a radio glyph in place of its 0 or 1.
    ui.GradeFormulas->setItemDelegateForColumn(3, new controls::RadioGlyphDelegate(ui.GradeFormulas));

    FormulaDetails& details = catalogue.details;
    handlers.onClick(ui.btnMostrarDetalhes, "btnMostrarDetalhesClick",
                     [&details] { details.btnMostrarDetalhesClick(); });
    handlers.onDoubleClick(ui.PainelDeFormulas, "PainelDeFormulasDblClick",
                           [&details] { details.PainelDeFormulasDblClick(); });
    // Details receive handlers because their label click triggers further handler calls.
    handlers.onMouseClick(ui.Label213, "Label213Click", [&details, &handlers] { details.Label213Click(handlers); });
    handlers.onKeyPress(ui.GradeCompform, "DBGridGradeCompFormKeyPress",
                        [&details](QKeyEvent& key) { return details.DBGridGradeCompFormKeyPress(key); });

    // The close box and a save from the keyboard move no focus: the save first applies the focused field's rule.
    catalogue.save.HandOverFocusedField = [&entry] { entry.HandOverFocusedField(); };
    // Save and deletion are reached through catalogue when the click happens, rather than being
    // bound to a part when wiring.
    handlers.onClick(ui.btnSalvar, "btnSalvarClick", [&catalogue] { catalogue.save.btnSalvarClick(); });
    handlers.onClick(ui.btnExcluir, "btnExcluirClick", [&catalogue] { catalogue.deletion.btnExcluirClick(); });
}

} // namespace korvante::catalogue
