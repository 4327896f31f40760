#ifndef TALLYVOLT_CONSOLEWRITER_H
#define TALLYVOLT_CONSOLEWRITER_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// The console's copy of a run's lines and messages, written by a thread of
// its own. A console can stand still for as long as its user likes (text
// being marked in a Windows console, Ctrl+S, a pipe whose reader stops
// reading): the measurement and the log file must not stand still with it.
// So lines wait in a bounded queue; when it is full, data lines are dropped
// and counted, and the count is said once the console takes output again.
class ConsoleWriter {
public:
    // Some minutes of lines at the line's limit; what a stalled console
    // holds of a run beyond that is in the log file.
    static constexpr std::size_t MAX_WAITING = 4096;
    // How long the end of a run waits for a console that takes nothing.
    static constexpr int FINISH_WAIT_MS = 2000;

    // bInPlace: every data line replaces the one before on the same row.
    // bLogged: the lines also go to a log file (the count says where they are).
    ConsoleWriter(bool bInPlace, bool bLogged);
    // finish() if not done.
    ~ConsoleWriter();
    ConsoleWriter(const ConsoleWriter&) = delete;
    ConsoleWriter& operator=(const ConsoleWriter&) = delete;

    // A data line for standard output.
    void line(std::string sText);
    // A message for the error stream, on a row of its own; never dropped.
    void message(std::string sText);
    // Writes what waits and ends the thread; a console that takes nothing
    // for FINISH_WAIT_MS is left behind.
    void finish();

    // The single line: tabs expanded as the console shows them, and
    // blanked out as far as the line before reached, so that nothing of it
    // stays. Changes nothing.
    static std::string inPlaceText(const std::string& sText, std::size_t iDrawnWidth);

private:
    // sShown, tabs already expanded, with what the line before drew beyond it blanked.
    static std::string coveringText(const std::string& sShown, std::size_t iDrawnWidth);

    struct Item {
        bool bMessage;
        std::string sText;
    };

    void run();
    void write(const Item& item);
    void sayDropped(std::size_t nDropped);

    const bool bInPlace;
    const bool bLogged;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> waiting;
    std::size_t nDropped = 0;
    bool bBusy = false;  // the thread writes an item taken from the queue
    bool bEnd = false;
    bool bFinished = false;
    // The writer thread's own: what stands on the row of the single line.
    bool bLineDrawn = false;
    std::size_t iDrawnWidth = 0;
    std::thread thread;
};

#endif
