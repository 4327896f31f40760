#ifndef TALLYVOLT_LINEWRITER_H
#define TALLYVOLT_LINEWRITER_H

#include <memory>
#include <string>
#include <vector>

#include "consolewriter.h"
#include "lineoutput.h"

using LineOutputs = std::vector<std::unique_ptr<LineOutput>>;

// Takes each due data line to the run's outputs in their order: the log
// file first, so that the record is written before the view is even asked
// and the view cannot hold it up.
class LineWriter {
public:
    LineWriter(LineOutputs outputs, ConsoleWriter& console)
        : outputs(std::move(outputs)), console(console)
    {
    }

    // A failed write to the log raises ERR_LOGFILE_WRITE before the
    // outputs after it see the line.
    void write(const DataLine& line);
    // A message on the error stream, in its place among the lines.
    void say(const std::string& sText) { console.message(sText); }

private:
    LineOutputs outputs;
    ConsoleWriter& console;
};

#endif
