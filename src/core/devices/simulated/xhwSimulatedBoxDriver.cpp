/*
 * Answers the driver calls without a port. Readings, the scope, timing and stored files are passed
 * on to the xhwSimulated functions with the same box, while calls that need no work just report
 * success. The outputs are the exception: their mask is recorded here, in box.m_run.
 */
#include "devices/simulated/xhwSimulatedBoxDriver.h"

#include "devices/box/xhwBox.h"
#include "devices/simulated/xhwSimulatedDriver.h"

bool CxhwSimulatedBoxDriver::StartPolling(CxhwBox& box, int values[6])
{
    return xhwSimulatedReadValues(box, values);
}

bool CxhwSimulatedBoxDriver::Poll(CxhwBox& box, int values[6])
{
    return xhwSimulatedReadValues(box, values);
}

bool CxhwSimulatedBoxDriver::StopPolling(CxhwBox&)
{
    return true;
}

bool CxhwSimulatedBoxDriver::StartSetupLogging(CxhwBox&)
{
    return true;
}

bool CxhwSimulatedBoxDriver::ReadSetupLogging(CxhwBox& box, int values[6], int& count)
{
    // Each call delivers a single row, so count is 1 whatever the read returns.
    count = 1;
    return xhwSimulatedReadValues(box, values);
}

bool CxhwSimulatedBoxDriver::StartScope(CxhwBox& box)
{
    return xhwSimulatedStartScope(box);
}

bool CxhwSimulatedBoxDriver::ReadScope(CxhwBox& box, int* values, int& count)
{
    return xhwSimulatedReadScope(box, values, count);
}

bool CxhwSimulatedBoxDriver::CaptureScope(CxhwBox& box)
{
    return xhwSimulatedCaptureScope(box);
}

bool CxhwSimulatedBoxDriver::StartTiming(CxhwBox& box)
{
    return xhwSimulatedStartTiming(box);
}

bool CxhwSimulatedBoxDriver::ReadTiming(CxhwBox& box)
{
    return xhwSimulatedReadTiming(box);
}

bool CxhwSimulatedBoxDriver::SetOutputs(CxhwBox& box, int mask, bool force)
{
    if (force || mask != box.m_run.m_lastSentOutputs)
        box.m_run.m_lastSentOutputs = mask;
    return true;
}

int CxhwSimulatedBoxDriver::GetStoredFileMask(CxhwBox&)
{
    // One bit stands for each slot: 1 + 2 + 8.
    return 11; // slots 0, 1 and 3
}

int CxhwSimulatedBoxDriver::FetchFile(CxhwBox& box, int n)
{
    return xhwSimulatedFetchFile(box, n);
}
