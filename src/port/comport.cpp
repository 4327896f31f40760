/*
 * Hands out received bytes one per call from a buffer that receive() refills once it is empty, and
 * supplies the error texts and a default line set-up.
 */
#include "comport.h"

const char* ComPort::getComErrorString() const
{
    // Indexed by ComError: the order must follow its values 0 to 8.
    static const char* const serror[] = {
        "",
        "Port existiert nicht",
        "open fehlgeschlagen",
        "getStatus fehlgeschlagen",
        "buildDCB fehlgeschlagen",
        "setStatus fehlgeschlagen",
        "setTimeout fehlgeschlagen",
        "readByte fehlgeschlagen",
        "writeByte fehlgeschlagen",
    };
    return serror[comerror];
}

bool ComPort::init(int baudrate, int bytesize, int stopbits, int parity)
{
    // Raised DTR against lowered RTS powers an optically isolated cable.
    return init(SerialLine{baudrate, bytesize, parity, stopbits, true, false});
}

void ComPort::discardInput()
{
    iReceiveNext = iReceiveEnd = 0;
    discardSystemInput();
}

unsigned char ComPort::readByte()
{
    if (iReceiveNext == iReceiveEnd) {
        iReceiveNext = 0;
        iReceiveEnd = receive();
        if (iReceiveEnd <= 0) {
            // Back to zero, so the next call asks again; comerror stays as receive() left it.
            iReceiveEnd = 0;
            return 0;
        }
    }
    iSystemError = 0;
    comerror = NO_ERROR;
    return receiveBuffer[iReceiveNext++];
}
