#pragma once

#include "DataModules.h"

class QWidget;

namespace korvante::catalogue {

// The arrangements of the formula screen that every catalogue screen switches between. They work on the main
// window's controls by name, so screens of other subsystems can use them without the window's class.
class ScreenStates
{
public:
    ScreenStates(QWidget& window, data::TDM& dm) : window_(window), DM(dm) {}

    // Shows, hides and places the three item buttons for the formula on screen.
    void UpdateItemButtons();
    // Arranges the formula command buttons for editing (Salvar, Cancelar) or browsing.
    void SetEditingButtons(bool editing);
    void LockFormulaFields();
    void UnlockFormulaFields();
    // Reloads the item lists of DBFormaFar and DBUso from the central database.
    void FillLookupLists();

    // The controls the lock operations switch, in their order (the item grid comes after them).
    static const char* const FormulaFieldNames[15];

private:
    void setFieldsEnabled(bool enabled);
    int homeLeft(const char* button) const;

    QWidget& window_;
    data::TDM& DM;
};

} // namespace korvante::catalogue
