#pragma once

#include "data/DataModules.h"

namespace korvante::controls {
struct FormFormulasControls;
}

namespace korvante::catalogue {

// The arrangements of the formula screen that every catalogue screen switches between. They work on the main
// window's controls, so screens of other subsystems can use them without the window's class.
class ScreenStates
{
public:
    ScreenStates(controls::FormFormulasControls& ui, data::TDM& dm) : ui(ui), DM(dm) {}

    // Shows, hides and places the three item buttons for the formula on screen.
    void UpdateItemButtons();
    // Arranges the formula command buttons for editing (Salvar, Cancelar) or browsing.
    void SetEditingButtons(bool editing);
    void LockFormulaFields();
    void UnlockFormulaFields();
    // Reloads the item lists of DBFormaFar and DBUso from the central database.
    void FillLookupLists();

private:
    void setFieldsEnabled(bool enabled);
    int homeLeft(const QWidget* button) const;

    controls::FormFormulasControls& ui;
    data::TDM& DM;
};

} // namespace korvante::catalogue
