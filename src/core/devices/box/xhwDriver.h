#pragma once
#include <memory>
#include <wx/string.h>

class CxhwBox;
class CxutFetchFile;
class wxDateTime;

// What differs between logger families, behind one interface. A driver keeps
// no state of its own beyond its box type: the box it is handed holds the
// link and the run. The defaults answer as a logger that has no such
// operation, so a family overrides only what it does.
class CxhwDriver
{
public:
    explicit CxhwDriver(int boxType) : m_type(boxType) {}
    virtual ~CxhwDriver() = default;
    CxhwDriver(const CxhwDriver&) = delete;
    CxhwDriver& operator=(const CxhwDriver&) = delete;

    int GetType() const { return m_type; }

    virtual bool HasFeature(const CxhwBox& box, int feature) const;
    virtual int GetInputCount(CxhwBox& box);
    virtual bool GetTimingMask(CxhwBox& box, int& mask);
    virtual int GetTimingIdentify(CxhwBox& box);
    virtual int GetPower(CxhwBox& box);
    virtual int GetPowerOf(CxhwBox& box, int source);
    virtual int GetInputColourIndex(CxhwBox& box, int input, int range);

    virtual bool StartPolling(CxhwBox& box, int values[6]);
    virtual bool Poll(CxhwBox& box, int values[6]);
    virtual bool StopPolling(CxhwBox& box);
    virtual bool StartStream(CxhwBox& box, double period);
    virtual bool ReadStream(CxhwBox& box, int* values, int& count, int max, int nextTime,
                            int step);
    virtual bool StopStream(CxhwBox& box);
    virtual bool StartSetupLogging(CxhwBox& box);
    virtual bool ReadSetupLogging(CxhwBox& box, int values[6], int& count);
    virtual bool StopSetupLogging(CxhwBox& box);
    virtual bool StartScope(CxhwBox& box);
    virtual bool ReadScope(CxhwBox& box, int* values, int& count);
    virtual bool CaptureScope(CxhwBox& box);
    virtual bool StopScope(CxhwBox& box);
    virtual bool StartTiming(CxhwBox& box);
    virtual bool ReadTiming(CxhwBox& box);
    virtual bool StopTiming(CxhwBox& box);
    virtual bool SetOutputs(CxhwBox& box, int mask, bool force);
    virtual void ReadName(CxhwBox& box, wxString& text, int& kind);
    virtual int WriteName(CxhwBox& box, const wxString& text, int value, int& kind);
    virtual int SetClock(CxhwBox& box, const wxDateTime& time);
    virtual int CheckClock(CxhwBox& box);
    virtual int CalibratePh(CxhwBox& box, int input, float gain, float offset);
    virtual int GetStoredFileCount(CxhwBox& box);
    virtual int GetStoredFileMask(CxhwBox& box);
    virtual int ReadStoredFileHeader(CxhwBox& box, int n, CxutFetchFile& file);
    virtual int FetchFile(CxhwBox& box, int n);
    // Fills the box's stored-file mailbox from the logger's file headers; by
    // default one header at a time.
    virtual void ListStoredFileHeaders(CxhwBox& box);
    // Installs a new system on the logger; false where the family has no
    // installation of its own.
    virtual bool InstallSystem(CxhwBox& box);

protected:
    const int m_type;
};

