/*
 * Serves a box made up of USB packet devices by passing each operation to the box's CxutPktCombo,
 * while the state of the run is kept in the box. Connecting rebuilds the ports from the device
 * source, opens them and composes the identity from what they report; the link check refreshes
 * that identity, the sensors and the live readings. Each kind of run has its own start, read and
 * stop, called in that order. Polled and streamed reads also pass on changed outputs, which are
 * compared with the mask last sent.
 */
#include "devices/multi/xhwMivaDriver.h"

#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/box/xhwBoxOwner.h"
#include "devices/identity/xhwUSBDeviceV.h"
#include "devices/identity/xutBoxInfo.h"
#include "devices/box/xutBoxPublicInfo.h"
#include "devices/links/xutPktCombo.h"
#include "devices/links/xutPktDeviceSource.h"
#include "devices/identity/xutRateTable.h"
#include "transport/zxTime.h"

#include <algorithm>
#include <cmath>
#include <wx/utils.h>

namespace {

constexpr float kModeWait = 0.1f;

CxutPktCombo& Combo(CxhwBox& box) { return box.GetPktCombo(); }

// Takes a copy and overwrites only what the ports can tell. Connecting passes an empty description
// to start afresh; the link check passes the box's own, so that its other fields survive. The
// version is the lowest among the devices, in hundredths: 215 becomes 2.15.
void ComposeIdentity(CxhwBox& box, CxutBoxInfo info)
{
    CxutPktCombo& combo = Combo(box);
    info.m_hardware = BOX_TYPE_MIVA;
    info.m_firmware = float(combo.GetLowestRelease() / 100.0);
    info.m_maxSensors = combo.GetChannelCount();
    info.m_comIsPortSlow = false;
    info.m_comIsPortUsb = true;
    info.m_mivaOldShort = combo.HasOldShortReportPort();
    info.m_mivaNewShort = combo.HasNewShortReportPort();
    info.m_mivaOption = combo.HasPacketPort() ? 1 : 0;
    info.m_commonVersion = combo.GetCommonVersion();
    box.SetIdentity(info);
}

// Sends the outputs the document asks for when they changed, only to the
// inputs that carry an output accessory.
void SyncOutputs(CxhwBox& box)
{
    const int requested = box.GetRequestedOutputs();
    if (requested == box.m_run.m_lastSentOutputs)
        return;
    // Recorded before the accessory mask is looked at, so an unchanged request is not worked
    // through again at every poll. With a request of 5 and output accessories on mask 4, only 4 is
    // sent.
    box.m_run.m_lastSentOutputs = requested;
    const int devices = box.GetOutputDeviceMask();
    if (devices)
        Combo(box).SetChannelMask(requested & devices, false);
}

CxutBoxPublicInfo OwnDescription(CxhwBox& box)
{
    CxutBoxPublicInfo info;
    box.GetPublicInfo(info);
    return info;
}

// Shared by the first start and each further capture. The caller must have set m_scopeInput, as it
// is used here without a check.
bool StartScopeCapture(CxhwBox& box)
{
    CxutPktCombo& combo = Combo(box);
    // The setting is read anew for each capture, so a changed rate takes effect with the next one.
    // Without a manager the index already in the box stays.
    if (box.GetManager())
        box.m_scopeRateIndex = box.GetManager()->GetScopeSetting();
    CxutRateTable table;
    OwnDescription(box).GetScopeRates(table);
    if (table.m_count <= 0)
        return false;
    // An index outside the table takes its nearest row; the empty table, for which the clamp would
    // have no valid range, has been turned away above.
    const CxutRate& rate = table.m_rows[std::clamp(box.m_scopeRateIndex, 0, table.m_count - 1)];
    const int periodUs = std::clamp(int(rate.m_period), 1, 10000);
    const int samples = std::clamp(int(rate.m_readings), 1, CxutPktPort::kMaxScope);
    // The interval is kept in whole microseconds and in seconds, both from the clamped period: 250
    // gives 0.00025 s.
    box.m_run.m_deviceIntervalUs = periodUs;
    box.m_run.m_deviceInterval = periodUs * 0.000001;
    box.m_run.m_readingsToTake = samples;
    combo.ApplySensorSettings(box.m_sensors);
    box.m_run.m_fastPolling = true;
    return combo.StartScope(box.m_run.m_scopeInput, samples, periodUs, 0);
}

} // namespace

void xhwMivaSetDeviceSource(CxhwBox& box, CxutPktDeviceSource* source)
{
    box.SetPktDeviceSource(source);
}

bool xhwMivaHasFeature(int feature, const CxutBoxInfo& info)
{
    return info.m_hardware == BOX_TYPE_MIVA && xhwIsMivaFeature(feature, info.m_mivaOption != 0);
}

bool xhwMivaHasAnyFeature(int)
{
    return true;
}

int xhwMivaGetMaxSensors(CxhwBox& box) { return Combo(box).GetChannelCount(); }

// ---- Link ----------------------------------------------------------------

bool xhwMivaConnect(CxhwBox& box, CxhwUSBDeviceV& devices)
{
    // This flag is what xhwIsLinkOpen and AskLogger read to pick this family for later checks.
    box.m_packetLink = true;
    CxutPktCombo& combo = Combo(box);
    if (box.GetManager())
        combo.SetRunClock(&box.GetManager()->GetClock());
    combo.ResetPortsFromSource();
    // The scan's list is closed before the combo opens its ports, so the two do not hold the
    // devices at the same time.
    devices.CloseAll();
    if (!combo.OpenPorts())
        return false;
    // The sensors read here are dropped: the call serves to show that the devices answer. Their
    // identities reach the box with the first link check.
    CxhwSensorV scratch;
    if (!combo.UpdateSensors(scratch))
        return false;
    ComposeIdentity(box, CxutBoxInfo());
    return true;
}

bool xhwMivaIsOpen(CxhwBox& box) { return Combo(box).EnsureOpen(); }

// A failed sensor update does not return at once: the identities, the sensor settings and the box
// identity are brought up to date first, and only the steps that need answering devices are left
// out.
bool xhwMivaCheckLink(CxhwBox& box, bool outputsOff, int values[6])
{
    CxutPktCombo& combo = Combo(box);
    CxhwSensorV scratch;
    const bool ok = combo.UpdateSensors(scratch);
    {
        // The lock covers just the copy into the shared sensors, not the exchange with the devices
        // above, so a sampling thread is not held up by that exchange.
        wxMutexLocker lock(box.m_sampleMutex);
        box.m_sensors.CopyIdentities(scratch);
    }
    // Called without readings here, as none have been taken yet, and again with them once the live
    // values are in.
    combo.CheckSensorSettling(box.m_sensors, nullptr);
    combo.ApplySensorSettings(box.m_sensors);
    ComposeIdentity(box, box.m_info);
    if (!ok)
        return false;
    combo.SetRunFlag(0);
    combo.SetMode(1, false, kModeWait);
    combo.ReadLiveValues(values);
    combo.CheckSensorSettling(box.m_sensors, values);
    // A tick of 4 microseconds gives 250000 ticks a second.
    box.m_ticksPerSecond = 1000000.0 / box.GetTimingTickMicroseconds();
    int mask = 0;
    box.GetTimingMask(mask);
    box.m_timingMask = mask;
    box.m_timingIdentify = box.GetTimingIdentify();
    if (outputsOff)
        box.SwitchOutputsOff();
    else
        SyncOutputs(box);
    // Only a pending pH calibration is served at this point; a request with another code is left
    // as it is.
    CxutBoxRequest pending;
    box.GetRequest(pending);
    if (pending.m_code == BOX_REQUEST_PH_CALIBRATE)
        box.ServePhRequest();
    return true;
}

int xhwMivaClose(CxhwBox& box)
{
    Combo(box).ClosePorts();
    return 0;
}



// ---- Outputs -------------------------------------------------------------

bool xhwMivaSetOutputs(CxhwBox& box, int mask, bool force)
{
    // An unchanged mask counts as done unless force is set. Forced with no output accessory
    // present, the call still goes to the devices, with mask 0.
    if (!force && mask == box.m_run.m_lastSentOutputs)
        return true;
    box.m_run.m_lastSentOutputs = mask;
    const int devices = box.GetOutputDeviceMask();
    if (!devices && !force)
        return true;
    return Combo(box).SetChannelMask(mask & devices, force);
}

int xhwMivaSetSensorRange(CxhwBox& box, int input, float gain, float offset)
{
    // Tested before the input indexes m_sensors; 2 is the failure code for an input out of range.
    if (input < 0 || input >= CxhwBox::kInputs)
        return 2;
    return Combo(box).SetSensorCalibration(input, box.m_sensors[input], gain, offset);
}

bool xhwMivaGetInputColour(CxhwBox& box, int& colour, int input, int range)
{
    colour = Combo(box).GetChannelTableEntry(input, range);
    return true;
}

// ---- Host-polled sampling ------------------------------------------------

bool xhwMivaReadCurrentValues(CxhwBox& box, int values[6])
{
    return Combo(box).ReadLiveValues(values);
}

// The order matters: run flag and mode first, then the settings, then the counters, and only then
// the first exchange. Any of the checked steps that fails ends the start with false, leaving it to
// the caller to stop the run.
bool xhwMivaStartPolling(CxhwBox& box, int values[6])
{
    CxutPktCombo& combo = Combo(box);
    box.m_run.m_fastPolling = true;
    combo.ApplySensorSettings(box.m_sensors);
    combo.SetRunFlag(1);
    if (!combo.SetMode(1, false, kModeWait))
        return false;
    combo.ApplySensorSettings(box.m_sensors);
    if (!combo.SendSettings(false))
        return false;
    // The data counters are brought level and the devices get 100 ms before the first exchange, so
    // that the run begins from a common point.
    combo.SyncDataCounters();
    wxMilliSleep(100);
    box.SwitchOutputsOff();
    if (!combo.ResendAndWait(0.05f))
        return false;
    // The outputs were switched off above; the document's request is applied only after the
    // devices have answered.
    SyncOutputs(box);
    return combo.ReadLiveValues(values);
}

bool xhwMivaPoll(CxhwBox& box, int values[6])
{
    // Without an answer the poll fails before outputs are sent or values read.
    if (!Combo(box).ResendAndWait(0.05f))
        return false;
    SyncOutputs(box);
    return Combo(box).ReadLiveValues(values);
}

// Returns true whatever the devices answer, so a run can be ended even when they have gone silent;
// a later link check reports the loss.
bool xhwMivaStopPolling(CxhwBox& box)
{
    CxutPktCombo& combo = Combo(box);
    box.SwitchOutputsOff();
    box.m_run.m_fastPolling = false;
    combo.SetRunFlag(0);
    combo.SendSettings(false);
    combo.SyncDataCounters();
    wxMilliSleep(100);
    return true;
}

// ---- Streamed sampling ---------------------------------------------------

bool xhwMivaStartStream(CxhwBox& box, double)
{
    if (!Combo(box).StartStream(box.m_sensors))
        return false;
    // Outputs are switched off only once the stream runs; a failed start leaves them alone. The
    // reads then send the requested ones.
    box.SwitchOutputsOff();
    return true;
}

bool xhwMivaReadStream(CxhwBox& box, int* values, int& count, int max, int nextTime, int step)
{
    count = 0;
    // The result is held back so that changed outputs are sent even after a failed read.
    const bool ok = Combo(box).ReadSamples(values, count, nextTime, step, max);
    SyncOutputs(box);
    return ok;
}

bool xhwMivaStopStream(CxhwBox& box)
{
    box.SwitchOutputsOff();
    return Combo(box).StopStream();
}

// ---- Fast triggered sampling ---------------------------------------------

int xhwMivaFastPeriodUs(double seconds)
{
    // Rounds to the nearest microsecond: 0.00025 s gives 250. The clamp comes before the
    // conversion to int, so 0.02 s gives 10000 and a huge period cannot overflow the int.
    const float us = std::floor(float(seconds / 0.000001) + 0.5f);
    return int(std::clamp(us, 1.0f, 10000.0f));
}

bool xhwMivaStartSetupLogging(CxhwBox& box)
{
    CxutPktCombo& combo = Combo(box);
    if (!combo.EnsureOpen())
        return false;
    box.m_run.m_setupLogging = true;
    box.m_run.m_scopeMode = false;
    box.m_run.m_multiInput = false;
    // Without a manager the period is 0.0001 s, which is 100 microseconds.
    const double period = box.GetManager() ? box.GetManager()->GetSamplePeriod() : 0.0001;
    const int periodUs = xhwMivaFastPeriodUs(period);
    box.m_run.m_deviceIntervalUs = periodUs;
    box.m_run.m_deviceInterval = periodUs * 0.000001;
    const CxutBoxPublicInfo info = OwnDescription(box);
    const int readings = xutGetDefaultRateCode(box.m_info.m_hardware);
    box.m_run.m_readingsToTake = readings;
    const int input = info.FindTriggerInput(false, 0);
    // A box without a usable trigger input fails here, before any setting goes to the devices.
    if (input < 0 || input >= CxhwBox::kInputs)
        return false;
    box.m_run.m_scopeInput = input;
    combo.ApplySensorSettings(box.m_sensors);
    box.m_run.m_fastPolling = true;
    return combo.StartFastSampling(input, readings, periodUs, 1);
}

bool xhwMivaReadSetupLogging(CxhwBox& box, int values[6], int& count)
{
    bool got = false;
    const bool ok = Combo(box).ReadFastSample(box.m_run.m_scopeInput, values, got);
    // A call yields one sample at most. No sample yet gives a count of 0 with a true result; false
    // is kept for a failed read.
    count = got ? 1 : 0;
    return ok;
}

bool xhwMivaStopSetupLogging(CxhwBox& box)
{
    box.m_run.m_fastPolling = false;
    Combo(box).SetRunFlag(0);
    Combo(box).SetMode(1, false, kModeWait);
    return true;
}

// ---- Oscilloscope --------------------------------------------------------

bool xhwMivaStartScope(CxhwBox& box)
{
    if (!Combo(box).EnsureOpen())
        return false;
    box.m_run.m_scopeMode = true;
    box.m_run.m_multiInput = false;
    const int input = OwnDescription(box).FindScopeInput(false, 0);
    if (input < 0 || input >= CxhwBox::kInputs)
        return false;
    box.m_run.m_scopeInput = input;
    return StartScopeCapture(box);
}

// Takes another capture on the input that xhwMivaStartScope chose, so that call must have come
// first.
bool xhwMivaCaptureScope(CxhwBox& box)
{
    box.m_run.m_fastPolling = false;
    // A refused mode change is tolerated as long as the ports are open or can be opened again.
    if (!Combo(box).SetMode(1, false, kModeWait) && !Combo(box).EnsureOpen())
        return false;
    return StartScopeCapture(box);
}

bool xhwMivaReadScope(CxhwBox& box, int* values, int& count)
{
    count = 0;
    // At most kScopeValues values are asked for, so the caller's buffer needs room for that many.
    return Combo(box).ReadScope(box.m_run.m_scopeInput, values, count, CxhwBox::kScopeValues);
}

bool xhwMivaStopScope(CxhwBox& box)
{
    box.m_run.m_fastPolling = false;
    Combo(box).SetMode(1, false, kModeWait);
    // The answer tells whether the ports are usable, not whether the mode change took.
    return Combo(box).EnsureOpen();
}

// ---- Timing --------------------------------------------------------------

bool xhwMivaGetTimingMask(CxhwBox& box, int& mask)
{
    // One bit for each channel from bit 0 up: 3 channels give 7, and 6 give 63.
    mask = (1 << Combo(box).GetChannelCount()) - 1;
    return true;
}

bool xhwMivaStartTiming(CxhwBox& box)
{
    if (!Combo(box).StartTimingEvents())
        return false;
    // Started only after the devices, this watch measures the time without events that
    // xhwMivaReadTiming reports.
    box.m_watch1.Start(0);
    return true;
}

bool xhwMivaReadTiming(CxhwBox& box)
{
    CxutPktCombo& combo = Combo(box);
    combo.WaitForData(0.05f);
    CxutTimerStatus status = box.m_timing.GetStatus();
    int64_t time = 0;
    int mask = 0;
    bool got = false;
    if (!combo.ReadTimingEvent(time, mask, got))
        return false;
    // Keeps bits 0 to 5, one for each of six inputs, so that stray higher bits do not pass for a
    // change of state.
    mask &= 0x3F;
    // Only a state that differs from the last one becomes an event. The watch and the running
    // ticks start again from 0 with it, while the event carries the devices' own time.
    if (got && mask != status.States) {
        box.m_watch1.Start(0);
        status.Ticks = 0;
        status.States = mask;
        CxutTimerEvent event;
        event.Ticks = uint64_t(time);
        event.States = mask;
        return box.PutTiming(status, &event, 1);
    }
    // A quiet gate is no failure: only the running time moves on, in whole
    // seconds.
    status.Ticks = uint64_t(box.m_watch1.Time() / 1000) * 1000000u;
    // Publishes the status without an event: 2700 ms after the last one, Ticks is 2000000.
    return box.PutTiming(status, nullptr, 0);
}

bool xhwMivaStopTiming(CxhwBox& box)
{
    return Combo(box).StopTimingEvents();
}
