/*
 * Declares the driver as a final override of CxhwDriver that adds no fields, so the box to work on
 * is passed into each call. Measuring is split into modes (polling, stream, setup logging, scope,
 * timing), each with a start call, a call that fetches readings and a stop call. The constructors
 * are the inherited ones.
 */
#pragma once
#include "devices/box/xhwDriver.h"

// Box type 7: up to six USB packet devices driven as one logger. Its inputs,
// features, timing inputs and colours come from the devices.
class CxhwMultiDriver final : public CxhwDriver
{
public:
    using CxhwDriver::CxhwDriver;

    bool HasFeature(const CxhwBox& box, int feature) const override;
    int GetInputCount(CxhwBox& box) override;
    bool GetTimingMask(CxhwBox& box, int& mask) override;
    int GetInputColourIndex(CxhwBox& box, int input, int range) override;

    // C++ turns values[6] into a plain int pointer, so the compiler does not check that the
    // caller's array has six elements.
    bool StartPolling(CxhwBox& box, int values[6]) override;
    bool Poll(CxhwBox& box, int values[6]) override;
    bool StopPolling(CxhwBox& box) override;
    bool StartStream(CxhwBox& box, double period) override;
    bool ReadStream(CxhwBox& box, int* values, int& count, int max, int nextTime,
                    int step) override;
    bool StopStream(CxhwBox& box) override;
    bool StartSetupLogging(CxhwBox& box) override;
    bool ReadSetupLogging(CxhwBox& box, int values[6], int& count) override;
    bool StopSetupLogging(CxhwBox& box) override;
    bool StartScope(CxhwBox& box) override;
    bool ReadScope(CxhwBox& box, int* values, int& count) override;
    bool CaptureScope(CxhwBox& box) override;
    bool StopScope(CxhwBox& box) override;
    bool StartTiming(CxhwBox& box) override;
    bool ReadTiming(CxhwBox& box) override;
    bool StopTiming(CxhwBox& box) override;
    bool SetOutputs(CxhwBox& box, int mask, bool force) override;
    int CalibratePh(CxhwBox& box, int input, float gain, float offset) override;
};
