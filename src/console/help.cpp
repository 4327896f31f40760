#include "help.h"

#include <iostream>

#include "commandline.h"
#include "consolewindow.h"
#include "helptext.h"

// The help goes through std::cout like every other console text, so that
// it reads right under any console code page; the build put it into the
// program.

namespace {

bool writeHelp(std::ostream& out)
{
    const std::string sText = helpText(systemName());
    out.write(sText.data(), static_cast<std::streamsize>(sText.size())) << std::flush;
    return static_cast<bool>(out);
}

}  // namespace

void showHelp()
{
    writeHelp(std::cout);
    pauseForKey(std::cout);
}

void showHelpOnErrorStream()
{
    writeHelp(std::cerr);
    pauseForKey(std::cerr);
}

bool printHelp()
{
    return writeHelp(std::cout);
}
