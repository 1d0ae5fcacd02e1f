#pragma once

#include "catalogue/CatalogueState.h"
#include "catalogue/FormulaDeletion.h"
#include "catalogue/FormulaDetails.h"
#include "catalogue/FormulaEntry.h"
#include "catalogue/FormulaSave.h"
#include "catalogue/FormulaSearch.h"
#include "catalogue/MemoFocus.h"
#include "catalogue/ScreenStates.h"

namespace korvante::controls {
class Handlers;
}

namespace korvante::catalogue {

// The catalogue's behaviour over the main window and what it remembers between handlers.
struct Catalogue
{
    Catalogue(controls::FormFormulasControls& ui, data::TDM& dm)
        : screenStates(ui, dm), memoFocus(ui, dm), details(ui, dm, screenStates), search(ui, dm, screenStates, state),
          entry(ui, dm, screenStates, state), save(ui, dm, screenStates, state), deletion(ui, dm, screenStates)
    {
    }

    CatalogueState state;
    ScreenStates screenStates;
    MemoFocus memoFocus;
    FormulaDetails details;
    FormulaSearch search;
    FormulaEntry entry;
    FormulaSave save;
    FormulaDeletion deletion;
};

// Connects the catalogue's handlers: the record navigator over the formulas, the search panel, the details view,
// "Nova", "Alterar" and "Cancelar" with the entry controls' rules, and the main panel's own clicks and keys.
void wireCatalogue(controls::Handlers& handlers, controls::FormFormulasControls& ui, data::TDM& dm,
                   Catalogue& catalogue);

} // namespace korvante::catalogue
