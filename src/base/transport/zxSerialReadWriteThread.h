#pragma once
#include "transport/zxSerialLine.h"
#include "transport/zxThread.h"

#include <memory>

// Moves bytes between an open terminal and its port's buffers: queued bytes
// first, in chunks of at most 256, then whatever the device has to give.
// Bytes the device does not take at once stay queued for the next step.
class CzxSerialReadWriteThread : public CzxThread
{
public:
    static constexpr uint32_t kChunk = 256;

    // Holds a share of the line until it ends.
    explicit CzxSerialReadWriteThread(std::shared_ptr<CzxSerialLine> line);
    ~CzxSerialReadWriteThread() override;

    ExitCode Entry() override;
    bool Step() override;

    // One pass of the step, without the wait for the device when idle; true
    // when it moved any byte. The thread and the tests call it.
    bool Transfer();

private:
    bool Send();
    bool Receive();

    std::shared_ptr<CzxSerialLine> m_line;
};

// Test hook: every serial port's thread runs it at the start of each step
// (none in the program), so that a test can hold a thread there.
void zxSetSerialStepHook(void (*hook)());
