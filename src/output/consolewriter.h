#ifndef TALLYVOLT_CONSOLEWRITER_H
#define TALLYVOLT_CONSOLEWRITER_H

#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "consolesink.h"

// The console's copy of a run's lines and messages, written by a thread of
// its own. A console can stand still for as long as its user likes (text
// being marked in a Windows console, Ctrl+S, a pipe whose reader stops
// reading): the measurement and the log file must not stand still with it.
// So lines wait in a bounded queue; when it is full, data lines are dropped
// and counted, and the count is said once the console takes output again.
//
// The end of a run waits for a console that takes nothing only so long:
// then what waits is given up, said on the error stream where that can
// still take it, and the write the thread waits in is broken off. Whatever
// the thread uses it shares with this object (the queue, the sink), so a
// thread the system does not let out of its write may be left there.
class ConsoleWriter {
public:
    // Some minutes of lines at the line's limit; what a stalled console
    // holds of a run beyond that is in the log file.
    static constexpr std::size_t MAX_WAITING = 4096;
    // How long the end of a run waits for a console that takes nothing.
    static constexpr int FINISH_WAIT_MS = 1000;
    // How long it then waits for the thread to leave its broken-off write.
    static constexpr int BREAK_OFF_WAIT_MS = 500;

    // bInPlace: every data line replaces the one before on the same row.
    // bLogged: the lines also go to a log file (the counts say where they are).
    ConsoleWriter(bool bInPlace, bool bLogged,
                  std::shared_ptr<ConsoleSink> pSink = systemConsole());
    // finish() if not done.
    ~ConsoleWriter();
    ConsoleWriter(const ConsoleWriter&) = delete;
    ConsoleWriter& operator=(const ConsoleWriter&) = delete;

    // A data line for standard output.
    void line(std::string sText);
    // A message for the error stream, on a row of its own; never dropped
    // but at the end, with everything else that waits.
    void message(std::string sText);
    // Writes what waits and ends the thread; gives up a console that
    // takes nothing for FINISH_WAIT_MS.
    void finish();

    // The single line: tabs expanded as the console shows them, and
    // blanked out as far as the line before reached, so that nothing of it
    // stays. Changes nothing.
    static std::string inPlaceText(const std::string& sText, std::size_t iDrawnWidth);

private:
    struct Shared;

    std::shared_ptr<Shared> pShared;
    bool bFinished = false;
    std::thread thread;
};

#endif
