#pragma once
#include "transport/zxByteFIFO.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <termios.h>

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
    // A claimed terminal gives what it still holds a short while to go out,
    // drops the rest, gets back the settings it was found with unless they
    // are to be kept, and is let go of; then it is closed.
    ~CzxSerialLine();
    CzxSerialLine(const CzxSerialLine&) = delete;
    CzxSerialLine& operator=(const CzxSerialLine&) = delete;

    // Takes the terminal for this line alone (flock and exclusive mode), so
    // that no other program opens it meanwhile, and notes its settings.
    // False, with nothing changed, when another program holds its lock.
    bool Claim();
    // Something this program talks to answered here: the settings it made
    // stay when the terminal closes.
    void KeepSettings() { m_restore = false; }

    int GetFd() const { return m_fd; }
    // Bytes queued for the terminal.
    CzxByteFIFO& GetTX() { return m_tx; }
    // Bytes the terminal gave.
    CzxByteFIFO& GetRX() { return m_rx; }
    // The port's thread put bytes into GetRX: a wait for them ends.
    void NoteReceived();
    // Waits until GetRX holds n bytes or ms milliseconds (as time-outs count
    // them) have passed; the bytes it holds.
    uint32_t WaitRX(uint32_t n, long ms);

private:
    const int m_fd;
    bool m_claimed = false;
    bool m_exclusive = false;
    bool m_saved = false;
    termios m_found{};
    std::atomic<bool> m_restore{true};
    CzxByteFIFO m_tx;
    CzxByteFIFO m_rx;
    // Taken after nothing else, and nothing but GetRX's count under it.
    std::mutex m_rxLock;
    std::condition_variable m_rxArrived;
    // Under m_rxLock: the count a reader waits for, 0 while none waits.
    uint32_t m_rxWanted = 0;
};
