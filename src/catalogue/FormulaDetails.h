#pragma once

#include <QString>

class QKeyEvent;

namespace korvante::controls {
struct FormFormulasControls;
class Handlers;
} // namespace korvante::controls

namespace korvante::data {
class TDM;
}

namespace korvante::catalogue {

class ScreenStates;

inline const QString SelectFormulaFromListMessage = QStringLiteral("Selecione uma fórmula da lista por favor!");

// The statements that load the formula chosen in the search list and its items.
QString SelectFormulaStatement(const QString& code);
QString SelectFormulaItemsStatement(const QString& code);

// Shows the formula marked in the search list on the main panel, and the small behaviours of that panel: the
// information lines, the click on the name's caption and the keys typed in the item grid.
class FormulaDetails
{
public:
    FormulaDetails(controls::FormFormulasControls& ui, data::TDM& dm, ScreenStates& screenStates)
        : ui(ui), DM(dm), screenStates_(screenStates)
    {
    }

    // "Exibir Registro": loads the marked formula with its items, closes the search and leaves the screen
    // browsing it.
    void btnMostrarDetalhesClick();
    // Shows or hides the code and last-change lines.
    void PainelDeFormulasDblClick();
    // Opens the search where "Pesquisar" is at hand; while a formula is entered or altered only goes to its name.
    void Label213Click(controls::Handlers& handlers);
    // True when the key was a typed character, which the grid never takes.
    bool DBGridGradeCompFormKeyPress(const QKeyEvent& key);

private:
    controls::FormFormulasControls& ui;
    data::TDM& DM;
    ScreenStates& screenStates_;
};

} // namespace korvante::catalogue
