/*
 * Writes the header directly to standard output; without a console writer, lines are dropped.
 */
#include "consoleoutput.h"

#include <iostream>

#include "outputgone.h"

void ConsoleOutput::header(const std::string& sText)
{
    std::cout << sText << std::endl;
    noteOutputWrite(std::cout);
}

void ConsoleOutput::line(const DataLine& line)
{
    if (pConsole)
        pConsole->line(line.sText);
}
