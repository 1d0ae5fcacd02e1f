/*
 * Entry point: runProgram does all the work and gives the exit code.
 */
#include "app/Program.h"

int main(int argc, char* argv[])
{
    return korvante::app::runProgram(argc, argv);
}
