#pragma once
#include "transport/zxSerialLine.h"
#include "transport/zxThread.h"

#include <memory>

// Moves bytes between an open terminal and its port's buffers: queued bytes
// first, in chunks of at most 256, then whatever the device has to give.
// Bytes the device does not take at once stay queued for the next step.
// With nothing to move it blocks on the device until it has something, or
// the port has bytes to send, or a new state is asked for.
class CzxSerialReadWriteThread : public CzxThread
{
public:
    static constexpr uint32_t kChunk = 256;
    // Named for the system's tools and the tests: else it takes the name of
    // the thread that opened the port.
    static constexpr const char* kName = "qv-serial";

    // Holds a share of the line until it ends.
    explicit CzxSerialReadWriteThread(std::shared_ptr<CzxSerialLine> line);
    ~CzxSerialReadWriteThread() override;

    ExitCode Entry() override;
    bool Step() override;
    // Also ends the wait on the device: a request, or bytes to send.
    void Wake() override;

    // One pass of the step, without the wait for the device when idle; true
    // when it moved any byte. The thread and the tests call it.
    bool Transfer();

private:
    bool Send();
    bool Receive();
    // Blocks until the device has bytes or room for the queued ones, or the
    // thread is woken, at most the longest wait for a request.
    void WaitForWork();

    std::shared_ptr<CzxSerialLine> m_line;
    // Written by Wake, so that a wait on the device ends.
    const int m_wakeFd;
    // The device said it hung up: it answers every wait at once, so the next
    // wait is for a wake alone.
    bool m_hungUp = false;
};

// Test hook: every serial port's thread runs it at the start of each step
// (none in the program), so that a test can hold a thread there.
void zxSetSerialStepHook(void (*hook)());
