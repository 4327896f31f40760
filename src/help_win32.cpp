#include "help.h"

#include <cstdlib>
#include <iostream>

void showHelp()
{
    // The command interpreter writes to the console directly: what the
    // program has written so far must be there first.
    std::cout.flush();
    std::cerr.flush();
    std::system("type tallyvolthelp.txt");
    std::system("pause");
}
