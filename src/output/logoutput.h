#ifndef TALLYVOLT_LOGOUTPUT_H
#define TALLYVOLT_LOGOUTPUT_H

#include "lineoutput.h"
#include "logfile.h"

// The log file: every line, in code page 850 or in UTF-8.
class LogOutput : public LineOutput {
public:
    LogOutput(LogFile& logfile, bool bUtf8) : logfile(logfile), bUtf8(bUtf8) {}
    void header(const std::string& sText) override;
    // A failed write raises ERR_LOGFILE_WRITE.
    void line(const DataLine& line) override;

private:
    LogFile& logfile;
    bool bUtf8;
};

#endif
