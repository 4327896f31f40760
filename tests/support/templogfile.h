#ifndef TALLYVOLT_TEST_TEMPLOGFILE_H
#define TALLYVOLT_TEST_TEMPLOGFILE_H

#include <string>

#include "logfile.h"

// A log file open on a fresh file in the system's temporary folder, for
// tests that look at what a run wrote into it. Removed when it goes.
class TempLogFile : public LogFile {
public:
    TempLogFile();
    ~TempLogFile();

    const std::string& path() const { return sPath; }
    // What the file holds, read as text: a line end is "\n" on every
    // system.
    std::string str() const;
    // Replaces what the file holds, as another program may.
    void str(const std::string& sText);

private:
    std::string sPath;
};

#endif
