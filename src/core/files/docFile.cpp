#include "files/docFile.h"

#include "common/gumHelpers.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "document/docDoc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <wx/intl.h>

namespace {

wxString Whole(long value) { return docWholeText(value); }

// Numbers with decimals are written with "." whatever the locale.
wxString Fixed(int decimals, double value)
{
    wxString text;
    gumFormatFixed(text, std::clamp(decimals, 0, 15), value);
    return text;
}

bool ReadsBackAs(const char* text, const char* end, float x)
{
    return docReadCell(text, size_t(end - text)) == x;
}

constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// |x| rounded to places decimals, as a whole number of their units, with
// halves to even as "%.*f" rounds them: x times the power of ten is held
// exactly as a double and the error of its product. False where that whole
// number is too large for a double to hold each unit.
bool RoundedUnits(float x, int places, uint64_t& units)
{
    const double a = std::fabs(double(x));
    const double power = kTens[places];
    const double product = a * power;
    if (!(product < 0x1p52))
        return false;
    const double error = std::fma(a, power, -product);
    const double whole = std::floor(product);
    const double fraction = product - whole;
    units = uint64_t(whole);
    if (fraction > 0.5 || (fraction == 0.5 && (error > 0.0 || (error == 0.0 && (units & 1) != 0))))
        ++units;
    return true;
}

// The text of units of places decimals, as "%.*f" writes it.
char* WriteUnits(char* at, bool negative, uint64_t units, int places)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + units % 10);
        units /= 10;
    } while (units != 0);
    while (n < places + 1)
        digits[n++] = '0';
    if (negative)
        *at++ = '-';
    for (int i = n - 1; i >= 0; --i) {
        *at++ = digits[i];
        if (i == places && places > 0)
            *at++ = '.';
    }
    return at;
}

} // namespace

// The places shown where they read back as x: a digit more would be one the
// reading never had, and an import takes its places from the decimals.
char* docWriteCell(char* at, char* end, float x, int places)
{
    // The common cell: the whole number of units and its power of ten read
    // back exactly as the file's number reader reads them.
    for (int p = places; std::isfinite(x) && p < int(std::size(kTens)); ++p) {
        uint64_t units = 0;
        if (!RoundedUnits(x, p, units))
            break;
        if (float(double(units) / kTens[p]) == std::fabs(x))
            return WriteUnits(at, std::signbit(x) && units != 0, units, p); // no "-0.0"
    }
    std::to_chars_result done = std::to_chars(at, end, double(x), std::chars_format::fixed, places);
    if (done.ec != std::errc())
        return at;
    if (!std::isfinite(x) || ReadsBackAs(at, done.ptr, x))
        return done.ptr;
    done = std::to_chars(at, end, x, std::chars_format::fixed);
    if (done.ec == std::errc() && ReadsBackAs(at, done.ptr, x))
        return done.ptr;
    // The file's number reader goes through a double: a text on the very
    // edge between two floats takes a digit more.
    for (int more = places + 1; more <= kDocMostCellPlaces; ++more) {
        done = std::to_chars(at, end, double(x), std::chars_format::fixed, more);
        if (done.ec != std::errc())
            return at;
        if (ReadsBackAs(at, done.ptr, x))
            break;
    }
    return done.ptr;
}

namespace {

// The interval with 5 decimals where that reads back as the same single
// float, else with the fewest more: 25 us is not 0.00003 s.
wxString IntervalText(double interval)
{
    wxString text = Fixed(5, interval);
    for (int places = 6; places <= 15 && std::isfinite(interval); ++places) {
        double back = 0.0;
        if (gumStringToDouble(text, &back) && float(back) == float(interval))
            break;
        text = Fixed(places, interval);
    }
    return text;
}

} // namespace

CdocFile::~CdocFile() = default;

void CdocFile::WriteAsciiLine(const char* text, size_t length)
{
    WriteLine(wxString::FromAscii(text, length));
}

void CdocFile::CollectColumns(CdocDoc& doc)
{
    const CdocFieldV& fields = doc.m_data.m_fields;
    m_columnCount = 0;
    auto append = [this](const CdocField* field, int position) {
        if (m_columnCount < DOC_MAX_FIELDS)
            m_columns[m_columnCount++] = CdocFieldKey(field->m_key, position, const_cast<CdocField*>(field));
    };
    CdocFieldKey key;
    if (fields.FindContent(key, 0, CONTENT_READING))
        append(key.m_field, key.m_index);
    if (fields.FindContent(key, 0, CONTENT_ELAPSED_TIME))
        append(key.m_field, key.m_index);
    for (int i = 0; i < fields.GetCount(); ++i) {
        const CdocField* field = fields.GetAt(i);
        if (field->m_content != CONTENT_READING && field->m_content != CONTENT_ELAPSED_TIME)
            append(field, i);
    }
}

bool CdocFile::HasMarks(CdocData& data) const
{
    return data.HasMarks();
}

void CdocFile::Write(CdocDoc& doc)
{
    m_timeAndDate = m_format == DOC_FORMAT_TABLE_COPY && doc.CanShowTableTimeAndDate();
    WriteIdentifier(doc);
    WriteRows(doc.m_data);
}

void CdocFile::WriteIdentifier(CdocDoc& doc)
{
    m_quote.clear();
    m_separator = ",";
    CollectColumns(doc);
    switch (m_format) {
    case DOC_FORMAT_OBD:
        WriteLine("%%Identifier,OBD");
        WriteHeader(doc);
        break;
    case DOC_FORMAT_SID:
        WriteLine("%%Identifier,SID");
        WriteHeader(doc);
        break;
    case DOC_FORMAT_CSV:
        m_quote = "\"";
        WriteColumnTitles(doc.m_data);
        break;
    case DOC_FORMAT_TSV:
        m_separator = "\t";
        m_quote = "\"";
        WriteColumnTitles(doc.m_data);
        break;
    case DOC_FORMAT_TEXT:
    case DOC_FORMAT_TABLE_COPY:
        m_separator = "\t";
        WriteColumnTitles(doc.m_data);
        break;
    case DOC_FORMAT_MARKER_TEXT:
        m_separator = "\t";
        WriteTableText(doc.m_data);
        break;
    case DOC_FORMAT_TEMPLATE:
        WriteLine("%%Identifier,QVT");
        WriteHeader(doc);
        WriteNotes(doc);
        WriteState(doc);
        break;
    default:
        WriteLine("%%Identifier,QVD");
        WriteHeader(doc);
        WriteNotes(doc);
        WriteState(doc);
        break;
    }
}

wxString CdocFile::Quoted(const wxString& text) const
{
    wxString inner = docOneLine(text);
    // Quotes inside a quoted cell are doubled, so the cell reads back whole.
    if (!m_quote.empty())
        inner.Replace(m_quote, m_quote + m_quote);
    return m_quote + inner + m_quote;
}

void CdocFile::WriteColumnTitles(CdocData& data)
{
    const bool marks = HasMarks(data);
    wxString names;
    wxString units;
    for (int i = 0; i < m_columnCount; ++i) {
        const CdocField* field = data.m_fields.Find(m_columns[i]);
        if (i > 0) {
            names += m_separator;
            units += m_separator;
        }
        names += Quoted(field ? field->m_name : wxString());
        units += Quoted(field ? field->m_unit : wxString());
    }
    if (marks) {
        names += m_separator + Quoted("Marker");
        units += m_separator + Quoted("Mark");
    }
    if (m_timeAndDate) {
        if (!names.empty()) {
            names += m_separator;
            units += m_separator;
        }
        names += Quoted(wxGetTranslation("Time and Date"));
        units += Quoted(wxString());
    }
    WriteLine(names);
    WriteLine(units);
}

void CdocFile::WriteTableText(CdocData& data)
{
    wxString line;
    for (int i = 0; i < m_columnCount; ++i) {
        const CdocField* field = data.m_fields.Find(m_columns[i]);
        if (!field)
            continue;
        if (i > 0)
            line += m_separator;
        line += docOneLine(field->m_name);
        if (field->m_unit != "mark")
            line += " (" + docOneLine(field->m_unit) + ")";
    }
    if (HasMarks(data))
        line += m_separator + "Marker";
    WriteLine(line);
}

void CdocFile::WriteHeader(CdocDoc& doc)
{
    CdocData& data = doc.m_data;
    const bool marks = HasMarks(data);
    WriteLine(wxString::Format("%%%%DataSize,%d,%d", data.m_records, m_columnCount + (marks ? 1 : 0)));
    WriteLine("%%Title," + docOneLine(doc.m_title));
    for (int i = 0; i < m_columnCount; ++i) {
        const CdocField* field = data.m_fields.Find(m_columns[i]);
        if (!field)
            continue;
        CxhwMinMax range = field->m_cal;
        range.SetIfUnset(field->m_def.m_min, field->m_def.m_max);
        range.SetIfUnset(0.0f, 100.0f);
        range.Normalise();
        WriteFieldHeader(i + 1, field->m_name, field->m_unit, field->m_descript, field->m_places, range.m_min,
                         range.m_max);
    }
    if (marks)
        WriteFieldHeader(m_columnCount + 1, "Marker", "Mark", gumGetString(STR_MARKER_COLUMN), 0, 0.0f, 1.0f);
    if (data.m_startTime > 0)
        WriteLine(wxString::Format("%%%%StartTime,%6.6d", data.m_startTime));
    if (data.m_startDate > 0)
        WriteLine(wxString::Format("%%%%StartDate,%6.6d", data.m_startDate));
    WriteLine("%%Interval," + IntervalText(data.m_interval));
    WriteLine("%%Comment," + docOneLine(doc.m_defaultTitle));
}

void CdocFile::WriteFieldHeader(int column, const wxString& name, const wxString& units, const wxString& description,
                                int places, float min, float max)
{
    const wxString number = Whole(column);
    WriteLine("%%FieldName," + number + "," + docOneLine(name.Left(15)));
    WriteLine("%%FieldUnits," + number + "," + docOneLine(units.Left(15)));
    WriteLine("%%FieldDescription," + number + "," + docOneLine(description.Left(200)));
    WriteLine("%%MaxMin," + number + "," + Fixed(places, max) + m_separator + Fixed(places, min));
}

void CdocFile::WriteNotes(CdocDoc& doc)
{
    wxString notes = doc.m_notes;
    if (notes.empty())
        return;
    notes.Replace("\r\n", "\n");
    notes.Replace("\r", "\n");
    if (notes.EndsWith("\n"))
        notes.RemoveLast();
    for (const wxString& line : wxSplit(notes, '\n', '\0'))
        WriteLine("%%Ombex_Notes,\"" + line + "\"");
}

void CdocFile::WriteRows(CdocData& data)
{
    const bool marks = HasMarks(data);
    const int records = std::clamp(data.m_records, 0, DOC_MAX_SAMPLES);
    CdocField* fields[DOC_MAX_FIELDS] = {};
    int places[DOC_MAX_FIELDS] = {};
    for (int i = 0; i < m_columnCount; ++i) {
        const CdocField* field = fields[i] = data.m_fields.Find(m_columns[i]);
        if (field)
            places[i] = std::clamp(field->m_places, 0, kDocMostCellPlaces);
    }
    // Rows in column order, so that they agree with the header's numbering.
    // Cells are formatted without the locale ("." always), as "%0.*f" does,
    // straight into the row.
    const std::string separator = m_separator.ToStdString();
    const size_t longest = size_t(m_columnCount + 1) * (kDocLongestCell + separator.size()) + 2;
    std::string row(longest, '\0');
    for (int r = 0; r < records; ++r) {
        char* at = row.data();
        char* const end = at + row.size();
        for (int i = 0; i < m_columnCount; ++i) {
            if (i > 0)
                at = std::copy(separator.begin(), separator.end(), at);
            const CdocField* field = fields[i];
            if (!field || docIsNoValue(field->m_samples[r]))
                continue;
            at = docWriteCell(at, end, field->m_samples[r], places[i]);
        }
        if (marks) {
            at = std::copy(separator.begin(), separator.end(), at);
            *at++ = data.m_marks[size_t(r)] ? '1' : '0';
        }
        const size_t length = size_t(at - row.data());
        if (!m_timeAndDate) {
            WriteAsciiLine(row.data(), length);
            continue;
        }
        // Month and weekday names come from the language: not ASCII.
        wxString line = wxString::FromAscii(row.data(), length);
        wxString moment;
        if (data.m_doc)
            data.m_doc->GetSampleTimeAndDate(moment, r);
        line += m_separator + moment;
        WriteLine(line);
    }
}
