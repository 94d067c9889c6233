/*
 * Holds what defines a channel apart from its samples: the set-up for each kind of content, the
 * time axis, the axis ranges and the texts shown for values and titles. Each Init method calls
 * Clear and then sets what its kind needs, so a channel object can be used again for another kind.
 * Shown values pass from GetDisplayText through GetValueText and GetShownPlaces to
 * docFormatPlaces, which rounds once and writes the digits. Ranges are set first and then repaired
 * by CheckRanges or CheckZoomSpan, whose results tell whether anything changed. Times are turned
 * into a channel's unit and back by way of its gain.
 */
#include "data/docFieldHdr.h"

#include "document/appOptions.h"
#include "common/gumHelpers.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "data/docData.h"
#include "data/docSums.h"
#include "document/docDoc.h"
#include "common/docNormaliseUnit.h"
#include "devices/identity/xhwBoxTypes.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <wx/intl.h>

namespace {

bool IsWhole(float x) { return std::isfinite(x) && std::floor(x) == x; }

// Step of the fractional axis ranges for 0 to 4 places; finer for any other.
float PlacesStep(int places)
{
    static const float kSteps[] = {1.0f, 0.1f, 0.01f, 0.001f, 0.0001f};
    return places >= 0 && places <= 4 ? kSteps[places] : 0.00001f;
}

// The seconds of a time axis's unit coarser than the second whose float
// fraction the gain is (60 for 1/60); 0 for any other gain. A file keeps the
// gain to six digits.
double UnitSeconds(float gain)
{
    // The tolerance lets in a gain cut to six digits: 0.0166667 * 60 is 1.000002, which still
    // counts as minutes.
    for (const double seconds : {60.0, 3600.0, 86400.0})
        if (std::fabs(double(gain) * seconds - 1.0) <= 0.00001)
            return seconds;
    return 0.0;
}

// The places, from base up to 5, at which times a step apart show apart and
// evenly: the step's own decimals where it has no more than 5 (0.025 ms
// shows as 0.025, not as 0.03 then 0.05), else the fewest at which
// neighbours differ; base for no step.
int PlacesToTellApart(double step, int base)
{
    if (!(step > 0.0))
        return base;
    int places = std::max(base, 0);
    for (int decimals = places; decimals <= 5; ++decimals) {
        // For a step of 0.025 and base 0 this gives 0.025, 0.25, 2.5 and then 25, which is whole,
        // so the answer is 3.
        const double units = step * std::pow(10.0, decimals);
        if (std::fabs(units - std::round(units)) <= units * 0.000001)
            return std::max(decimals, base);
    }
    // Reached by steps such as 1/3 that no tried number of decimals writes out: 0 places fail as
    // 0.333 is below 1, 1 place does as it is not below 0.1.
    while (places < 5 && step * 1.000001 < std::pow(10.0, -places))
        ++places;
    return std::max(places, base);
}

// The places of a time column in units of perSecond for readings interval
// seconds apart: none in us; in ms none from 1 ms on, one from 0.1 ms, else
// two; two in any coarser unit; each raised to tell the readings apart.
int TimeColumnPlaces(double perSecond, double interval)
{
    int base = 2;
    if (perSecond > 100000.0)
        base = 0;
    else if (perSecond > 100.0)
        base = interval < 0.0001 ? 2 : interval < 0.001 ? 1 : 0;
    return PlacesToTellApart(interval * perSecond, base);
}

} // namespace

CdocFieldHdr::CdocFieldHdr()
{
    // Named with its class because an override in a derived class can't run while the base is
    // being built.
    CdocFieldHdr::InitEmpty();
}

// Gives the fields their neutral values but leaves m_fieldSensor alone; InitEmpty resets that one.
// As a virtual call from the Init methods it also runs a derived class's own clearing.
void CdocFieldHdr::Clear()
{
    m_content = CONTENT_NONE;
    m_name.clear();
    m_unit.clear();
    m_descript.clear();
    m_colour = CdocColour();
    m_places = 1;
    m_socket = 0;
    m_hardware = 0;
    m_firmware = 0.0f;
    m_ident = 0;
    m_type = 0;
    m_cal.Unset();
    m_def.Set(100.0f, 0.0f);
    m_now.Set(100.0f, 0.0f);
    m_fieldEnable = true;
    m_show = true;
    m_gain = 1.0f;
    m_offset = 0.0f;
    m_readingMap = CdocReadingMap{1.0, 0.0, -100};
    m_smoothTimes = 0;
    m_smoothEpsilon = 0;
    m_smoothEpsilonWas = 0;
    m_manualS.clear();
    m_manual = DOC_NO_VALUE;
    m_manualLogOverNull = false;
    m_measurement = 0;
    m_fitM = 1.0f;
    m_fitC = 0.0f;
    m_fitLabel.clear();
}

void CdocFieldHdr::InitEmpty()
{
    Clear();
    // A channel used again holds no sensor of its former use.
    m_fieldSensor = CxhwSensor();
}

void CdocFieldHdr::InitReading(float calMax, float defMax, float nowMax)
{
    Clear();
    m_content = CONTENT_READING;
    m_name = _("Reading");
    m_places = 0;
    // Set takes the maximum first; readings are counted from 1, so that is the lower end of all
    // three ranges.
    m_cal.Set(calMax, 1.0f);
    m_def.Set(defMax, 1.0f);
    m_now.Set(nowMax, 1.0f);
    m_ident = 253;
}

void CdocFieldHdr::InitElapsedTime()
{
    Clear();
    m_content = CONTENT_ELAPSED_TIME;
    m_name = _("Elapsed Time");
    m_unit = _("s");
    m_cal.Set(10.0f, 0.0f);
    m_def.Set(10.0f, 0.0f);
    m_now.Set(10.0f, 0.0f);
    m_ident = 253;
}

void CdocFieldHdr::InitSensorNone()
{
    Clear();
    m_content = CONTENT_SENSOR;
}

wxString CdocFieldHdr::GetDefaultDescript(int input) const
{
    return gumGetString(STR_INPUT) + wxString::Format(" %d", input + 1);
}

void CdocFieldHdr::InitSensor(int input, const CxhwSensor& sensor)
{
    Clear();
    m_content = CONTENT_SENSOR;
    // A blank sensor's channel is hidden, but its definition is still filled in.
    m_show = !sensor.IsBlank();
    m_fieldEnable = sensor.m_enable;
    // Without a document, hardware and firmware keep the zeros from Clear.
    if (m_doc) {
        m_hardware = m_doc->m_boxInfo.m_info.m_hardware;
        m_firmware = m_doc->m_boxInfo.m_info.m_firmware;
    }
    m_socket = input;
    m_fieldSensor = sensor;
    const CxhwSenCalib& calib = sensor.m_calib;
    m_ident = calib.m_ident;
    m_type = sensor.m_calType;
    m_name = calib.m_name;
    m_unit = calib.m_units;
    m_descript = GetDefaultDescript(input);
    // A calibration read from a file may hold anything: a non-finite limit
    // is an unset one.
    m_cal.Set(docFiniteOrNoValue(calib.m_calMax), docFiniteOrNoValue(calib.m_calMin));
    m_def.Set(docFiniteOrNoValue(calib.m_defMax), docFiniteOrNoValue(calib.m_defMin));
    m_now.Set(docFiniteOrNoValue(calib.m_nowMax), docFiniteOrNoValue(calib.m_nowMin));
    m_places = calib.m_places;
    m_measurement = 0;
}

void CdocFieldHdr::InitSensorSpecial(int input, const CxhwSensor& sensor, int kind)
{
    // Name and units entries of the special measurements 1 to 7.
    static const int kNames[] = {STR_SPECIAL_TIME_DIFFERENCE, STR_SPECIAL_SPEED,          STR_SPECIAL_VELOCITY,
                                 STR_SPECIAL_ACCELERATION,    STR_SPECIAL_KINETIC_ENERGY, STR_SPECIAL_MOMENTUM,
                                 STR_SPECIAL_PERIOD};
    static const int kUnits[] = {STR_SPECIAL_UNIT_S,        STR_SPECIAL_UNIT_M_PER_S, STR_SPECIAL_UNIT_M_PER_S,
                                 STR_SPECIAL_UNIT_M_PER_S2, STR_SPECIAL_UNIT_J,       STR_SPECIAL_UNIT_KG_M_PER_S,
                                 STR_SPECIAL_UNIT_S};
    // Called by its qualified name so that only the header's part runs, not an override in a
    // derived class.
    CdocFieldHdr::InitSensor(input, sensor);
    // The check keeps kind - 1 inside the seven entries of both tables; any other kind gets
    // neither name nor unit, yet is still kept in m_measurement.
    if (kind >= 1 && kind <= 7) {
        m_name = gumGetString(kNames[kind - 1]);
        m_unit = gumGetString(kUnits[kind - 1]);
    } else {
        m_name.clear();
        m_unit.clear();
    }
    // The sensor's own calibration limits don't describe a measurement derived from it. Left
    // unset, they also keep GetDisplayText from showing a value as over or under range.
    m_cal.Unset();
    m_def.Set(1.0f, 0.0f);
    m_now.Set(1.0f, 0.0f);
    m_places = 5;
    m_measurement = kind;
}

void CdocFieldHdr::InitManual()
{
    Clear();
    m_content = CONTENT_MANUAL;
    m_name = gumGetString(STR_NEW_CHANNEL);
    m_unit = gumGetString(STR_UNITS);
    m_places = 0;
    m_def.Set(100.0f, 0.0f);
    m_now.Set(100.0f, 0.0f);
    m_cal.Unset();
    m_manual = DOC_NO_VALUE;
    m_manualS.clear();
    m_manualLogOverNull = true;
}

void CdocFieldHdr::InitFormula()
{
    Clear();
    m_content = CONTENT_FORMULA;
    m_name = _("Formula");
    m_unit.clear();
    m_descript = _("Formula");
    m_places = 1;
    m_def.Set(100.0f, 0.0f);
    m_now.Set(100.0f, 0.0f);
    m_cal.Unset();
    // The number and its text are set together, so a new formula channel starts as the constant 0.
    m_manual = 0.0f;
    m_manualS = "0";
}

void CdocFieldHdr::ClearFit()
{
    m_fitM = 1.0f;
    m_fitC = 0.0f;
    m_fitLabel.clear();
}

void CdocFieldHdr::ClearProcessing()
{
    ClearFit();
    m_smoothTimes = 0;
    m_smoothEpsilon = 0;
    m_smoothEpsilonWas = 0;
    m_manualLogOverNull = true;
}

void CdocFieldHdr::InitTiming(int result)
{
    Clear();
    m_content = CONTENT_TIMING;
    m_socket = result;
    // Any result other than 1 and 2 is named as the first time, while m_socket keeps the number as
    // given.
    m_name = result == 1 ? _("Time 2") : result == 2 ? _("Time 3") : _("Time 1");
    m_unit = _("s");
    m_cal.Set(10.0f, 0.0f);
    m_def.Set(10.0f, 0.0f);
    m_now.Set(10.0f, 0.0f);
    m_places = 5;
}

void CdocFieldHdr::RefreshSensor(int input, const CxhwSensor& sensor, bool special, bool keep)
{
    // Taken before the Init call, which clears the very fields that are to be kept. It copies the
    // header part only, without a derived channel's samples.
    const CdocFieldHdr copy(*this);
    if (special)
        InitSensorSpecial(input, sensor, copy.m_measurement);
    else
        InitSensor(input, sensor);
    if (!keep)
        return;
    m_fieldEnable = copy.m_fieldEnable;
    m_show = copy.m_show;
    m_name = copy.m_name;
    m_unit = copy.m_unit;
    m_places = copy.m_places;
    m_gain = copy.m_gain;
    m_offset = copy.m_offset;
    // Gain, offset and reading map are put back together, since the map belongs to that gain and
    // offset.
    m_readingMap = copy.m_readingMap;
    m_cal = copy.m_cal;
    m_def = copy.m_def;
    m_now = copy.m_now;
    // Only a description that differs from the default is carried over. "Input 1" on a sensor
    // moved to the second input becomes "Input 2", while a text of the user's own stays.
    if (copy.m_descript != GetDefaultDescript(copy.m_socket))
        m_descript = copy.m_descript;
}

// Picks the unit from the run's duration in seconds, sets gain, places and ranges to match and
// returns the interval in that unit. A run of 700 s with readings 6 s apart is shown in minutes:
// the interval becomes 0.1, the places 2 and the axis ends at 12, which is 11.67 rounded up.
double CdocFieldHdr::SetTimeAxis(double interval, double duration)
{
    m_unit = gumGetString(STR_UNIT_S);
    m_places = 2;
    m_gain = 1.0f;
    m_offset = 0.0f;
    double factor = 1.0;
    const double seconds = interval;
    // The limits are 1 ms, 10 s, 10 minutes, 10 hours and 10 days; from 10 s up to 10 minutes no
    // branch is taken and the seconds set above stand. The long durations are tested from the
    // largest down, as a shorter limit would catch them first.
    if (duration < 0.001) {
        m_unit = docNormaliseUnit(gumGetString(STR_UNIT_US));
        interval *= 1000000.0;
        factor = 1000000.0;
        m_gain = 1000000.0f;
    } else if (duration < 10.0) {
        m_unit = gumGetString(STR_UNIT_MS);
        interval *= 1000.0;
        factor = 1000.0;
        m_gain = 1000.0f;
    } else if (duration >= 864000.0) {
        interval /= 86400.0;
        m_unit = gumGetString(STR_DAYS);
        factor = 1.0 / 86400.0;
        m_gain = float(factor);
    } else if (duration >= 36000.0) {
        interval /= 3600.0;
        m_unit = gumGetString(STR_HOURS);
        factor = 1.0 / 3600.0;
        m_gain = float(factor);
    } else if (duration >= 600.0) {
        interval /= 60.0;
        m_unit = gumGetString(STR_MINUTES);
        factor = 1.0 / 60.0;
        m_gain = float(factor);
    }
    // Each reading's time shows apart from the next.
    m_places = TimeColumnPlaces(factor, seconds);
    // An interval within a millionth of six decimals is taken as those.
    const double rounded = double(std::floor(float(interval * 1000000.0 + 0.5))) / 1000000.0;
    // The rounding goes through a float, which above about 16.8 no longer holds each millionth;
    // where that puts it too far off, the interval stays as it was.
    if (std::fabs(interval - rounded) < 0.000001)
        interval = rounded;
    const float top = docFiniteOrNoValue(std::ceil(factor * duration));
    // A duration that gives no finite limit falls back to an axis of 0 to 10.
    const float axisMax = docIsNoValue(top) ? 10.0f : top;
    m_cal.Set(axisMax, 0.0f);
    m_def.Set(axisMax, 0.0f);
    m_now.Set(axisMax, 0.0f);
    return interval;
}

float CdocFieldHdr::GetTimeValue(double seconds) const
{
    // Dividing by the whole number of seconds avoids the error of the gain's float: 90 s in
    // minutes is 90 / 60, exactly 1.5, where a product with the float nearest 1/60 need not be.
    const double unit = UnitSeconds(m_gain);
    const double value = unit > 0.0 ? seconds / unit : seconds * double(m_gain);
    return docFiniteOrNoValue(value + double(m_offset));
}

int CdocFieldHdr::GetTimePlaces(double interval, int otherwise) const
{
    const double perSecond = docExactGain(m_gain);
    // Tries microseconds up to days; a gain of 1000 matches 0.001 and is handled as milliseconds.
    // Any other gain is no known time unit, and the places then start from the caller's own
    // number.
    for (const double unit : {0.000001, 0.001, 1.0, 60.0, 3600.0, 86400.0})
        if (std::fabs(perSecond * unit - 1.0) <= 0.000001)
            return TimeColumnPlaces(1.0 / unit, interval);
    return PlacesToTellApart(std::fabs(interval * perSecond), otherwise);
}

double CdocFieldHdr::GetTimeSeconds(float value) const
{
    // Uses the same exact unit as GetTimeValue, so 1.5 minutes come back as 90 s.
    const double unit = UnitSeconds(m_gain);
    return unit > 0.0 ? double(value) * unit : double(value) / double(m_gain);
}

bool CdocFieldHdr::IsSensorFor(int input, const CxhwSensor& sensor, int measurement) const
{
    // The measurement is compared as well, because one sensor on one input can give its plain
    // reading or a special measurement, and those are different channels.
    return m_content == CONTENT_SENSOR && m_socket == input && m_fieldSensor.IsSame(sensor) &&
           m_fieldSensor.m_enable == sensor.m_enable && m_fieldSensor.m_calib.m_ident == sensor.m_calib.m_ident &&
           m_fieldSensor.m_calType == sensor.m_calType && m_measurement == measurement;
}

wxString CdocFieldHdr::GetLetter(int n) const
{
    // The first two letters belong to the reading number and the elapsed time; the 24 after them
    // leave out R and T, so no other channel can take those. Numbers wrap round: 0 gives A, 23
    // gives Z and 24 gives A again. A translation must keep this order.
    const wxString letters = _("RTABCDEFGHIJKLMNOPQSUVWXYZ");
    size_t at = 0;
    if (m_content == CONTENT_READING)
        at = 0;
    else if (m_content == CONTENT_ELAPSED_TIME)
        at = 1;
    else
        at = 2 + size_t(std::llabs(static_cast<long long>(n)) % 24);
    // A translation with fewer letters gives no letter rather than a wrong one.
    return at < letters.length() ? wxString(letters[at]) : wxString();
}

wxString CdocFieldHdr::GetTitle(int n) const
{
    return GetLetter(n) + ": " + GetNameWithUnits();
}

wxString CdocFieldHdr::GetListTitle() const
{
    if (m_content == CONTENT_SENSOR)
        return GetSensorTitle();
    // Outside a document the number is 0, the first of the ordinary letters.
    const int n = m_doc ? m_doc->m_data.m_fields.GetLetterNumber(this) : 0;
    return GetTitle(n);
}

wxString CdocFieldHdr::GetSensorTitle() const
{
    const wxString start = gumGetString(STR_INPUT) + " " + wxString::Format("%d", m_socket + 1) + ": ";
    // An empty input is reported before a disabled one, so an input that is both reads as having
    // no sensor.
    if (m_content == CONTENT_SENSOR && m_fieldSensor.IsEmpty())
        return start + gumGetString(STR_NO_SENSOR);
    if (!m_fieldEnable)
        return start + gumGetString(STR_DISABLED);
    wxString title = start + m_name;
    if (m_content == CONTENT_SENSOR && m_fieldSensor.IsIdent136() && m_hardware == 2 &&
        !xhwIsFeatureSupported(4, m_hardware, m_firmware)) {
        title += ", " + gumGetString(STR_NOT_SUPPORTED_BY_LOGGER);
    } else if (m_cal.IsSet()) {
        static const char* const kResolutions[] = {"1", "0.1", "0.01", "0.001", "0.0001"};
        const int w = std::clamp(m_places, 0, 4);
        // The range is written with one decimal fewer than the resolution: at 2 places a range of
        // 0 to 100 reads "0.0 to 100.0" with a resolution of 0.01.
        const int decimals = std::max(w - 1, 0);
        title += ", " + gumGetString(STR_RANGE) + " " + wxString::Format("%.*f", decimals, m_cal.m_min) + " to " +
                 wxString::Format("%.*f", decimals, m_cal.m_max) + " " + m_unit + " (" +
                 gumGetString(STR_RESOLUTION) + " " + kResolutions[w];
        if (!m_unit.empty())
            title += " " + m_unit;
        title += ")";
    }
    return title;
}

wxString CdocFieldHdr::GetNameWithUnits() const
{
    if (!m_name.empty() && !m_unit.empty())
        return m_name + " (" + m_unit + ")";
    return m_name.empty() ? m_unit : m_name;
}

wxString CdocFieldHdr::GetNameUnitsTwoLines() const
{
    if (!m_name.empty() && !m_unit.empty())
        return m_name + "\n(" + m_unit + ")";
    return m_name.empty() ? m_unit : m_name;
}

wxString CdocFieldHdr::GetUnitsOrName() const
{
    return m_unit.empty() ? m_name : m_unit;
}

int docGetPlacesHeld(float x)
{
    const float size = std::fabs(x);
    // Zero and non-finite values set no limit; INT_MAX lets the channel's own places win in
    // GetShownPlaces.
    if (!std::isfinite(size) || size == 0.0f)
        return INT_MAX;
    // A place is shown where floats at this size lie no further apart than
    // it: then every value at that many places has a float of its own, which
    // shows as that value again. From 2^24 on not even the units are.
    const double spacing = double(std::nextafter(size, INFINITY)) - double(size);
    // Half the spacing is the most by which a float at this size can miss the number it stands
    // for. Near 100 floats lie about 0.0000076 apart, so that is about 0.0000038.
    return docPlacesWithin(spacing / 2.0);
}

int CdocFieldHdr::GetShownPlaces(int places, double x) const
{
    // Places of 0 or more are a caller's explicit choice and are used uncut. A negative number
    // asks for the channel's own places, which are lowered where a float of this size can't hold
    // that many.
    if (places >= 0)
        return places;
    if (m_places < 0 || docIsNoValue(x))
        return m_places;
    return std::min(m_places, docGetPlacesHeld(float(x)));
}

wxString docFormatPlaces(double x, int places)
{
    const int decimals = std::max(places, 0);
    const double rounded = docRoundToPlaces(x, places);
    // What "%.*f" writes, without the toolkit's wide formatting: the digits
    // of the C locale, with the locale's decimal mark where it is one byte.
    const char* mark = std::localeconv()->decimal_point;
    // Only a decimal mark of one ASCII byte can be put in place character by character below; any
    // other goes through wxString::Format.
    const bool plainMark = mark && static_cast<unsigned char>(mark[0]) < 0x80 && mark[0] != '\0' && mark[1] == '\0';
    char digits[400];
    const std::to_chars_result done =
        plainMark && std::isfinite(rounded)
            ? std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, decimals)
            : std::to_chars_result{digits, std::errc::not_supported};
    // Taken for a non-finite value, for a decimal mark that isn't plain, and where to_chars
    // reports that the digits don't fit the buffer.
    if (done.ec != std::errc()) {
        wxString text = wxString::Format("%.*f", decimals, rounded);
        gumDropZeroSign(text);
        return text;
    }
    // A value that rounds to zero shows as zero, without a sign.
    const char* from = digits;
    const char* end = done.ptr;
    // At 1 place -0.04 would be written "-0.0"; as no digit from 1 to 9 is in it, the sign is
    // skipped.
    if (*from == '-' && std::none_of(from, end, [](char c) { return c >= '1' && c <= '9'; }))
        ++from;
    wchar_t text[sizeof digits];
    const size_t length = size_t(end - from);
    for (size_t i = 0; i < length; ++i)
        text[i] = from[i] == '.' ? wchar_t(mark[0]) : wchar_t(from[i]);
    return wxString(text, length);
}

wxString CdocFieldHdr::GetValueText(int places, double x) const
{
    if (docIsNoValue(x))
        return wxString();
    return docFormatPlaces(x, GetShownPlaces(places, x));
}

wxString CdocFieldHdr::GetPlainValueText(int places, double x) const
{
    wxString text;
    if (!docIsNoValue(x)) {
        // Takes its places and its rounding as GetValueText does, so both forms show the same
        // number.
        const int shown = GetShownPlaces(places, x);
        gumFormatFixed(text, std::max(shown, 0), docRoundToPlaces(x, shown));
    }
    return text;
}

wxString CdocFieldHdr::GetOverText(int places) const
{
    if (!m_cal.IsMaxSet())
        return "> ";
    return wxS("> ") + docFormatPlaces(m_cal.m_max, GetShownPlaces(places, m_cal.m_max));
}

wxString CdocFieldHdr::GetUnderText(int places) const
{
    if (!m_cal.IsMinSet())
        return "< ";
    return wxS("< ") + docFormatPlaces(m_cal.m_min, GetShownPlaces(places, m_cal.m_min));
}

wxString CdocFieldHdr::GetDisplayText(int places, double x) const
{
    if (docIsNoValue(x))
        return wxString();
    // Only sensor channels have their values replaced by "> " or "< " and the limit. The limit
    // itself is still in range: with a maximum of 100, the value 100 is shown as it is and 100.5
    // as over.
    if (m_content == CONTENT_SENSOR || m_content == CONTENT_STORED_SENSOR) {
        if (m_cal.IsMaxSet() && x > m_cal.m_max)
            return GetOverText(places);
        if (m_cal.IsMinSet() && x < m_cal.m_min)
            return GetUnderText(places);
    }
    return GetValueText(places, x);
}

bool CdocFieldHdr::IsWholeNumber() const
{
    // A whole-number sensor with a gain of 0.5 or an offset of 0.1 no longer gives whole values,
    // so this is asked before the content.
    if (!IsWhole(m_gain) || !IsWhole(m_offset))
        return false;
    if (m_content == CONTENT_READING)
        return true;
    return appIsAllowed(FEATURE_WHOLE_NUMBERS) &&
           (m_content == CONTENT_SENSOR || m_content == CONTENT_STORED_SENSOR) && m_fieldSensor.IsInteger();
}

bool CdocFieldHdr::TakesWholeNumberRanges() const
{
    // Where the whole-number feature isn't allowed, every channel takes whole-number ranges,
    // whatever its values are.
    return !appIsAllowed(FEATURE_WHOLE_NUMBERS) || IsWholeNumber();
}

bool CdocFieldHdr::CheckRanges()
{
    bool changed = m_def.Normalise();
    // Normalise stands before the || so that it runs for m_now even when m_def has already
    // changed.
    changed = m_now.Normalise() || changed;
    if (!TakesWholeNumberRanges()) {
        const float step = PlacesStep(m_places);
        // An axis needs some length: at 2 places a range of 5 to 5 becomes 5 to 5.01.
        if (m_def.m_max - m_def.m_min < step) {
            m_def.m_max = m_def.m_min + step;
            changed = true;
        }
        if (m_now.m_max - m_now.m_min < step) {
            m_now.m_max = m_now.m_min + step;
            changed = true;
        }
        return changed;
    }
    if (m_def.m_max - m_def.m_min < 1.0f) {
        // Halved before adding, so that two large limits cannot overflow.
        const float centre = m_def.m_max / 2.0f + m_def.m_min / 2.0f;
        // The default range opens to both sides of its centre, the shown one below only down to
        // the next whole number: 5.5 to 5.5 becomes 4 to 6 here and 5 to 6 there.
        m_def.m_max = std::trunc(centre + 1.0f);
        m_def.m_min = std::trunc(centre - 1.0f);
        changed = true;
    }
    if (m_now.m_max - m_now.m_min < 1.0f) {
        m_now.m_max = std::floor(m_now.m_max) + 1.0f;
        m_now.m_min = std::floor(m_now.m_min);
        changed = true;
    }
    return changed;
}

// Widens a shown range shorter than 20 steps of the last place, or than the sensor's own least
// range where that is larger. At 1 place the least is 2, so 50 to 50.5 becomes 49.25 to 51.25.
bool CdocFieldHdr::CheckZoomSpan()
{
    static const float kSteps[] = {1.0f, 0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f};
    float minSpan = 20.0f * kSteps[std::clamp(m_places, 0, 5)];
    if (m_content == CONTENT_SENSOR && m_fieldSensor.m_calib.m_minRange > 0.0f)
        minSpan = std::max(m_fieldSensor.m_calib.m_minRange, minSpan);
    CxhwMinMax now(m_now);
    CxhwMinMax def(m_def);
    now.Normalise();
    def.Normalise();
    if (now.m_max - now.m_min < minSpan) {
        const float centre = now.m_max / 2.0f + now.m_min / 2.0f;
        // The default range bounds the widening only where it holds what is
        // shown: 101.3 kPa under a default of 0 to 100 stays on the axis.
        const bool bounded = def.m_min <= now.m_min && now.m_max <= def.m_max;
        now.m_max = centre + minSpan / 2.0f;
        now.m_min = centre - minSpan / 2.0f;
        // Cutting at the default range may leave less than the least span: 99.5 to 100 under a
        // default of 0 to 100 widens to 98.75 to 100.75 and ends as 98.75 to 100.
        if (bounded) {
            now.m_max = std::min(now.m_max, def.m_max);
            now.m_min = std::max(now.m_min, def.m_min);
        }
    }
    CxhwMinMax stored(m_now);
    stored.SetOrdered(now);
    if (stored == m_now)
        return false;
    m_now = stored;
    return true;
}

bool CdocFieldHdr::SetDefaultRange(bool setNow, float min, float max)
{
    if (!docIsNoValue(min))
        m_def.m_min = min;
    if (!docIsNoValue(max))
        m_def.m_max = max;
    // A counter's limits follow its default range each time; for other channels only unset limits
    // are filled. This comes before CheckRanges, so the limits are the ones given, not the widened
    // ones.
    if (IsCounterSensor())
        m_cal = m_def;
    else
        m_cal.SetIfUnset(m_def.m_min, m_def.m_max);
    CheckRanges();
    // Copied after CheckRanges, so the shown range gets the repaired limits.
    if (setNow)
        m_now = m_def;
    return true;
}

// Compares what is named here and no more: the shown range, gain, offset and samples may differ.
// Colour counts only where the channel colour feature is allowed.
bool CdocFieldHdr::IsSameDefinition(const CdocFieldHdr& other) const
{
    if (m_name != other.m_name || m_unit != other.m_unit || m_descript != other.m_descript)
        return false;
    if (m_def != other.m_def || m_places != other.m_places || m_show != other.m_show)
        return false;
    if (m_manualS != other.m_manualS || m_manual != other.m_manual)
        return false;
    return !appIsAllowed(FEATURE_CHANNEL_COLOUR) || m_colour == other.m_colour;
}

bool CdocFieldHdr::ZoomToFraction(float a, float b)
{
    if (!m_now.IsSet())
        return false;
    // Both ends are worked out from the present range before it is replaced; an unset result or an
    // unchanged range leaves the zoom as it is.
    const CxhwMinMax zoom(m_now.FromFraction(b), m_now.FromFraction(a));
    if (!zoom.IsSet() || zoom == m_now)
        return false;
    m_now = zoom;
    return true;
}

bool CdocFieldHdr::ResetZoom()
{
    if (m_now == m_def)
        return false;
    m_now = m_def;
    return true;
}

wxString docGetTimeUnitName(int unit, bool plural)
{
    static const int kPlural[] = {STR_DAYS,    STR_HOURS,        STR_MINUTES,
                                  STR_SECONDS, STR_MILLISECONDS, STR_MICROSECONDS};
    static const int kSingular[] = {STR_DAY,    STR_HOUR,        STR_MINUTE,
                                    STR_SECOND, STR_MILLISECOND, STR_MICROSECOND};
    // Units run from 1 for days to 6 for microseconds, the numbers docFormatDuration uses; both
    // tables must keep that order.
    if (unit < 1 || unit > 6)
        return wxString();
    return gumGetString(plural ? kPlural[unit - 1] : kSingular[unit - 1]);
}

wxString docFormatDuration(float seconds)
{
    const double x = seconds;
    double value = x * 1000000.0;
    int unit = 6;
    // From minutes on, a unit is used only once there are two of it: 90 s stays in seconds, 5400 s
    // is 90 minutes and exactly 48 hours are still hours. Below 1 ms the microseconds set above
    // remain.
    if (x > 172800.0) {
        value = x / 3600.0 / 24.0;
        unit = 1;
    } else if (x >= 7200.0) {
        value = x / 3600.0;
        unit = 2;
    } else if (x >= 120.0) {
        value = x / 60.0;
        unit = 3;
    } else if (x >= 1.0) {
        value = x;
        unit = 4;
    } else if (x >= 0.001) {
        value = x * 1000.0;
        unit = 5;
    }
    // Rounded, not cut: a run whose last time is 1.999 s lasted 2 s.
    const double shown = std::round(value * 100.0) / 100.0;
    wxString number;
    gumFormatDouble(number, shown);
    // The singular is chosen by the rounded number, so that 1.004 s, shown as 1, takes the
    // singular name.
    return number + " " + docGetTimeUnitName(unit, shown != 1.0);
}
