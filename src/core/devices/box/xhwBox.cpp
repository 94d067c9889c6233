/*
 * Stands between the box thread, which works the logger, and the threads that ask for runs and use
 * the results. The box thread fills the working state, and Publish copies it into the public
 * record after taking the user's sensor choices back from there. Readings leave through three
 * queues behind a gate: ClearQueues shuts it for a new run, OpenQueuesForRun opens it, and puts
 * pass through PutForRun. Requests use a single slot, where serial numbers tie an answer to the
 * request it was begun for. Locks nest in the order box mutex, sample or gate mutex, queue.
 */
#include "devices/box/xhwBox.h"

#include "devices/box/xhwBoxFamilies.h"
#include "devices/box/xhwBoxOwner.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/box/xhwDriver.h"
#include "devices/sensors/xhwSenFile.h"
#include "devices/links/xutPktCombo.h"
#include "devices/links/xutPktUSBSource.h"
#include "transport/zxTime.h"

#include <algorithm>
#include <vector>
#include <wx/datetime.h>

namespace {

// The multi-device logger's devices plugged into the computer, unless a test
// gives its own.
CxutPktUSBSource g_usbDevices;

bool IsInput(int input)
{
    return input >= 0 && input < CxhwBox::kInputs;
}

// The text a byte-link logger can take: 8-bit, a NUL ends it.
wxString ToLoggerText(const wxString& text)
{
    wxString out;
    for (wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        if (code == 0)
            break;
        // One underscore replaces each character above 127, so "Zoë" goes out as "Zo_".
        out += code > 127 ? wxUniChar('_') : c;
    }
    return out;
}

} // namespace

CxhwBox::CxhwBox(const CxhwBoxFamilies& families)
    : m_sampleMutex(wxMUTEX_RECURSIVE), m_families(families)
{
}

// Defaulted here and not in the header, because the unique_ptr members need the full types of the
// driver and the packet devices to delete them.
CxhwBox::~CxhwBox() = default;

void CxhwBox::SetIdentity(const CxutBoxInfo& info)
{
    m_info.Assign(info);
    // Called only for its effect: the driver of the new type is made now and not at the next
    // operation.
    Driver();
}

CxhwDriver& CxhwBox::Driver() const
{
    // A change of type destroys the old driver, so a reference from an earlier call must not be
    // kept across a write to m_info.m_hardware.
    if (!m_driver || m_driver->GetType() != m_info.m_hardware)
        m_driver = m_families.MakeDriver(m_info.m_hardware);
    return *m_driver;
}

bool CxhwBox::IsLinkOpen(bool drain, bool slowDrain)
{
    return m_families.IsLinkOpen(*this, drain, slowDrain);
}

CxutPktCombo& CxhwBox::GetPktCombo()
{
    if (!m_pktCombo) {
        m_pktCombo = std::make_unique<CxutPktCombo>();
        m_pktCombo->SetDeviceSource(&g_usbDevices);
        // The clock is handed over only as the object is made, so SetManager has to come before
        // the first call of GetPktCombo.
        if (m_manager)
            m_pktCombo->SetRunClock(&m_manager->GetClock());
    }
    return *m_pktCombo;
}

void CxhwBox::SetPktDeviceSource(CxutPktDeviceSource* source)
{
    GetPktCombo().SetDeviceSource(source ? source : &g_usbDevices);
}

// ---- Publication ---------------------------------------------------------

bool CxhwBox::Publish()
{
    // Held from start to end: a calibration or enable set between taking the user's choices and
    // CopyAll would otherwise be overwritten by the working sensors.
    wxMutexLocker boxLock(GetMutex());
    {
        // The user's choices on the published sensors reach the logger here.
        wxMutexLocker sampleLock(m_sampleMutex);
        m_sensors.ApplyUserCalibrations(m_public.m_sensors);
        m_sensors.ApplyUserEnables(m_public.m_sensors);
    }
    m_timingIdentify = GetTimingIdentify();

    // The old marks go before anything is copied, so that the result summed up at the end tells of
    // this publication and not of an earlier one. The user marks go too, since those choices have
    // just been applied.
    m_public.m_info.m_changed = false;
    for (int i = 0; i < kInputs; ++i) {
        m_public.m_sensors[i].ClearChangeMarks();
        m_public.m_sensors[i].m_userCal = false;
        m_public.m_sensors[i].m_userEnable = false;
    }
    m_public.m_info.Assign(m_info);
    {
        wxMutexLocker sampleLock(m_sampleMutex);
        m_public.m_sensors.CopyAll(m_sensors);
    }
    // Both comparisons need the previously published values, so they must stay ahead of the
    // assignments below.
    m_public.m_stampChanged = m_public.m_boxStamp != m_stamp;
    m_public.m_powerChanged = m_public.m_boxPower != m_power;
    m_public.m_boxStamp = m_stamp;
    m_public.m_boxPower = m_power;
    m_public.m_boxTimingMask = m_timingMask;
    m_public.m_boxTimingIdentify = m_timingIdentify;
    m_public.m_boxTimingTicksPerSecond = m_ticksPerSecond;
    m_public.m_install.CopyStateFrom(m_install);
    // Asked here, on the box thread: a driver's colours may be its devices'.
    m_public.m_inputColourType = m_info.m_hardware;
    for (int i = 0; i < CxutBoxPublicInfo::kColourInputs; ++i)
        for (int r = 0; r < CxutBoxPublicInfo::kColourRanges; ++r)
            m_public.m_inputColours[i][r] = GetInputColourIndex(m_info.m_hardware, i, r);

    bool changed = m_public.m_info.m_changed || m_public.m_stampChanged
                   || m_public.m_powerChanged;
    for (int i = 0; i < kInputs; ++i)
        changed = changed || m_public.m_sensors[i].HasChangeMark();
    return changed;
}

bool CxhwBox::GetPublicInfo(CxutBoxPublicInfo& out)
{
    wxMutexLocker lock(GetMutex());
    return out.TakeFrom(m_public);
}

bool CxhwBox::IsInstalling()
{
    wxMutexLocker lock(GetMutex());
    return m_public.m_install.m_stage != 0;
}

// Changes only the published copy. The m_userCal mark makes the next Publish carry the choice to
// the working sensors, so the caller never touches what the box thread uses. An input outside 0 to
// 5 is ignored.
void CxhwBox::SetSensorCalibration(int input, int calibIndex, int calType)
{
    if (!IsInput(input))
        return;
    wxMutexLocker lock(GetMutex());
    CxhwSensor& sensor = m_public.m_sensors[input];
    if (const CxhwSenFile* database = xhwGetSenFile())
        database->AssignCalib(sensor, calibIndex);
    // A negative calType falls back to the sensor's own m_idType. This comes before the
    // comparison, so that the change mark is judged by the type really stored.
    if (calType < 0)
        calType = sensor.m_idType;
    if (calType != sensor.m_calType)
        sensor.m_changedCal = true;
    sensor.m_calType = calType;
    sensor.m_userCal = true;
}

void CxhwBox::SetSensorEnable(int input, bool enable)
{
    if (!IsInput(input))
        return;
    wxMutexLocker lock(GetMutex());
    CxhwSensor& sensor = m_public.m_sensors[input];
    if (sensor.m_enable != enable)
        sensor.m_changedEnable = true;
    sensor.m_enable = enable;
    sensor.m_userEnable = true;
    // Worked out again at once from the published copy, so that readers of the mask see the new
    // enable without waiting for the next Publish.
    m_public.m_boxTimingIdentify =
        xhwGetTimingIdentify(m_public.m_info, m_public.m_sensors, m_public.m_boxTimingMask);
}

void CxhwBox::SetRequestedOutputs(int mask)
{
    wxMutexLocker lock(GetMutex());
    m_requestedOutputs = mask;
}

int CxhwBox::GetRequestedOutputs()
{
    wxMutexLocker lock(GetMutex());
    return m_requestedOutputs;
}

void CxhwBox::SetActivity(int activity)
{
    wxMutexLocker lock(GetMutex());
    m_activity = activity;
}

int CxhwBox::GetActivity()
{
    wxMutexLocker lock(GetMutex());
    return m_activity;
}

void CxhwBox::NoteFoundLink(bool found)
{
    wxMutexLocker lock(GetMutex());
    // Port 0 stands for no logger, which is what GetFoundLink tests, so a link noted while
    // m_linkKind is 0 also reads back as not found.
    m_foundPort = found ? int(m_linkKind) : 0;
    m_foundName = found ? m_linkName : wxString();
}

bool CxhwBox::GetFoundLink(int& port, wxString& name)
{
    wxMutexLocker lock(GetMutex());
    port = m_foundPort;
    name = m_foundName;
    return m_foundPort != 0;
}

// ---- Raw readings --------------------------------------------------------

void CxhwBox::SetRawValues(const int values[kInputs])
{
    wxMutexLocker lock(m_sampleMutex);
    m_sensors.SetRawValues(values);
}

void CxhwBox::TakeRawValues(int values[kInputs], bool reset)
{
    // Reading and reset share one lock; values stored by SetRawValues in between would otherwise
    // be reset without having been read.
    wxMutexLocker lock(m_sampleMutex);
    m_sensors.GetRawValues(values);
    if (reset)
        m_sensors.ResetCounters(values);
}

bool CxhwBox::PushHostSample(int count, bool reset)
{
    return PushHostSampleFor(m_threadRun, count, reset);
}

bool CxhwBox::PushHostSampleFor(uint32_t run, int count, bool reset)
{
    int reading[kInputs];
    TakeRawValues(reading, reset); // the sample mutex is released again here
    // A count of 0 still carries out a reset that was asked for, because the reading has been
    // taken by now.
    if (count <= 0)
        return true;
    // The six readings are repeated in input order: a count of 2 makes 12 values, where values[7]
    // is again reading[1]. They go in with a single put.
    std::vector<int> values(size_t(count) * kInputs);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = reading[i % kInputs];
    return PutForRun(run, [&] { return m_samples.Put(values.data(), uint32_t(values.size())); });
}

void CxhwBox::StartHostClock(uint32_t run, double period)
{
    if (!m_manager)
        return;
    {
        // Grid, run number and period change together, so the other thread can't pair the new run
        // with the old run's grid.
        wxMutexLocker lock(GetMutex());
        m_hostClock.StartAnswered(zxWatchTime(m_manager->GetClock()));
        m_hostRun = run;
        m_hostPeriod = period;
    }
    // The box thread waits for the clock before its first poll of the run.
    WakeThread();
}

void CxhwBox::NoteAnswer()
{
    if (!m_manager)
        return;
    bool awaited = false;
    {
        wxMutexLocker lock(GetMutex());
        // An answer of another run counts for none of this one's readings.
        if (m_hostRun != m_threadRun)
            return;
        const int64_t now = zxWatchTime(m_manager->GetClock());
        // A reading is due and waits for it: the host clock is woken for it
        // rather than looking again and again; otherwise it wakes when the
        // next reading is due, not at each poll.
        awaited = m_hostClock.UntilAnsweredDue(now, m_hostPeriod) == 0;
        // Noted only after the test above, which has to see the clock as it stood before this
        // answer.
        m_hostClock.NoteAnswer(now);
    }
    // Called after the box mutex is released, so the manager's handler does not run inside this
    // lock.
    if (awaited)
        m_manager->OnBoxAcknowledged();
}

void CxhwBox::PushAnsweredSamples(uint32_t run)
{
    // Counted and pushed under one lock: the two threads never push the same
    // readings, nor the start's after later ones.
    wxMutexLocker lock(GetMutex());
    if (run != m_hostRun)
        return;
    bool first = false;
    const int n = m_hostClock.DueByAnswer(m_hostPeriod, first);
    // Kept apart from the rest because only this reading resets the counters. It has to go first,
    // so that the n readings after it are taken from the reset counters.
    if (first)
        PushHostSampleFor(run, 1, true);
    if (n > 0)
        PushHostSampleFor(run, n, false);
}

int64_t CxhwBox::UntilHostPollDue(uint32_t run)
{
    if (!m_manager)
        return -1;
    wxMutexLocker lock(GetMutex());
    if (run != m_hostRun)
        return -1;
    return m_hostClock.UntilUncovered(zxWatchTime(m_manager->GetClock()), m_hostPeriod);
}

template <class Put>
bool CxhwBox::PutForRun(uint32_t run, Put put)
{
    // The gate stays locked during the put itself. Otherwise ClearQueues could empty the queues
    // between the check and the put, and a reading of the old run would land in the new one.
    wxMutexLocker gate(m_gateMutex);
    // A dropped put answers true, so false from here tells only of a put the queue itself did not
    // accept.
    if (!m_gateOpen || run != m_gateRun)
        return true;
    return put();
}

// ---- Queues --------------------------------------------------------------

void CxhwBox::ClearQueues(uint32_t run)
{
    // Shutting the gate and emptying the queues are one step under the lock. Until
    // OpenQueuesForRun succeeds, puts are dropped even when they carry the new run's number.
    wxMutexLocker gate(m_gateMutex);
    m_gateRun = run;
    m_gateOpen = false;
    m_samples.Clear();
    m_stored.Clear();
    m_timing.Clear();
}

bool CxhwBox::OpenQueuesForRun()
{
    wxMutexLocker gate(m_gateMutex);
    // If run 8 has been asked for while the box thread still works for run 7, the queues stay shut
    // and keep waiting for 8.
    if (m_threadRun != m_gateRun)
        return false;
    // Also what the run's own start put before (a scope capture starts a
    // fresh trace within its run).
    m_samples.Clear();
    m_stored.Clear();
    m_timing.Clear();
    m_gateOpen = true;
    return true;
}

bool CxhwBox::PutSamples(const int* values, uint32_t n)
{
    return PutSamplesFor(m_threadRun, values, n);
}

bool CxhwBox::PutSamplesFor(uint32_t run, const int* values, uint32_t n)
{
    return PutForRun(run, [&] { return m_samples.Put(values, n); });
}

bool CxhwBox::PutStoredData(const float* values, uint32_t n)
{
    return PutForRun(m_threadRun, [&] { return m_stored.Put(values, n); });
}

bool CxhwBox::PutTiming(const CxutTimerStatus& status, const CxutTimerEvent* events, uint32_t n)
{
    return PutForRun(m_threadRun, [&] { return m_timing.Put(status, events, n); });
}

bool CxhwBox::GetSamples(int* destination, uint32_t n)
{
    return m_samples.Get(destination, n);
}

bool CxhwBox::GetStoredData(float* destination, uint32_t n)
{
    return m_stored.Get(destination, n);
}

int CxhwBox::GetSampleCount()
{
    return int(m_samples.GetCount());
}

int CxhwBox::GetSamplesUpTo(int* destination, uint32_t n)
{
    return int(m_samples.GetUpTo(destination, n));
}

uint32_t CxhwBox::GetTimingEvents(CxutTimerStatus& status, CxutTimerEvent* events, uint32_t max)
{
    return m_timing.Take(status, events, max);
}

// ---- Scope captures ------------------------------------------------------

void CxhwBox::AddScopeRequest()
{
    wxMutexLocker lock(GetMutex());
    ++m_scopePending;
}

void CxhwBox::TakeScopeRequest()
{
    wxMutexLocker lock(GetMutex());
    if (m_scopePending > 0)
        --m_scopePending;
}

bool CxhwBox::IsScopePending()
{
    wxMutexLocker lock(GetMutex());
    return m_scopePending > 0;
}

int CxhwBox::GetScopeRequests()
{
    wxMutexLocker lock(GetMutex());
    return m_scopePending;
}

void CxhwBox::TakeScopeRequests(int count)
{
    wxMutexLocker lock(GetMutex());
    // A negative count takes nothing, and taking 5 of 2 pending leaves 0.
    m_scopePending = std::max(0, m_scopePending - std::max(0, count));
}

// ---- Requests ------------------------------------------------------------

uint64_t CxhwBox::SetRequest(const CxutBoxRequest& request)
{
    wxMutexLocker lock(GetMutex());
    if (request.m_code == BOX_REQUEST_NONE) {
        // A record without a code is an answer, so it takes the checked path and posts nothing.
        // EndRequest locks the box mutex a second time on this thread, which relies on that mutex
        // being recursive.
        EndRequest(request);
        return m_requestSerial;
    }
    m_request = request;
    // Also cuts off a request still in service: with number 4 being served and 5 posted,
    // EndRequest drops the answer to 4, and 5 waits for BeginRequest.
    m_requestBegun = false;
    return ++m_requestSerial;
}

void CxhwBox::GetRequest(CxutBoxRequest& request)
{
    wxMutexLocker lock(GetMutex());
    request = m_request;
}

bool CxhwBox::BeginRequest(CxutBoxRequest& request)
{
    wxMutexLocker lock(GetMutex());
    // The begun mark makes sure a request is served once, though its code stays in the slot until
    // EndRequest.
    if (m_request.m_code == BOX_REQUEST_NONE || m_requestBegun)
        return false;
    m_requestBegun = true;
    m_servingSerial = m_requestSerial;
    request = m_request;
    return true;
}

void CxhwBox::EndRequest(const CxutBoxRequest& request)
{
    wxMutexLocker lock(GetMutex());
    // A request posted while this one was served is not overwritten.
    if (!m_requestBegun || m_servingSerial != m_requestSerial)
        return;
    // The whole record goes back, with any values the service filled in, and only then is the code
    // cleared. A poster therefore finds the results together with BOX_REQUEST_NONE.
    m_request = request;
    m_request.m_code = BOX_REQUEST_NONE;
    m_requestBegun = false;
}

void CxhwBox::AnswerRequest(const CxutBoxRequest& request)
{
    wxMutexLocker lock(GetMutex());
    // The same check as in EndRequest, but the begun mark stays set: the request still can't be
    // withdrawn, and EndRequest has to follow.
    if (!m_requestBegun || m_servingSerial != m_requestSerial)
        return;
    m_request = request;
}

void CxhwBox::ClearRequest()
{
    wxMutexLocker lock(GetMutex());
    // The serial number is left alone, so the next request still gets a new one. An answer under
    // way is dropped, because the begun mark goes too.
    m_request = CxutBoxRequest();
    m_requestBegun = false;
}

bool CxhwBox::WithdrawRequest(uint64_t serial)
{
    wxMutexLocker lock(GetMutex());
    // The serial has to be the one SetRequest returned, so a poster whose request has been
    // replaced can't withdraw its successor.
    if (serial != m_requestSerial || m_request.m_code == BOX_REQUEST_NONE || m_requestBegun)
        return false;
    m_request.m_code = BOX_REQUEST_NONE;
    // Leaves a definite failure in the slot for whoever reads it with GetRequest afterwards.
    m_request.m_answer = BOX_ANSWER_FAILED;
    return true;
}

bool xhwStreamsOwnReadings(const CxutBoxInfo& info, int linkKind)
{
    switch (info.m_hardware) {
    case BOX_TYPE_MIVA:
    case BOX_TYPE_TUNDRANE2:
        return true;
    case BOX_TYPE_KESTILON:
        // Firmware 1.02 gives 102 and is still polled, while 1.03 gives 103 and streams. On
        // Bluetooth LE the version is not looked at.
        return linkKind == BOX_LINK_BTLE || xhwFirmwareHundredths(info.m_firmware) > 102;
    default:
        return false;
    }
}

void CxhwBox::AckSampling(bool pacedByBox)
{
    // One lock for both, so the manager never sees the acknowledgement with
    // the pacing of the run before.
    wxMutexLocker lock(GetMutex());
    m_pacedByBox = pacedByBox;
    AckState(BOX_STATE_SAMPLING);
}

bool CxhwBox::IsPacedByBox()
{
    wxMutexLocker lock(GetMutex());
    return m_pacedByBox;
}

bool CxhwBox::AnyModeFlag() const
{
    return m_run.m_fastPolling || m_run.m_setupLogging || m_run.m_scopeMode;
}

int xhwNameRequestAnswer(int result)
{
    switch (result) {
    case 0: return BOX_ANSWER_DONE;
    case 2: return BOX_ANSWER_UNSUPPORTED;
    case 6: return BOX_ANSWER_NAME_PASSED;
    default: return BOX_ANSWER_FAILED;
    }
}

// Unlike the name table this one has no entry for 6, which therefore counts as a failure.
// ServePhRequest uses it as well.
int xhwClockRequestAnswer(int result)
{
    switch (result) {
    case 0: return BOX_ANSWER_DONE;
    case 2: return BOX_ANSWER_UNSUPPORTED;
    default: return BOX_ANSWER_FAILED;
    }
}

void CxhwBox::ServeNameRequest()
{
    CxutBoxRequest request;
    if (!BeginRequest(request))
        return;
    int kind = 0;
    const int result = WriteName(ToLoggerText(request.m_text), request.m_value, kind);
    request.m_answer = xhwNameRequestAnswer(result);
    // Done whether or not the write succeeded. The text goes into the request's own field, so
    // EndRequest hands it to the poster, and the stamp below takes it over.
    ReadName(request.m_text, kind);
    // What the logger now shows is its text from here on, not the one it
    // showed when it was found.
    if (request.m_answer == BOX_ANSWER_DONE)
        m_stamp = request.m_text;
    EndRequest(request);
}

void CxhwBox::ServeClockRequest()
{
    CxutBoxRequest request;
    if (!BeginRequest(request))
        return;
    // Fetched once, so the time reported in m_time, in milliseconds since 1970, is the very one
    // given to the logger.
    const wxDateTime now = wxDateTime::Now();
    request.m_time = now.GetValue().GetValue();
    request.m_answer = xhwClockRequestAnswer(SetClock(now));
    EndRequest(request);
}

void CxhwBox::ServePhRequest()
{
    CxutBoxRequest request;
    if (!BeginRequest(request))
        return;
    request.m_time = wxDateTime::Now().GetValue().GetValue();
    // The driver's own result is kept in m_result beside the coarser answer, where different
    // failures look the same.
    request.m_result = CalibratePh(request.m_input, request.m_gain, request.m_offset);
    request.m_answer = xhwClockRequestAnswer(request.m_result);
    EndRequest(request);
}

// ---- Other operations ----------------------------------------------------

bool CxhwBox::IsRfcommLink() const
{
    // The byte link's port carries the link kind as its number.
    return m_linkKind == BOX_LINK_RFCOMM && !m_packetLink;
}

void CxhwBox::PumpBluetooth()
{
    // The box thread leaves each open, write and close of the RFCOMM device
    // for the main thread, which serves it here.
    if (IsRfcommLink())
        m_com.GetBTDevice().ServiceRequests();
}

void CxhwBox::SwitchOutputsOff()
{
    m_run.m_lastSentOutputs = 0;
    // Forced, because the 0 just recorded would make this mask look as if it had already been
    // sent.
    SetOutputs(0, true);
}

void CxhwBox::ResetRunState(bool clearCaptures)
{
    m_run.m_multiInput = false;
    m_run.m_fastPolling = false;
    m_run.m_setupLogging = false;
    m_run.m_scopeMode = false;
    m_run.m_scopeInput = 0;
    // The same interval twice, 0.01 seconds and 10000 microseconds; change both together.
    m_run.m_deviceInterval = 0.01;
    m_run.m_deviceIntervalUs = 10000;
    m_run.m_readingsToTake = 0.0;
    m_run.m_lastSentOutputs = -1;
    if (clearCaptures) {
        // The count of pending captures is shared under the box mutex, unlike the run state above,
        // which is written without a lock.
        wxMutexLocker lock(GetMutex());
        m_scopePending = 0;
    }
}

// Starts with a bit for each input and clears those that can't time. With four inputs the bits
// start as 0x0F; input 1 disabled leaves 0x0D, and a mask of 0x05, where it applies, leaves 0x05.
// Everything comes in as parameters, so SetSensorEnable can use it on the published copy.
int xhwGetTimingIdentify(const CxutBoxInfo& info, const CxhwSensorV& sensors, int mask)
{
    if (info.m_hardware == BOX_TYPE_NONE || !xutHasFeature(6, info))
        return 0;
    // Capped at kInputs, so a description that names more sensors never indexes past the six held
    // here.
    const int inputs = info.m_maxSensors < CxhwBox::kInputs ? info.m_maxSensors : CxhwBox::kInputs;
    int bits = 0;
    for (int i = 0; i < inputs; ++i)
        bits |= 1 << i;
    for (int i = 0; i < inputs; ++i)
        if (!sensors[i].m_enable)
            bits &= ~(1 << i);
    for (int i = 0; i < inputs; ++i)
        if (sensors[i].m_idCode == 0)
            bits &= ~(1 << i);
    // CanTime is asked only for inputs that passed the checks before.
    for (int i = 0; i < inputs; ++i)
        if ((bits & (1 << i)) && !sensors[i].CanTime(info, true))
            bits &= ~(1 << i);
    // Without feature 15 the mask is ignored and the sensors alone decide.
    if (xutHasFeature(15, info))
        bits &= mask;
    return bits;
}
