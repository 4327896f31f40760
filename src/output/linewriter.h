#ifndef TALLYVOLT_LINEWRITER_H
#define TALLYVOLT_LINEWRITER_H

#include <string>

#include "consolewriter.h"
#include "logfile.h"

// Takes each due data line to the log file and to the console, in that
// order: the record is written before the view is even asked, and the view
// cannot hold it up.
class LineWriter {
public:
    // pLogfile: null without a log file. bUtf8: the log file's lines in
    // UTF-8 instead of code page 850.
    LineWriter(LogFile* pLogfile, ConsoleWriter& console, bool bUtf8 = false)
        : pLogfile(pLogfile), console(console), bUtf8(bUtf8)
    {
    }

    // A failed write to the log raises ERR_LOGFILE_WRITE before the
    // console sees the line.
    void write(const std::string& sText);
    // A message on the error stream, in its place among the lines.
    void say(const std::string& sText) { console.message(sText); }

private:
    LogFile* pLogfile;
    ConsoleWriter& console;
    bool bUtf8;
};

#endif
