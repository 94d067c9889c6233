/*
 * Passes box operations on to the xhwKestilon functions when the box type belongs to the command
 * family. The constructor makes that test once and keeps it in m_logger. Operations with a bool
 * result check the family before the &&, so a boot loader gets false and no command goes out;
 * WriteName and the stored file calls fall back on the CxhwDriver defaults instead.
 */
#include "devices/command/xhwCommandDriver.h"

#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/command/xhwKestilonDriver.h"

// m_logger is const, so a box that turns from boot loader into logger needs a new driver object
// made for its new type.
CxhwCommandDriver::CxhwCommandDriver(int boxType)
    : CxhwDriver(boxType), m_logger(xhwIsCommandFamily(boxType))
{
}

int CxhwCommandDriver::GetPowerOf(CxhwBox& box, int source)
{
    // A boot loader reports no battery.
    return m_logger ? CxhwDriver::GetPowerOf(box, source) : 0;
}

// Makes the same read as Poll, so values already holds a first set of readings and a failed read
// fails the start.
bool CxhwCommandDriver::StartPolling(CxhwBox& box, int values[6])
{
    return m_logger && xhwKestilonReadValues(box, values);
}

bool CxhwCommandDriver::Poll(CxhwBox& box, int values[6])
{
    return m_logger && xhwKestilonReadValues(box, values);
}

// Polling is a series of separate reads with nothing to switch off, so no command is sent.
bool CxhwCommandDriver::StopPolling(CxhwBox&)
{
    return m_logger;
}

bool CxhwCommandDriver::StartStream(CxhwBox& box, double period)
{
    return m_logger && xhwKestilonStartStream(box, period);
}

// In a boot loader values and count stay untouched, so the caller must look at the result before
// using them.
bool CxhwCommandDriver::ReadStream(CxhwBox& box, int* values, int& count, int max, int nextTime,
                                   int step)
{
    return m_logger && xhwKestilonReadStream(box, values, count, max, nextTime, step);
}

bool CxhwCommandDriver::StopStream(CxhwBox& box)
{
    return m_logger && xhwKestilonStopStream(box);
}

bool CxhwCommandDriver::StartSetupLogging(CxhwBox& box)
{
    return m_logger && xhwKestilonStartSetupLogging(box);
}

bool CxhwCommandDriver::ReadSetupLogging(CxhwBox& box, int values[6], int& count)
{
    return m_logger && xhwKestilonReadSetupLogging(box, values, count);
}

bool CxhwCommandDriver::StopSetupLogging(CxhwBox& box)
{
    return m_logger && xhwKestilonStopSetupLogging(box);
}

bool CxhwCommandDriver::StartScope(CxhwBox& box)
{
    return m_logger && xhwKestilonStartScope(box);
}

bool CxhwCommandDriver::ReadScope(CxhwBox& box, int* values, int& count)
{
    return m_logger && xhwKestilonReadScope(box, values, count);
}

bool CxhwCommandDriver::CaptureScope(CxhwBox& box)
{
    return m_logger && xhwKestilonCaptureScope(box);
}

bool CxhwCommandDriver::StopScope(CxhwBox& box)
{
    return m_logger && xhwKestilonStopScope(box);
}

bool CxhwCommandDriver::StartTiming(CxhwBox& box)
{
    return m_logger && xhwKestilonStartTiming(box);
}

bool CxhwCommandDriver::ReadTiming(CxhwBox& box)
{
    return m_logger && xhwKestilonReadTiming(box);
}

bool CxhwCommandDriver::StopTiming(CxhwBox& box)
{
    return m_logger && xhwKestilonStopTiming(box);
}

bool CxhwCommandDriver::SetOutputs(CxhwBox& box, int mask, bool force)
{
    return m_logger && xhwKestilonSetOutputs(box, mask, force);
}

// In a boot loader text and kind keep what the caller put in them, so both need a value before the
// call.
void CxhwCommandDriver::ReadName(CxhwBox& box, wxString& text, int& kind)
{
    if (m_logger)
        xhwKestilonReadName(box, text, kind);
}

// value is passed on just to the base class; for a logger it has no effect.
int CxhwCommandDriver::WriteName(CxhwBox& box, const wxString& text, int value, int& kind)
{
    if (!m_logger)
        return CxhwDriver::WriteName(box, text, value, kind);
    return xhwKestilonWriteName(box, text, kind);
}

int CxhwCommandDriver::GetStoredFileCount(CxhwBox& box)
{
    return m_logger ? xhwKestilonGetStoredFileCount(box) : CxhwDriver::GetStoredFileCount(box);
}

int CxhwCommandDriver::GetStoredFileMask(CxhwBox& box)
{
    return m_logger ? xhwKestilonGetStoredFileMask(box) : CxhwDriver::GetStoredFileMask(box);
}

int CxhwCommandDriver::ReadStoredFileHeader(CxhwBox& box, int n, CxutFetchFile& file)
{
    if (!m_logger)
        return CxhwDriver::ReadStoredFileHeader(box, n, file);
    return xhwKestilonReadStoredFileHeader(box, file, n);
}

int CxhwCommandDriver::FetchFile(CxhwBox& box, int n)
{
    return m_logger ? xhwKestilonFetchFile(box, n) : CxhwDriver::FetchFile(box, n);
}

void CxhwCommandDriver::ListStoredFileHeaders(CxhwBox& box)
{
    if (xhwIsCommandFamily(m_type))
        xhwKestilonListStoredFiles(box);
    else
        CxhwDriver::ListStoredFileHeaders(box);
}

bool CxhwCommandDriver::InstallSystem(CxhwBox& box)
{
    // The boot loaders take their firmware through the installation itself.
    return xhwIsCommandFamily(m_type) && xhwKestilonInstallSystem(box);
}
