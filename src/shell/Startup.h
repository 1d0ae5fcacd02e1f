#pragma once

#include <QString>
#include <functional>

namespace korvante::controls {
struct FormFormulasControls;
class Handlers;
} // namespace korvante::controls

namespace korvante::data {
class TDM;
class TDM2;
} // namespace korvante::data

namespace korvante::shell {

class Workstation;

// The argument that selects search mode (case-sensitive).
inline const QString SearchModeArgument = QStringLiteral("Pesquisa");

// Whether the command line (argument 0 being the program) asks for search mode.
bool IsSearchModeCommandLine(const QStringList& arguments);

// Argument 5 as a user name: each "_" stands for a blank.
QString UserNameFromArgument(const QString& argument);

// Creating and first activating the main window, in either run mode.
class Startup
{
public:
    Startup(controls::FormFormulasControls& ui, data::TDM& dm, data::TDM2& dm2, Workstation& workstation)
        : ui(ui), dm_(dm), dm2_(dm2), workstation_(workstation)
    {
    }

    // The screen-state operation of the formula screen that activation runs (kept by the window's side).
    std::function<void()> LockFormulaFields;

    // While the window is created: size and place, the order column lists, the configuration. A missing
    // configuration ends the program (ProgramExit).
    void FormCreate();
    // The first activation: tests the connections when arguments were given, prepares the session and opens
    // the login panel or, in search mode, the search panel.
    void FormActivate();

private:
    void maintenanceStart();
    bool searchStart();
    void lockFormulaFields();

    controls::FormFormulasControls& ui;
    data::TDM& dm_;
    data::TDM2& dm2_;
    Workstation& workstation_;
};

} // namespace korvante::shell
