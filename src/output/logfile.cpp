#include "logfile.h"

#include "apperror.h"

namespace {

// A template's "\n" ends a row of the file as much as the line's own end
// does: both get the system's line end, so that the file has one kind
// throughout (Notepad and spreadsheets split Windows files at CR LF). A
// CR LF typed into a template stays as it is.
std::string withLineEnds(const std::string& sText)
{
    std::string sOut;
    sOut.reserve(sText.size() + 2);
    for (std::size_t i = 0; i < sText.size(); ++i) {
        if (sText[i] == '\n' && (i == 0 || sText[i - 1] != '\r'))
            sOut += LOG_LINE_END;
        else
            sOut += sText[i];
    }
    return sOut + LOG_LINE_END;
}

}  // namespace

LogFile::~LogFile()
{
    close();
}

void LogFile::open(const std::string& sName, const std::string& sStart)
{
    close();
    int iSystemError = 0;
    hFile = openFile(sName, iSystemError);
    if (hFile == NO_FILE) {
        throw AppCodeError(ERR_LOGFILE_OPEN, std::string(sError[ERR_LOGFILE_OPEN]) + "\n" +
                                                 sName + ": " +
                                                 refusalReason(sName, iSystemError));
    }
    std::size_t nDone = 0;
    if (!sStart.empty() && !writeAll(sStart, nDone))
        throw AppCodeError(ERR_LOGFILE_WRITE);
}

void LogFile::writeLine(const std::string& sText)
{
    if (!isOpen())
        throw AppCodeError(ERR_LOGFILE_WRITE);
    std::size_t nDone = 0;
    if (!writeAll(withLineEnds(sText), nDone)) {
        if (nDone > 0)
            cutBack(nDone);
        throw AppCodeError(ERR_LOGFILE_WRITE);
    }
    // Checked after the write: a deleted file takes it without complaint.
    if (fileDeleted())
        throw AppCodeError(ERR_LOGFILE_WRITE);
}

void LogFile::close()
{
    if (!isOpen())
        return;
    closeFile();
    hFile = NO_FILE;
}
