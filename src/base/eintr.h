#ifndef TALLYVOLT_EINTR_H
#define TALLYVOLT_EINTR_H

#include <cerrno>

// Runs a system call again while a signal interrupts it. The one place
// that handles EINTR by retrying; callers that must notice a signal (a read
// that a signal should end) check errno themselves instead.
template <typename Call>
auto retryEintr(Call call) -> decltype(call())
{
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

#endif
