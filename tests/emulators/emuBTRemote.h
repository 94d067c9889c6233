#pragma once
#include "emulators/emuLogger.h"
#include "emulators/emuMarks.h"
#include "emulators/emuSerialLogger.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The far side of a simulated RFCOMM link: whether there is a controller, a
// device at the address and a serial-port service, how its channel opens,
// and the bytes both ways. With answering on, an emulated logger answers
// what the program writes: one that only identifies itself, or a whole
// serial-family logger. Shared by the tests and the link on the main thread,
// so locked.
class CemuBTRemote
{
public:
    struct Setup
    {
        bool controller = true;
        bool device = true;
        bool service = true;
        // Status of the channel's open: 0 opened, anything else failed.
        int openStatus = 0;
        bool refuseWrites = false;
        bool answering = false;
    };

    void Configure(const std::function<void(Setup&)>& change);
    Setup GetSetup();
    void ConfigureLogger(const std::function<void(CemuLoggerConfig&)>& change);
    // From now on a serial-family logger answers, its readings of input 0
    // marked; what it sends by itself goes in the main thread's turns.
    void UseSerialLogger(const std::function<void(CemuSerialLogger&)>& setup);
    CemuMarks& Marks() { return m_marks; }

    // Bytes for the program, delivered in the main thread's next turn.
    void Send(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> TakePending();
    // What the program wrote over the channel, in order.
    std::vector<uint8_t> Written();
    void OnWritten(const uint8_t* bytes, size_t n);
    int CountOpens();
    void CountOpen();

private:
    std::mutex m_lock;
    Setup m_setup;
    CemuLogger m_logger;
    std::unique_ptr<CemuSerialLogger> m_serial;
    CemuMarks m_marks;
    std::vector<uint8_t> m_pending;
    std::vector<uint8_t> m_written;
    int m_opens = 0;
};
