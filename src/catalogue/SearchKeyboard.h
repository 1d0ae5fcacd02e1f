#pragma once

namespace korvante::controls {
struct FormFormulasControls;
}

namespace korvante::catalogue {

// While the search panel is shown, Tab and Shift+Tab move only among its own controls and the buttons shown
// with it ("Cancelar", "&Usar Fórmula"): never to the controls it covers, such as "Sair".
void confineTabToSearchPanel(controls::FormFormulasControls& ui);

} // namespace korvante::catalogue
