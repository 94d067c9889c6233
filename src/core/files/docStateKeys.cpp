/*
 * Converts members to the text of a state line and back. A key table ties a name and a form to a
 * pointer: docFormatStateValue picks the text by the form, and docReadStateKey finds the name and
 * parses by the same form, so the two switches must agree. Parsers that return false leave their
 * target as it was, and that result passes up through docReadCalibKey and docReadSensorKey, which
 * add what one row cannot do: finding a table's position and checking a sensor code. Tables hold
 * raw pointers, so the object must outlive its table.
 */
#include "files/docStateKeys.h"

#include "common/gumHelpers.h"
#include "data/docData.h"
#include "data/docColour.h"
#include "data/docNoValue.h"
#include "data/xhwMinMax.h"
#include "files/docFile.h"
#include "devices/sensors/xhwSenCalib.h"
#include "devices/sensors/xhwSenFile.h"
#include "devices/sensors/xhwSensor.h"
#include "devices/identity/xutBoxInfo.h"
#include "devices/box/xutBoxPublicInfo.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwctype>

namespace {

// Used for STATE_DOUBLE only; floats go through RealFloat, which checks its digits by reading them
// back.
wxString Real(double value)
{
    wxString text;
    gumFormatDouble(text, value);
    return text;
}

// A float as "%g" writes it where that reads back as the same float, else
// with the fewest more digits that do: a range that follows its data keeps
// the largest reading within it once the file is opened again.
wxString RealFloat(float value)
{
    char digits[32];
    std::to_chars_result done{};
    // Six significant digits are what "%g" gives, and nine are enough for any single-precision
    // float, so the last round succeeds at the latest. 0.1f stops at six with "0.1"; 16777216
    // needs eight, as six digits read back as 16777200 and seven as 16777220.
    for (int precision = 6; precision <= 9; ++precision) {
        // The standard conversion ignores the locale, so the decimal sign is a point. A decimal
        // comma would look like the end of a field.
        done = std::to_chars(digits, digits + sizeof digits, double(value), std::chars_format::general, precision);
        double back = 0.0;
        const std::from_chars_result read = std::from_chars(digits, done.ptr, back);
        // The text is narrowed to float before comparing, since 0.1 as a double differs from 0.1f.
        // NaN is unequal even to itself, so without the test for finite values it would go through
        // every precision for nothing.
        if (!std::isfinite(value) || (read.ec == std::errc() && float(back) == value))
            break;
    }
    // The digits are plain ASCII, so copying them one by one into wide characters is enough. No
    // terminator is written, which is why the length is passed on.
    wchar_t text[32];
    std::copy(digits, done.ptr, text);
    return wxString(text, size_t(done.ptr - digits));
}

// The digits printf gives a whole number, without the toolkit's formatting
// buffer: a saved file holds a thousand of them.
template <typename Int>
wxString Digits(Int n)
{
    // Room enough for both 64-bit types: the lowest signed and the highest unsigned number each
    // take 20 characters.
    char digits[24];
    const std::to_chars_result done = std::to_chars(digits, digits + sizeof digits, n);
    wchar_t text[24];
    std::copy(digits, done.ptr, text);
    return wxString(text, size_t(done.ptr - digits));
}

// Whole part of a real, held to the 64-bit range so the cast is defined.
long long WholePart(double value)
{
    // NaN has no place in a range, so the clamp below could not make it fit to be cast; infinities
    // count as 0 here too.
    if (!std::isfinite(value))
        return 0;
    // Cuts towards zero, so -2.7 gives -2. The limits lie a little inside the true ones of about
    // 9.22e18, which a double cannot hold exactly at the upper end.
    return (long long)std::clamp(std::trunc(value), -9.2e18, 9.2e18);
}

} // namespace

// Compares without regard to case, so "timebase" finds the row Timebase. The name is taken byte by
// byte as character codes, which suits the ASCII names of the key tables.
bool docSameName(const wxString& text, const char* name)
{
    const size_t length = text.length();
    // Lengths are compared first: the loop may then index the name without passing its end, and a
    // name that merely starts the same is no match.
    if (std::strlen(name) != length)
        return false;
    const wchar_t* t = text.wc_str();
    for (size_t i = 0; i < length; ++i) {
        const wchar_t a = t[i];
        // Through unsigned char, as a byte above 127 could otherwise turn into a negative value.
        const wchar_t b = wchar_t(static_cast<unsigned char>(name[i]));
        // Equal characters need no case conversion, which keeps the usual exact match cheap.
        if (a != b && std::towlower(wint_t(a)) != std::towlower(wint_t(b)))
            return false;
    }
    return true;
}

wxString docWholeText(long long n)
{
    return Digits(n);
}

// A state entry must stay on one line, so each line break becomes one space. The breaks are not
// restored when the text is read back.
wxString docOneLine(const wxString& text)
{
    if (text.find_first_of(L"\r\n") == wxString::npos)
        return text;
    wxString out = text;
    // The pair has to go first: replacing the single characters first would turn one break of this
    // kind into two spaces.
    out.Replace("\r\n", " ");
    out.Replace("\r", " ");
    out.Replace("\n", " ");
    return out;
}

// The form alone decides how m_value is cast, and nothing checks it, so a row must name the form
// that fits its member. An item of zero or more goes in front of the value.
wxString docFormatStateValue(const CdocStateKey& key, int item)
{
    wxString value;
    switch (key.m_form) {
    case STATE_FLAG:
        value = *static_cast<bool*>(key.m_value) ? L"1" : L"0";
        break;
    case STATE_INT:
        value = docWholeText(*static_cast<int*>(key.m_value));
        break;
    case STATE_INT64:
        value = docWholeText(*static_cast<int64_t*>(key.m_value));
        break;
    case STATE_UINT64:
        // Not through docWholeText: a number above the signed 64-bit maximum would turn negative
        // there.
        value = Digits(*static_cast<uint64_t*>(key.m_value));
        break;
    case STATE_FLOAT:
        value = RealFloat(*static_cast<float*>(key.m_value));
        break;
    case STATE_DOUBLE:
        value = Real(*static_cast<double*>(key.m_value));
        break;
    case STATE_PRECISE:
        gumFormatDoubleG(value, 12, *static_cast<double*>(key.m_value));
        break;
    // Without a precision the conversion gives the shortest text that reads back as the same
    // double. That takes at most 24 characters, so the buffer is large enough.
    case STATE_EXACT: {
        char digits[32];
        const double exact = *static_cast<double*>(key.m_value);
        const std::to_chars_result done = std::to_chars(digits, digits + sizeof digits, exact);
        value = wxString::FromAscii(digits, size_t(done.ptr - digits));
        break;
    }
    // Both forms are written alike; they differ only in docReadStateKey, which checks a font
    // before it stores it.
    case STATE_TEXT:
    case STATE_FONT:
        value = docOneLine(*static_cast<wxString*>(key.m_value));
        break;
    // The minimum goes first, the order in which docParseRange expects the two.
    case STATE_RANGE: {
        const CxhwMinMax& range = *static_cast<CxhwMinMax*>(key.m_value);
        value = RealFloat(range.m_min);
        value += wxUniChar(',');
        value += RealFloat(range.m_max);
        break;
    }
    case STATE_COLOUR: {
        const CdocColour& colour = *static_cast<CdocColour*>(key.m_value);
        value = docWholeText(colour.Red());
        value += wxUniChar(',');
        value += docWholeText(colour.Green());
        value += wxUniChar(',');
        value += docWholeText(colour.Blue());
        break;
    }
    // The whole forms drop the fraction: 2.9 in memory is saved as "2".
    case STATE_WHOLE_FLOAT:
        value = docWholeText(WholePart(*static_cast<float*>(key.m_value)));
        break;
    case STATE_WHOLE_DOUBLE:
        value = docWholeText(WholePart(*static_cast<double*>(key.m_value)));
        break;
    }
    // Zero is a valid item, the first sensor for instance, so only negative numbers mean that
    // there is none. Item 4 with the value "1" gives "4,1".
    if (item < 0)
        return value;
    wxString numbered = docWholeText(item);
    numbered += wxUniChar(',');
    numbered += value;
    return numbered;
}

// Accepts leading blanks, but otherwise the text has to be a number to its end: "12x" and "1.5"
// fail. On failure the value keeps what it held.
bool docParseWhole(const wxString& text, int64_t& value)
{
    wxString field = text;
    field.Trim(false);
    // A long long of its own, since int64_t may be a different type on some platforms and the
    // toolkit wants a pointer to this one.
    long long n = 0;
    if (field.empty() || !field.ToLongLong(&n, 10))
        return false;
    value = n;
    return true;
}

// Parses in 64 bits and then checks the range, so "3000000000" is refused where a plain cast would
// wrap round.
bool docParseInt(const wxString& text, int& value)
{
    int64_t n = 0;
    if (!docParseWhole(text, n) || n < INT_MIN || n > INT_MAX)
        return false;
    value = int(n);
    return true;
}

bool docParseUInt64(const wxString& text, uint64_t& value)
{
    wxString field = text;
    field.Trim(false);
    unsigned long long n = 0;
    // The C conversion of unsigned numbers accepts a minus sign and wraps, turning "-1" into the
    // largest value, so any minus is refused beforehand.
    if (field.empty() || field.Find('-') != wxNOT_FOUND || !field.ToULongLong(&n, 10))
        return false;
    value = n;
    return true;
}

// An empty or unreadable text fails and leaves the value alone. A non-finite number succeeds, but
// is stored as DOC_NO_VALUE, so callers must expect that marker.
bool docParseReal(const wxString& text, double& value)
{
    double x = 0.0;
    if (text.empty() || !gumStringToDouble(text, &x))
        return false;
    // Non-finite numbers would poison every sum: they read as no value.
    value = std::isfinite(x) ? x : double(DOC_NO_VALUE);
    return true;
}

// Reads red, green and blue in the order docFormatStateValue writes them. The colour is assigned
// only after all three have parsed, so a bad third field does not leave it half changed.
bool docParseColour(const wxString& text, CdocColour& colour)
{
    wxString rest = text;
    wxString field;
    int64_t rgb[3] = {};
    for (int64_t& c : rgb) {
        docSplitField(field, rest);
        if (!docParseWhole(field, c))
            return false;
    }
    // Folds any number into a byte: 300 becomes 44 and -1 becomes 255. Adding 256 is needed
    // because the remainder of a negative number is negative in C++.
    auto channel = [](int64_t c) { return uint8_t(((c % 256) + 256) % 256); };
    colour = CdocColour(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
    return true;
}

bool docParseRange(const wxString& text, CxhwMinMax& range)
{
    wxString rest = text;
    wxString a;
    wxString b;
    docSplitField(a, rest);
    docSplitField(b, rest);
    double min = 0.0;
    double max = 0.0;
    if (!docParseReal(a, min) || !docParseReal(b, max))
        return false;
    // Set takes the maximum first, while the text holds the minimum first. Both have been parsed
    // by now, so a bad field leaves the range untouched.
    range.Set(float(max), float(min));
    return true;
}

// The font description: version, point size, family, style, weight,
// underlined, face name, encoding; the face may be empty, the rest numbers.
bool docParseFontText(const wxString& text)
{
    // No description at all is acceptable, so docReadStateKey stores an empty text as it is.
    if (text.empty())
        return true;
    // The null character turns off the escape handling of wxSplit; otherwise a backslash in the
    // text would be taken as an escape.
    const wxArrayString parts = wxSplit(text, ';', '\0');
    // More than eight parts are allowed, but the extra ones have to be numbers as well.
    if (parts.size() < 8)
        return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Part 6 is the face name. Elsewhere an empty part makes the whole description fail, since
        // docParseReal refuses empty text.
        if (i == 6)
            continue;
        double x = 0.0;
        if (!docParseReal(parts[i], x))
            return false;
    }
    return true;
}

// Returns false only when a known key has a value that cannot be parsed. A name that is not in the
// table counts as success, which lets a caller offer one key to several tables and pass over
// unknown keys. The first row with a matching name ends the search.
bool docReadStateKey(const CdocStateKeys& keys, const wxString& key, const wxString& value, bool fonts)
{
    for (const CdocStateKey& k : keys) {
        if (!docSameName(key, k.m_key))
            continue;
        // A key that is only written is accepted without parsing its value, so even a malformed
        // one does not fail here.
        if (!k.m_read)
            return true;
        int64_t whole = 0;
        double real = 0.0;
        switch (k.m_form) {
        case STATE_FLAG:
            // Any whole number other than 0 sets the flag, so "2" does too; a word such as "yes"
            // fails.
            if (!docParseWhole(value, whole))
                return false;
            *static_cast<bool*>(k.m_value) = whole != 0;
            return true;
        // A whole float is parsed as an int, so a value with a fraction is refused. The two forms
        // part only at the type they store.
        case STATE_INT:
        case STATE_WHOLE_FLOAT: {
            int n = 0;
            if (!docParseInt(value, n))
                return false;
            if (k.m_form == STATE_INT)
                *static_cast<int*>(k.m_value) = n;
            else
                *static_cast<float*>(k.m_value) = float(n);
            return true;
        }
        case STATE_INT64:
            if (!docParseWhole(value, whole))
                return false;
            *static_cast<int64_t*>(k.m_value) = whole;
            return true;
        case STATE_UINT64:
            return docParseUInt64(value, *static_cast<uint64_t*>(k.m_value));
        // The double is handed over before it is narrowed, since a finite double such as 1e300 has
        // no finite counterpart as a float.
        case STATE_FLOAT:
            if (!docParseReal(value, real))
                return false;
            *static_cast<float*>(k.m_value) = docFiniteOrNoValue(real);
            return true;
        // These four differ only in how they are written. Any real number is accepted for each,
        // even a fraction for the whole form.
        case STATE_DOUBLE:
        case STATE_PRECISE:
        case STATE_WHOLE_DOUBLE:
        case STATE_EXACT:
            return docParseReal(value, *static_cast<double*>(k.m_value));
        case STATE_TEXT:
            *static_cast<wxString*>(k.m_value) = value;
            return true;
        // With fonts off, or with a description that does not pass the check, the present font
        // stays. That still counts as success, so a bad font does not make the key fail.
        case STATE_FONT:
            if (fonts && docParseFontText(value))
                *static_cast<wxString*>(k.m_value) = value;
            return true;
        case STATE_RANGE:
            return docParseRange(value, *static_cast<CxhwMinMax*>(k.m_value));
        case STATE_COLOUR:
            return docParseColour(value, *static_cast<CdocColour*>(k.m_value));
        }
        return true;
    }
    return true;
}

// TPtr is written but not read: docReadCalibKey works out m_tableStart from the table's name
// instead. A new row needs a form that fits its member.
CdocStateKeys docCalibKeys(CxhwSenCalib& c)
{
    return {
        {"Index", STATE_INT, &c.m_index, true},
        {"Ident", STATE_INT, &c.m_ident, true},
        {"Name", STATE_TEXT, &c.m_name, true},
        {"Units", STATE_TEXT, &c.m_units, true},
        {"CalMax", STATE_FLOAT, &c.m_calMax, true},
        {"CalMin", STATE_FLOAT, &c.m_calMin, true},
        {"DefMax", STATE_FLOAT, &c.m_defMax, true},
        {"DefMin", STATE_FLOAT, &c.m_defMin, true},
        {"NowMax", STATE_FLOAT, &c.m_nowMax, true},
        {"NowMin", STATE_FLOAT, &c.m_nowMin, true},
        {"Places", STATE_INT, &c.m_places, true},
        {"gain", STATE_FLOAT, &c.m_gain, true},
        {"offset", STATE_FLOAT, &c.m_offset, true},
        {"Table", STATE_TEXT, &c.m_table, true},
        {"Icon", STATE_TEXT, &c.m_icon, true},
        {"TPtr", STATE_INT, &c.m_tableStart, false},
        {"Description", STATE_TEXT, &c.m_description, true},
        {"Resolution", STATE_FLOAT, &c.m_resolution, true},
        {"MinRange", STATE_FLOAT, &c.m_minRange, true},
        {"Threshold", STATE_INT, &c.m_threshold, true},
        {"PlacesMin", STATE_INT, &c.m_placesMin, true},
        {"PlacesMax", STATE_INT, &c.m_placesMax, true},
        {"PostProc", STATE_INT, &c.m_postProc, true},
        {"SlowMS", STATE_INT, &c.m_slowMs, true},
        {"TriggerUS", STATE_INT, &c.m_triggerUs, true},
        {"ScopeUS", STATE_INT, &c.m_scopeUs, true},
        {"FastDur", STATE_INT, &c.m_fastDur, true},
        {"TimingUS", STATE_INT, &c.m_timingUs, true},
        {"fRecommendSlow", STATE_FLAG, &c.m_fRecommendSlow, true},
        {"fCanTriggered", STATE_FLAG, &c.m_fCanTriggered, true},
        {"fCanScope", STATE_FLAG, &c.m_fCanScope, true},
        {"fCanTiming", STATE_FLAG, &c.m_fCanTiming, true},
        {"fCanPretrigger", STATE_FLAG, &c.m_fCanPretrigger, true},
        {"fGreaterThan", STATE_FLAG, &c.m_fGreaterThan, true},
        {"fDigital", STATE_FLAG, &c.m_fDigital, true},
        {"fDlgOnePoint", STATE_FLAG, &c.m_fDlgOnePoint, true},
        {"fDlgTwoPoint", STATE_FLAG, &c.m_fDlgTwoPoint, true},
        {"fDlgInvert", STATE_FLAG, &c.m_fDlgInvert, true},
        {"fDlgPH", STATE_FLAG, &c.m_fDlgPH, true},
        {"fDlgColorimeter", STATE_FLAG, &c.m_fDlgColorimeter, true},
        {"Measure", STATE_INT, &c.m_measure, true},
        {"fCanSlow", STATE_FLAG, &c.m_fCanSlow, true},
        {"fIsCounter", STATE_FLAG, &c.m_fIsCounter, true},
        {"fIsInteger", STATE_FLAG, &c.m_fIsInteger, true},
        {"fIsControl", STATE_FLAG, &c.m_fIsControl, true},
    };
}

// The rows that WriteSensorSection puts before the calibration. docReadSensorKey offers each key
// to this table and to the later one, so a name should be in just one of them.
CdocStateKeys docSensorKeysBefore(CxhwSensor& s)
{
    return {
        {"Enable", STATE_FLAG, &s.m_enable, true},
        {"IdCode", STATE_INT, &s.m_idCode, true},
        {"IdType", STATE_INT, &s.m_idType, true},
        {"CalType", STATE_INT, &s.m_calType, true},
        {"Raw", STATE_INT, &s.m_raw, true},
        {"ChangedID", STATE_FLAG, &s.m_changedId, true},
        {"ChangedCal", STATE_FLAG, &s.m_changedCal, true},
        {"ChangedEnable", STATE_FLAG, &s.m_changedEnable, true},
        {"ChangedRaw", STATE_FLAG, &s.m_changedRaw, true},
        {"UserCal", STATE_FLAG, &s.m_userCal, true},
        {"UserEnable", STATE_FLAG, &s.m_userEnable, true},
    };
}

// The rows that follow the calibration lines, under the same section name and item number as the
// earlier ones.
CdocStateKeys docSensorKeysAfter(CxhwSensor& s)
{
    return {
        {"TriggerAndScope", STATE_FLAG, &s.m_triggerAndScope, true},
        {"Optional", STATE_FLAG, &s.m_optional, true},
        {"InitiallyDisabled", STATE_FLAG, &s.m_initiallyDisabled, true},
        {"InitiallyInvisible", STATE_FLAG, &s.m_initiallyInvisible, true},
        {"LED", STATE_INT, &s.m_led, true},
        {"SensorName", STATE_TEXT, &s.m_sensorName, true},
        {"SensorVersion", STATE_INT, &s.m_sensorVersion, true},
        {"Product", STATE_INT, &s.m_product, true},
        {"Brand", STATE_INT, &s.m_brand, true},
        {"Lang", STATE_INT, &s.m_lang, true},
        {"LEDMain", STATE_INT, &s.m_ledMain, true},
        {"WarmUp", STATE_INT, &s.m_warmUp, true},
        {"SensorCurrent", STATE_INT, &s.m_sensorCurrent, true},
        {"SensorTiming", STATE_FLAG, &s.m_sensorTiming, true},
        {"TPName", STATE_TEXT, &s.m_tpName, true},
        {"TPIcon", STATE_TEXT, &s.m_tpIcon, true},
    };
}

CdocStateKeys docBoxPublicInfoKeys(CxutBoxPublicInfo& p)
{
    // STATE_INT casts to a pointer to int, so a 32-bit member can be used with it only where both
    // types have the same size.
    static_assert(sizeof(int32_t) == sizeof(int), "whole numbers are held as int");
    return {
        {"BoxStamp", STATE_TEXT, &p.m_boxStamp, true},
        {"BoxPower", STATE_INT, &p.m_boxPower, true},
        {"BoxTimingMask", STATE_INT, &p.m_boxTimingMask, true},
        {"BoxTimingIdentify", STATE_INT, &p.m_boxTimingIdentify, true},
        {"BoxTimingTicksPerSecond", STATE_WHOLE_DOUBLE, &p.m_boxTimingTicksPerSecond, true},
    };
}

// Firmware is a float in memory but a whole number in the file, so a fraction is lost on writing
// and refused on reading.
CdocStateKeys docBoxInfoKeys(CxutBoxInfo& b)
{
    return {
        {"Hardware", STATE_INT, &b.m_hardware, true},
        {"Firmware", STATE_WHOLE_FLOAT, &b.m_firmware, true},
        {"MaxSensors", STATE_INT, &b.m_maxSensors, true},
        {"Model", STATE_TEXT, &b.m_model, true},
        {"Varnok", STATE_FLAG, &b.m_varnok, true},
        {"Compatible", STATE_FLAG, &b.m_compatible, true},
        {"BootstrapFlag", STATE_FLAG, &b.m_bootstrapFlag, true},
        {"BootstrapFamily", STATE_INT, &b.m_bootstrapFamily, true},
        {"BootstrapRevision", STATE_INT, &b.m_bootstrapRevision, true},
        {"LoggerBusy", STATE_FLAG, &b.m_loggerBusy, true},
        {"Changed", STATE_FLAG, &b.m_changed, true},
        {"ComIsPortSlow", STATE_FLAG, &b.m_comIsPortSlow, true},
        {"ComIsPortUsb", STATE_FLAG, &b.m_comIsPortUsb, true},
    };
}

// Stores the key as any other, then does the extra step that Table needs.
bool docReadCalibKey(CxhwSenCalib& calib, const wxString& key, const wxString& value)
{
    const bool ok = docReadStateKey(docCalibKeys(calib), key, value);
    // The position depends on the sensor file in use now, not on the one in use when the state was
    // saved, so it is looked up again by name. Without a sensor file it becomes -1.
    if (docSameName(key, "Table")) {
        const CxhwSenFile* senFile = xhwGetSenFile();
        calib.m_tableStart = senFile ? senFile->FindTable(calib.m_table) : -1;
    }
    return ok;
}

bool docReadSensorKey(CxhwSensor& sensor, const wxString& key, const wxString& value)
{
    // Taken before the read, which overwrites the member, so that a refused code can be put back.
    const int idCode = sensor.m_idCode;
    // Both tables are tried; the one without the name reports success, so a false result means
    // that the value was unusable.
    if (!docReadStateKey(docSensorKeysBefore(sensor), key, value) ||
        !docReadStateKey(docSensorKeysAfter(sensor), key, value))
        return false;
    // A classic sensor's ident must be one the sensor database knows, or the
    // sensor would be looked up past what it holds.
    const CxhwSenFile* senFile = xhwGetSenFile();
    const int code = sensor.m_idCode;
    // A negative code is unknown at once. Codes 1 to 255 are looked up, but only when the database
    // is present and holds sensors, as otherwise there is nothing to compare with. 0 and codes
    // from 256 up pass without a lookup, so -3 is refused and 300 is kept.
    const bool unknown = code < 0 || (code > 0 && code < 256 && senFile && senFile->GetSensorCount() > 0 &&
                                      senFile->FindNext(code, -1, true, false, false, false) < 0);
    // Only the key IdCode can be refused for this; an unknown code already held does not make the
    // sensor's other keys fail.
    if (docSameName(key, "IdCode") && unknown) {
        sensor.m_idCode = idCode;
        return false;
    }
    return true;
}

// WriteDataSection writes these rows, and all of them are marked for reading. The last five use
// STATE_PRECISE, which passes 12 to the formatter as its precision: 51.2345678901 needs 12
// significant digits, while six would leave 51.2346.
CdocStateKeys docDataKeys(CdocData& d)
{
    return {
        {"Interval", STATE_DOUBLE, &d.m_interval, true},
        {"MaxRecords", STATE_INT, &d.m_maxRecords, true},
        {"Records", STATE_INT, &d.m_records, true},
        {"StartTime", STATE_INT, &d.m_startTime, true},
        {"StartDate", STATE_INT, &d.m_startDate, true},
        {"LogType", STATE_INT, &d.m_logType, true},
        {"DataSource", STATE_INT, &d.m_dataSource, true},
        {"LogNext", STATE_INT, &d.m_logNext, true},
        {"fLogOverlay", STATE_FLAG, &d.m_fLogOverlay, true},
        {"LogSkip", STATE_INT, &d.m_logSkip, true},
        {"LogCount", STATE_INT, &d.m_logCount, true},
        {"LogPeriod", STATE_DOUBLE, &d.m_logPeriod, true},
        {"Latitude", STATE_PRECISE, &d.m_latitude, true},
        {"Longitude", STATE_PRECISE, &d.m_longitude, true},
        {"Altitude", STATE_PRECISE, &d.m_altitude, true},
        {"HorizontalAccuracy", STATE_PRECISE, &d.m_horizontalAccuracy, true},
        {"VerticalAccuracy", STATE_PRECISE, &d.m_verticalAccuracy, true},
    };
}
