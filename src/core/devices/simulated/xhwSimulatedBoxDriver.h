/*
 * Declares the overrides that answer polling, set-up logging, scope, timing, outputs and stored
 * files for a box without hardware. The class inherits its base's constructors and declares no
 * fields, so the state a run needs must live elsewhere, such as in the box.
 */
#pragma once
#include "devices/box/xhwDriver.h"

// Box type 14: the logger that exists only in the program.
class CxhwSimulatedBoxDriver final : public CxhwDriver
{
public:
    using CxhwDriver::CxhwDriver;

    bool StartPolling(CxhwBox& box, int values[6]) override;
    bool Poll(CxhwBox& box, int values[6]) override;
    bool StopPolling(CxhwBox& box) override;
    bool StartSetupLogging(CxhwBox& box) override;
    bool ReadSetupLogging(CxhwBox& box, int values[6], int& count) override;
    bool StartScope(CxhwBox& box) override;
    bool ReadScope(CxhwBox& box, int* values, int& count) override;
    bool CaptureScope(CxhwBox& box) override;
    bool StartTiming(CxhwBox& box) override;
    bool ReadTiming(CxhwBox& box) override;
    bool SetOutputs(CxhwBox& box, int mask, bool force) override;
    int GetStoredFileMask(CxhwBox& box) override;
    int FetchFile(CxhwBox& box, int n) override;
};
