// The box operations that depend on the type of the connected logger: what
// every type shares is done here, the rest by the type's driver.
#include "devices/box/xhwBox.h"

#include "devices/identity/xhwBoxTypes.h"
#include "devices/box/xhwDriver.h"

#include <algorithm>
#include <wx/datetime.h>

namespace {

void ClearValues(int* values, int n)
{
    // A count of zero or less writes nothing, because std::fill_n is not involved and the range
    // from values to values + 0 is empty.
    std::fill(values, values + n, 0);
}

} // namespace

bool CxhwBox::HasFeature(int feature) const
{
    return Driver().HasFeature(*this, feature);
}

bool CxhwBox::HasOutputFeature() const
{
    return HasFeature(13);
}

int CxhwBox::GetInputCount()
{
    return Driver().GetInputCount(*this);
}

double CxhwBox::GetTimingTickMicroseconds() const
{
    return xhwGetTimingTickMicroseconds(m_info.m_hardware);
}

bool CxhwBox::GetTimingMask(int& mask)
{
    return Driver().GetTimingMask(*this, mask);
}

int CxhwBox::GetTimingIdentify()
{
    return Driver().GetTimingIdentify(*this);
}

int CxhwBox::GetPower()
{
    return Driver().GetPower(*this);
}

int CxhwBox::GetPowerOf(int source)
{
    return Driver().GetPowerOf(*this, source);
}

// Builds a bit mask of the inputs whose enabled sensor has code 136, bit 0 standing for input 0.
// With such sensors on inputs 0 and 2 the result is 1 | 4 = 5. The input count is capped at
// kInputs, so a driver that reports more cannot lead the loop further along m_sensors.
int CxhwBox::GetOutputDeviceMask()
{
    // No logger has no feature 4.
    const int outputs = HasFeature(4) ? std::min(GetInputCount(), int(kInputs)) : 0;
    int mask = 0;
    for (int i = 0; i < outputs; ++i)
        if (m_sensors[i].m_enable && m_sensors[i].m_idCode == 136)
            mask |= 1 << i;
    return mask;
}

int CxhwBox::GetInputColourIndex(int boxType, int input, int range)
{
    // The driver can answer just for the type it was made for, so a question about another type
    // goes to the general table.
    if (boxType != m_info.m_hardware)
        return xhwGetInputColourIndex(boxType, input, range);
    return Driver().GetInputColourIndex(*this, input, range);
}

// ---- Host-polled sampling ------------------------------------------------

bool CxhwBox::StartPolling(int values[kInputs])
{
    // The run state is reset before the driver starts, so that whatever the driver sets up for the
    // new run is not wiped afterwards.
    ResetRunState(false);
    return Driver().StartPolling(*this, values);
}

bool CxhwBox::Poll(int values[kInputs])
{
    // A driver that refuses the poll leaves the array alone, so the zeros written here are what
    // the caller then finds.
    ClearValues(values, kInputs);
    return Driver().Poll(*this, values);
}

bool CxhwBox::StopPolling()
{
    return Driver().StopPolling(*this);
}

// ---- Streamed sampling ---------------------------------------------------

bool CxhwBox::StartStream(double period)
{
    ResetRunState(false);
    return Driver().StartStream(*this, period);
}

bool CxhwBox::ReadStream(int* values, int& count, int max, int nextTime, int step)
{
    // At most 20 readings of six values fit the caller's buffer.
    max = std::clamp(max, 0, 20);
    // Zeroes the first kInputs values, not the whole buffer; count tells how many readings were
    // delivered.
    ClearValues(values, kInputs);
    count = 0;
    const bool ok = Driver().ReadStream(*this, values, count, max, nextTime, step);
    // Limits what the driver reports to the range asked for. If max came in as 50 it is now 20,
    // and a reported count of 25 becomes 20.
    count = std::clamp(count, 0, max);
    return ok;
}

bool CxhwBox::StopStream()
{
    return Driver().StopStream(*this);
}

// ---- Set-up logging ------------------------------------------------------

bool CxhwBox::StartSetupLogging()
{
    ResetRunState(false);
    return Driver().StartSetupLogging(*this);
}

bool CxhwBox::ReadSetupLogging(int values[kInputs], bool& got)
{
    ClearValues(values, kInputs);
    got = false;
    int count = 0;
    const bool ok = Driver().ReadSetupLogging(*this, values, count);
    // Success and data are separate answers: a call that succeeds without a reading returns true
    // with got false, and a failed call never sets got.
    got = ok && count > 0;
    return ok;
}

bool CxhwBox::StopSetupLogging()
{
    return Driver().StopSetupLogging(*this);
}

// ---- Oscilloscope --------------------------------------------------------

bool CxhwBox::StartScope()
{
    ResetRunState(false);
    return Driver().StartScope(*this);
}

bool CxhwBox::ReadScope(int* values, int& count)
{
    ClearValues(values, kInputs);
    count = 0;
    const bool ok = Driver().ReadScope(*this, values, count);
    // Keeps the count within kScopeValues whatever the driver reports, on failure as well as on
    // success.
    count = std::clamp(count, 0, int(kScopeValues));
    return ok;
}

bool CxhwBox::CaptureScope()
{
    return Driver().CaptureScope(*this);
}

bool CxhwBox::StopScope()
{
    return Driver().StopScope(*this);
}

// ---- Timing --------------------------------------------------------------

bool CxhwBox::StartTiming()
{
    // The mask goes through a local, so a refusal leaves the box's timing fields as they were.
    int mask = 0;
    if (!GetTimingMask(mask))
        return false;
    // Must be stored before GetTimingIdentify is called, because the default driver works out its
    // answer from m_timingMask.
    m_timingMask = mask;
    m_timingIdentify = GetTimingIdentify();
    // Emptied before the driver starts, so that events of an earlier run do not mix with the new
    // ones.
    m_timing.Clear();
    return Driver().StartTiming(*this);
}

bool CxhwBox::ReadTiming()
{
    return Driver().ReadTiming(*this);
}

bool CxhwBox::StopTiming()
{
    return Driver().StopTiming(*this);
}

// ---- Outputs, name, clock, pH --------------------------------------------

bool CxhwBox::SetOutputs(int mask, bool force)
{
    return Driver().SetOutputs(*this, mask, force);
}

void CxhwBox::ReadName(wxString& text, int& kind)
{
    // The default driver touches neither argument, so kind needs a value here; text then keeps
    // what the caller passed in.
    kind = 0;
    Driver().ReadName(*this, text, kind);
}

int CxhwBox::WriteName(const wxString& text, int value, int& kind)
{
    kind = 0;
    return Driver().WriteName(*this, text, value, kind);
}

int CxhwBox::SetClock(const wxDateTime& time)
{
    return Driver().SetClock(*this, time);
}

int CxhwBox::CheckClock()
{
    return Driver().CheckClock(*this);
}

int CxhwBox::CalibratePh(int input, float gain, float offset)
{
    return Driver().CalibratePh(*this, input, gain, offset);
}

// ---- Stored files --------------------------------------------------------

int CxhwBox::GetStoredFileCount()
{
    return Driver().GetStoredFileCount(*this);
}

int CxhwBox::GetStoredFileMask()
{
    return Driver().GetStoredFileMask(*this);
}

int CxhwBox::ReadStoredFileHeader(int n, CxutFetchFile& file)
{
    return Driver().ReadStoredFileHeader(*this, n, file);
}

int CxhwBox::FetchFile(int n)
{
    // The old result is cleared before the transfer and the new one stored after it, so m_fetch
    // does not show the last file's outcome while this one is being read.
    m_fetch.ResetResult();
    const int result = Driver().FetchFile(*this, n);
    m_fetch.SetResult(result);
    return result;
}
