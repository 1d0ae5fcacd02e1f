#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class QComboBox;
class QKeyEvent;
class QModelIndex;

namespace korvante::controls {
struct FormFormulasControls;
class Handlers;
} // namespace korvante::controls

namespace korvante::data {
class TDM;
}

namespace korvante::catalogue {
class ScreenStates;
struct CatalogueState;
} // namespace korvante::catalogue

namespace korvante::items {

class ItemConflicts;

inline const QString ListAllText = QStringLiteral("Mostrar todos os registros");
inline const QString ItemNameMissingMessage = QStringLiteral("Informe o nome do item que deseja procurar por favor!");
inline const QString NoItemFoundMessage = QStringLiteral("Nenhum item encontrado!");
inline const QString UnitsStatement = QStringLiteral("Select Unidade from UNIDADES");

// The components whose name, or one of whose synonyms, begins with the text: its first 35 characters,
// upper-cased in a to z only, quotes doubled.
QString ItemSearchStatement(const QString& searchText);
QString UnitOfSaleStatement(const QString& componentCode);

// Replaces the unit combo's list, keeping the unit it shows.
void SetUnitList(QComboBox* combo, const QStringList& units);

// "Novo Item": the search panel over the component register and its synonyms, the marking of one row and its
// confirmation, which appends the component as a new item and opens the item panel.
class ItemSearch
{
public:
    ItemSearch(controls::FormFormulasControls& ui, data::TDM& dm, catalogue::ScreenStates& screenStates,
               catalogue::CatalogueState& state, ItemConflicts& conflicts)
        : ui(ui), DM(dm), screenStates_(screenStates), state_(state), conflicts_(conflicts)
    {
    }

    void btnNovoItemClick();
    void btnPesquisaItemClick();
    // Enter searches and goes to the result; true when the key was taken.
    bool EditPesqItemKeyPress(const QKeyEvent& key, controls::Handlers& handlers);
    void btn2Click(controls::Handlers& handlers);
    void DBGridPesqItemCellClick(const QModelIndex& index);
    // A character typed in the result chooses the row under the cursor, marked or not.
    bool DBGridPesqItemKeyPress(const QKeyEvent& key, controls::Handlers& handlers);
    void DBGridPesqItemDblClick(const QModelIndex& index, controls::Handlers& handlers);
    void btnConfirmaItemClick();
    void btn3Click();

private:
    bool resultHasRows() const;
    void chooseCurrentRow(controls::Handlers& handlers);
    // Takes back a row appended by a confirmation that could not finish.
    void dropAppendedItem(std::int32_t lastItemCodeBefore);

    controls::FormFormulasControls& ui;
    data::TDM& DM;
    catalogue::ScreenStates& screenStates_;
    catalogue::CatalogueState& state_;
    ItemConflicts& conflicts_;
};

} // namespace korvante::items
