#pragma once

#include "ScreenStates.h"
#include "TFormFormulas.h"

#include "ActivityTimer.h"
#include "Closing.h"
#include "Login.h"
#include "Startup.h"
#include "Workstation.h"

#include <memory>

namespace korvante::catalogue {

// The main window with the behaviour of each subsystem wired to its controls. Creating it creates the window
// and runs FormCreate, which reads the configuration and may end the program (shell::ProgramExit).
class FormulaProgram
{
public:
    FormulaProgram(data::TDM& dm, data::TDM2& dm2);
    ~FormulaProgram();
    FormulaProgram(const FormulaProgram&) = delete;
    FormulaProgram& operator=(const FormulaProgram&) = delete;

    TFormFormulas& window() { return *window_; }
    ScreenStates& screenStates() { return screenStates_; }
    shell::Startup& startup() { return startup_; }
    shell::Login& login() { return login_; }
    shell::Workstation& workstation() { return workstation_; }
    shell::Closing& closing() { return closing_; }

    // The exit code asked for by a handler that ended the program while the event loop ran, if any.
    int exitCode() const { return exitCode_; }

private:
    // Runs a handler of the window: an uncaught error ends only that handler (shown to the user); a request to
    // end the program leaves the event loop. True when the handler ran to its end.
    template <typename F> bool handle(const char* name, F&& handler);
    void wire();

    std::unique_ptr<TFormFormulas> window_;
    ScreenStates screenStates_;
    shell::Workstation workstation_;
    shell::Startup startup_;
    shell::Login login_;
    shell::Closing closing_;
    int exitCode_ = 0;
};

// The program: the application object; DM, then DM2, then the main window; the event loop until the main
// window closes. Returns the process's exit code.
int runProgram(int argc, char** argv);

} // namespace korvante::catalogue
