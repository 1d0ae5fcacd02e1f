#pragma once

#include "items/ItemConflicts.h"
#include "items/ItemEntry.h"
#include "items/ItemSearch.h"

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

// The items' behaviour over the main window; the screen states and LastItemCode are the catalogue's.
struct Items
{
    Items(controls::FormFormulasControls& ui, data::TDM& dm, catalogue::ScreenStates& screenStates,
          catalogue::CatalogueState& state)
        : conflicts(dm), search(ui, dm, screenStates, state, conflicts), entry(ui, dm, screenStates, search)
    {
    }

    ItemConflicts conflicts;
    ItemSearch search;
    ItemEntry entry;
};

// Connects "Novo Item" with its search panel, "Alterar Item", "Excluir Item" and the item panel.
void wireItems(controls::Handlers& handlers, controls::FormFormulasControls& ui, data::TDM& dm, Items& items);

} // namespace korvante::items
