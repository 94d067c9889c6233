#pragma once
#include "transport/zxStopWatch.h"
#include "transport/zxUSBHost.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CzxUSBPort;
class CzxUSBReadWriteThread;

// What one opening of a USB device shares with its I/O thread: the handle,
// the report length, whether the device is still plugged in, the time of its
// last input report and the port the reports go to. The thread holds a share,
// so that one a stop had to let go of keeps all of it, the handle open, until
// it ends, whatever becomes of the device and its port.
class CzxUSBDeviceIO
{
public:
    CzxUSBDeviceIO(std::unique_ptr<CzxUSBHandle> handle, int reportLength, CzxUSBPort* port);
    CzxUSBDeviceIO(const CzxUSBDeviceIO&) = delete;
    CzxUSBDeviceIO& operator=(const CzxUSBDeviceIO&) = delete;

    // The I/O thread's body: reads the input reports and hands each one on
    // whole; returns once the thread is to stop.
    void Run(CzxUSBReadWriteThread& thread);

    // One output report, on the caller's thread; the bytes sent, or -1.
    int Write(const uint8_t* report);
    int GetReportLength() const { return m_reportLength; }
    bool IsPresent() const { return m_present; }
    // Milliseconds, modulo the time period, since the device was opened.
    int64_t GetNow() const;
    // GetNow of the last input report.
    int64_t GetLastRX() const;
    // None stops the hand-on: it returns once no report is on its way to the
    // port it had.
    void SetPort(CzxUSBPort* port);

private:
    void StampRX();
    void HandOn(const uint8_t* payload);

    const std::unique_ptr<CzxUSBHandle> m_handle;
    const int m_reportLength;
    std::atomic<bool> m_present{true};
    const CzxStopWatch m_watch;
    mutable std::mutex m_rxTimeLock;
    int64_t m_lastRX = 0;
    // Held while a report is handed on.
    std::mutex m_portLock;
    CzxUSBPort* m_port;
};
