#ifndef TALLYVOLT_LINEWRITER_H
#define TALLYVOLT_LINEWRITER_H

#include <functional>
#include <ostream>
#include <string>

#include "consolewriter.h"

// Writes one line of the log file with its line end and makes sure it
// reached the file: a failed write raises ERR_LOGFILE_WRITE, so nothing is
// lost unnoticed.
void writeLogLine(std::ostream& logfile, const char* pText);

// Takes each due data line to the log file and to the console, in that
// order: the record is written before the view is even asked, and the view
// cannot hold it up.
class LineWriter {
public:
    // pLogfile: null without a log file. logKept: asked after each line is
    // written to the log; false when the file is gone, which ends the run.
    // bUtf8: the log file's lines in UTF-8 instead of code page 850.
    LineWriter(std::ostream* pLogfile, ConsoleWriter& console, std::function<bool()> logKept,
               bool bUtf8 = false)
        : pLogfile(pLogfile), console(console), logKept(std::move(logKept)), bUtf8(bUtf8)
    {
    }

    void write(const std::string& sText);
    // A message on the error stream, in its place among the lines.
    void say(const std::string& sText) { console.message(sText); }

private:
    std::ostream* pLogfile;
    ConsoleWriter& console;
    std::function<bool()> logKept;
    bool bUtf8;
};

#endif
