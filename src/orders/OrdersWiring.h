#pragma once

#include "orders/FormulaListing.h"
#include "orders/OrderCopy.h"

namespace korvante::controls {
struct FormFormulasControls;
class Handlers;
} // namespace korvante::controls

namespace korvante::data {
class TDM;
class TDM2;
} // namespace korvante::data

namespace korvante::catalogue {
class ScreenStates;
}

namespace korvante::orders {

// The orders' and reports' behaviour over the main window.
struct Orders
{
    Orders(controls::FormFormulasControls& ui, data::TDM& dm, data::TDM2& dm2, controls::Handlers& handlers,
           catalogue::ScreenStates& screenStates);

    OrderCopy copy;
    FormulaListing listing;
};

// Connects "&Usar Fórmula" and "Relatório".
void wireOrders(controls::Handlers& handlers, controls::FormFormulasControls& ui, Orders& orders);

} // namespace korvante::orders
