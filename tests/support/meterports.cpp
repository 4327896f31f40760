/*
 * Sets up simulated meters on linked ports; the unique_ptr keeps references from add() valid while
 * ptys grows.
 */
#include "meterports.h"

#include "frameencoder.h"

PtyPair& MeterPorts::add(int port, const char* pDigits)
{
    ptys.push_back(std::make_unique<PtyPair>());
    PtyPair& pty = *ptys.back();
    dir.link(port, pty.slavePath());
    const Frame frame = encodeFrame(Display{pDigits, "V", "DC", ""});
    for (int i = 0; i < 2; ++i)
        pty.send(frame.data(), frame.size());
    return pty;
}
