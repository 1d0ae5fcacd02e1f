#pragma once

#include "session/BoundedText.h"

#include <cstdint>

namespace korvante::catalogue {

// What the formula screens remember between handlers: the codes and the name of the formula being entered,
// and the formula to return to when a search is cancelled. The items read LastItemCode from here.
struct CatalogueState
{
    // The provisional code of a new formula (the highest stored code plus 100), until the save allocates one.
    std::int32_t NewFormulaCode = 0;
    // The code of the last item added to the formula on screen.
    std::int32_t LastItemCode = 0;
    // The name of the formula as it was when entry began.
    BoundedText<50> FormulaNameOnEntry;
    // The code of the formula shown before a search began or "Alterar" (empty when none), shown again when
    // the search or the change is cancelled.
    BoundedText<50> ReturnFormulaCode;
};

} // namespace korvante::catalogue
