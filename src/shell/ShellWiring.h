#pragma once

#include "shell/Closing.h"
#include "shell/Login.h"
#include "shell/Startup.h"
#include "shell/Workstation.h"

namespace korvante::shell {

// The shell's behaviour over the main window: start-up, login, workstation and closing.
struct Shell
{
    Shell(controls::FormFormulasControls& ui, controls::Handlers& handlers, data::TDM& dm, data::TDM2& dm2)
        : workstation(ui, dm), startup(ui, dm, dm2, workstation), login(ui, dm, dm2, workstation),
          closing(ui, handlers, dm)
    {
    }

    Workstation workstation;
    Startup startup;
    Login login;
    Closing closing;
};

// Connects the shell's handlers of the login panel, the closing buttons, the activity timer and the Esc key.
void wireShell(controls::Handlers& handlers, controls::FormFormulasControls& ui, Shell& shell);

} // namespace korvante::shell
