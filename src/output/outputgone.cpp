#include "outputgone.h"

#include <atomic>
#include <cerrno>

#include "keyboard.h"

namespace {

std::atomic<bool> bGone{false};

}  // namespace

void noteOutputWrite(const std::ostream& out)
{
    // A failed stream stays failed and writes nothing more: its first
    // failure is the one whose errno tells.
    if (!out.good())
        noteOutputFailure(errno);
}

void noteOutputFailure(int iError)
{
    if (bGone || iError != EPIPE || stopSignal() != 0)
        return;
    bGone = true;
    wakeInputWait();
}

bool outputGone()
{
    return bGone;
}
