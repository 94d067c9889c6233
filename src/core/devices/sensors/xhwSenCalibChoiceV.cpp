/*
 * Builds the short list of ways a sensor can be measured on a given logger, then picks an entry
 * from it. Build or BuildTiming empties the list and fills it through Add, which walks the current
 * CxhwSenFile. The Find methods work on that list, so one of the builders has to run first, and
 * they return a list position or -1. They share FindNearest and differ in the test an entry must
 * pass. Without a sensor database the list stays empty.
 */
#include "devices/sensors/xhwSenCalibChoiceV.h"

#include "common/gumHelpers.h"
#include "common/gumResCore.h"
#include "devices/sensors/xhwSenFile.h"
#include "devices/sensors/xhwSensor.h"
#include "devices/sensors/xutSmartSenDef.h"
#include "devices/identity/xutBoxInfo.h"
#include "common/gumStringIds.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// An alternative type the logger can measure a classic input as: the code
// sent to the logger, the firmware feature it needs, the database ident its
// calibrations are listed under, and the two sensor types whose own
// calibration is already the first of them.
struct Alternative
{
    int code;
    int feature;
    int ident;
    bool isCode1;
    int ownTypeA;
    int ownTypeB;
};

constexpr Alternative kFirstBank[] = {
    {3, 103, 17, false, 3, 18}, {1, 101, 177, true, 1, 19},   {9, 109, 16, false, 9, 20},
    {5, 105, 13, false, 5, 21}, {11, 111, 187, false, 11, 22},
};

// Same rows as the first bank with 128 added to the code and 100 to the feature. The own types
// stay in their low form because Build strips the 128 from the sensor's type before comparing.
constexpr Alternative kSecondBank[] = {
    {131, 203, 17, false, 3, 18}, {129, 201, 177, true, 1, 19},   {137, 209, 16, false, 9, 20},
    {133, 205, 13, false, 5, 21}, {139, 211, 187, false, 11, 22},
};

bool IsBetween(int v, int low, int high) { return v >= low && v <= high; }

} // namespace

void CxhwSenCalibChoiceV::Build(const CxutBoxInfo& logger, const CxhwSensor& sensor,
                                bool alternatives, bool code1Allowed, bool any,
                                double code1Parameter, bool trigger, bool scope)
{
    m_count = 0;
    const int c = sensor.m_idCode;
    const int t = sensor.m_idType;
    // The sensor's own calibrations come first, and here alone the caller's any, trigger and scope
    // filters are passed on.
    Add(logger, CxhwSenCalibChoice::kOwnType, c, wxString(), 0, any, trigger, scope, false);
    // An empty input (ident 0) is not measured, so it has nothing to offer.
    if (c <= 0 || c >= 256 || !alternatives)
        return;

    wxString code1Label = gumGetString(STR_COUNT);
    // A positive parameter is shown after the count label in brackets with the seconds unit; zero
    // or less leaves the plain label.
    if (code1Parameter > 0.0) {
        wxString number;
        gumFormatDouble(number, code1Parameter);
        code1Label += " (" + number + gumGetString(STR_UNIT_S) + ")";
    }
    auto addAll = [&](const Alternative (&table)[5], int type) {
        for (const Alternative& a : table) {
            if (!xutHasFeature(a.feature, logger) || (a.isCode1 && !code1Allowed))
                continue;
            // Skips the first calibration of the ident when the sensor already has that type, as
            // it is listed as its own. A type 18 sensor, for example, skips one entry in the row
            // with code 3.
            const int skip = type == a.ownTypeA || type == a.ownTypeB ? 1 : 0;
            Add(logger, a.code, a.ident, a.isCode1 ? code1Label : wxString(), skip, true, true,
                true, false);
        }
    };
    // Types 11 to 15 get no alternatives, and neither do 139 to 143, which are the same types plus
    // 128. Type 128 itself matches neither bank.
    if (t < 128 && !IsBetween(t, 11, 15)) {
        // Types 2 and 24 are offered code 7, and types 4, 7 and 23 are offered code 2. Both keep
        // the sensor's own ident, so the ranges are the same and only the type differs.
        if (xutHasFeature(107, logger) && (t == 2 || t == 24))
            Add(logger, 7, c, wxString(), 0, true, true, true, false);
        if (xutHasFeature(102, logger) && (t == 4 || t == 7 || t == 23))
            Add(logger, 2, c, wxString(), 0, true, true, true, false);
        addAll(kFirstBank, t);
    }
    // The mask brings a second bank type back to the table's form: 131 & 0x7F is 3, which matches
    // the row with code 131.
    if (t > 128 && !IsBetween(t, 139, 143))
        addAll(kSecondBank, t & 0x7F);
}

// Fills the list with timing choices only. A sensor with an ident from 256 up offers its own
// ranges that pass the timing filter; others get the calibrations of ident 17, under code 3 or 131
// depending on the bank and the logger's features.
void CxhwSenCalibChoiceV::BuildTiming(const CxutBoxInfo& logger, const CxhwSensor& sensor)
{
    m_count = 0;
    const int t = sensor.m_idType;
    if (sensor.m_idCode >= 256)
        Add(logger, CxhwSenCalibChoice::kOwnType, sensor.m_idCode, wxString(), 0, false, false,
            false, true);
    else if (t < 128 && !IsBetween(t, 11, 15) && xutHasFeature(103, logger))
        Add(logger, 3, 17, wxString(), 0, true, true, true, false);
    else if (t > 128 && !IsBetween(t, 139, 143) && xutHasFeature(203, logger))
        Add(logger, 131, 17, wxString(), 0, true, true, true, false);
}

// Appends to the list without clearing it, so several calls build up one list. The skip count
// applies to calibrations found, not to entries already stored, and entries beyond kMaxChoices are
// dropped.
void CxhwSenCalibChoiceV::Add(const CxutBoxInfo& logger, int code, int ident,
                              const wxString& label, int skip, bool any, bool trigger, bool scope,
                              bool timing)
{
    const CxhwSenFile* database = xhwGetSenFile();
    if (!database)
        return;
    // Replaced before the walk, so that both the label and the stored code use 136, the value
    // IsSelected later compares with the sensor's type.
    if (code == 129 && xutHasFeature(9, logger))
        code = 136;
    // A definition block may name one range twice in a list, which would send
    // the walk round in a circle: each calibration is visited once.
    std::vector<int> visited;
    int g = database->FindNext(ident, -1, any, trigger, scope, timing);
    for (int i = 0; g != -1 && m_count < kMaxChoices; ++i) {
        if (i >= skip) {
            CxhwSenCalibChoice& choice = m_choices[m_count++];
            choice.m_index = g;
            choice.m_ident = ident;
            choice.m_code = code;
            choice.m_label = label;
            // A label given by the caller is kept for a real ident; otherwise the database writes
            // one from the calibration.
            if (ident <= 0 || label.empty())
                database->GetCalibLabel(choice.m_label, g, code, true);
            if (choice.m_label.empty())
                choice.m_label = " ";
            // Smart ranges carry their own type, which replaces the code passed in, kOwnType
            // included.
            if (ident >= 256)
                choice.m_code = database->GetSmartDefs().GetRangeCalType(g);
        }
        // An empty input gets at most one entry.
        if (ident <= 0)
            return;
        visited.push_back(g);
        g = database->FindNext(ident, g, any, trigger, scope, timing);
        // Skipped calibrations are in visited too, so a circle is noticed wherever it closes. The
        // end mark -1 is never stored there and is left to the loop condition.
        if (std::find(visited.begin(), visited.end(), g) != visited.end())
            return;
    }
}

bool CxhwSenCalibChoiceV::IsSelected(const CxhwSensor& sensor, int i) const
{
    if (i < 0 || i >= m_count)
        return false;
    const CxhwSenCalibChoice& choice = m_choices[i];
    if (choice.m_ident != sensor.m_calib.m_ident || choice.m_index != sensor.m_calib.m_index)
        return false;
    // Only the low five bits count here, so a sensor identified as type 3 and set to 131 (128 + 3)
    // still matches its own entry. Other codes must match exactly.
    if (choice.m_code == CxhwSenCalibChoice::kOwnType)
        return (sensor.m_calType & 0x1F) == (sensor.m_idType & 0x1F);
    return choice.m_code == sensor.m_calType;
}

int CxhwSenCalibChoiceV::FindCurrent(const CxhwSensor& sensor) const
{
    for (int i = 0; i < m_count; ++i)
        if (IsSelected(sensor, i))
            return i;
    return -1;
}

// Being private and called only from this file, the template can be defined here instead of in the
// header.
template <typename Test>
int CxhwSenCalibChoiceV::FindNearest(const CxhwSensor& sensor, bool ownPasses, bool fallBack,
                                     Test passes) const
{
    if (m_count == 0)
        return -1;
    // A sensor that already passes keeps its entry, but only if that entry is in the list;
    // otherwise the search goes on.
    if (ownPasses) {
        const int current = FindCurrent(sensor);
        if (current >= 0)
            return current;
    }
    const CxhwSenFile* database = xhwGetSenFile();
    const CxhwSenCalib& own = sensor.m_calib;
    int best = -1;
    float bestDistance = 0.0f;
    int firstPassing = -1;
    for (int i = 0; i < m_count; ++i) {
        CxhwSenCalib calib;
        if (database)
            database->GetCalib(calib, m_choices[i].m_index);
        if (!passes(calib, m_choices[i].m_code))
            continue;
        // Noted before the units are compared, so the fallback may return an entry in other units
        // than the sensor's.
        if (firstPassing < 0)
            firstPassing = i;
        if (calib.m_units != own.m_units)
            continue;
        // The two differences are multiplied, so one matching end gives 0: against a default of 0
        // to 100, the range 0 to 50 gives 50 * 0 = 0. List order then decides between such
        // entries.
        const float distance =
            std::fabs(own.m_defMax - calib.m_defMax) * std::fabs(own.m_defMin - calib.m_defMin);
        // Ties keep the first; a distance that is not a number never wins.
        if (best < 0 || distance < bestDistance
            || (std::isnan(bestDistance) && !std::isnan(distance))) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best >= 0)
        return best;
    return fallBack ? firstPassing : -1;
}

// Keeps the current entry if the sensor's type is native, else accepts only entries whose code is
// native for the sensor.
int CxhwSenCalibChoiceV::FindBest(const CxhwSensor& sensor, bool fallBack) const
{
    return FindNearest(sensor, sensor.IsCalTypeNative(), fallBack,
                       [&sensor](const CxhwSenCalib&, int code) {
                           return sensor.IsCodeNative(code);
                       });
}

// Accepts each entry, so the current one wins if listed, and after it only units and range decide.
int CxhwSenCalibChoiceV::FindBestAny(const CxhwSensor& sensor, bool fallBack) const
{
    return FindNearest(sensor, true, fallBack, [](const CxhwSenCalib&, int) { return true; });
}

// The scope flag selects which pair of sensor checks is used, one for the present setting and one
// for each candidate.
int CxhwSenCalibChoiceV::FindBestTrigScope(const CxhwSensor& sensor, bool fallBack,
                                           bool scope) const
{
    if (scope)
        return FindNearest(sensor, sensor.CanScope(), fallBack,
                           [&sensor](const CxhwSenCalib& calib, int code) {
                               return sensor.CanScopeWith(calib, code);
                           });
    return FindNearest(sensor, sensor.CanTrigger(), fallBack,
                       [&sensor](const CxhwSenCalib& calib, int code) {
                           return sensor.CanTriggerWith(calib, code);
                       });
}

// Needs the logger as well, because whether an entry can time depends on it.
int CxhwSenCalibChoiceV::FindBestTiming(const CxutBoxInfo& logger, const CxhwSensor& sensor,
                                        bool fallBack) const
{
    return FindNearest(sensor, sensor.CanTimeNow(logger), fallBack,
                       [&sensor, &logger](const CxhwSenCalib& calib, int code) {
                           return sensor.CanTimeWith(logger, calib, code);
                       });
}
