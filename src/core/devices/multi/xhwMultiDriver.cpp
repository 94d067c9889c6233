/*
 * Fits the packet device functions to the driver interface, so that a box of this type is run
 * through the same virtual calls as any other logger. Each method passes its arguments on and
 * returns the answer unchanged, apart from the colour, which comes back as the return value. The
 * class keeps nothing between calls; the state of a run lives in the box, and the calls of a run
 * must keep the order start, read, stop.
 */
#include "devices/multi/xhwMultiDriver.h"

#include "devices/box/xhwBox.h"
#include "devices/multi/xhwMivaDriver.h"

bool CxhwMultiDriver::HasFeature(const CxhwBox& box, int feature) const
{
    // Answered from the identity stored in the box, without asking the devices, so it is only as
    // fresh as the last connect or link check.
    return xhwMivaHasFeature(feature, box.m_info);
}

int CxhwMultiDriver::GetInputCount(CxhwBox& box)
{
    // Counts the channels of the combo itself, not the maximum noted in the identity.
    return xhwMivaGetMaxSensors(box);
}

bool CxhwMultiDriver::GetTimingMask(CxhwBox& box, int& mask)
{
    return xhwMivaGetTimingMask(box, mask);
}

int CxhwMultiDriver::GetInputColourIndex(CxhwBox& box, int input, int range)
{
    int colour = 0;
    // The result can be passed over: the function returns true in every case and always writes the
    // colour.
    xhwMivaGetInputColour(box, colour, input, range);
    return colour;
}

bool CxhwMultiDriver::StartPolling(CxhwBox& box, int values[6])
{
    return xhwMivaStartPolling(box, values);
}

bool CxhwMultiDriver::Poll(CxhwBox& box, int values[6])
{
    return xhwMivaPoll(box, values);
}

bool CxhwMultiDriver::StopPolling(CxhwBox& box)
{
    return xhwMivaStopPolling(box);
}

bool CxhwMultiDriver::StartStream(CxhwBox& box, double period)
{
    return xhwMivaStartStream(box, period);
}

bool CxhwMultiDriver::ReadStream(CxhwBox& box, int* values, int& count, int max, int nextTime,
                                 int step)
{
    return xhwMivaReadStream(box, values, count, max, nextTime, step);
}

bool CxhwMultiDriver::StopStream(CxhwBox& box)
{
    return xhwMivaStopStream(box);
}

bool CxhwMultiDriver::StartSetupLogging(CxhwBox& box)
{
    return xhwMivaStartSetupLogging(box);
}

bool CxhwMultiDriver::ReadSetupLogging(CxhwBox& box, int values[6], int& count)
{
    return xhwMivaReadSetupLogging(box, values, count);
}

bool CxhwMultiDriver::StopSetupLogging(CxhwBox& box)
{
    return xhwMivaStopSetupLogging(box);
}

bool CxhwMultiDriver::StartScope(CxhwBox& box)
{
    return xhwMivaStartScope(box);
}

bool CxhwMultiDriver::ReadScope(CxhwBox& box, int* values, int& count)
{
    return xhwMivaReadScope(box, values, count);
}

bool CxhwMultiDriver::CaptureScope(CxhwBox& box)
{
    // Relies on the input chosen by StartScope, so it cannot open a scope run by itself.
    return xhwMivaCaptureScope(box);
}

bool CxhwMultiDriver::StopScope(CxhwBox& box)
{
    return xhwMivaStopScope(box);
}

bool CxhwMultiDriver::StartTiming(CxhwBox& box)
{
    return xhwMivaStartTiming(box);
}

bool CxhwMultiDriver::ReadTiming(CxhwBox& box)
{
    return xhwMivaReadTiming(box);
}

bool CxhwMultiDriver::StopTiming(CxhwBox& box)
{
    return xhwMivaStopTiming(box);
}

bool CxhwMultiDriver::SetOutputs(CxhwBox& box, int mask, bool force)
{
    return xhwMivaSetOutputs(box, mask, force);
}

int CxhwMultiDriver::CalibratePh(CxhwBox& box, int input, float gain, float offset)
{
    // Returns a code, not a bool: 2 stands for an input out of range, and other values come from
    // the combo's calibration call.
    return xhwMivaSetSensorRange(box, input, gain, offset);
}
