/*
 * Supplies the answers of a logger type that overrides nothing. Constants come from the traits
 * table of the driver's box type, while features also depend on the firmware of the box.
 * Operations are refused through their return value and leave their reference arguments untouched,
 * which is why the box presets counts and kinds before it calls. Listing file headers is
 * different: it runs a general loop that works on whatever the driver overrides.
 */
#include "devices/box/xhwDriver.h"

#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/box/xhwStoredFileList.h"

bool CxhwDriver::HasFeature(const CxhwBox& box, int feature) const
{
    return xhwIsFeatureSupported(feature, m_type, box.m_info.m_firmware);
}

int CxhwDriver::GetInputCount(CxhwBox&)
{
    return xhwGetBoxTypeTraits(m_type).m_inputs;
}

bool CxhwDriver::GetTimingMask(CxhwBox&, int& mask)
{
    mask = xhwGetBoxTypeTraits(m_type).m_timingMask;
    return true;
}

int CxhwDriver::GetTimingIdentify(CxhwBox& box)
{
    // A negative entry in the table means that the type has no fixed answer. It is then worked out
    // from the sensors and the box's m_timingMask, which must be up to date by then.
    const int fixed = xhwGetBoxTypeTraits(m_type).m_timingIdentify;
    if (fixed >= 0)
        return fixed;
    return xhwGetTimingIdentify(box.m_info, box.m_sensors, box.m_timingMask);
}

int CxhwDriver::GetPower(CxhwBox&)
{
    return xhwGetBoxTypeTraits(m_type).m_power;
}

int CxhwDriver::GetPowerOf(CxhwBox& box, int source)
{
    // GetPower is virtual, so a family that overrides it alone also changes the answer for source
    // 1. Other sources give 0.
    return source == 1 ? GetPower(box) : 0;
}

int CxhwDriver::GetInputColourIndex(CxhwBox&, int input, int range)
{
    return xhwGetConnectedInputColourIndex(m_type, input, range);
}

bool CxhwDriver::StartPolling(CxhwBox&, int[6]) { return false; }
bool CxhwDriver::Poll(CxhwBox&, int[6]) { return false; }
bool CxhwDriver::StopPolling(CxhwBox&) { return false; }
bool CxhwDriver::StartStream(CxhwBox&, double) { return false; }
bool CxhwDriver::ReadStream(CxhwBox&, int*, int&, int, int, int) { return false; }
bool CxhwDriver::StopStream(CxhwBox&) { return false; }
bool CxhwDriver::StartSetupLogging(CxhwBox&) { return false; }
bool CxhwDriver::ReadSetupLogging(CxhwBox&, int[6], int&) { return false; }
bool CxhwDriver::StopSetupLogging(CxhwBox&) { return false; }
bool CxhwDriver::StartScope(CxhwBox&) { return false; }
bool CxhwDriver::ReadScope(CxhwBox&, int*, int&) { return false; }
bool CxhwDriver::CaptureScope(CxhwBox&) { return false; }
bool CxhwDriver::StopScope(CxhwBox&) { return false; }
bool CxhwDriver::StartTiming(CxhwBox&) { return false; }
bool CxhwDriver::ReadTiming(CxhwBox&) { return false; }
bool CxhwDriver::StopTiming(CxhwBox&) { return false; }
bool CxhwDriver::SetOutputs(CxhwBox&, int, bool) { return false; }
void CxhwDriver::ReadName(CxhwBox&, wxString&, int&) {}
// 2: the logger has no such thing.
int CxhwDriver::WriteName(CxhwBox&, const wxString&, int, int&) { return 2; }
int CxhwDriver::SetClock(CxhwBox&, const wxDateTime&) { return 2; }
int CxhwDriver::CheckClock(CxhwBox&) { return 2; }
int CxhwDriver::CalibratePh(CxhwBox&, int, float, float) { return 2; }
// -1: the logger keeps no count; 4: no stored files on this type.
int CxhwDriver::GetStoredFileCount(CxhwBox&) { return -1; }
// Zero means no files; the lettered listing takes a negative mask as a failure.
int CxhwDriver::GetStoredFileMask(CxhwBox&) { return 0; }
int CxhwDriver::ReadStoredFileHeader(CxhwBox&, int, CxutFetchFile&) { return 4; }
int CxhwDriver::FetchFile(CxhwBox&, int) { return 4; }

void CxhwDriver::ListStoredFileHeaders(CxhwBox& box)
{
    // The loop calls back through the box to GetStoredFileCount and ReadStoredFileHeader, so
    // overriding those two is enough to get a listing.
    xhwListStoredFileHeadersEach(box);
}

bool CxhwDriver::InstallSystem(CxhwBox&)
{
    return false;
}
