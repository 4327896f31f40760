#ifndef TALLYVOLT_CONSOLEOUTPUT_H
#define TALLYVOLT_CONSOLEOUTPUT_H

#include "consolewriter.h"
#include "lineoutput.h"

// Standard output. The header is written at once, before any line; the
// lines go through the console's own thread, which a console that stands
// still cannot hold up the run with.
class ConsoleOutput : public LineOutput {
public:
    // pConsole: null for an output that only writes the header.
    explicit ConsoleOutput(ConsoleWriter* pConsole) : pConsole(pConsole) {}
    void header(const std::string& sText) override;
    void line(const DataLine& line) override;

private:
    ConsoleWriter* pConsole;
};

#endif
