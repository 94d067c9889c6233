/*
 * Holds a copy of a box's published state and answers questions from that copy, without calling
 * the box or its driver. TakeFrom brings the copy up to date and tells whether anything it tracks
 * has changed. The const queries then combine the identity with the sensors to find inputs fit for
 * timing, scope or trigger use, and the rate tables take their shortest period from such an input
 * where the type calls for it. Several queries first split by box type, since the command types
 * use fixed inputs and fixed tables.
 */
#include "devices/box/xutBoxPublicInfo.h"

#include "devices/identity/xhwBoxTypes.h"
#include "devices/sensors/xhwSenCalibChoiceV.h"

namespace {

bool IsCommandType(int type)
{
    // A range test, so it depends on the order of the BOX_TYPE constants: a type placed between
    // these two joins the group.
    return type >= BOX_TYPE_KESTILON && type <= BOX_TYPE_TUNDRANE2_BOOT;
}

// The fixed periods in microseconds of the loggers without a table of their own.
void FixedRates(CxutRateTable& table, int32_t readings)
{
    static const int32_t kPeriods[] = {50, 100, 200, 500, 1000, 2000, 5000, 10000};
    // Each row gets its readings and points, but just the first eight get a period; later rows
    // keep the period they had, and m_count marks the end.
    for (int i = 0; i < CxutRateTable::kRows; ++i) {
        table.m_rows[i].m_readings = readings;
        table.m_rows[i].m_points = readings;
    }
    for (int i = 0; i < 8; ++i)
        table.m_rows[i].m_period = kPeriods[i];
    table.m_count = 8;
    // Counted from zero, 1 is the row of 100 microseconds.
    table.m_default = 1;
}

// The command-protocol loggers' periods in microseconds: triggered capture
// and oscilloscope.
constexpr int kCommandRatePeriods[] = {25, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
constexpr int kCommandScopePeriods[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};

void CommandFastRates(CxutRateTable& table)
{
    const int count = xutGetDefaultRateCode(BOX_TYPE_KESTILON);
    for (int i = 0; i < CxutRateTable::kRows; ++i) {
        // Rows past the nine periods are set to 0, so nothing of the table's earlier contents
        // remains in them.
        table.m_rows[i].m_period = i < 9 ? kCommandRatePeriods[i] : 0;
        table.m_rows[i].m_readings = count;
        table.m_rows[i].m_points = count;
    }
    table.m_count = 9;
    table.m_default = 2;
}

void CommandScopeRates(const CxutBoxInfo& info, CxutRateTable& table)
{
    const bool usb = info.m_comIsPortUsb;
    const bool newFirmware = xhwFirmwareHundredths(info.m_firmware) > 102;
    // USB gives 251 readings whatever the firmware. Otherwise firmware above 102 hundredths gives
    // 101 and 102 or below gives 98, while the points stay at 101 in both cases.
    const int readings = usb ? 251 : newFirmware ? 101 : 98;
    for (int i = 0; i < CxutRateTable::kRows; ++i) {
        table.m_rows[i].m_period = i < 9 ? kCommandScopePeriods[i] : 0;
        table.m_rows[i].m_readings = readings;
        table.m_rows[i].m_points = usb ? 251 : 101;
    }
    table.m_count = 9;
    table.m_default = 2;
}

} // namespace

CxutBoxPublicInfo::CxutBoxPublicInfo() = default;

bool CxutBoxPublicInfo::TakeFrom(const CxutBoxPublicInfo& source)
{
    // Old marks are cleared before the copying, so those found at the end belong to this update
    // and not to an earlier one.
    m_info.m_changed = false;
    for (int i = 0; i < CxhwSensorV::kCount; ++i)
        m_sensors[i].ClearChangeMarks();
    m_info.Assign(source.m_info);
    m_sensors.CopyAll(source.m_sensors);
    // Stamp and power must be compared before the assignments below make both sides equal.
    m_stampChanged = m_boxStamp != source.m_boxStamp;
    m_powerChanged = m_boxPower != source.m_boxPower;
    m_boxStamp = source.m_boxStamp;
    m_boxPower = source.m_boxPower;
    m_boxTimingMask = source.m_boxTimingMask;
    m_boxTimingIdentify = source.m_boxTimingIdentify;
    m_boxTimingTicksPerSecond = source.m_boxTimingTicksPerSecond;
    m_install.CopyStateFrom(source.m_install);
    m_inputColourType = source.m_inputColourType;
    for (int i = 0; i < kColourInputs; ++i)
        for (int r = 0; r < kColourRanges; ++r)
            m_inputColours[i][r] = source.m_inputColours[i][r];

    // Only identity, stamp, power and sensor marks count as a change. Timing values, installation
    // state and colours are copied without affecting the result.
    bool changed = m_info.m_changed || m_stampChanged || m_powerChanged;
    for (int i = 0; i < CxhwSensorV::kCount; ++i)
        changed = changed || m_sensors[i].HasChangeMark();
    return changed;
}

double CxutBoxPublicInfo::GetTimingResolution() const
{
    const int type = m_info.m_hardware;
    if (type == BOX_TYPE_TUNDRANE2 || type == BOX_TYPE_TUNDRANE2_BOOT)
        return 0.001;
    // The finer value needs both USB and firmware above 102 hundredths: 103 over USB gives 0.001,
    // while 102 over USB gives 0.01.
    if ((type == BOX_TYPE_KESTILON || type == BOX_TYPE_KESTILON_BOOT) && m_info.m_comIsPortUsb
        && xhwFirmwareHundredths(m_info.m_firmware) > 102)
        return 0.001;
    return 0.01;
}

double CxutBoxPublicInfo::GetMinTimeStep() const
{
    return m_info.m_hardware == BOX_TYPE_MIVA ? 0.01 : 0.05;
}

bool CxutBoxPublicInfo::HoldsSensor(int input) const
{
    // The range is checked before the array is touched, so callers may pass -1 for no input.
    if (input < 0 || input >= CxhwSensorV::kCount)
        return false;
    const CxhwSensor& sensor = m_sensors[input];
    return sensor.m_idCode != 0 && sensor.m_enable;
}

bool CxutBoxPublicInfo::HasSensors() const
{
    for (int i = 0; i < CxhwSensorV::kCount; ++i)
        if (HoldsSensor(i))
            return true;
    return false;
}

int CxutBoxPublicInfo::CountTimingInputs() const
{
    int count = 0;
    // Capped at 31 so that the shift below stays within the positive bits of an int. A maximum of
    // zero or less counts nothing.
    const int inputs = m_info.m_maxSensors < 31 ? m_info.m_maxSensors : 31;
    for (int i = 0; i < inputs; ++i)
        if (m_boxTimingIdentify & (1 << i))
            ++count;
    return count;
}

bool CxutBoxPublicInfo::CanUseTimingInputs() const
{
    return CountTimingInputs() > 0 && xutHasFeature(6, m_info);
}

bool CxutBoxPublicInfo::IsTimingInput(int input, bool search) const
{
    // Without search just the given input is tested; with it, that input and all after it. A
    // negative input starts at 0 when searching and otherwise gives false, as the loop ends before
    // it begins.
    const int last = search ? CxhwSensorV::kCount - 1 : input;
    for (int i = input < 0 ? 0 : input; i <= last && i < CxhwSensorV::kCount; ++i) {
        if (m_info.m_hardware == BOX_TYPE_SIMULATED) {
            if (m_boxTimingIdentify & (1 << i))
                return true;
        } else if (HoldsSensor(i) && m_sensors[i].CanTime(m_info, false)) {
            return true;
        }
    }
    return false;
}

bool CxutBoxPublicInfo::HasFeature5() const
{
    return xutHasFeature(5, m_info);
}

bool CxutBoxPublicInfo::HasScopeFeature() const
{
    return xutHasFeature(22, m_info);
}

bool CxutBoxPublicInfo::HasTriggerFeature() const
{
    return xutHasFeature(23, m_info);
}

bool CxutBoxPublicInfo::IsTriggerType10() const
{
    return HasTriggerFeature()
           && (m_info.m_hardware == BOX_TYPE_KESTILON || m_info.m_hardware == BOX_TYPE_KESTILON_BOOT);
}

// Returns the first suitable input, or -1. Command types can use input 0 alone. For the others
// both tests are made on one input before the next, so with choices allowed an input 1 that needs
// another calibration wins over an input 2 that is ready as it is.
int CxutBoxPublicInfo::FindScopeInput(bool withChoices, int choice) const
{
    if (IsCommandType(m_info.m_hardware))
        return HoldsSensor(0) ? 0 : -1;
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        if (!HoldsSensor(i))
            continue;
        if (m_info.m_hardware == BOX_TYPE_SIMULATED || m_sensors[i].CanScope())
            return i;
        if (withChoices && m_sensors[i].GetCalibChoice(nullptr, m_info, choice != 0, true))
            return i;
    }
    return -1;
}

// Same order of search as FindScopeInput, but with the trigger test, and with false as the last
// argument when asking for a calibration choice.
int CxutBoxPublicInfo::FindTriggerInput(bool withChoices, int choice) const
{
    if (IsCommandType(m_info.m_hardware))
        return HoldsSensor(0) ? 0 : -1;
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        if (!HoldsSensor(i))
            continue;
        if (m_info.m_hardware == BOX_TYPE_SIMULATED || m_sensors[i].CanTrigger())
            return i;
        if (withChoices && m_sensors[i].GetCalibChoice(nullptr, m_info, choice != 0, false))
            return i;
    }
    return -1;
}

bool CxutBoxPublicInfo::CanUseScope(bool withChoices, int choice) const
{
    return HasScopeFeature() && FindScopeInput(withChoices, choice) >= 0;
}

bool CxutBoxPublicInfo::CanUseTrigger(bool withChoices, int choice) const
{
    return HasTriggerFeature() && FindTriggerInput(withChoices, choice) >= 0;
}

int CxutBoxPublicInfo::GetScopeInputFast() const
{
    // Looks at input 1 alone, whether or not input 0 holds a sensor.
    return IsCommandType(m_info.m_hardware) && HoldsSensor(1) ? 1 : -1;
}

int CxutBoxPublicInfo::GetTriggerInputFast() const
{
    return IsCommandType(m_info.m_hardware) && HoldsSensor(1) ? 1 : -1;
}

bool CxutBoxPublicInfo::IsOutputAvailable(int output) const
{
    if (output < 0 || output >= 6)
        return false;
    // This flag opens outputs 0 to 3. Outputs 4 and 5 always need an enabled sensor with code 136,
    // and output 3 can also be opened by feature 13.
    if (output <= 3 && m_info.m_varnok)
        return true;
    if (output == 3 && xutHasFeature(13, m_info))
        return true;
    return m_sensors[output].m_idCode == 136 && m_sensors[output].m_enable;
}

bool CxutBoxPublicInfo::CheckCalibrations(bool& onlyFirstInput, bool allowChoices,
                                          int choice) const
{
    bool result = true;
    if (m_info.m_varnok && !xutHasFeature(11, m_info))
        result = false;
    if (!xutHasFeature(10, m_info))
        result = false;
    int count = 0;
    // The loop goes on after a failure because the count of held sensors is still needed for
    // onlyFirstInput.
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        if (!HoldsSensor(i))
            continue;
        ++count;
        if (m_info.m_hardware == BOX_TYPE_SIMULATED || m_sensors[i].IsCalTypeNative())
            continue;
        if (!allowChoices) {
            result = false;
            continue;
        }
        CxhwSenCalibChoiceV choices;
        choices.Build(m_info, m_sensors[i], true, true, true, 0.0, false, false);
        // A negative answer means that no listed calibration suits the sensor. One such sensor is
        // enough to fail the whole check.
        if (choices.FindBest(m_sensors[i], choice != 0) < 0)
            result = false;
    }
    // True when input 0 holds the one sensor present; a single sensor on input 1 gives false.
    onlyFirstInput = HoldsSensor(0) && count == 1;
    return result;
}

void CxutBoxPublicInfo::GetScopeRates(CxutRateTable& table) const
{
    const int type = m_info.m_hardware;
    if (IsCommandType(type)) {
        CommandScopeRates(m_info, table);
    } else if (type == BOX_TYPE_MIVA) {
        const int input = FindScopeInput(false, 0);
        // With no scope input the table is left as the caller passed it, so it must hold something
        // usable beforehand.
        if (input >= 0)
            xutBuildRateTable(table, m_sensors[input].m_calib.m_scopeUs, 32767, 100, 1000, 100,
                              5000000);
    } else if (xhwIsSerialFamily(type) || type == BOX_TYPE_SIMULATED) {
        FixedRates(table, 101);
    }
}

void CxutBoxPublicInfo::GetFastRates(CxutRateTable& table, int input,
                                     const CxhwSenCalib* calib) const
{
    const int type = m_info.m_hardware;
    if (IsCommandType(type)) {
        CommandFastRates(table);
    } else if (type == BOX_TYPE_MIVA) {
        // Used when neither a calibration nor an input supplies a shortest period.
        int32_t minPeriod = 50;
        if (calib) {
            minPeriod = calib->m_triggerUs;
        } else {
            // The search widens step by step: the input asked for, then one that can trigger as it
            // is, then one with a calibration choice, tried with choice 0 and then 1. A
            // calibration passed in skips all of this.
            int found = input;
            if (found < 0)
                found = FindTriggerInput(false, 0);
            if (found < 0)
                found = FindTriggerInput(true, 0);
            if (found < 0)
                found = FindTriggerInput(true, 1);
            // The upper bound matters for an input given by the caller, which has not been checked
            // until here.
            if (found >= 0 && found < CxhwSensorV::kCount)
                minPeriod = m_sensors[found].m_calib.m_triggerUs;
        }
        xutBuildRateTable(table, minPeriod, 32767, 1000, 1000, 100, 5000000);
    } else if (xhwIsSerialFamily(type)) {
        FixedRates(table, xutGetDefaultRateCode(type));
    }
}

int CxutBoxPublicInfo::GetInputColourIndex(int boxType, int input, int range) const
{
    if (boxType <= 0 || boxType != m_inputColourType)
        return -1;
    // Adding the size before the second remainder wraps negative values too: input -1 lands on the
    // last row, kColourInputs - 1, and kColourInputs lands on row 0.
    return m_inputColours[((input % kColourInputs) + kColourInputs) % kColourInputs]
                         [((range % kColourRanges) + kColourRanges) % kColourRanges];
}
