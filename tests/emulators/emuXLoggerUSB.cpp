/*
 * Joins a logger peer to a simulated USB device. OnWrite strips the report id, waits as the marks
 * say and passes the rest to the peer, whose output is sent report by report. A restart request is
 * looked for once the command has been taken in.
 */
#include "emulators/emuXLoggerUSB.h"

namespace {

constexpr size_t kReport = 64;

} // namespace

CemuXLoggerUSB::CemuXLoggerUSB(int32_t product)
    : CzxUSBSimDevice(0x3A7C, product),
      m_peer([this](const std::vector<uint8_t>& bytes) {
          for (size_t at = 0; at + kReport <= bytes.size(); at += kReport)
              SendReport(bytes.data() + at, kReport);
      })
{
    m_peer.Logger().Config().usb = true;
}

CemuXLoggerUSB::~CemuXLoggerUSB()
{
    // The thread uses m_marks, which is destroyed before m_peer, so the peer's own destructor
    // would stop it too late.
    m_peer.StopPacing();
}

void CemuXLoggerUSB::SetBootLoader(std::shared_ptr<CzxUSBSimDevice> bootLoader)
{
    std::lock_guard<std::mutex> lock(m_peer.Mutex());
    m_bootLoader = std::move(bootLoader);
}

CemuMarks& CemuXLoggerUSB::Marks()
{
    std::lock_guard<std::mutex> lock(m_peer.Mutex());
    m_peer.Logger().SetMarks(&m_marks);
    return m_marks;
}

void CemuXLoggerUSB::OnWrite(const std::vector<uint8_t>& report)
{
    // The report id comes first.
    if (report.size() < 2)
        return;
    m_marks.Delay();
    m_peer.Receive(report.data() + 1, report.size() - 1);
    std::shared_ptr<CzxUSBSimDevice> bootLoader;
    {
        std::lock_guard<std::mutex> lock(m_peer.Mutex());
        if (!m_peer.Logger().TakeRestart())
            return;
        // Copied so that the lock is free again before the devices change places on the bus.
        bootLoader = m_bootLoader;
    }
    Unplug();
    if (bootLoader)
        bootLoader->Plug();
}
