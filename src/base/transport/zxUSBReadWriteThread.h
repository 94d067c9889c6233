#pragma once
#include "transport/zxThread.h"

#include <memory>

class CzxUSBDeviceIO;

// The I/O thread of one open USB device: runs the opening's Run, holding a
// share of it until it ends.
class CzxUSBReadWriteThread : public CzxThread
{
public:
    explicit CzxUSBReadWriteThread(std::shared_ptr<CzxUSBDeviceIO> io);
    ~CzxUSBReadWriteThread() override;

    ExitCode Entry() override;

private:
    std::shared_ptr<CzxUSBDeviceIO> m_io;
};
