#pragma once
#include "devices/box/xhwDriver.h"

// The serial family (box types 2 to 6, 8 and 9): the byte command protocol.
// The models differ in battery, clock, timing and stored files; a table of
// models says which routine each uses.
class CxhwSerialDriver final : public CxhwDriver
{
public:
    using CxhwDriver::CxhwDriver;

    bool GetTimingMask(CxhwBox& box, int& mask) override;
    int GetPower(CxhwBox& box) override;

    bool StartPolling(CxhwBox& box, int values[6]) override;
    bool Poll(CxhwBox& box, int values[6]) override;
    bool StopPolling(CxhwBox& box) override;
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
    void ReadName(CxhwBox& box, wxString& text, int& kind) override;
    int WriteName(CxhwBox& box, const wxString& text, int value, int& kind) override;
    int SetClock(CxhwBox& box, const wxDateTime& time) override;
    int CheckClock(CxhwBox& box) override;
    int GetStoredFileCount(CxhwBox& box) override;
    int GetStoredFileMask(CxhwBox& box) override;
    int ReadStoredFileHeader(CxhwBox& box, int n, CxutFetchFile& file) override;
    int FetchFile(CxhwBox& box, int n) override;
};
