#include "Program.h"

int main(int argc, char* argv[])
{
    return korvante::catalogue::runProgram(argc, argv);
}
