/*
 * Builds the order copy and the formula listing over the same window and data modules, and ties
 * two of the window's buttons to them.
 */
#include "orders/OrdersWiring.h"

#include "controls/FormFormulasControls.h"
#include "controls/Handlers.h"
#include "session/Session.h"

#include <QPushButton>

namespace korvante::orders {

Orders::Orders(controls::FormFormulasControls& ui, data::TDM& dm, data::TDM2& dm2, controls::Handlers& handlers,
               catalogue::ScreenStates& screenStates)
    : copy(ui, dm, dm2, handlers, session()), listing(ui, dm, screenStates)
{
}

// The lambdas capture orders by reference, so orders must outlive handlers' use of them.
void wireOrders(controls::Handlers& handlers, controls::FormFormulasControls& ui, Orders& orders)
{
    handlers.onClick(ui.BotUsarForm, "BotUsarFormClick", [&orders] { orders.copy.BotUsarFormClick(); });
    handlers.onClick(ui.BitBtn1, "BitBtn1Click", [&orders] { orders.listing.BitBtn1Click(); });
}

} // namespace korvante::orders
