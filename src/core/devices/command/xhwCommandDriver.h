#pragma once
#include "devices/box/xhwDriver.h"

// Box types 10 and 12, the command protocol over USB HID or Bluetooth LE, and
// 11 and 13, their boot loaders, which take no logger operation: only their
// constants answer until a new system is installed.
class CxhwCommandDriver final : public CxhwDriver
{
public:
    explicit CxhwCommandDriver(int boxType);

    int GetPowerOf(CxhwBox& box, int source) override;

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
    void ReadName(CxhwBox& box, wxString& text, int& kind) override;
    int WriteName(CxhwBox& box, const wxString& text, int value, int& kind) override;
    int GetStoredFileCount(CxhwBox& box) override;
    int GetStoredFileMask(CxhwBox& box) override;
    int ReadStoredFileHeader(CxhwBox& box, int n, CxutFetchFile& file) override;
    int FetchFile(CxhwBox& box, int n) override;
    void ListStoredFileHeaders(CxhwBox& box) override;
    bool InstallSystem(CxhwBox& box) override;

private:
    // False in a boot loader.
    const bool m_logger;
};
