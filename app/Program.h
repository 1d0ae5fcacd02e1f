#pragma once

#include "catalogue/CatalogueWiring.h"
#include "catalogue/TFormFormulas.h"
#include "controls/Handlers.h"
#include "items/ItemsWiring.h"
#include "orders/OrdersWiring.h"
#include "shell/ShellWiring.h"

#include <memory>

namespace korvante::app {

// The main window with the behaviour of each subsystem wired to its controls. Creating it creates the window
// and runs FormCreate, which reads the configuration and may end the program (platform::ProgramExit).
class FormulaProgram
{
public:
    FormulaProgram(data::TDM& dm, data::TDM2& dm2);
    ~FormulaProgram();
    FormulaProgram(const FormulaProgram&) = delete;
    FormulaProgram& operator=(const FormulaProgram&) = delete;

    catalogue::TFormFormulas& window() { return *window_; }
    controls::FormFormulasControls& ui() { return window_->ui; }
    controls::Handlers& handlers() { return *handlers_; }
    shell::Shell& shell() { return shell_; }
    catalogue::Catalogue& catalogue() { return catalogue_; }
    items::Items& items() { return items_; }
    orders::Orders& orders() { return orders_; }

    // The exit code asked for by a handler that ended the program while the event loop ran, if any.
    int exitCode() const { return handlers_->exitCode(); }

private:
    std::unique_ptr<catalogue::TFormFormulas> window_;
    controls::Handlers* handlers_; // a child of the window, deleted first
    shell::Shell shell_;
    catalogue::Catalogue catalogue_;
    items::Items items_;
    orders::Orders orders_;
};

// The program: the application object; DM, then DM2, then the main window; the event loop until the main
// window closes. Returns the process's exit code.
int runProgram(int argc, char** argv);

} // namespace korvante::app
