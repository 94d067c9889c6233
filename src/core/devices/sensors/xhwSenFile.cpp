/*
 * Reads the sensor database from a text file into fixed arrays and answers lookups on it. Load
 * fetches the lines and LoadLines has ReadLines pass each marked line to its reader, which cuts
 * m_line piece by piece into m_token. A sensor line looks up its table and icon at once, so the
 * %%TABLE and %%EXTRAS lines it refers to must come earlier in the file. After loading, sensors
 * are found by ident and then used by index. Idents and indexes from 256 up are passed on to
 * m_smartDefs.
 */
#include "devices/sensors/xhwSenFile.h"

#include "common/gumHelpers.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "common/docNormaliseUnit.h"
#include "devices/sensors/xhwSensor.h"
#include "devices/sensors/xutSmartIdent.h"
#include "transport/zxMessageBox.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/textfile.h>

namespace {

// Not owned: it points at the CxhwSenFile constructed last, and is null before the first one and
// after that one is destroyed.
CxhwSenFile* g_current = nullptr;

// The icon of the pH electrode amplifier.
const char kPhIcon[] = "pH";

// String-table entry base + n, without overflowing for any n a file may hold.
const wxString& Entry(int base, int n)
{
    const long long index = (long long)base + n;
    return gumGetString(index >= 0 && index <= INT_MAX ? int(index) : -1);
}

} // namespace

CxhwSenFile* xhwGetSenFile() { return g_current; }

CxhwSenFile::CxhwSenFile()
{
    for (int i = 0; i < kMaxSensors; ++i)
        m_sensors[size_t(i)].m_index = i;
    m_extras.fill(-1);
    g_current = this;
}

// The check matters when a newer database has been built meanwhile: destroying the older one must
// not unset the newer.
CxhwSenFile::~CxhwSenFile()
{
    if (g_current == this)
        g_current = nullptr;
}

bool CxhwSenFile::Load()
{
    // Done before the file is looked for, so a failed open leaves an empty database and not the
    // previous one.
    Reset();
    wxFileName file;
    if (CgumResCore* res = gumGetResCore())
        res->GetResourceFile(file, wxString(), "Sensors", "txt");
    wxTextFile text;
    bool opened = false;
    {
        // Silences wxWidgets' own log messages while the file is opened. The block ends before the
        // message box below, which is then the one report the user sees.
        wxLogNull quiet;
        opened = file.IsOk() && file.FileExists() && text.Open(file.GetFullPath());
    }
    if (!opened || text.GetLineCount() == 0) {
        zxMessageBox(gumGetString(STR_CANNOT_OPEN_FILE) + file.GetFullPath());
        return false;
    }
    std::vector<wxString> lines;
    lines.reserve(text.GetLineCount());
    for (size_t i = 0; i < text.GetLineCount(); ++i)
        lines.push_back(text.GetLine(i));
    return LoadLines(std::move(lines));
}

// Setting the counts to zero is enough to hide old tables and sensors. Conversions are also ended
// by an empty entry, so the first of them is emptied as well.
void CxhwSenFile::Reset()
{
    m_conversionCount = 0;
    m_sensorCount = 0;
    m_tableCount = 0;
    m_pointCount = 0;
    m_version.clear();
    m_conversions[0] = CxhwSenConvert();
    m_extras.fill(-1);
}

// Replaces the contents with those of the given lines. On failure the entries read before the bad
// line stay in place.
bool CxhwSenFile::LoadLines(std::vector<wxString> lines)
{
    Reset();
    m_lines = std::move(lines);
    const bool ok = ReadLines();
    // The map holds positions in m_lines, so it is dropped together with the lines, whether the
    // load worked or not.
    m_extras.fill(-1);
    m_lines.clear();
    m_line.clear();
    m_token.clear();
    return ok;
}

bool CxhwSenFile::ReadLines()
{
    // The position is a member because ReadTable moves it on over its point lines; the loop then
    // continues after the table.
    for (m_lineIndex = 0; m_lineIndex < m_lines.size(); ++m_lineIndex) {
        m_line = m_lines[m_lineIndex];
        m_line.Trim(true);
        NextWord();
        bool ok = true;
        if (m_token == "%%VERSION") {
            NextWord();
            m_version = m_token.empty() ? wxString("?") : m_token;
        } else if (m_token == "%%TABLE") {
            ok = ReadTable();
        } else if (m_token == "%%SENSOR") {
            ok = ReadSensor();
        } else if (m_token == "%%EXTRAS") {
            ReadExtras();
        } else if (m_token == "%%CONVERSION") {
            ok = ReadConversion();
        }
        // "%%CONVERT" and every other line carry nothing to read.
        if (!ok) {
            zxMessageBox(wxString::Format(_("Error in calibration table at line %d"), int(m_lineIndex)));
            return false;
        }
    }
    return true;
}

// A table runs from its "%%TABLE" line to the point line whose raw word ends
// in ';' (or to the end of the file), and gets an end point after it.
bool CxhwSenFile::ReadTable()
{
    // Moves the first table of a load to kFirstPoint. A start of 0 would make
    // CxhwSenCalib::Convert take its calibrations for smart ones.
    if (m_pointCount == 0)
        m_pointCount = kFirstPoint;
    if (m_tableCount >= kMaxTables)
        return false;
    NextField();
    m_tableNames[size_t(m_tableCount)] = m_token;
    m_tableStarts[size_t(m_tableCount)] = m_pointCount;
    ++m_tableCount;
    while (m_lineIndex + 1 < m_lines.size()) {
        ++m_lineIndex;
        m_line = m_lines[m_lineIndex];
        m_line.Trim(true).Trim(false);
        // A new section before the closing ';' means the table is broken, and a full point array
        // leaves no room; both stop the load.
        if (m_line.StartsWith("%%") || m_pointCount >= kMaxPoints)
            return false;
        // A point line is a value, a comma and a raw word. "12.5, 0x1F4;" stores value 12.5 at raw
        // 500 and ends the table; text after the raw word is ignored.
        const float value = NextFloat();
        NextWord();
        wxString rawText = m_token;
        const int semicolon = rawText.Find(';');
        const bool last = semicolon != wxNOT_FOUND;
        if (last)
            rawText = rawText.Left(size_t(semicolon));
        int raw = 0;
        const int hex = rawText.Find("0x");
        if (hex != wxNOT_FOUND) {
            long parsed = 0;
            if (!rawText.Mid(size_t(hex) + 2).ToLong(&parsed, 16) || parsed < INT_MIN || parsed > INT_MAX)
                parsed = 0;
            // Keeps the low 16 bits of a positive number: 0x10010 becomes 16.
            raw = int(parsed % 0x10000);
        } else {
            double parsed = 0.0;
            if (!gumStringToDouble(rawText, &parsed) || !std::isfinite(parsed))
                parsed = 0.0;
            // Kept well inside int so that differences of two raws never overflow.
            const double scaled = std::trunc(parsed * 26.208);
            raw = int(std::fmax(std::fmin(scaled, double(INT_MAX / 2)), double(-(INT_MAX / 2))));
        }
        m_pointValues[size_t(m_pointCount)] = value;
        m_pointRaws[size_t(m_pointCount)] = raw;
        ++m_pointCount;
        if (last)
            break;
    }
    // Checked again because the loop may have used the last free slot, and the end point still
    // needs one.
    if (m_pointCount >= kMaxPoints)
        return false;
    // The end point repeats the last value, so raws beyond the last real point stay flat. Its
    // kEndRaw also stops Interpolate from running on into the next table.
    m_pointRaws[size_t(m_pointCount)] = kEndRaw;
    m_pointValues[size_t(m_pointCount)] = m_pointValues[size_t(m_pointCount - 1)];
    ++m_pointCount;
    return true;
}

bool CxhwSenFile::ReadSensor()
{
    if (m_sensorCount >= kMaxSensors)
        return false;
    CxhwSenCalib& calib = m_sensors[size_t(m_sensorCount)];
    // Starts from the defaults, so nothing from an earlier load survives in the slot. This also
    // resets the index to -1, which is why it is set again next.
    calib = CxhwSenCalib();
    calib.m_index = m_sensorCount;
    calib.m_ident = NextInt();
    NextField();
    calib.m_name = m_token;
    NextField();
    calib.m_units = docNormaliseUnit(m_token);
    // The maximum comes before the minimum in the file, and the calibrated, default and current
    // ranges all start out equal.
    calib.m_calMax = calib.m_defMax = calib.m_nowMax = NextFloat();
    calib.m_calMin = calib.m_defMin = calib.m_nowMin = NextFloat();
    calib.m_places = NextInt();
    NextField();
    calib.m_table = m_token;
    calib.m_gain = NextFloat();
    // NextFloat gives 0 for an empty or unreadable field, and a gain of 0 would flatten each
    // reading to the offset.
    if (calib.m_gain == 0.0f)
        calib.m_gain = 1.0f;
    calib.m_offset = NextFloat();
    // The field must still be consumed, or the two string numbers after it would be read from the
    // wrong columns.
    NextField(); // not used
    const int nameString = NextInt();
    // A positive number replaces the name written in the line by an entry of the string table; 0,
    // also the result of an unreadable field, keeps the written one.
    if (nameString > 0)
        calib.m_name = Entry(STR_SENSOR_TEXTS, nameString);
    const int unitsString = NextInt();
    if (unitsString > 0)
        calib.m_units = docNormaliseUnit(Entry(STR_SENSOR_TEXTS, unitsString));
    // Only idents 0 to 255 have a slot in m_extras; others keep an empty icon.
    if (calib.m_ident >= 0 && calib.m_ident <= 255) {
        const int line = m_extras[size_t(calib.m_ident)];
        if (line >= 0 && size_t(line) < m_lines.size())
            calib.m_icon = m_lines[size_t(line)];
    }
    // The file names a sensor's kind only by its icon: the pH calibration is
    // offered for the pH electrode alone, not for every classic sensor.
    calib.m_fDlgPH = calib.m_icon == kPhIcon;
    // An unknown table name gives -1 without an error, and such a calibration converts the raw
    // number directly.
    calib.m_tableStart = FindTable(calib.m_table);
    ++m_sensorCount;
    return true;
}

// The icon of an ident: the line itself keeps the icon name, and the map
// points the ident at that line, for the sensor lines that follow.
void CxhwSenFile::ReadExtras()
{
    const int ident = NextInt();
    // An ident outside the map is ignored and does not fail the load.
    if (ident < 0 || ident > 255)
        return;
    m_extras[size_t(ident)] = int(m_lineIndex);
    NextField();
    // Overwriting is possible because ReadLines has already copied the line into m_line and does
    // not come back to it. A later line for the same ident takes over the map entry.
    m_lines[m_lineIndex] = m_token;
}

// At most 149 conversions, so that the list always ends with an empty entry.
bool CxhwSenFile::ReadConversion()
{
    if (m_conversionCount >= kMaxConversions - 1)
        return false;
    const int from = NextInt();
    const int to = NextInt();
    CxhwSenConvert& conversion = m_conversions[size_t(m_conversionCount)];
    conversion = CxhwSenConvert();
    GetUnitText(conversion.m_fromUnits, from);
    GetUnitText(conversion.m_toUnits, to);
    conversion.m_factor = NextExact(conversion.m_exactFactor);
    conversion.m_offset = NextExact(conversion.m_exactOffset);
    DescribeConversion(conversion.m_description, from, to);
    ++m_conversionCount;
    // The slot after the new entry may hold a conversion from an earlier load, so its units are
    // cleared to mark the end of the list.
    m_conversions[size_t(m_conversionCount)].m_fromUnits.clear();
    return true;
}

// Moves the text up to the first space from m_line to m_token and returns whether there was any.
// At the end of the line the token is empty, as with NextField.
bool CxhwSenFile::NextWord()
{
    m_line.Trim(false);
    const int space = m_line.Find(' ');
    if (space == wxNOT_FOUND) {
        m_token = m_line;
        m_line.clear();
    } else {
        m_token = m_line.Left(size_t(space));
        m_line = m_line.Mid(size_t(space) + 1);
        m_line.Trim(false);
    }
    return !m_token.empty();
}

// Like NextWord but cut at commas, with surrounding quotes removed. The comma is looked for before
// the quotes, so a quoted field cannot contain one.
bool CxhwSenFile::NextField()
{
    m_line.Trim(false);
    const int comma = m_line.Find(',');
    if (comma == wxNOT_FOUND) {
        m_token = m_line;
        m_line.clear();
    } else {
        m_token = m_line.Left(size_t(comma));
        m_line = m_line.Mid(size_t(comma) + 1);
        m_line.Trim(false);
    }
    // A lone quote both starts and ends the token, so the length is checked and the result is
    // empty.
    if (!m_token.empty() && m_token.StartsWith("\"") && m_token.EndsWith("\""))
        m_token = m_token.length() >= 2 ? m_token.Mid(1, m_token.length() - 2) : wxString();
    return !m_token.empty();
}

int CxhwSenFile::NextInt()
{
    NextField();
    long value = 0;
    // Unreadable and out of range numbers read as 0, which the callers have to accept as an
    // ordinary value.
    if (m_token.empty() || !m_token.ToLong(&value, 10) || value < INT_MIN || value > INT_MAX)
        return 0;
    return int(value);
}

// Anything that is not a finite number in float range reads as 0, so that no
// NaN or infinity ever gets into a calibration.
float CxhwSenFile::NextFloat()
{
    NextField();
    double value = 0.0;
    if (!gumStringToDouble(m_token, &value) || !gumFitsFloat(value))
        return 0.0f;
    return float(value);
}

// Reads a number or a ratio such as 760/101.325. The returned float is for normal use, and exact
// receives the unrounded double, or stays NaN when the field cannot be read, the divisor is 0 or
// the result does not fit; the float is then 0.
float CxhwSenFile::NextExact(double& exact)
{
    NextField();
    exact = NAN;
    const int slash = m_token.Find('/');
    double top = 0.0;
    double bottom = 1.0;
    if (slash == wxNOT_FOUND ? !gumStringToDouble(m_token, &top)
                             : !gumStringToDouble(m_token.Left(size_t(slash)), &top) ||
                                   !gumStringToDouble(m_token.Mid(size_t(slash) + 1), &bottom) || bottom == 0.0)
        return 0.0f;
    const double value = top / bottom;
    if (!gumFitsFloat(value))
        return 0.0f;
    exact = value;
    if (slash == wxNOT_FOUND)
        return float(value);
    // Shown to six figures, as the table has always written it.
    char text[40];
    // Writes 7.500617... as 7.50062 and reads that back. The text has no closing zero, so done.ptr
    // marks its end, and neither call depends on the locale's decimal sign.
    const std::to_chars_result done = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    double six = value;
    std::from_chars(text, done.ptr, six);
    return float(six);
}

void CxhwSenFile::GetUnitText(wxString& text, int n) const
{
    text.clear();
    if (n > 0)
        text = docNormaliseUnit(Entry(STR_SENSOR_TEXTS, n));
}

void CxhwSenFile::DescribeConversion(wxString& text, int from, int to) const
{
    auto describe = [](int n) {
        wxString unit = docNormaliseUnit(Entry(STR_SENSOR_TEXTS, n));
        // The long name is added in brackets only where it differs from the short one.
        if (Entry(STR_SENSOR_TEXTS, n) != Entry(STR_SENSOR_LONG_TEXTS, n))
            unit += " (" + Entry(STR_SENSOR_LONG_TEXTS, n) + ")";
        return unit;
    };
    text = describe(from) + " " + _("to") + " " + describe(to);
}

// Finds the first point at or above the raw and draws a straight line from the point before it,
// which relies on the raws rising within a table. Between raw 0 with value 0 and raw 1000 with
// value 10, raw 250 gives 2.5.
float CxhwSenFile::Interpolate(int tableStart, int raw) const
{
    // Covers -1, the mark for no table: the raw itself is the result.
    if (tableStart < 0 || tableStart >= m_pointCount)
        return float(raw);
    const size_t first = size_t(tableStart);
    // Below the first point the value is held, not extended along the line.
    if (raw < m_pointRaws[first])
        return m_pointValues[first];
    // Capped at kEndRaw, so the scan stops at the table's end point at the latest, however large
    // the raw is.
    const int f = raw < kEndRaw ? raw : kEndRaw;
    size_t i = first + 1;
    while (i < size_t(m_pointCount) && m_pointRaws[i] < f)
        ++i;
    if (i >= size_t(m_pointCount)) // a table cut short by a failed load
        return m_pointValues[size_t(m_pointCount - 1)];
    // A raw on a point gives that point's value exactly, not a rounded sum.
    if (m_pointRaws[i] == kEndRaw || m_pointRaws[i] == f)
        return m_pointValues[i];
    const int ra = m_pointRaws[i - 1];
    const int rb = m_pointRaws[i];
    const float va = m_pointValues[i - 1];
    const float vb = m_pointValues[i];
    if (rb <= ra) // never a division by zero, whatever the table holds
        return vb;
    return va + (float(f - ra) * (vb - va)) / float(rb - ra);
}

// The name must match exactly, and if two tables share a name the first one read is used.
int CxhwSenFile::FindTable(const wxString& name) const
{
    for (int i = 0; i < m_tableCount; ++i)
        if (m_tableNames[size_t(i)] == name)
            return m_tableStarts[size_t(i)];
    return -1;
}

// Walks the calibrations of one ident: pass -1 to start and then the last index returned, until -1
// comes back. The four filters only matter for smart idents; classic sensors are matched by ident
// alone, in file order.
int CxhwSenFile::FindNext(int ident, int after, bool any, bool trigger, bool scope, bool timing) const
{
    if (ident >= 256)
        return m_smartDefs.FindNext(ident, after, any, trigger, scope, timing);
    for (int i = after < 0 ? 0 : after + 1; i < m_sensorCount; ++i)
        if (m_sensors[size_t(i)].m_ident == ident)
            return i;
    return -1;
}

// An unknown index leaves calib as the caller set it up, so pass in a fresh one where defaults are
// wanted.
CxhwSenCalib& CxhwSenFile::GetCalib(CxhwSenCalib& calib, int index) const
{
    if (index >= 256)
        m_smartDefs.GetCalib(calib, index);
    else if (IsSensorIndex(index))
        calib = m_sensors[size_t(index)];
    return calib;
}

void CxhwSenFile::AssignCalib(CxhwSensor& sensor, int index) const
{
    if (index >= 256) {
        m_smartDefs.AssignCalib(sensor, index);
        return;
    }
    if (!IsSensorIndex(index))
        return;
    const CxhwSenCalib& entry = m_sensors[size_t(index)];
    // Compared before the copy below overwrites the old calibration. The flag is only raised here,
    // never lowered, so changes add up over several calls.
    if (!sensor.m_calib.IsSame(entry))
        sensor.m_changedCal = true;
    sensor.m_calib = entry;
}

// Sets the sensor back to its own type and the first calibration listed for its ident. False means
// no calibration was assigned.
bool CxhwSenFile::AssignSensor(CxhwSensor& sensor) const
{
    if (sensor.m_idCode >= 256) {
        const int input = xutGetSmartIdentInput(sensor.m_idCode);
        // Checked before anything is written, so a smart ident with an input outside 0 to 5 leaves
        // the sensor untouched.
        if (input < 0 || input > 5)
            return false;
        if (sensor.m_calType != sensor.m_idType)
            sensor.m_changedCal = true;
        sensor.m_calType = sensor.m_idType;
        int d = m_smartDefs.FindNext(sensor.m_idCode, -1, true, true, true, false);
        // With no range found, d is -1 and an index is made from the low six bits of the ident:
        // 261 gives XUT_SMART_BASE + 5.
        if (d < XUT_SMART_BASE)
            d = XUT_SMART_BASE + (sensor.m_idCode & 0x3F);
        AssignCalib(sensor, d);
        return true;
    }
    if (sensor.m_calType != sensor.m_idType)
        sensor.m_changedCal = true;
    sensor.m_calType = sensor.m_idType;
    int index = FindNext(sensor.m_idCode, -1, false, false, false, false);
    // An ident the file does not list falls back to the first calibration of ident 255. If that is
    // missing too, the type has already been reset when false is returned.
    if (index < 0)
        index = FindNext(255, -1, false, false, false, false);
    if (index < 0)
        return false;
    AssignCalib(sensor, index);
    return true;
}

// An index that is not known leaves name unchanged, and GetSensorIcon treats icon the same way.
void CxhwSenFile::GetSensorName(wxString& name, int index) const
{
    if (index >= 256)
        m_smartDefs.GetName(name, index);
    else if (IsSensorIndex(index))
        name = m_sensors[size_t(index)].m_name;
}

void CxhwSenFile::GetSensorIcon(wxString& icon, int index) const
{
    if (index >= 256)
        m_smartDefs.GetIcon(icon, index);
    else if (IsSensorIndex(index))
        icon = m_sensors[size_t(index)].m_icon;
}

// Unlike the name and icon lookups, this empties the text for an unknown index, so no label from
// an earlier entry is left in it.
void CxhwSenFile::GetCalibLabel(wxString& label, int index, int code, bool withPrefix) const
{
    if (index >= 256)
        m_smartDefs.GetLabel(label, index, code, withPrefix);
    else if (IsSensorIndex(index))
        m_sensors[size_t(index)].GetLabel(label, code, withPrefix);
    else
        label.clear();
}
