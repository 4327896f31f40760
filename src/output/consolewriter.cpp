#include "consolewriter.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "outputgone.h"
#include "statusline.h"
#include "tabstops.h"

namespace {

// sShown, tabs already expanded, with what the line before drew beyond it
// blanked.
std::string coveringText(const std::string& sShown, std::size_t iDrawnWidth)
{
    if (sShown.size() >= iDrawnWidth)
        return sShown;
    // Blanked, then the cursor brought back to the end of the text.
    const std::size_t nRest = iDrawnWidth - sShown.size();
    return sShown + std::string(nRest, ' ') + std::string(nRest, '\b');
}

std::string linesText(std::size_t nLines, bool bLogged)
{
    return std::to_string(nLines) +
           (bLogged ? " Zeilen stehen nur in der Log-Datei." : " Zeilen wurden nicht angezeigt.");
}

}  // namespace

// Everything the console's thread touches. The thread holds it as long as
// it runs, so that a thread left in a write the system would not break
// off uses nothing that has gone.
struct ConsoleWriter::Shared {
    struct Item {
        bool bMessage;
        std::string sText;
    };

    Shared(bool bInPlace, bool bLogged, std::shared_ptr<ConsoleSink> pSink)
        : bInPlace(bInPlace), bLogged(bLogged), pSink(std::move(pSink))
    {
    }

    void run();
    void write(const Item& item);
    bool put(ConsoleStream stream, const std::string& sText);
    void sayDropped(std::size_t nDroppedNow);

    const bool bInPlace;
    const bool bLogged;
    const std::shared_ptr<ConsoleSink> pSink;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> waiting;
    std::size_t nDropped = 0;
    bool bBusy = false;      // the thread writes an item taken from the queue
    bool bBusyLine = false;  // and that item is a data line
    ConsoleStream writingTo = ConsoleStream::STDOUT;
    bool bEnd = false;
    bool bGivenUp = false;
    bool bLeft = false;  // the thread has left its loop
    // The thread's own: what stands on the row of the single line.
    bool bLineDrawn = false;
    std::size_t iDrawnWidth = 0;
};

ConsoleWriter::ConsoleWriter(bool bInPlace, bool bLogged, std::shared_ptr<ConsoleSink> pSink)
    : pShared(std::make_shared<Shared>(bInPlace, bLogged, std::move(pSink)))
{
    // The thread's own share: the writer may be gone while it still runs.
    thread = std::thread([pShared = pShared] { pShared->run(); });
}

ConsoleWriter::~ConsoleWriter()
{
    finish();
}

void ConsoleWriter::line(std::string sText)
{
    Shared& s = *pShared;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.waiting.size() >= MAX_WAITING) {
            ++s.nDropped;
            return;
        }
        s.waiting.push_back({false, std::move(sText)});
    }
    s.changed.notify_all();
}

void ConsoleWriter::message(std::string sText)
{
    Shared& s = *pShared;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.waiting.push_back({true, std::move(sText)});
    }
    s.changed.notify_all();
}

void ConsoleWriter::finish()
{
    if (bFinished)
        return;
    bFinished = true;
    Shared& s = *pShared;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.bEnd = true;
    s.changed.notify_all();
    // Waited out as long as the console keeps taking lines.
    for (;;) {
        const std::size_t nBefore = s.waiting.size();
        const bool bDrained = s.changed.wait_for(lock, std::chrono::milliseconds(FINISH_WAIT_MS),
                                                 [&s] { return s.waiting.empty() && !s.bBusy; });
        if (bDrained) {
            lock.unlock();
            thread.join();
            return;
        }
        if (s.waiting.size() == nBefore)
            break;
    }

    // Given up: the messages may still reach an error stream of its own.
    std::size_t nLines = s.nDropped + (s.bBusy && s.bBusyLine ? 1 : 0);
    std::vector<std::string> messages;
    for (const Shared::Item& item : s.waiting) {
        if (item.bMessage)
            messages.push_back(item.sText);
        else
            ++nLines;
    }
    s.waiting.clear();
    s.nDropped = 0;
    s.bGivenUp = true;
    const ConsoleStream stuck = s.writingTo;
    const auto tUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(BREAK_OFF_WAIT_MS);
    // Again and again: the first may have come just before the thread
    // went into its write.
    while (!s.bLeft && std::chrono::steady_clock::now() < tUntil) {
        lock.unlock();
        s.pSink->giveUp(stuck);
        lock.lock();
        s.changed.wait_for(lock, std::chrono::milliseconds(20), [&s] { return s.bLeft; });
    }
    const bool bLeft = s.bLeft;
    lock.unlock();

    std::string sNotice = "Die Konsole nimmt nichts mehr an, ihre Ausgabe wurde aufgegeben";
    sNotice += nLines > 0 ? ": " + linesText(nLines, s.bLogged) : ".";
    messages.push_back(sNotice);
    for (const std::string& sMessage : messages)
        if (!s.pSink->givenUp(ConsoleStream::STDERR))
            s.pSink->write(ConsoleStream::STDERR, sMessage + "\n");
    if (bLeft)
        thread.join();
    else
        thread.detach();  // it holds its own share of what it uses
}

std::string ConsoleWriter::inPlaceText(const std::string& sText, std::size_t iDrawnWidth)
{
    return coveringText(expandTabs(sText), iDrawnWidth);
}

void ConsoleWriter::Shared::run()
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
        bBusyLine = !item.bMessage;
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
        lock.lock();
    }
    bLeft = true;
    changed.notify_all();
}

bool ConsoleWriter::Shared::put(ConsoleStream stream, const std::string& sText)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        writingTo = stream;
    }
    if (pSink->write(stream, sText))
        return true;
    if (stream == ConsoleStream::STDOUT)
        noteOutputFailure(errno);
    return false;
}

void ConsoleWriter::Shared::write(const Item& item)
{
    if (item.bMessage) {
        // Not behind the line that single-line mode keeps redrawing; an
        // error stream that goes elsewhere (a file) leaves the line be.
        if (bLineDrawn && statusLineDrawn()) {
            put(ConsoleStream::STDOUT, "\n");
            bLineDrawn = false;
            iDrawnWidth = 0;
        }
        put(ConsoleStream::STDERR, item.sText + "\n");
        return;
    }
    if (!bInPlace) {
        put(ConsoleStream::STDOUT, item.sText + "\n");
        return;
    }
    put(ConsoleStream::STDOUT, carriageReturnText() + inPlaceText(item.sText, iDrawnWidth));
    // Blanks behind the text stand for nothing the next line must cover.
    iDrawnWidth = expandTabs(item.sText).size();
    bLineDrawn = true;
}

void ConsoleWriter::Shared::sayDropped(std::size_t nDroppedNow)
{
    write({true, "Die Konsole stand still: " + linesText(nDroppedNow, bLogged)});
}
