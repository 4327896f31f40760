/*
 * Keeps a meter's latest reading and its time; a raw frame that passes its protocol's check is
 * decoded and takes the same path as a reading set directly.
 */
#include "meter.h"

#include "comport.h"

Meter::Meter() : Meter(MeterKind{&protocols().front(), nullptr}) {}

Meter::Meter(const MeterKind& kind) : meterKind(kind), tStart(steadyClock())
{
    newest.sKind = kind.shown();
}

void Meter::setReading(const Reading& reading)
{
    newest = reading;
    tMeasure = time(nullptr);
    bSilent = false;
}

bool Meter::setFrame(const unsigned char* frame)
{
    if (!meterKind.pProtocol->valid(frame))
        return false;
    setReading(readingOf(meterKind, frame));
    return true;
}

int Meter::getPort() const
{
    return pComport ? pComport->getPort() : 0;
}
