/*
 * Sends each line to the optional log, then to the console.
 */
#include "linewriter.h"

#include "apperror.h"
#include "consoletext.h"

void writeLogLine(std::ostream& logfile, const char* pText)
{
    // std::endl flushes, so a write error shows in the stream state tested next.
    logfile << pText << std::endl;
    if (!logfile)
        throw AppCodeError(ERR_LOGFILE_WRITE);
}

void LineWriter::write(const std::string& sText)
{
    if (pLogfile) {
        writeLogLine(*pLogfile, bUtf8 ? cp850ToUtf8(sText).c_str() : sText.c_str());
        if (!logKept())
            throw AppCodeError(ERR_LOGFILE_WRITE);
    }
    console.line(sText);
}
