#include "help.h"

#include <iostream>

#include "commandline.h"
#include "consolewindow.h"
#include "helptext.h"

// The help goes through std::cout like every other console text, so that
// it reads right under any console code page; the build put it into the
// program.

void showHelp()
{
    printHelp();
    pauseForKey();
}

bool printHelp()
{
    const std::string sText = helpText(systemName());
    std::cout.write(sText.data(), static_cast<std::streamsize>(sText.size())) << std::flush;
    return static_cast<bool>(std::cout);
}
