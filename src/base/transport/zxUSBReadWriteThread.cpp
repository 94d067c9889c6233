#include "transport/zxUSBReadWriteThread.h"

#include "transport/zxUSBDeviceIO.h"

CzxUSBReadWriteThread::CzxUSBReadWriteThread(std::shared_ptr<CzxUSBDeviceIO> io) : m_io(std::move(io)) {}

CzxUSBReadWriteThread::~CzxUSBReadWriteThread() = default;

wxThread::ExitCode CzxUSBReadWriteThread::Entry()
{
    // Run returns only once CheckState has acknowledged the stop.
    m_io->Run(*this);
    // A thread that was let go of closes the handle here when its device has
    // let go of it too.
    m_io.reset();
    return nullptr;
}
