/*
 * Opens and closes the connection to the selected logger and passes on what it sends. Open asks
 * the platform to connect and then polls, while the reports on the platform's thread lead from
 * services to characteristics to notifications, until IsOpen holds. m_lock guards the list, the
 * error text, the discover handler and the main queue; m_receiveLock guards the receive handler
 * alone. Platform calls made in answer to a report happen after m_lock is released. Notified
 * values reach the receive handler on the platform's thread, while discoveries are handed to the
 * main thread.
 */
#include "transport/zxBtleManager.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <wx/app.h>

namespace {

// An open gives up this long after its last step forward.
constexpr double kOpenLimit = 2.0;
// A close waits this long for each of its two steps.
constexpr double kCloseLimit = 2.0;
// The longest notified value passed on, and the size of the buffer it is copied into: 20 bytes are
// delivered, 21 are not.
constexpr size_t kMaxValue = 20;

// A steady clock, so that setting the system time neither stretches nor cuts a wait. Only
// differences between two readings mean anything.
double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Ignores case, so a UUID matches whichever way a report spells it.
bool Same(const wxString& a, const char* b)
{
    return a.IsSameAs(b, false);
}

} // namespace

CzxBtleManager::CzxBtleManager(std::unique_ptr<CzxBtlePlatform> platform)
{
    SetPlatform(platform ? std::move(platform) : std::make_unique<CzxBtleAdapter>());
}

CzxBtleManager::~CzxBtleManager()
{
    // The platform's thread reaches the list: it ends before the list goes.
    m_platform.reset();
}

// Reads m_current instead of m_platform, so it works with or without m_lock held. The reference
// holds until SetPlatform puts another platform in place.
CzxBtlePlatform& CzxBtleManager::Platform() const
{
    return *m_current.load();
}

CzxBtleManager& CzxBtleManager::Shared()
{
    // Never destroyed: the platform's thread may report until the very end.
    static CzxBtleManager* manager = new CzxBtleManager;
    return *manager;
}

// The platform must not be null; the constructor replaces a null one before it calls this. The
// delegate is set before the platform can be reached, so its first report finds the manager.
void CzxBtleManager::SetPlatform(std::unique_ptr<CzxBtlePlatform> platform)
{
    platform->SetDelegate(this);
    std::unique_ptr<CzxBtlePlatform> old;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        old = std::move(m_platform);
        m_platform = std::move(platform);
        m_current = m_platform.get();
        m_loggers.SetPlatform(m_platform.get());
    }
    // The flag spoke of the old platform; left set, the next ScanStart would stop a scan the new
    // one never began.
    m_scanning = false;
    // Outside the lock: its thread may be waiting for the lock to report.
    old.reset();
}

// An adapter already in place is returned as it is, with its loggers and their settings. A new one
// belongs to the manager, and the reference stays good until the next SetPlatform, since the move
// hands over the pointer and not the object.
CzxBtleAdapter& CzxBtleManager::UseSimulated()
{
    if (auto* adapter = dynamic_cast<CzxBtleAdapter*>(&Platform()))
        return *adapter;
    auto adapter = std::make_unique<CzxBtleAdapter>();
    CzxBtleAdapter& simulated = *adapter;
    SetPlatform(std::move(adapter));
    return simulated;
}

bool CzxBtleManager::IsPoweredOn() const
{
    return Platform().GetState() == BTLE_STATE_POWERED_ON;
}

bool CzxBtleManager::ScanStart()
{
    if (!IsPoweredOn())
        return false;
    if (m_scanning)
        ScanStop();
    m_scanning = true;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Walking the list needs the lock. Calling the platform under it cannot block on a report,
        // because reports never come from inside an operation.
        m_loggers.DisconnectAll();
    }
    if (!Platform().StartScan(zxBtleServiceUUID)) {
        m_scanning = false;
        return false;
    }
    return true;
}

bool CzxBtleManager::ScanStop()
{
    if (!m_scanning)
        return true;
    m_scanning = false;
    // With the power off the platform is asked nothing; clearing the flag is all that happens.
    if (IsPoweredOn()) {
        Platform().StopScan();
        std::lock_guard<std::mutex> lock(m_lock);
        m_loggers.DisconnectAll();
    }
    return true;
}

wxString CzxBtleManager::GetStateText() const
{
    switch (Platform().GetState()) {
    case BTLE_STATE_RESETTING:
        return "Bluetooth is resetting";
    case BTLE_STATE_UNSUPPORTED:
        return "Bluetooth is unsupported";
    case BTLE_STATE_UNAUTHORIZED:
        return "Bluetooth is unauthorized";
    case BTLE_STATE_POWERED_OFF:
        return "Bluetooth is powered off";
    case BTLE_STATE_POWERED_ON:
        return "Bluetooth is powered on";
    default:
        return "Bluetooth state unknown";
    }
}

// Gives a copy, so the caller can go on without the lock but does not see later reports. That is
// why IsOpen takes a new copy each time Open polls.
bool CzxBtleManager::GetSelected(CzxBtleLogger& out) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_loggers.IsSelectedValid())
        return false;
    out = m_loggers.GetLoggers()[size_t(m_loggers.GetSelectedIndex())];
    return true;
}

// Moves the deadline of a running Open. If the connection comes 1.5 seconds after the start, the
// open may last until 3.5 seconds, as the limit of 2.0 counts from here again.
void CzxBtleManager::Progress()
{
    m_timeOfTX = Now();
}

// Blocks the caller while it polls, so it must not run on the platform's thread, which has to
// deliver the reports it waits for. The old error goes first, because IsOpen stays false while one
// is latched. After a time-out the device is not disconnected here; Close does that.
bool CzxBtleManager::Open()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_error = false;
        m_errorText.clear();
    }
    CzxBtleLogger selected;
    if (!GetSelected(selected) || !IsPoweredOn())
        return false;
    // Set before Connect, because OnConnected does nothing without it and the report may come at
    // once on the other thread.
    m_opening = true;
    Progress();
    Platform().Connect(selected.identifier);
    for (;;) {
        Sleep(100);
        if (IsOpen())
            break;
        // A latched error does not end the loop; it keeps IsOpen false until the limit runs out.
        if (Now() - m_timeOfTX > kOpenLimit) {
            m_opening = false;
            return false;
        }
    }
    m_opening = false;
    return true;
}

// Turns notifications off, then disconnects, and waits about two seconds at most for each, so it
// can block for some four seconds. False means no usable logger was selected; a wait that runs out
// still gives true.
bool CzxBtleManager::Close()
{
    CzxBtleLogger selected;
    if (!GetSelected(selected))
        return false;
    const wxString& id = selected.identifier;
    m_opening = true;
    if (selected.charactTX && selected.notify) {
        const double start = Now();
        // The request is repeated every 100 ms until the platform itself says that notifying has
        // ended. With no power or no connection the loop just waits.
        while (Platform().IsNotifying(id, zxBtleTXUUID) && Now() - start <= kCloseLimit) {
            if (IsPoweredOn() && Platform().GetPeripheralState(id) != BTLE_PERIPHERAL_DISCONNECTED)
                Platform().SetNotify(id, zxBtleTXUUID, false);
            Sleep(100);
        }
    }
    if (Platform().GetPeripheralState(id) != BTLE_PERIPHERAL_DISCONNECTED) {
        if (IsPoweredOn())
            Platform().Disconnect(id);
        const double start = Now();
        while (Platform().GetPeripheralState(id) != BTLE_PERIPHERAL_DISCONNECTED && Now() - start <= kCloseLimit)
            Sleep(50);
    }
    m_opening = false;
    std::lock_guard<std::mutex> lock(m_lock);
    // Looked up again, as the list may have changed during the waits and selected is only a copy.
    if (CzxBtleLogger* entry = FindListed(id))
        entry->notify = false;
    return true;
}

// The entry's flags, the absence of an error and the platform's live state must all agree. An
// error stays latched until the next Open, so one failed write is enough to make this false.
bool CzxBtleManager::IsOpen() const
{
    CzxBtleLogger selected;
    if (!GetSelected(selected) || !selected.charactTX || !selected.notify || m_error)
        return false;
    return IsPoweredOn() && Platform().GetPeripheralState(selected.identifier) == BTLE_PERIPHERAL_CONNECTED &&
           Platform().IsNotifying(selected.identifier, zxBtleTXUUID);
}

// Asks about the selection, not the platform: true when no logger with a device is selected, even
// on a real adapter, and false when one is selected on the simulated adapter.
bool CzxBtleManager::IsSimulated() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_loggers.IsSelectedValid();
}

bool CzxBtleManager::GetWriteTarget(wxString& identifier) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const int index = m_loggers.GetSelectedIndex();
    const std::vector<CzxBtleLogger>& loggers = m_loggers.GetLoggers();
    // No selection comes as the number of entries, which the range check catches. The write
    // characteristic must have been found, but the connection is not checked.
    if (index < 0 || size_t(index) >= loggers.size() || !loggers[size_t(index)].charactRX)
        return false;
    identifier = loggers[size_t(index)].identifier;
    return true;
}

void CzxBtleManager::WriteValue(const wxString& identifier, const uint8_t* bytes, size_t n)
{
    Platform().WriteValue(identifier, zxBtleRXUUID, bytes, n, false);
}

wxString CzxBtleManager::GetLastError() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_errorText;
}

void CzxBtleManager::LoadUserDefaults()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A second load would clear the selection made since the first, so later calls do nothing.
    if (m_loadedDefaults)
        return;
    m_loadedDefaults = true;
    m_loggers.LoadUserDefaults();
}

void CzxBtleManager::LoadSelectedLogger(const wxString& identifier, const wxString& name)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_loggers.LoadSelected(identifier, name);
}

// Empties the list of this run; the remembered identifiers and the selected identifier stay.
void CzxBtleManager::ClearLoggers()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_loggers.Clear();
}

// The counterpart of ClearLoggers: empties the remembered identifiers and their file, and leaves
// the list alone.
void CzxBtleManager::ForgetLoggers()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_loggers.m_identifiers.ClearAndSave();
}

void CzxBtleManager::InitSelection()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_loggers.InitDialog();
}

int CzxBtleManager::GetLoggerCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_loggers.GetLoggers().size());
}

bool CzxBtleManager::GetLogger(int index, wxString& name, wxString& identifier) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const std::vector<CzxBtleLogger>& loggers = m_loggers.GetLoggers();
    if (index < 0 || size_t(index) >= loggers.size()) {
        name.clear();
        identifier.clear();
        return false;
    }
    name = loggers[size_t(index)].name;
    identifier = loggers[size_t(index)].identifier;
    return true;
}

int CzxBtleManager::GetSelectedIndex() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_loggers.GetSelectedIndex();
}

int CzxBtleManager::GetSelectedOrNone() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const int index = m_loggers.GetSelectedIndex();
    // Turns the index past the end, which stands for no selection, into -1: with three entries, 3
    // becomes -1 and 2 stays 2.
    return size_t(index) < m_loggers.GetLoggers().size() ? index : -1;
}

void CzxBtleManager::SelectLogger(int index)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_loggers.SetSelectedIndex(index);
}

void CzxBtleManager::SelectNone()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_loggers.SetSelectedNone();
}

CzxBtleIdentifiers CzxBtleManager::GetIdentifiers() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_loggers.m_identifiers;
}

void CzxBtleManager::SetDiscoverHandler(zxBtleDiscoverHandler handler, void* handle)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_handler = handler;
    m_handle = handler ? handle : nullptr;
}

void CzxBtleManager::SetReceiveHandler(zxBtleReceiveHandler handler, void* handle)
{
    std::lock_guard<std::mutex> lock(m_receiveLock);
    m_receiveHandler = handler;
    m_receiveHandle = handler ? handle : nullptr;
}

// Does nothing when another owner has set its own handler since. OnValue holds the same lock
// during its call, so once this returns, the removed handler is neither running nor called again.
void CzxBtleManager::RemoveReceiveHandler(void* handle)
{
    std::lock_guard<std::mutex> lock(m_receiveLock);
    if (m_receiveHandle == handle) {
        m_receiveHandler = nullptr;
        m_receiveHandle = nullptr;
    }
}

void CzxBtleManager::SetMainQueue(zxBtleMainQueue queue)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_mainQueue = std::move(queue);
}

// The caller must hold m_lock for as long as it uses the pointer. An unknown device gives index -1
// and so a null pointer; the name is left empty because the lookup ignores it.
CzxBtleLogger* CzxBtleManager::FindListed(const wxString& identifier)
{
    return m_loggers.GetLogger(m_loggers.IndexForPeripheral({identifier, wxString()}));
}

// Called with m_lock held. A later error replaces the text of an earlier one.
void CzxBtleManager::LatchError(const wxString& error)
{
    m_errorText = error;
    m_error = true;
}

// The platform's reports, on its thread.

void CzxBtleManager::OnDiscovered(const CzxBtlePeripheral& peripheral)
{
    zxBtleMainQueue queue;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The file is written on each report, so a logger is remembered even if the scan never
        // ends properly.
        m_loggers.m_identifiers.AddAndSave(peripheral.identifier, peripheral.name);
        m_loggers.DidDiscover(peripheral);
        // Copied so that it can be called without the lock: a queue that runs the call at once
        // would otherwise block in CallDiscoverHandler, which takes the same lock.
        queue = m_mainQueue;
    }
    auto call = [this] { CallDiscoverHandler(); };
    if (queue)
        queue(call);
    else if (wxTheApp)
        wxTheApp->CallAfter(call);
}

// On the main thread; the handler is read now, so one removed meanwhile is
// not called.
void CzxBtleManager::CallDiscoverHandler()
{
    zxBtleDiscoverHandler handler = nullptr;
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        handler = m_handler;
        handle = m_handle;
    }
    // Called outside the lock, so the handler may use the manager, for instance to read the list
    // with GetLogger.
    if (handler)
        handler(handle);
}

void CzxBtleManager::OnConnected(const wxString& identifier)
{
    // A connection that arrives after Open has given up starts no discovery.
    if (!m_opening)
        return;
    Progress();
    Platform().DiscoverServices(identifier, zxBtleServiceUUID);
}

void CzxBtleManager::OnFailedToConnect(const wxString& identifier, const wxString& error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (FindListed(identifier))
        LatchError(error);
}

void CzxBtleManager::OnServicesDiscovered(const wxString& identifier, const std::vector<wxString>& services)
{
    for (const wxString& service : services) {
        // Checked for each service, as Open may time out on its own thread in the meantime.
        if (!m_opening)
            break;
        if (Same(service, zxBtleServiceUUID)) {
            Progress();
            Platform().DiscoverCharacteristics(identifier, service,
                                                {zxBtleRXUUID, zxBtleTXUUID, zxBtleCTSUUID, zxBtleRTSUUID});
        }
    }
}

void CzxBtleManager::OnCharacteristicsDiscovered(const wxString& identifier, const wxString&,
                                                 const std::vector<wxString>& characteristics)
{
    // Collected under the lock and acted on after it is released, so the platform is not called
    // with the list locked.
    bool subscribe = false, clear = false, read = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        CzxBtleLogger* entry = FindListed(identifier);
        if (!entry)
            return;
        for (const wxString& characteristic : characteristics) {
            const bool tx = Same(characteristic, zxBtleTXUUID);
            const bool rx = Same(characteristic, zxBtleRXUUID);
            const bool cts = Same(characteristic, zxBtleCTSUUID);
            const bool rts = Same(characteristic, zxBtleRTSUUID);
            if (!(tx || rx || cts || rts))
                continue;
            if (!m_opening)
                break;
            // Adds to what earlier reports found instead of replacing it.
            entry->charactTX |= tx;
            entry->charactRX |= rx;
            entry->charactCTS |= cts;
            entry->charactRTS |= rts;
            subscribe |= tx;
            clear |= cts;
            read |= rts;
        }
    }
    // Each step asked of the platform in the order the characteristics came.
    if (subscribe && m_opening && Platform().GetPeripheralState(identifier) == BTLE_PERIPHERAL_CONNECTED) {
        // Restarts the limit for the last step, the report that notifications are on, which
        // completes the open.
        Progress();
        Platform().SetNotify(identifier, zxBtleTXUUID, true);
    }
    if (clear) {
        // Written with response, so that a failure comes back through OnWrote and is latched.
        const uint8_t go = 0x01;
        Platform().WriteValue(identifier, zxBtleCTSUUID, &go, 1, true);
    }
    // OnValue does not use the value read here; it only latches an error of the read.
    if (read)
        Platform().ReadValue(identifier, zxBtleRTSUUID);
}

void CzxBtleManager::OnNotifyStateChanged(const wxString& identifier, const wxString& characteristic,
                                          const wxString& error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    CzxBtleLogger* entry = FindListed(identifier);
    if (!entry || !entry->charactTX || !Same(characteristic, zxBtleTXUUID))
        return;
    if (!error.empty())
        LatchError(error);
    else
        entry->notify = true;
}

void CzxBtleManager::OnValue(const wxString& identifier, const wxString& characteristic, const uint8_t* bytes,
                             size_t n, const wxString& error)
{
    // Decided under m_lock but acted on after its release, so the receive handler may call methods
    // that take that lock.
    bool deliver = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        CzxBtleLogger* entry = FindListed(identifier);
        if (!entry)
            return;
        if (entry->charactTX && Same(characteristic, zxBtleTXUUID)) {
            if (!error.empty())
                LatchError(error);
            else
                deliver = bytes && n <= kMaxValue; // longer values are dropped
        } else if (entry->charactRTS && Same(characteristic, zxBtleRTSUUID) && !error.empty()) {
            LatchError(error);
        }
    }
    if (!deliver)
        return;
    // The handler gets this copy, which is valid only during the call; n is at most 20 here, so it
    // fits.
    uint8_t value[kMaxValue];
    std::memcpy(value, bytes, n);
    // Held while the handler runs, so the handler must not set or remove a receive handler itself:
    // the lock cannot be taken twice by one thread.
    std::lock_guard<std::mutex> lock(m_receiveLock);
    if (m_receiveHandler)
        m_receiveHandler(int32_t(n), value, m_receiveHandle);
}

void CzxBtleManager::OnWrote(const wxString& identifier, const wxString& characteristic, const wxString& error)
{
    if (error.empty())
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    CzxBtleLogger* entry = FindListed(identifier);
    if (!entry)
        return;
    // An error counts only for a characteristic the open has found on this logger; once latched,
    // it makes IsOpen false.
    if ((entry->charactRX && Same(characteristic, zxBtleRXUUID)) ||
        (entry->charactCTS && Same(characteristic, zxBtleCTSUUID)))
        LatchError(error);
}
