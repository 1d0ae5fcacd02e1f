#include "orders/OrdersWiring.h"

#include "controls/FormFormulasControls.h"
#include "controls/Handlers.h"
#include "orders/OrderCopy.h"
#include "session/Session.h"

#include <QPushButton>
#include <memory>

namespace korvante::orders {

void wireOrders(controls::Handlers& handlers, controls::FormFormulasControls& ui, data::TDM& dm, data::TDM2& dm2)
{
    auto copy = std::make_shared<OrderCopy>(ui, dm, dm2, handlers, session());
    handlers.onClick(ui.BotUsarForm, "BotUsarFormClick", [copy] { copy->BotUsarFormClick(); });
}

} // namespace korvante::orders
