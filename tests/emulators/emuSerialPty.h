#pragma once
#include "emulators/emuForkParking.h"
#include "emulators/emuPty.h"
#include "emulators/emuRunClock.h"
#include "emulators/emuSerialLogger.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A serial-family logger on the far side of a pseudo-terminal: the program
// opens SlavePath as a serial port; a thread answers, and streams what the
// logger sends by itself.
class CemuSerialPty
{
public:
    CemuSerialPty();
    ~CemuSerialPty();
    CemuSerialPty(const CemuSerialPty&) = delete;
    CemuSerialPty& operator=(const CemuSerialPty&) = delete;

    bool IsOpen() const { return m_pty.IsOpen(); }
    const std::string& SlavePath() const { return m_pty.SlavePath(); }

    // Runs a change or a look at the logger under the emulator's lock.
    void With(const std::function<void(CemuSerialLogger&)>& use);
    std::vector<uint8_t> Received();
    void ClearReceived();
    // Waits, polling, until the test holds; false only when it never did
    // within the tests' bound.
    bool WaitFor(const std::function<bool(CemuSerialLogger&)>& test);
    // What the logger sends goes this many milliseconds after it would, as
    // a logger that answers late; 0 at once.
    void SetLag(int ms) { m_lagMs = ms; }
    // Held, what the logger sends waits until it is let go, then goes at once.
    void Hold(bool held) { m_held = held; }
    // Holds from the n-th command received that begins with these bytes on,
    // its reply the first held.
    void HoldAt(const std::vector<uint8_t>& start, int n);

private:
    void Run();
    bool WriteAll(const uint8_t* bytes, size_t n);

    CemuPty m_pty;
    CemuRunClock m_clock;
    std::mutex m_lock;
    CemuSerialLogger m_logger;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_lagMs{0};
    std::atomic<bool> m_held{false};
    std::vector<uint8_t> m_holdAt; // under m_lock
    int m_holdCount = 0;
    CemuForkParking m_parking;
    std::thread m_thread;
};
