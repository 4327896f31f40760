#include "consolesink.h"

std::shared_ptr<ConsoleSink> systemConsole()
{
    // Never destroyed: a thread left waiting in a write may come back
    // while the process ends.
    static const auto* pConsole = new std::shared_ptr<ConsoleSink>(makeSystemConsole());
    return *pConsole;
}

bool consoleGivenUp(ConsoleStream stream)
{
    return systemConsole()->givenUp(stream);
}
