#pragma once
#include "transport/zxByteFIFO.h"

// An open terminal and the two byte buffers between it and its port. The port
// and the port's thread each hold a share, and the last to let go closes the
// terminal: a thread that a stop let go of keeps its descriptor and buffers
// while it runs, so that it never reaches a closed descriptor, nor one that a
// file opened since has been given.
class CzxSerialLine
{
public:
    // Takes the open descriptor.
    explicit CzxSerialLine(int fd);
    // Gives what the terminal still holds a short while to go out, drops the
    // rest and closes it.
    ~CzxSerialLine();
    CzxSerialLine(const CzxSerialLine&) = delete;
    CzxSerialLine& operator=(const CzxSerialLine&) = delete;

    int GetFd() const { return m_fd; }
    // Bytes queued for the terminal.
    CzxByteFIFO& GetTX() { return m_tx; }
    // Bytes the terminal gave.
    CzxByteFIFO& GetRX() { return m_rx; }

private:
    const int m_fd;
    CzxByteFIFO m_tx;
    CzxByteFIFO m_rx;
};
