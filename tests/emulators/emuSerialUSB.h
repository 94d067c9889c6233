#pragma once
#include "emulators/emuRunClock.h"
#include "emulators/emuSerialLogger.h"
#include "transport/zxUSBSimDevice.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A serial-family logger behind a serial-type USB interface (vendor 0x2F1A,
// product 0x0100): the host's counted 8-byte output reports feed the
// logger, and what it sends goes back as 8-byte reports with the running
// count. A thread sends what the logger sends by itself, and repeats the
// last report while there is nothing new.
class CemuSerialUSB : public CzxUSBSimDevice
{
public:
    CemuSerialUSB();
    ~CemuSerialUSB() override;

    // Runs a change or a look at the logger under the emulator's lock.
    void With(const std::function<void(CemuSerialLogger&)>& use);
    // Marks the logger's readings and holds its replies back as they say.
    CemuMarks& Marks();

    // The reply to the next command that starts with this byte is held back
    // until ReleaseHeld, as by a logger slow to answer: the host waits inside
    // its read meanwhile.
    void HoldNextReplyTo(uint8_t command);
    bool IsHoldingAReply();
    void ReleaseHeld();

protected:
    void OnWrite(const std::vector<uint8_t>& report) override;

private:
    CemuRunClock m_clock;
    std::mutex m_lock;
    CemuSerialLogger m_logger;
    CemuMarks m_marks;
    int m_holdCommand = -1;
    bool m_holding = false;
    std::vector<uint8_t> m_held;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
