/*
 * Sets up a logger on either transport and takes it down again. The transport chosen at
 * construction decides which of the two holders exists, and the other calls go through to that
 * one. Both are reached through state shared by the process, so the destructor has to set it back.
 */
#include "emulators/emuXLoggerFar.h"

#include "support/testWait.h"

#include "transport/zxBtle.h"
#include "transport/zxBtleManager.h"


const wxString CemuXLoggerFar::kIdentifier = "5A1E0001-7C3E-4A1D-9E85-3D6B20C4F9A1";
const wxString CemuXLoggerFar::kName = "Kestilon SIM-1";

CemuXLoggerFar::CemuXLoggerFar(bool usb, int32_t product) : m_usb(usb)
{
    if (usb) {
        m_device = std::make_shared<CemuXLoggerUSB>(product);
        m_host.Add(m_device);
        zxSetUSBHost(&m_host);
        return;
    }
    CzxBtleManager& central = CzxBtleManager::Shared();
    central.SetPlatform(std::make_unique<CzxBtleAdapter>());
    // Whatever the central hands to the main queue is dropped, not run.
    central.SetMainQueue([](std::function<void()>) {});
    central.ClearLoggers();
    CzxBtleAdapter& adapter = central.UseSimulated();
    adapter.SetState(BTLE_STATE_POWERED_ON);
    adapter.AddInRange({kIdentifier, kName});
    m_peripheral = std::make_unique<CemuXLoggerBtle>(adapter, kIdentifier);
    zxGetBtle().SetSelectedLogger(kIdentifier, kName);
}

CemuXLoggerFar::~CemuXLoggerFar()
{
    Peer().StopPacing();
    if (m_usb) {
        // Done here because m_host, which the scans were pointed to, is destroyed next.
        zxSetUSBHost(nullptr);
        return;
    }
    // Closed while the peripheral is still there; the peripheral then goes before the platform is
    // replaced, as its destructor uses the adapter.
    zxGetBtle().Close();
    // The shared central as a test finds it: no adapter on and nothing
    // selected, or every later search of the process waits on a logger
    // that is gone.
    m_peripheral.reset();
    CzxBtleManager& central = CzxBtleManager::Shared();
    central.ClearLoggers();
    central.SetPlatform(std::make_unique<CzxBtleAdapter>());
}

CemuXLoggerPeer& CemuXLoggerFar::Peer()
{
    return m_usb ? m_device->Peer() : m_peripheral->Peer();
}

CemuMarks& CemuXLoggerFar::Marks()
{
    return m_usb ? m_device->Marks() : m_peripheral->Marks();
}

void CemuXLoggerFar::With(const std::function<void(CemuXLogger&)>& use)
{
    // The lock is not recursive: the function given must not call With, or the peer's Receive or
    // Emit.
    std::lock_guard<std::mutex> lock(Peer().Mutex());
    use(Peer().Logger());
}

bool CemuXLoggerFar::WaitStreaming()
{
    return qvtest::WaitUntil([&] {
        bool streaming = false;
        With([&](CemuXLogger& logger) { streaming = logger.IsStreaming(); });
        return streaming;
    });
}
