/*
 * Sends header and data lines down one path, converted when bUtf8 is set.
 */
#include "logoutput.h"

#include "consoletext.h"

void LogOutput::header(const std::string& sText)
{
    logfile.writeLine(bUtf8 ? cp850ToUtf8(sText) : sText);
}

void LogOutput::line(const DataLine& line)
{
    header(line.sText);
}
