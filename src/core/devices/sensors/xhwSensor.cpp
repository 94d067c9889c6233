/*
 * Keeps the record of each logger input in step with what the logger reports and what the user
 * chose. A changed identity pulls a calibration from the sensor database, user calibrations and
 * enables can be laid over it, and readings arrive through SetRawValues. The updating methods
 * compare before they assign and raise change marks, which add up, except that UpdateId and
 * CopyIdentities restart m_changedId. Questions about triggering, scope and timing split on
 * whether the calibration is smart: a smart one is judged by its flags or a list of choices, a
 * classic one by its type numbers and, for timing, the logger's features.
 */
#include "devices/sensors/xhwSensor.h"

#include "devices/sensors/xhwSenCalibChoiceV.h"
#include "devices/sensors/xhwSenFile.h"
#include "devices/identity/xutBoxInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Calibration types whose readings are events to add up.
bool IsCountingType(int calType)
{
    // The mask keeps bit 7 and the low five bits, so bits 5 and 6 do not matter: 0x21 counts like
    // 1, while 136 (0x88) has to be listed apart from 8.
    const int k = calType & 0x9F;
    return k == 1 || k == 8 || k == 19 || k == 129 || k == 136;
}

// The pair is native when bit 7 of idType is clear, its low five bits are not zero, and type is -1
// or has the same low five bits. Bit 7 of type is not looked at, so idType 3 accepts both 3 and
// 0x83.
bool IsNativePair(int idType, int type)
{
    return !(idType & 0x80) && (idType & 0x1F) != 0 && (type == -1 || (type & 0x1F) == (idType & 0x1F));
}

} // namespace

bool CxhwSensor::UseDefaultCalibration()
{
    // The comparison must come before the assignment, or the mark could never be raised.
    if (m_calType != m_idType)
        m_changedCal = true;
    m_calType = m_idType;
    if (const CxhwSenFile* database = xhwGetSenFile())
        database->AssignSensor(*this);
    // True even without a database; the sensor then keeps its old m_calib under the new type.
    return true;
}

// Covers the same fields as CopyExtras. A field added to one belongs in the other, or IsSame would
// see a difference that copying cannot remove.
bool CxhwSensor::SameExtras(const CxhwSensor& other) const
{
    return m_triggerAndScope == other.m_triggerAndScope && m_sensorName == other.m_sensorName &&
           m_sensorVersion == other.m_sensorVersion && m_product == other.m_product &&
           m_brand == other.m_brand && m_lang == other.m_lang && m_ledMain == other.m_ledMain &&
           m_warmUp == other.m_warmUp && m_sensorCurrent == other.m_sensorCurrent &&
           m_sensorTiming == other.m_sensorTiming && m_led == other.m_led &&
           m_optional == other.m_optional && m_initiallyDisabled == other.m_initiallyDisabled &&
           m_initiallyInvisible == other.m_initiallyInvisible && m_tpName == other.m_tpName &&
           m_tpIcon == other.m_tpIcon;
}

void CxhwSensor::CopyExtras(const CxhwSensor& other)
{
    m_triggerAndScope = other.m_triggerAndScope;
    m_sensorName = other.m_sensorName;
    m_sensorVersion = other.m_sensorVersion;
    m_product = other.m_product;
    m_brand = other.m_brand;
    m_lang = other.m_lang;
    m_ledMain = other.m_ledMain;
    m_warmUp = other.m_warmUp;
    m_sensorCurrent = other.m_sensorCurrent;
    m_sensorTiming = other.m_sensorTiming;
    m_led = other.m_led;
    m_optional = other.m_optional;
    m_initiallyDisabled = other.m_initiallyDisabled;
    m_initiallyInvisible = other.m_initiallyInvisible;
    m_tpName = other.m_tpName;
    m_tpIcon = other.m_tpIcon;
}

// The reading, the change marks and the two user flags are left out, so records that differ only
// in these count as the same.
bool CxhwSensor::IsSame(const CxhwSensor& other) const
{
    return m_enable == other.m_enable && m_idCode == other.m_idCode && m_idType == other.m_idType &&
           m_calType == other.m_calType && m_calib.IsSame(other.m_calib) && SameExtras(other);
}

void CxhwSensor::UpdateId(const CxhwSensor& other)
{
    // This mark tells about the latest call only, so an unchanged pair clears it; the other marks
    // stay as they were.
    m_changedId = false;
    if (m_idCode == other.m_idCode && m_idType == other.m_idType)
        return;
    m_changedId = true;
    m_idCode = other.m_idCode;
    m_idType = other.m_idType;
    if (!m_enable)
        m_changedEnable = true;
    m_enable = true;
    if (m_calType != m_idType)
        m_changedCal = true;
    m_calType = m_idType;
    if (const CxhwSenFile* database = xhwGetSenFile())
        database->AssignSensor(*this);
}

// Takes over only a switch the user has set on the other record. The flag m_userEnable itself is
// not copied.
void CxhwSensor::ApplyUserEnable(const CxhwSensor& other)
{
    if (!other.m_userEnable)
        return;
    if (m_enable != other.m_enable)
        m_changedEnable = true;
    m_enable = other.m_enable;
}

bool CxhwSensor::IsBlank() const
{
    // Only the low five bits of the type are tested, so 0x80 is as blank as 0. A smart sensor is
    // blank only with code 136.
    return m_idCode == 136 || (!IsSmart() && (m_calType & 0x1F) == 0);
}

bool CxhwSensor::IsCounter() const
{
    return IsSmart() ? m_calib.m_fIsCounter : IsCountingType(m_calType);
}

bool CxhwSensor::IsInteger() const
{
    if (IsSmart())
        return m_calib.m_fIsInteger;
    // The last test ignores bit 7 and takes both 3 and 131, while 143 needs bit 7 set: type 15
    // does not pass.
    return IsCountingType(m_calType) || (m_calType & 0x9F) == 143 || (m_calType & 0x1F) == 3;
}

bool CxhwSensor::IsControl() const
{
    // The identity type picks the branch here, not the calibration index. Bits 5 and 6 of a
    // classic type are ignored, so 0x8F and 0xEF both pass.
    return m_idType > 255 ? m_calib.m_fIsControl : (m_idType & 0x9F) == 0x8F;
}

bool CxhwSensor::IsCalTypeNative() const { return !IsSmart() && IsNativePair(m_idType, m_calType); }

bool CxhwSensor::IsCodeNative(int code) const { return !IsSmart() && IsNativePair(m_idType, code); }

bool CxhwSensor::CanTrigger() const
{
    return m_triggerAndScope && (IsSmart() ? m_calib.m_fCanTriggered : IsCalTypeNative());
}

// Asks about a calibration not yet in use: its own index decides between smart and classic, while
// m_triggerAndScope still comes from this sensor.
bool CxhwSensor::CanTriggerWith(const CxhwSenCalib& calib, int code) const
{
    return m_triggerAndScope && (calib.m_index >= 256 ? calib.m_fCanTriggered : IsCodeNative(code));
}

bool CxhwSensor::CanScope() const
{
    return m_triggerAndScope && (IsSmart() ? m_calib.m_fCanScope : IsCalTypeNative());
}

bool CxhwSensor::CanScopeWith(const CxhwSenCalib& calib, int code) const
{
    return m_triggerAndScope && (calib.m_index >= 256 ? calib.m_fCanScope : IsCodeNative(code));
}

bool CxhwSensor::CanTimeType(const CxutBoxInfo& logger, int type) const
{
    // Must come first: -1 has all its bits set, so it would pass below as a second-bank type of
    // kind 31 and time on every logger.
    if (type == -1) // a choice that keeps the sensor's own type
        type = m_idType;
    const int kind = type & 0x1F;
    const bool secondBank = type & 0x80;
    // These types need no logger feature: 0x81 passes here, while 0x8D (kind 13) falls through and
    // is refused by each later return.
    if (secondBank && kind != 0 && kind != 13 && kind != 15)
        return true;
    if (xutHasFeature(19, logger))
        return !secondBank && kind != 0;
    // Asked only after feature 19, which admits every first-bank kind but 0. Feature 7 alone
    // admits them just for code 62.
    if (xutHasFeature(7, logger))
        return !secondBank && kind != 0 && m_idCode == 62;
    return false;
}

bool CxhwSensor::CanTimeNow(const CxutBoxInfo& logger) const
{
    return IsSmart() ? m_calib.m_fCanTiming : CanTimeType(logger, m_calType);
}

bool CxhwSensor::CanTimeWith(const CxutBoxInfo& logger, const CxhwSenCalib& calib, int code) const
{
    return calib.m_index >= 256 ? calib.m_fCanTiming : CanTimeType(logger, code);
}

// For a smart sensor this asks whether a timing choice can be found at all, where CanTimeNow asks
// about the present calibration.
bool CxhwSensor::CanTime(const CxutBoxInfo& logger, bool fallBack) const
{
    if (IsSmart()) {
        CxhwSenCalibChoice unused;
        return GetTimingChoice(&unused, logger, fallBack);
    }
    return CanTimeType(logger, m_calType);
}

bool CxhwSensor::HasNoType() const { return !IsSmart() && (m_calType & 0x1F) == 0; }

namespace {

// A negative index means nothing was found and leaves choice as it was. A null choice turns the
// call into a yes-or-no question.
bool CopyChoice(CxhwSenCalibChoice* choice, const CxhwSenCalibChoiceV& list, int found)
{
    if (found < 0)
        return false;
    if (choice)
        *choice = list[found];
    return true;
}

} // namespace

int CxhwSensor::FindCalibChoice(CxhwSenCalibChoiceV& list, const CxutBoxInfo& logger,
                                bool fallBack, bool scope) const
{
    // The last two flags are opposites, so the list is built for triggering or for the scope, not
    // both. The index returned has a meaning only in this list.
    list.Build(logger, *this, false, false, false, 0.0, !scope, scope);
    return list.FindBestTrigScope(*this, fallBack, scope);
}

bool CxhwSensor::GetCalibChoice(CxhwSenCalibChoice* choice, const CxutBoxInfo& logger,
                                bool fallBack, bool scope) const
{
    CxhwSenCalibChoiceV list;
    // The list ends with this call, so the entry is copied out instead of its index. CopyChoice
    // takes the list by reference and therefore sees it filled.
    return CopyChoice(choice, list, FindCalibChoice(list, logger, fallBack, scope));
}

int CxhwSensor::FindTimingChoice(CxhwSenCalibChoiceV& list, const CxutBoxInfo& logger,
                                 bool fallBack) const
{
    list.BuildTiming(logger, *this);
    return list.FindBestTiming(logger, *this, fallBack);
}

bool CxhwSensor::GetTimingChoice(CxhwSenCalibChoice* choice, const CxutBoxInfo& logger,
                                 bool fallBack) const
{
    CxhwSenCalibChoiceV list;
    return CopyChoice(choice, list, FindTimingChoice(list, logger, fallBack));
}

// An ordinary run may use every alternative type; a fast one only the
// sensor's own type.
bool CxhwSensor::SuitsRate(const CxutBoxInfo& logger, bool fast) const
{
    // A smart sensor gives the same answer for both rates.
    if (IsSmart())
        return m_calib.m_fCanSlow;
    CxhwSenCalibChoiceV list;
    list.Build(logger, *this, !fast, !fast, true, 0.0, false, false);
    const int current = list.FindCurrent(*this);
    // Settles every case except a fast run whose present calibration is in the list; that one must
    // also be native.
    if (!fast || current < 0)
        return current >= 0;
    return IsCalTypeNative();
}

bool CxhwSensor::GetRateCalibChoice(CxhwSenCalibChoice* choice, const CxutBoxInfo& logger,
                                    bool fallBack, bool fast) const
{
    CxhwSenCalibChoiceV list;
    list.Build(logger, *this, !fast, !fast, true, 0.0, false, false);
    if (list.GetCount() == 0)
        return false;
    // The present choice wins if the list has it. Failing that, a fast run tries FindBest, and
    // FindBestAny is the last resort for both rates.
    int found = list.FindCurrent(*this);
    if (found < 0 && fast)
        found = list.FindBest(*this, fallBack);
    if (found < 0)
        found = list.FindBestAny(*this, fallBack);
    return CopyChoice(choice, list, found);
}

void CxhwSensorV::UpdateIds(const CxhwSensorV& ids)
{
    for (int i = 0; i < kCount; ++i)
        m_sensors[i].UpdateId(ids.m_sensors[i]);
}

void CxhwSensorV::AssignAll()
{
    for (CxhwSensor& sensor : m_sensors)
        sensor.UseDefaultCalibration();
}

// Only inputs whose other record has m_userCal set are touched. That flag and the extras are not
// copied.
void CxhwSensorV::ApplyUserCalibrations(const CxhwSensorV& other)
{
    for (int i = 0; i < kCount; ++i) {
        CxhwSensor& s = m_sensors[i];
        const CxhwSensor& o = other.m_sensors[i];
        if (!o.m_userCal)
            continue;
        if (s.m_calType != o.m_calType || !s.m_calib.IsSame(o.m_calib))
            s.m_changedCal = true;
        s.m_calType = o.m_calType;
        s.m_calib = o.m_calib;
        // The old reading, or a counter's running sum, was taken under the previous calibration,
        // so it is dropped.
        if (s.m_raw != XHW_NO_READING)
            s.m_changedRaw = true;
        s.m_raw = XHW_NO_READING;
    }
}

void CxhwSensorV::ApplyUserEnables(const CxhwSensorV& other)
{
    for (int i = 0; i < kCount; ++i)
        m_sensors[i].ApplyUserEnable(other.m_sensors[i]);
}

void CxhwSensorV::CopyIdentities(const CxhwSensorV& other)
{
    for (int i = 0; i < kCount; ++i) {
        CxhwSensor& s = m_sensors[i];
        const CxhwSensor& o = other.m_sensors[i];
        s.m_changedId = false;
        // The code alone decides: a record with the same code keeps its type, calibration, reading
        // and extras even where the other record differs.
        if (s.m_idCode == o.m_idCode)
            continue;
        s.m_changedId = true;
        s.m_idCode = o.m_idCode;
        if (s.m_raw != XHW_NO_READING)
            s.m_changedRaw = true;
        s.m_raw = XHW_NO_READING;
        if (s.m_enable != o.m_enable)
            s.m_changedEnable = true;
        s.m_enable = o.m_enable;
        s.m_idType = o.m_idType;
        if (s.m_calType != o.m_calType || !s.m_calib.IsSame(o.m_calib))
            s.m_changedCal = true;
        s.m_calType = o.m_calType;
        s.m_calib = o.m_calib;
        s.CopyExtras(o);
    }
}

// Marks are only raised here, never lowered, and a difference in the extras raises none. m_userCal
// and m_userEnable are not carried over.
void CxhwSensorV::CopyAll(const CxhwSensorV& other)
{
    for (int i = 0; i < kCount; ++i) {
        CxhwSensor& s = m_sensors[i];
        const CxhwSensor& o = other.m_sensors[i];
        if (s.m_enable != o.m_enable)
            s.m_changedEnable = true;
        s.m_enable = o.m_enable;
        if (s.m_raw != o.m_raw)
            s.m_changedRaw = true;
        s.m_raw = o.m_raw;
        if (s.m_idCode != o.m_idCode || s.m_idType != o.m_idType)
            s.m_changedId = true;
        s.m_idCode = o.m_idCode;
        s.m_idType = o.m_idType;
        if (s.m_calType != o.m_calType || !s.m_calib.IsSame(o.m_calib))
            s.m_changedCal = true;
        s.m_calType = o.m_calType;
        s.m_calib = o.m_calib;
        s.CopyExtras(o);
    }
}

// For a counting input this is the sum kept by SetRawValues in converted counts, not the logger's
// last reading.
void CxhwSensorV::GetRawValues(int raw[kCount]) const
{
    for (int i = 0; i < kCount; ++i)
        raw[i] = m_sensors[i].m_raw;
}

// A counting input adds up the converted counts of its readings since the
// last reset; any other input keeps its latest reading.
void CxhwSensorV::SetRawValues(const int raw[kCount])
{
    for (int i = 0; i < kCount; ++i) {
        CxhwSensor& s = m_sensors[i];
        const int r = raw[i];
        if (!s.IsCounter()) {
            if (s.m_raw != r)
                s.m_changedRaw = true;
            s.m_raw = r;
            continue;
        }
        // A counter skips numbers beyond 16 bits and readings that do not convert, so a missed
        // reading leaves the sum alone.
        if (r > 0xFFFF)
            continue;
        const float c = s.Convert(r);
        if (c == XHW_NO_VALUE || !std::isfinite(c))
            continue;
        // Kept inside int whatever the calibration's gain makes of a reading.
        const double rounded = std::floor(double(c) + 0.5);
        // Halves round up: 2.5 counts as 3 and -2.5 as -2.
        const int n = int(std::clamp(rounded, double(INT_MIN / 2), double(INT_MAX / 2)));
        if (s.m_raw >= 0x10000) {
            if (s.m_raw != n)
                s.m_changedRaw = true;
            s.m_raw = n;
        } else {
            if (n != 0)
                s.m_changedRaw = true;
            // Summed in long long so that nothing overflows before the clamp: 5 held and 3 new
            // give 8.
            const long long sum = (long long)s.m_raw + n;
            s.m_raw = int(std::clamp(sum, (long long)INT_MIN / 2, (long long)INT_MAX / 2));
        }
    }
}

// Zeroes the counting inputs only. If an array is given, their entries become XHW_NO_READING, so
// the caller does not go on holding a reading from before the reset.
void CxhwSensorV::ResetCounters(int* raw)
{
    for (int i = 0; i < kCount; ++i) {
        CxhwSensor& s = m_sensors[i];
        if (!s.IsCounter())
            continue;
        if (s.m_raw != 0)
            s.m_changedRaw = true;
        s.m_raw = 0;
        if (raw)
            raw[i] = XHW_NO_READING;
    }
}
