#pragma once

namespace korvante::platform {

// Ends the program with an exit code from anywhere below the event loop: the program entry catches it and
// returns the code. Not an error, so handlers that report errors let it pass.
struct ProgramExit
{
    int code = 0;
};

} // namespace korvante::platform
