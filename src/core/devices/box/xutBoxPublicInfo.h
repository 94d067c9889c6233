#pragma once
#include "devices/sensors/xhwSensor.h"
#include "devices/identity/xhwSystemImage.h"
#include "devices/identity/xutBoxInfo.h"
#include "devices/identity/xutRateTable.h"

#include <cstdint>
#include <wx/string.h>

// The published description of the connected logger: its identity, the six
// sensors, stamp, power, timing inputs and installation state, with the change
// marks of the last copy. Readers take whole copies and use them unlocked.
class CxutBoxPublicInfo
{
public:
    CxutBoxPublicInfo();

    // A whole copy of source, marked where it differs from this one's last
    // contents; true when anything is marked.
    bool TakeFrom(const CxutBoxPublicInfo& source);

    double GetTimingResolution() const;
    double GetMinTimeStep() const;
    // An input holds a sensor when its IdCode is not 0 and it is enabled.
    bool HoldsSensor(int input) const;
    bool HasSensors() const;
    int CountTimingInputs() const;
    bool CanUseTimingInputs() const;
    bool IsTimingInput(int input, bool search) const;
    bool HasFeature5() const;
    bool HasScopeFeature() const;
    bool HasTriggerFeature() const;
    bool IsTriggerType10() const;
    int FindScopeInput(bool withChoices, int choice) const;
    int FindTriggerInput(bool withChoices, int choice) const;
    bool CanUseScope(bool withChoices, int choice) const;
    bool CanUseTrigger(bool withChoices, int choice) const;
    int GetScopeInputFast() const;
    int GetTriggerInputFast() const;
    bool IsOutputAvailable(int output) const;
    bool CheckCalibrations(bool& onlyFirstInput, bool allowChoices, int choice) const;
    void GetScopeRates(CxutRateTable& table) const;
    void GetFastRates(CxutRateTable& table, int input, const CxhwSenCalib* calib) const;
    // The palette entry the logger's driver gives an input in a range, for
    // the box type it was published with; -1 for another type or before the
    // first publication.
    int GetInputColourIndex(int boxType, int input, int range) const;

    CxutBoxInfo m_info;
    CxhwSensorV m_sensors;
    wxString m_boxStamp;
    int32_t m_boxPower = 0;
    int32_t m_boxTimingMask = 0;
    // Bit i: input i can serve as a timing input now.
    int32_t m_boxTimingIdentify = 0;
    double m_boxTimingTicksPerSecond = 0.0;
    CxhwSystemImage m_install;
    bool m_stampChanged = false;
    bool m_powerChanged = false;
    // Box-thread state (a packet logger's colours follow its devices), so
    // it travels with the published copy; not saved with a document.
    static constexpr int kColourInputs = 6;
    static constexpr int kColourRanges = 4;
    int32_t m_inputColourType = 0;
    int32_t m_inputColours[kColourInputs][kColourRanges] = {};
};
