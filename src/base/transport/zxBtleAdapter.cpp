/*
 * Plays the part of a Bluetooth LE adapter in memory, with loggers that the owner puts in range
 * and whose behaviour it sets. Requests are noted in a log and mostly queued as tasks; one thread
 * runs them in order and makes the delegate calls from there. Between tasks the same thread
 * reports scan results at a fixed pace. m_lock guards the loggers, the queue, the log and the scan
 * state, and is released before the delegate or a write handler is called, so that these can call
 * back in. A task checks the logger again when it runs, since its state may have changed while the
 * task waited.
 */
#include "transport/zxBtleAdapter.h"

#include <chrono>

namespace {

// Between two reports of a scan, as a radio would space them.
constexpr std::chrono::milliseconds kReportPause(150);

// The short form of a characteristic in the log: its first group's last four digits.
wxString Short(const wxString& uuid)
{
    // "12345678-..." gives "5678".
    return uuid.Mid(4, 4);
}

} // namespace

CzxBtleAdapter::CzxBtleAdapter()
{
    // Started in the constructor's body, when the base class has been built.
    m_thread = std::thread([this] { Run(); });
}

CzxBtleAdapter::~CzxBtleAdapter()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock so the thread cannot miss it between testing m_stop and going to
        // sleep. Tasks still queued at that point are dropped; one already running is waited for
        // by the join.
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CzxBtleAdapter::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stop) {
        // Tasks go before scan reports, so a request is not held up by the pause between two
        // reports.
        if (!m_tasks.empty()) {
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            // The task runs unlocked because it takes m_lock itself, and a std::mutex must not be
            // locked twice by one thread.
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        if (!m_scanning) {
            // No condition is needed on the wait: after every wake-up, a spurious one too, the
            // loop tests everything afresh.
            m_wake.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now < m_nextReport) {
            m_wake.wait_until(lock, m_nextReport);
            continue;
        }
        // Moved on even when there is nothing to report, so the thread looks again every 150 ms. A
        // logger added during a scan is therefore found without a wake-up.
        m_nextReport = now + kReportPause;
        if (m_state == BTLE_STATE_POWERED_ON && m_reported < m_loggers.size()) {
            // Copied under the lock, because the list may change or be cleared while the delegate
            // is running. Counting up before the call means a scan restarted by the delegate
            // begins at 0 again.
            const CzxBtlePeripheral found = m_loggers[m_reported++].peripheral;
            lock.unlock();
            if (CzxBtleDelegate* delegate = GetDelegate())
                delegate->OnDiscovered(found);
            lock.lock();
        }
    }
}

void CzxBtleAdapter::Post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_tasks.push_back(std::move(task));
    }
    // Notified after the lock is released, so the woken thread does not run straight into it.
    m_wake.notify_all();
}

void CzxBtleAdapter::Log(const wxString& line)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_log.push_back(line);
}

// The caller must hold m_lock and keep it while using the result: adding a logger can move the
// list in memory, and Reset empties it. Letter case in the identifier does not matter.
CzxBtleAdapter::Logger* CzxBtleAdapter::Find(const wxString& identifier)
{
    for (Logger& logger : m_loggers)
        if (logger.peripheral.identifier.IsSameAs(identifier, false))
            return &logger;
    return nullptr;
}

const CzxBtleAdapter::Logger* CzxBtleAdapter::Find(const wxString& identifier) const
{
    // The cast selects the other overload; without it this one would call itself for ever.
    return const_cast<CzxBtleAdapter*>(this)->Find(identifier);
}

int CzxBtleAdapter::GetState() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state;
}

void CzxBtleAdapter::SetState(int state)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state = state;
    // Leaving the powered-on state drops every connection without a delegate call. A running scan
    // stays marked as running and goes on from the same logger once the power is back.
    if (state != BTLE_STATE_POWERED_ON) {
        for (Logger& logger : m_loggers) {
            logger.state = BTLE_PERIPHERAL_DISCONNECTED;
            logger.notifying = false;
        }
    }
}

void CzxBtleAdapter::AddInRange(const CzxBtlePeripheral& peripheral)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A known logger gets new peripheral data but keeps its connection, write handler and recorded
    // writes, and its place in the scan order.
    if (Logger* known = Find(peripheral.identifier)) {
        known->peripheral = peripheral;
        return;
    }
    Logger logger;
    logger.peripheral = peripheral;
    m_loggers.push_back(logger);
}

void CzxBtleAdapter::Reset()
{
    // The state, the log and queued tasks stay. Tasks that concern a logger no longer find it and
    // end without a report.
    std::lock_guard<std::mutex> lock(m_lock);
    m_scanning = false;
    m_loggers.clear();
    m_reported = 0;
}

void CzxBtleAdapter::SetAnswering(const wxString& identifier, bool answers)
{
    // Takes effect in DiscoverServices, which stays silent for a logger that does not answer. It
    // is read when the task runs, so it also covers requests already queued. An unknown identifier
    // changes nothing, so the logger must be added first.
    std::lock_guard<std::mutex> lock(m_lock);
    if (Logger* logger = Find(identifier))
        logger->answers = answers;
}

void CzxBtleAdapter::SetNotifyError(const wxString& identifier, const wxString& error)
{
    // A text that is not empty makes turning notification on fail with that error; turning it off
    // is not affected.
    std::lock_guard<std::mutex> lock(m_lock);
    if (Logger* logger = Find(identifier))
        logger->notifyError = error;
}

void CzxBtleAdapter::SetWriteHandler(const wxString& identifier, WriteHandler handler)
{
    // The handler runs on the adapter's thread for writes to the RX characteristic, with the lock
    // released, so it may answer through Notify.
    std::lock_guard<std::mutex> lock(m_lock);
    if (Logger* logger = Find(identifier))
        logger->writeHandler = std::move(handler);
}

void CzxBtleAdapter::Notify(const wxString& identifier, const std::vector<uint8_t>& value)
{
    // Queued behind earlier requests and checked when its turn comes: a value sent right after
    // SetNotify is delivered if that task has turned notification on. Otherwise the value is
    // dropped. Identifier and value are captured as copies, since the caller's may be gone by
    // then.
    Post([this, identifier, value] {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const Logger* logger = Find(identifier);
            if (!logger || logger->state != BTLE_PERIPHERAL_CONNECTED || !logger->notifying)
                return;
        }
        if (CzxBtleDelegate* delegate = GetDelegate())
            delegate->OnValue(identifier, zxBtleTXUUID, value.data(), value.size(), wxString());
    });
}

std::vector<std::vector<uint8_t>> CzxBtleAdapter::GetWritten(const wxString& identifier,
                                                             const wxString& characteristic) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const Logger* logger = Find(identifier);
    if (!logger)
        return {};
    // WriteValue files values under the lower-case name, so the lookup must use the same form.
    const auto found = logger->written.find(characteristic.Lower());
    return found == logger->written.end() ? std::vector<std::vector<uint8_t>>() : found->second;
}

std::vector<wxString> CzxBtleAdapter::TakeLog()
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<wxString> log;
    // Swapping hands over the lines and empties the log in one step, so no line is returned twice
    // or lost between two calls.
    log.swap(m_log);
    return log;
}

bool CzxBtleAdapter::StartScan(const wxString& service)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Other services are refused because the loggers here offer just this one.
    if (m_state != BTLE_STATE_POWERED_ON || !service.IsSameAs(zxBtleServiceUUID, false))
        return false;
    // Every scan reports each logger again, the first a pause after the start.
    if (!m_scanning)
        m_nextReport = std::chrono::steady_clock::now() + kReportPause;
    // A start during a running scan begins the list anew but keeps the time of the next report, so
    // frequent restarts cannot put it off for ever.
    m_scanning = true;
    m_reported = 0;
    m_wake.notify_all();
    return true;
}

void CzxBtleAdapter::StopScan()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The thread sees this on its next pass; a report it has already picked may still reach the
    // delegate after the return.
    m_scanning = false;
}

bool CzxBtleAdapter::IsScanning() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_scanning;
}

bool CzxBtleAdapter::Retrieve(const wxString& identifier, CzxBtlePeripheral& out) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const Logger* logger = Find(identifier);
    if (!logger)
        return false;
    out = logger->peripheral;
    return true;
}

std::vector<CzxBtlePeripheral> CzxBtleAdapter::RetrieveConnected(const wxString& service) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<CzxBtlePeripheral> connected;
    if (!service.IsSameAs(zxBtleServiceUUID, false))
        return connected;
    for (const Logger& logger : m_loggers)
        if (logger.state == BTLE_PERIPHERAL_CONNECTED)
            connected.push_back(logger.peripheral);
    return connected;
}

void CzxBtleAdapter::Connect(const wxString& identifier)
{
    // Log takes m_lock itself, so it has to be called before the lock is taken here.
    Log("connect");
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Logger* logger = Find(identifier);
        if (m_state != BTLE_STATE_POWERED_ON || !logger)
            return; // a device out of range keeps the system waiting, as it would
        // Set at once and not in the task, so GetPeripheralState shows the attempt as soon as
        // Connect returns. A logger already connected stays so and is reported connected again.
        if (logger->state == BTLE_PERIPHERAL_DISCONNECTED)
            logger->state = BTLE_PERIPHERAL_CONNECTING;
    }
    Post([this, identifier] {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            Logger* logger = Find(identifier);
            // A power-off in the meantime has set the logger to disconnected, and the pending
            // attempt must not bring it back.
            if (!logger || logger->state == BTLE_PERIPHERAL_DISCONNECTED || m_state != BTLE_STATE_POWERED_ON)
                return;
            logger->state = BTLE_PERIPHERAL_CONNECTED;
        }
        if (CzxBtleDelegate* delegate = GetDelegate())
            delegate->OnConnected(identifier);
    });
}

void CzxBtleAdapter::Disconnect(const wxString& identifier)
{
    Log("disconnect");
    // Goes through the queue so that requests made earlier are finished first; until then the
    // logger still counts as connected. The delegate is not called.
    Post([this, identifier] {
        std::lock_guard<std::mutex> lock(m_lock);
        if (Logger* logger = Find(identifier)) {
            logger->state = BTLE_PERIPHERAL_DISCONNECTED;
            logger->notifying = false;
        }
    });
}

int CzxBtleAdapter::GetPeripheralState(const wxString& identifier) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const Logger* logger = Find(identifier);
    return logger ? logger->state : BTLE_PERIPHERAL_DISCONNECTED;
}

void CzxBtleAdapter::DiscoverServices(const wxString& identifier, const wxString& service)
{
    Log("services");
    Post([this, identifier, service] {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const Logger* logger = Find(identifier);
            // When one of these conditions fails there is no report at all, not an empty one, so
            // the delegate is left waiting as with a silent device.
            if (!logger || !logger->answers || logger->state != BTLE_PERIPHERAL_CONNECTED ||
                !service.IsSameAs(zxBtleServiceUUID, false))
                return;
        }
        if (CzxBtleDelegate* delegate = GetDelegate())
            delegate->OnServicesDiscovered(identifier, {zxBtleServiceUUID});
    });
}

void CzxBtleAdapter::DiscoverCharacteristics(const wxString& identifier, const wxString& service,
                                             const std::vector<wxString>& characteristics)
{
    wxString line = "characteristics";
    for (const wxString& characteristic : characteristics)
        line << " " << Short(characteristic);
    Log(line);
    Post([this, identifier, service, characteristics] {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const Logger* logger = Find(identifier);
            if (!logger || logger->state != BTLE_PERIPHERAL_CONNECTED)
                return;
        }
        const wxString offered[] = {zxBtleTXUUID, zxBtleRXUUID, zxBtleRTSUUID, zxBtleCTSUUID};
        std::vector<wxString> found;
        // The answer follows the order of the request and uses the constants' spelling. A
        // characteristic that is not offered is left out, and one asked for twice appears twice.
        for (const wxString& characteristic : characteristics)
            for (const wxString& one : offered)
                if (characteristic.IsSameAs(one, false))
                    found.push_back(one);
        if (CzxBtleDelegate* delegate = GetDelegate())
            delegate->OnCharacteristicsDiscovered(identifier, service.Lower(), found);
    });
}

void CzxBtleAdapter::SetNotify(const wxString& identifier, const wxString& characteristic, bool on)
{
    Log(on ? "notify on" : "notify off");
    Post([this, identifier, characteristic, on] {
        wxString error;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            Logger* logger = Find(identifier);
            if (!logger || logger->state != BTLE_PERIPHERAL_CONNECTED ||
                !characteristic.IsSameAs(zxBtleTXUUID, false))
                return;
            // With an error the notifying flag stays as it was, but the delegate is still told,
            // with the error text.
            error = on ? logger->notifyError : wxString();
            if (error.empty())
                logger->notifying = on;
        }
        if (CzxBtleDelegate* delegate = GetDelegate())
            delegate->OnNotifyStateChanged(identifier, zxBtleTXUUID, error);
    });
}

bool CzxBtleAdapter::IsNotifying(const wxString& identifier, const wxString& characteristic) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const Logger* logger = Find(identifier);
    return logger && logger->notifying && characteristic.IsSameAs(zxBtleTXUUID, false);
}

void CzxBtleAdapter::WriteValue(const wxString& identifier, const wxString& characteristic, const uint8_t* bytes,
                                size_t n, bool withResponse)
{
    Log("write " + Short(characteristic) + (withResponse ? " response" : ""));
    // Copied before queuing, because the caller's buffer need not outlive this call.
    const std::vector<uint8_t> value(bytes, bytes + n);
    const wxString key = characteristic.Lower();
    Post([this, identifier, key, value, withResponse] {
        WriteHandler handler;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            Logger* logger = Find(identifier);
            if (!logger || logger->state != BTLE_PERIPHERAL_CONNECTED)
                return;
            // Each write stays a value of its own, so GetWritten shows how the bytes were split.
            // It is recorded before the handler runs, so the handler can already see it there.
            logger->written[key].push_back(value);
            if (key == zxBtleRXUUID)
                handler = logger->writeHandler;
        }
        if (handler)
            handler(value);
        // Comes after the handler. A value the handler sends through Notify is queued, so the
        // delegate gets this confirmation first.
        if (withResponse)
            if (CzxBtleDelegate* delegate = GetDelegate())
                delegate->OnWrote(identifier, key, wxString());
    });
}

void CzxBtleAdapter::ReadValue(const wxString& identifier, const wxString& characteristic)
{
    Log("read " + Short(characteristic));
    const wxString key = characteristic.Lower();
    Post([this, identifier, key] {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const Logger* logger = Find(identifier);
            if (!logger || logger->state != BTLE_PERIPHERAL_CONNECTED)
                return;
        }
        // Every read is answered with a single zero byte, whichever characteristic was named. It
        // lives on the task's stack, so the pointer holds just for the length of the OnValue call.
        const uint8_t value = 0;
        if (CzxBtleDelegate* delegate = GetDelegate())
            delegate->OnValue(identifier, key, &value, 1, wxString());
    });
}
