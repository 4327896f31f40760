#include "consoleoutput.h"

#include <iostream>

void ConsoleOutput::header(const std::string& sText)
{
    std::cout << sText << std::endl;
}

void ConsoleOutput::line(const DataLine& line)
{
    if (pConsole)
        pConsole->line(line.sText);
}
