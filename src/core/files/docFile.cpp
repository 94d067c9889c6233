#include "files/docFile.h"

#include "common/gumHelpers.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "document/docDoc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <wx/intl.h>

namespace {

// The most decimals a row cell is written with, and the longest cell that
// gives: a sign, the 39 digits of the largest float, the point and the
// decimals.
constexpr int kMostRowPlaces = 30;
constexpr size_t kLongestCell = 1 + 39 + 1 + kMostRowPlaces;

wxString Whole(long value) { return docWholeText(value); }

// Numbers with decimals are written with "." whatever the locale.
wxString Fixed(int decimals, double value)
{
    wxString text;
    gumFormatFixed(text, std::clamp(decimals, 0, 15), value);
    return text;
}

// The text a view shows for x at places decimals ("%.*f"), without the locale.
size_t ShownText(char* text, float x, int places)
{
    return size_t(std::to_chars(text, text + kLongestCell, double(x), std::chars_format::fixed, places).ptr - text);
}

// A sensor's value beyond its calibrated range is shown as the range's mark:
// 1 above it, -1 below it, 0 within it or for any other channel.
int Beyond(float x, const CxhwMinMax* range)
{
    if (!range)
        return 0;
    if (range->IsMaxSet() && x > range->m_max)
        return 1;
    if (range->IsMinSet() && x < range->m_min)
        return -1;
    return 0;
}

bool NearLimit(float x, const CxhwMinMax* range, double band)
{
    return range && ((range->IsMaxSet() && std::fabs(double(x) - double(range->m_max)) <= band) ||
                     (range->IsMinSet() && std::fabs(double(x) - double(range->m_min)) <= band));
}

// A row cell: x with one decimal more than its channel shows. Where that
// reads back as something else shown (221.47 shown as 221 is written 221.5,
// which shows as 222), with the fewest more decimals that read back the same.
// step is a unit of that one decimal more; range the calibrated range of a
// sensor's channel, else null.
char* WriteCell(char* at, char* end, float x, int shown, double step, const CxhwMinMax* range)
{
    std::to_chars_result done = std::to_chars(at, end, double(x), std::chars_format::fixed, shown + 1);
    if (done.ec != std::errc())
        return at;
    // Rounded to one decimal more, x keeps its side of every half of the
    // shown places unless it lands on one: only a last digit 5 can mislead,
    // and a value that close to a limit of the range.
    if (shown < 0 || !std::isfinite(x) || (done.ptr[-1] != '5' && !NearLimit(x, range, step)))
        return done.ptr;
    char before[kLongestCell];
    char after[kLongestCell];
    const int side = Beyond(x, range);
    const size_t length = ShownText(before, x, shown);
    for (int places = shown + 1;; ++places) {
        if (places > shown + 1) {
            done = std::to_chars(at, end, double(x), std::chars_format::fixed, places);
            if (done.ec != std::errc())
                return at;
        }
        const float y = docReadCell(at, size_t(done.ptr - at));
        if (y == x || places >= kMostRowPlaces)
            return done.ptr;
        if (Beyond(y, range) == side &&
            (side != 0 || (ShownText(after, y, shown) == length && std::equal(before, before + length, after))))
            return done.ptr;
    }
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
    WriteLine("%%Interval," + Fixed(5, data.m_interval));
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
    double steps[DOC_MAX_FIELDS] = {};
    const CxhwMinMax* ranges[DOC_MAX_FIELDS] = {};
    for (int i = 0; i < m_columnCount; ++i) {
        const CdocField* field = fields[i] = data.m_fields.Find(m_columns[i]);
        if (!field)
            continue;
        places[i] = std::clamp(field->m_places + 1, 0, kMostRowPlaces);
        steps[i] = std::pow(10.0, -places[i]);
        if (field->m_content == CONTENT_SENSOR || field->m_content == CONTENT_STORED_SENSOR)
            ranges[i] = &field->m_cal;
    }
    // Rows in column order, so that they agree with the header's numbering.
    // Cells are formatted without the locale ("." always), as "%0.*f" does,
    // straight into the row.
    const std::string separator = m_separator.ToStdString();
    const size_t longest = size_t(m_columnCount + 1) * (kLongestCell + separator.size()) + 2;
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
            at = WriteCell(at, end, field->m_samples[r], places[i] - 1, steps[i], ranges[i]);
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
