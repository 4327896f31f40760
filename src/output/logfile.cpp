#include "logfile.h"

#include "apperror.h"

LogFile::~LogFile()
{
    close();
}

void LogFile::open(const std::string& sName)
{
    close();
    int iSystemError = 0;
    hFile = openFile(sName, iSystemError);
    if (hFile == NO_FILE) {
        throw AppCodeError(ERR_LOGFILE_OPEN, std::string(sError[ERR_LOGFILE_OPEN]) + "\n" +
                                                 sName + ": " +
                                                 refusalReason(sName, iSystemError));
    }
}

void LogFile::writeLine(const std::string& sText)
{
    if (!isOpen())
        throw AppCodeError(ERR_LOGFILE_WRITE);
    std::size_t nDone = 0;
    if (!writeAll(sText + LOG_LINE_END, nDone)) {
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
