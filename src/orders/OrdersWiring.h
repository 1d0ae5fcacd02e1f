#pragma once

namespace korvante::controls {
struct FormFormulasControls;
class Handlers;
} // namespace korvante::controls

namespace korvante::data {
class TDM;
class TDM2;
} // namespace korvante::data

namespace korvante::orders {

// Connects "&Usar Fórmula". Its behaviour lives as long as the handlers do.
void wireOrders(controls::Handlers& handlers, controls::FormFormulasControls& ui, data::TDM& dm, data::TDM2& dm2);

} // namespace korvante::orders
