#include "consolewriter.h"

#include <chrono>
#include <iostream>

#include "outputgone.h"
#include "statusline.h"
#include "tabstops.h"

ConsoleWriter::ConsoleWriter(bool bInPlace, bool bLogged)
    : bInPlace(bInPlace), bLogged(bLogged), thread([this] { run(); })
{
}

ConsoleWriter::~ConsoleWriter()
{
    finish();
}

void ConsoleWriter::line(std::string sText)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (waiting.size() >= MAX_WAITING) {
            ++nDropped;
            return;
        }
        waiting.push_back({false, std::move(sText)});
    }
    changed.notify_all();
}

void ConsoleWriter::message(std::string sText)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        waiting.push_back({true, std::move(sText)});
    }
    changed.notify_all();
}

void ConsoleWriter::finish()
{
    if (bFinished)
        return;
    bFinished = true;
    bool bDone;
    {
        std::unique_lock<std::mutex> lock(mutex);
        bEnd = true;
        changed.notify_all();
        // Waited out as long as the console keeps taking lines.
        for (;;) {
            const std::size_t nBefore = waiting.size();
            bDone = changed.wait_for(lock, std::chrono::milliseconds(FINISH_WAIT_MS), [this] {
                return waiting.empty() && !bBusy;
            });
            if (bDone || waiting.size() == nBefore)
                break;
        }
    }
    if (bDone) {
        thread.join();
    } else {
        // The console takes nothing: the thread stays blocked in its
        // write, and the run ends without it. The log file has every line.
        thread.detach();
    }
}

std::string ConsoleWriter::inPlaceText(const std::string& sText, std::size_t iDrawnWidth)
{
    return coveringText(expandTabs(sText), iDrawnWidth);
}

std::string ConsoleWriter::coveringText(const std::string& sShown, std::size_t iDrawnWidth)
{
    if (sShown.size() >= iDrawnWidth)
        return sShown;
    // Blanked, then the cursor brought back to the end of the text.
    const std::size_t nRest = iDrawnWidth - sShown.size();
    return sShown + std::string(nRest, ' ') + std::string(nRest, '\b');
}

void ConsoleWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return !waiting.empty() || bEnd; });
        if (waiting.empty())
            break;
        const Item item = std::move(waiting.front());
        waiting.pop_front();
        const std::size_t nDroppedNow = nDropped;
        nDropped = 0;
        bBusy = true;
        lock.unlock();
        if (nDroppedNow > 0)
            sayDropped(nDroppedNow);
        write(item);
        lock.lock();
        bBusy = false;
        changed.notify_all();
    }
    if (nDropped > 0) {
        const std::size_t nDroppedNow = nDropped;
        nDropped = 0;
        lock.unlock();
        sayDropped(nDroppedNow);
    }
}

void ConsoleWriter::write(const Item& item)
{
    if (item.bMessage) {
        // Not behind the line that single-line mode keeps redrawing; an
        // error stream that goes elsewhere (a file) leaves the line be.
        if (bLineDrawn && statusLineDrawn()) {
            std::cout << std::endl;
            bLineDrawn = false;
            iDrawnWidth = 0;
        }
        std::cerr << item.sText << std::endl;
        return;
    }
    if (!bInPlace) {
        std::cout << item.sText << std::endl;
        noteOutputWrite(std::cout);
        return;
    }
    carriageReturn();
    std::cout << inPlaceText(item.sText, iDrawnWidth) << std::flush;
    noteOutputWrite(std::cout);
    // Blanks behind the text stand for nothing the next line must cover.
    iDrawnWidth = expandTabs(item.sText).size();
    bLineDrawn = true;
}

void ConsoleWriter::sayDropped(std::size_t nDroppedNow)
{
    const std::string sText =
        "Die Konsole stand still: " + std::to_string(nDroppedNow) +
        (bLogged ? " Zeilen stehen nur in der Log-Datei." : " Zeilen wurden nicht angezeigt.");
    write({true, sText});
}
