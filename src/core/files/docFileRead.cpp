#include "files/docFile.h"

#include "common/gumHelpers.h"
#include "data/docSums.h"
#include "document/docDoc.h"
#include "common/docNormaliseUnit.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <vector>
#include <wx/intl.h>

namespace {

// The field of a header line that carries a channel number, checked against
// the channels read from "%%DataSize" (counted from 1).
CdocField* ChannelOf(CdocDoc& doc, long n)
{
    if (n < 1 || n > doc.m_data.m_fields.GetCount())
        return nullptr;
    return doc.m_data.m_fields.GetAt(int(n - 1));
}

// The decimals of a "%%MaxMin" line's two numbers.
int RangePlaces(const wxString& numbers);

void SetDataSource(CdocDoc& doc, int format)
{
    const bool own = format == DOC_FORMAT_OWN || format == DOC_FORMAT_TEMPLATE;
    doc.m_data.m_dataSource = own ? DATA_SOURCE_FILE : DATA_SOURCE_IMPORTED;
}

} // namespace

bool CdocFile::Read(CdocDoc& doc)
{
    SetDataSource(doc, m_format);
    doc.SetState(DOC_STATE_STOPPED);
    doc.ResetAfterClose();
    doc.m_data.m_interval = 0.0;
    // Notes lines append: a second attempt in another encoding starts afresh.
    doc.m_notes.clear();
    // A file without a "Doc" "Version" line is of the oldest version.
    doc.m_filePlatform = 2;
    doc.m_fileVersion = 0;
    doc.m_annotations.m_count = 0;
    doc.m_calcs.Clear();
    doc.m_predict.ClearPoints();
    doc.m_timing.m_timers.DeleteAll();
    m_failure = Failure::None;

    wxString line;
    if (!ReadHeader(doc, line) || !ReadRows(doc, line)) {
        doc.ResetAfterClose();
        return false;
    }
    CdocData& data = doc.m_data;
    switch (m_format) {
    case DOC_FORMAT_OBD:
    case DOC_FORMAT_SID:
        TakeMarkerColumn(data);
        DetectTimeColumn(doc);
        DetectIndexColumn(doc);
        data.UpdateStartDateTime();
        doc.m_graph.ChooseDefaultAxes();
        data.AssignColours();
        TakeImportedPlaces(data);
        doc.UpdateViews(HINT_DATA_RESET, nullptr);
        doc.PrepareLoadedData();
        // The fit to the data reads the stored floats, which hold fewer
        // digits than the file may have written.
        TakeImportedPlaces(data);
        // Such a file holds no current values: each channel's is its last
        // reading, as a run leaves it.
        for (int i = 0; i < data.m_fields.GetCount(); ++i)
            data.m_fields.GetAt(i)->TakeLastRecordAsCurrent();
        break;
    case DOC_FORMAT_OWN:
    case DOC_FORMAT_TEMPLATE:
        TakeMarkerColumn(data);
        data.UpdateStartDateTime();
        data.AssignColours();
        doc.UpdateViews(HINT_DATA_RESET, nullptr);
        doc.PrepareLoadedData();
        KeepGivenPlaces(data);
        break;
    default:
        break;
    }
    SetDataSource(doc, m_format);
    doc.SetState(DOC_STATE_STOPPED);
    doc.m_unsavedData = false;
    if (doc.m_owner)
        doc.m_owner->MarkSaved();
    return true;
}

bool CdocFile::ReadHeader(CdocDoc& doc, wxString& line)
{
    bool malformed = false;
    bool identifier = false;
    bool size = false;
    m_haveRow = false;
    m_stateColumns = 0;
    m_givenPlaces.fill(-1);
    m_rangePlaces.fill(-1);
    m_rawUnits.fill(wxString());
    m_blanksBeforeRow = 0;
    m_lineNumber = 0;
    m_fileColumns = 0;
    m_fileRecords = 0;
    CdocData& data = doc.m_data;
    while (!malformed && ReadLine(line)) {
        ++m_lineNumber;
        if (line.empty()) {
            ++m_blanksBeforeRow;
            continue;
        }
        if (!line.StartsWith("%%")) {
            m_haveRow = true;
            break;
        }
        m_blanksBeforeRow = 0;
        wxString key;
        wxString rest;
        switch (HeaderInCommas(line, rest)) {
        case HeaderParting::Commas:
            rest = line;
            break;
        case HeaderParting::Semicolons:
            break;
        case HeaderParting::Unsure:
            malformed = true;
            continue;
        }
        docSplitField(key, rest);
        long n = 0;
        if (docSameName(key, "%%Identifier")) {
            wxString id;
            docSplitField(id, rest);
            if (docSameName(id, "QVD"))
                m_format = DOC_FORMAT_OWN;
            else if (docSameName(id, "QVT"))
                m_format = DOC_FORMAT_TEMPLATE;
            else if (docSameName(id, "OBD"))
                m_format = DOC_FORMAT_OBD;
            else
                m_format = DOC_FORMAT_SID;
            identifier = true;
        } else if (docSameName(key, "%%DataSize")) {
            long records = 0;
            long columns = 0;
            if (!docReadLongField(records, rest) || !docReadLongField(columns, rest)) {
                malformed = true;
                continue;
            }
            // The first size line made the channels the other lines refer
            // to; a repeated one changes nothing, so reading stays linear.
            if (size)
                continue;
            m_fileColumns = columns;
            m_fileRecords = std::max(records, 0L);
            // Counts from the file are held to what a store can take.
            records = std::clamp(records, 0L, long(DOC_MAX_SAMPLES));
            columns = std::clamp(columns, 0L, long(DOC_MAX_FIELDS));
            if (columns > 0)
                data.AddFields(int(columns));
            m_columnCount = 0;
            for (int i = 0; i < data.m_fields.GetCount(); ++i) {
                CdocField* field = data.m_fields.GetAt(i);
                field->InitEmpty();
                m_columns[m_columnCount++] = CdocFieldKey(field->m_key, i, field);
            }
            data.m_maxRecords = int(records);
            data.SetRecords(int(records));
            size = true;
        } else if (docSameName(key, "%%Title")) {
            doc.m_title = rest;
        } else if (docSameName(key, "%%FieldName") || docSameName(key, "%%FieldUnits")) {
            if (!docReadLongField(n, rest)) {
                malformed = true;
                continue;
            }
            if (CdocField* field = ChannelOf(doc, n)) {
                if (docSameName(key, "%%FieldName")) {
                    field->m_name = rest;
                } else {
                    m_rawUnits[size_t(n - 1)] = rest;
                    field->m_unit = docNormaliseUnit(rest);
                }
            }
        } else if (docSameName(key, "%%MaxMin")) {
            double max = 0.0;
            double min = 0.0;
            if (!docReadLongField(n, rest)) {
                malformed = true;
                continue;
            }
            const wxString numbers = rest;
            if (!docReadNumberField(max, rest) || !docReadNumberField(min, rest)) {
                malformed = true;
                continue;
            }
            if (CdocField* field = ChannelOf(doc, n)) {
                m_rangePlaces[size_t(n - 1)] = RangePlaces(numbers);
                const CxhwMinMax range(docFiniteOrNoValue(max), docFiniteOrNoValue(min));
                field->m_cal = range;
                field->m_def = range;
                field->m_now = range;
            }
        } else if (docSameName(key, "%%StartTime")) {
            data.SetStartTimeText(rest);
        } else if (docSameName(key, "%%StartDate")) {
            data.SetStartDateText(rest);
        } else if (docSameName(key, "%%Interval")) {
            double interval = 0.0;
            if (!docReadNumberField(interval, rest) || !std::isfinite(interval)) {
                malformed = true;
                continue;
            }
            data.m_interval = interval;
        } else if (docSameName(key, "%%Ombex_Notes")) {
            wxString text = rest;
            if (text.length() >= 2 && text.StartsWith("\"") && text.EndsWith("\""))
                text = text.Mid(1, text.length() - 2);
            if (m_format == DOC_FORMAT_OBD && text.length() >= 2 && text.StartsWith("`"))
                text.Remove(0, 1);
            doc.m_notes += text + "\n";
        } else if (docSameName(key, "%%Quorvanti")) {
            ReadSection(doc, rest);
        }
    }
    // A malformed line ends the loop as it is.
    if (malformed)
        m_failedLine = line;
    if (!m_haveRow)
        line.clear();
    AfterReadingState(doc);
    doc.m_fileBoxInfo = doc.m_boxInfo;
    if (malformed)
        m_failure = Failure::BadNumber;
    else if (!identifier)
        m_failure = Failure::NoIdentifier;
    else if (!size)
        m_failure = Failure::NoSize;
    return !malformed && identifier && size;
}

wxString CdocFile::GetFailureText() const
{
    switch (m_failure) {
    case Failure::NotText:
        return _("It is not a text file of readings.");
    case Failure::NoIdentifier:
        return _("It does not begin as a data file: it has no \"%%Identifier\" line.");
    case Failure::NoSize:
        return _("Its header does not say how many readings it holds: it has no \"%%DataSize\" line.");
    case Failure::BadNumber: {
        constexpr size_t kShown = 80;
        const wxString shown = m_failedLine.length() > kShown ? m_failedLine.Left(kShown) + "..." : m_failedLine;
        return wxString::Format(_("A number in this line of its header cannot be read: %s"), shown);
    }
    case Failure::BadRow: {
        constexpr size_t kShown = 80;
        const wxString shown = m_failedLine.length() > kShown ? m_failedLine.Left(kShown) + "..." : m_failedLine;
        wxString why;
        switch (m_rowFault) {
        case RowFault::NotNumber:
            why = wxString::Format(_("\"%s\" cannot be read as one number."), m_failedCell);
            break;
        case RowFault::EitherMark:
            why = wxString::Format(_("In \"%s\" the mark may be a decimal mark or a thousands mark."), m_failedCell);
            break;
        case RowFault::TooManyCells:
            why = wxString::Format(_("It holds more readings than the %ld columns its header gives."), m_fileColumns);
            break;
        case RowFault::None:
            break;
        }
        return wxString::Format(_("Line %d cannot be read as readings: %s"), m_failedLineNumber, shown) +
               gumGetMessageNewLine() + why;
    }
    case Failure::TooFewRows:
        return wxString::Format(_("Its header gives %ld rows of readings, but the file ends after %d."),
                                m_rowsPromised, m_rowsRead);
    case Failure::None:
        break;
    }
    return wxString();
}

wxString CdocFile::GetNoticeText() const
{
    wxString text;
    auto add = [&text](const wxString& part) {
        if (!text.empty())
            text += gumGetMessageNewLine() + gumGetMessageNewLine();
        text += part;
    };
    if (m_rowsInFile > m_rowsKept)
        add(wxString::Format(_("Only the first %d of its %ld rows of readings were kept: a channel holds %d."),
                             m_rowsKept, m_rowsInFile, int(DOC_MAX_SAMPLES)));
    if (m_fileColumns > long(DOC_MAX_FIELDS))
        add(wxString::Format(_("Only the first %d of its %ld columns were kept: a file holds %d channels."),
                             int(DOC_MAX_FIELDS), m_fileColumns, int(DOC_MAX_FIELDS)));
    if (m_looseLineCount > 0) {
        wxString lines;
        for (size_t i = 0; i < m_looseLines.size(); ++i) {
            if (i > 0)
                lines += i + 1 == m_looseLines.size() && m_looseLineCount == int(m_looseLines.size()) ? _(" and ")
                                                                                                    : ", ";
            lines << m_looseLines[i];
        }
        const int more = m_looseLineCount - int(m_looseLines.size());
        if (more > 0)
            lines += wxString::Format(_(" and %d more"), more);
        wxString how;
        if (m_looseCells)
            how = (m_notesLeftOut ? _("Each in the header's columns was read as the number it begins with")
                                  : _("Each was read as the number it begins with")) +
                  _(" (\"1.25 C\" as 1.25); one without a number, such as \"n/a\" or \"nan\", or with one too "
                    "large to hold, was left empty.");
        if (m_notesLeftOut)
            how += (how.empty() ? wxString() : wxString(" ")) +
                   _("Text past the header's columns, as a note beside the readings, was left out.");
        add(wxString::Format(wxPLURAL("Line %s holds cells that are not wholly numbers.",
                                      "Lines %s hold cells that are not wholly numbers.", m_looseLineCount),
                             lines) +
            gumGetMessageNewLine() + how);
    }
    return text;
}

namespace {

// The common cell: digits with a point and perhaps a minus sign, shorter
// than this, so that its value can neither overflow nor underflow.
constexpr ptrdiff_t kPlainCell = 24;

// Whether a cell that begins with c may be plain; the number reader reads
// nothing else from such a cell but a plain number, or an infinity or a
// not-a-number after a minus sign, which hold no value either way.
inline bool IsPlainStart(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-';
}

template <typename Char>
bool IsPlainCell(const Char* cell, size_t length)
{
    if (length == 0 || ptrdiff_t(length) >= kPlainCell)
        return false;
    bool digit = false;
    for (size_t i = 0; i < length; ++i) {
        const Char c = cell[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.' && !(c == '-' && i == 0))
            return false;
    }
    return digit;
}

// The value of a plain cell that starts at p, read while its end is found:
// digits with at most one point, perhaps after a minus sign, up to the next
// comma or the end. With at most 19 digits, a whole number of them no larger
// than 2^53 and at most 22 decimals, the whole number and the power of ten
// are both exact as doubles, and their quotient is the correctly rounded
// value that the number reader gives too. False, with p where it was, for
// any other cell.
inline bool ReadShortCell(const char*& p, const char* end, double& value)
{
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (negative)
        ++q;
    uint64_t whole = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; q < end && *q != ','; ++q) {
        const char c = *q;
        if (c >= '0' && c <= '9') {
            if (++digits > 19)
                return false;
            whole = whole * 10 + uint64_t(c - '0');
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || whole > (uint64_t(1) << 53) || decimals > 22 || q - p >= kPlainCell)
        return false;
    value = double(whole) / kTens[decimals];
    if (negative)
        value = -value;
    p = q;
    return true;
}

// The plain cell's value; false when it is not wholly a number.
bool ReadPlainCell(const char* cell, size_t length, float& value)
{
    double x = 0.0;
    const std::from_chars_result done = std::from_chars(cell, cell + length, x, std::chars_format::fixed);
    if (done.ec != std::errc() || done.ptr != cell + length)
        return false;
    value = docFiniteOrNoValue(x);
    return true;
}

// Any other cell, by the general reader.
float ReadOtherCell(const wxString& cell)
{
    double x = double(DOC_NO_VALUE);
    gumStringToDouble(cell, &x);
    return docFiniteOrNoValue(x);
}

// Channels show at most kDocMostPlaces decimals; a cell's are counted further.
constexpr int kMostCounted = 64;

// The decimals a number cell was written with: the digits after its point,
// less its power of ten ("1.5e-3" has 4).
template <typename Char>
int CellDecimals(const Char* p, const Char* end)
{
    auto digit = [](Char c) { return c >= '0' && c <= '9'; };
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    while (p < end && digit(*p))
        ++p;
    int decimals = 0;
    if (p < end && *p == '.')
        for (++p; p < end && digit(*p); ++p)
            ++decimals;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        int power = 0;
        for (; p < end && digit(*p); ++p)
            power = std::min(power * 10 + int(*p - '0'), 100);
        decimals += negative ? power : -power;
    }
    return std::clamp(decimals, 0, kMostCounted);
}

// The most and the fewest decimals of each column's numbers; whether each
// number with more decimals than its column's range line is as the writer
// writes it at the range's places.
struct CcellPlaces
{
    int* most;
    int* fewest;
    const int* range;
    bool* written;
};

// Notes the decimals of a cell that held a number.
inline void NotePlaces(const CcellPlaces* places, int column, float value, int decimals)
{
    if (!places || docIsNoValue(value))
        return;
    places->most[column] = std::max(places->most[column], decimals);
    places->fewest[column] = std::min(places->fewest[column], decimals);
    const int range = places->range[column];
    if (decimals > range && range >= 0 && places->written[column]) {
        char text[kDocLongestCell];
        const char* written = docWriteCell(text, text + sizeof text, value, range);
        places->written[column] = CellDecimals(static_cast<const char*>(text), written) == decimals;
    }
}

int RangePlaces(const wxString& numbers)
{
    wxString rest = numbers;
    wxString max;
    wxString min;
    docSplitField(max, rest);
    docSplitField(min, rest);
    return std::max(CellDecimals(max.wc_str(), max.wc_str() + max.length()),
                    CellDecimals(min.wc_str(), min.wc_str() + min.length()));
}

void StoreCell(CdocField& field, int record, float value)
{
    field.m_samples[record] = value;
    field.m_unsmoothed[record] = value;
    field.m_dataRange.Extend(value);
}

using RowFault = CdocFile::RowFault;

// A row's values, read whole before any is stored, so that a row that does
// not read leaves nothing behind; the decimals each number was written with.
struct CrowCells
{
    float value[DOC_MAX_FIELDS];
    int decimals[DOC_MAX_FIELDS];
    RowFault fault = RowFault::None;
    wxString badCell;
    // Whether a cell was read loosely, and whether text past the columns
    // was left out as a note.
    bool loose = false;
    bool note = false;
};

template <typename Char>
bool IsBlank(Char c)
{
    return c == ' ' || c == '\t';
}

// A row's cells are parted by tabs, else by semicolons, else by commas; a
// separator between double quotes parts nothing.
template <typename Char>
Char RowSeparator(const Char* p, const Char* end)
{
    bool semicolon = false;
    bool quoted = false;
    for (; p < end; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted && *p == '\t')
            return Char('\t');
        else if (!quoted && *p == ';')
            semicolon = true;
    }
    return Char(semicolon ? ';' : ',');
}

template <typename Char>
const Char* CellEnd(const Char* p, const Char* end, Char separator)
{
    bool quoted = false;
    for (; p < end; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted && *p == separator)
            break;
    }
    return p;
}

// Whether the mark at 'at' may group thousands: one to three digits, the
// first not 0, before it, exactly three after it and nothing more ("1,250").
bool MayGroupThousands(const std::string& text, size_t at)
{
    auto digits = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (text[i] < '0' || text[i] > '9')
                return false;
        return from < to;
    };
    const size_t first = text[0] == '-' || text[0] == '+' ? 1 : 0;
    return at > first && at - first <= 3 && text[first] != '0' && digits(first, at) &&
           text.size() - at - 1 == 3 && digits(at + 1, text.size());
}

enum class CellRead
{
    Empty,
    Number,
    // Read loosely: the number the cell begins with, with more after it, or
    // no value where its number cannot be held.
    Loose,
    // No number at all: no value.
    Text,
    Fault,
};

template <typename Char>
bool IsDigit(Char c)
{
    return c >= '0' && c <= '9';
}

// Where the number a cell begins with ends: a sign, digits, marks and
// blanks between them, and a power of ten.
template <typename Char>
const Char* NumberEnd(const Char* p, const Char* end)
{
    const Char* q = p;
    if (q < end && (*q == '-' || *q == '+'))
        ++q;
    while (q < end) {
        const Char c = *q;
        if (IsDigit(c) || c == '.' || c == ',' || IsBlank(c)) {
            ++q;
        } else if ((c == 'e' || c == 'E') && q > p && (IsDigit(q[-1]) || q[-1] == '.')) {
            const Char* power = q + 1;
            if (power < end && (*power == '-' || *power == '+'))
                ++power;
            if (power == end || !IsDigit(*power))
                break;
            while (power < end && IsDigit(*power))
                ++power;
            q = power;
        } else {
            break;
        }
    }
    while (q > p && IsBlank(q[-1]))
        --q;
    return q;
}

// One cell: blank, a number, or read loosely as the number it begins with
// (a cell of text has none); what its marks mean depends on its separator.
// Between commas the point is the decimal mark. Between semicolons, as
// spreadsheets write where the comma is the decimal mark, the comma is, and
// so is a point that cannot group thousands. Between tabs, or quoted, either
// is, where it cannot group thousands. A number that may be read two ways is
// a fault.
template <typename Char>
CellRead ReadRowCell(const Char* p, const Char* end, Char separator, double& x, int& decimals, RowFault& fault)
{
    while (p < end && IsBlank(*p))
        ++p;
    while (end > p && IsBlank(end[-1]))
        --end;
    bool quoted = false;
    if (end - p >= 2 && *p == '"' && end[-1] == '"') {
        quoted = true;
        ++p;
        --end;
        while (p < end && IsBlank(*p))
            ++p;
        while (end > p && IsBlank(end[-1]))
            --end;
    }
    if (p == end)
        return CellRead::Empty;
    fault = RowFault::NotNumber;
    // A quote left inside does not say where the cell ends.
    if (std::find(p, end, Char('"')) != end)
        return CellRead::Fault;
    const Char* const cellEnd = end;
    end = NumberEnd(p, end);
    if (std::find_if(p, end, [](Char c) { return IsDigit(c); }) == end) {
        x = double(DOC_NO_VALUE);
        decimals = 0;
        fault = RowFault::None;
        return CellRead::Text;
    }
    // "12 500" may be one number or two.
    if (std::find_if(p, end, [](Char c) { return IsBlank(c); }) != end)
        return CellRead::Fault;
    std::string text;
    text.reserve(size_t(end - p));
    size_t comma = std::string::npos;
    size_t point = std::string::npos;
    int commas = 0;
    int points = 0;
    for (const Char* q = p; q < end; ++q) {
        if (*q == ',') {
            comma = text.size();
            ++commas;
        } else if (*q == '.') {
            point = text.size();
            ++points;
        }
        text.push_back(char(*q));
    }
    if (commas > 0) {
        const bool commaIsMark = separator == ';' || separator == '\t' || quoted;
        if (commas > 1 || points > 0 || !commaIsMark)
            return CellRead::Fault;
        if (separator != ';' && MayGroupThousands(text, comma)) {
            fault = RowFault::EitherMark;
            return CellRead::Fault;
        }
        text[comma] = '.';
    } else if (points == 1 && separator == ';' && MayGroupThousands(text, point)) {
        fault = RowFault::EitherMark;
        return CellRead::Fault;
    }
    const char* from = text.data();
    const char* to = from + text.size();
    if (from < to && *from == '+' && to - from > 1 && from[1] != '-')
        ++from;
    const std::from_chars_result done = std::from_chars(from, to, x, std::chars_format::general);
    if (done.ptr != to || (done.ec != std::errc() && done.ec != std::errc::result_out_of_range))
        return CellRead::Fault;
    decimals = CellDecimals(from, to);
    fault = RowFault::None;
    // Beyond a float's range it holds no value.
    if (done.ec != std::errc() || !std::isfinite(float(x))) {
        x = double(DOC_NO_VALUE);
        return CellRead::Loose;
    }
    return end == cellEnd ? CellRead::Number : CellRead::Loose;
}

} // namespace

// A header line is parted by semicolons where its key ends at one, as a
// spreadsheet saves it where the comma is the decimal mark
// ("%%Interval;0,5"): its numbers are read as a row's cells between
// semicolons are, and the line is given in the form the keys are read in.
CdocFile::HeaderParting CdocFile::HeaderInCommas(const wxString& line, wxString& out)
{
    const wchar_t* text = line.wc_str();
    const size_t length = line.length();
    auto fieldEnd = [&](size_t from, bool orComma) {
        bool quoted = false;
        for (; from < length; ++from) {
            const wchar_t c = text[from];
            if (c == L'"')
                quoted = !quoted;
            else if (!quoted && (c == L';' || (orComma && c == L',')))
                break;
        }
        return from;
    };
    const size_t at = fieldEnd(0, true);
    if (at == length || text[at] != L';')
        return HeaderParting::Commas;
    const wxString key = line.Left(at);
    // The fields after the key that are numbers; the rest of the line is text.
    int numbers = 0;
    int fields = 0;
    if (docSameName(key, "%%DataSize"))
        numbers = fields = 2;
    else if (docSameName(key, "%%MaxMin"))
        numbers = fields = 3;
    else if (docSameName(key, "%%Interval") || docSameName(key, "%%FieldName") ||
             docSameName(key, "%%FieldUnits") || docSameName(key, "%%FieldDescription"))
        numbers = fields = 1;
    else if (docSameName(key, "%%Identifier"))
        fields = 1;
    out = key;
    size_t pos = at + 1;
    for (int i = 0; i < fields; ++i) {
        const size_t end = fieldEnd(pos, false);
        wxString field = line.Mid(pos, end - pos);
        pos = end < length ? end + 1 : length;
        if (i < numbers) {
            double x = 0.0;
            int decimals = 0;
            RowFault fault = RowFault::None;
            const wchar_t* begin = field.wc_str();
            if (ReadRowCell(begin, begin + field.length(), L';', x, decimals, fault) != CellRead::Number)
                return HeaderParting::Unsure;
            field.Replace("\"", wxString());
            field.Replace(",", ".");
            field.Trim(true).Trim(false);
        }
        out += "," + field;
    }
    // A spreadsheet fills its lines out with empty cells.
    wxString rest = line.Mid(pos);
    while (rest.EndsWith(";"))
        rest.RemoveLast();
    if (pos < length)
        out += "," + rest;
    return HeaderParting::Semicolons;
}

namespace {

// Any row. Cells beyond the channels are looked at only where the header
// gave no more columns than there are channels: a cell there means the row
// was not parted as the header says.
template <typename Char>
bool ReadGeneralRow(const Char* p, const Char* end, int count, bool checkBeyond, CrowCells& cells)
{
    // Blanks after the last cell part nothing: "1.5,2\t" is parted by its comma.
    const Char* last = end;
    while (last > p && IsBlank(last[-1]))
        --last;
    const Char separator = RowSeparator(p, last);
    cells.loose = false;
    cells.note = false;
    for (int i = 0; p < end || i < count; ++i) {
        if (i >= count && !checkBeyond)
            break;
        const Char* cellEnd = CellEnd(p, end, separator);
        double x = 0.0;
        int decimals = 0;
        RowFault fault = RowFault::None;
        const CellRead read = ReadRowCell(p, cellEnd, separator, x, decimals, fault);
        // Text past the header's columns is a note beside the readings.
        const bool note = i >= count && read == CellRead::Text;
        if (read == CellRead::Fault || (i >= count && read != CellRead::Empty && !note)) {
            cells.fault = i >= count ? RowFault::TooManyCells : fault;
            // The message puts the cell between quotes of its own.
            cells.badCell = wxString(p, size_t(cellEnd - p));
            cells.badCell.Replace("\"", wxString());
            cells.badCell.Trim(true).Trim(false);
            return false;
        }
        if (i < count) {
            cells.value[i] = read == CellRead::Empty ? DOC_NO_VALUE : docFiniteOrNoValue(x);
            cells.decimals[i] = decimals;
        }
        cells.loose = cells.loose || (!note && (read == CellRead::Loose || read == CellRead::Text));
        cells.note = cells.note || note;
        p = cellEnd < end ? cellEnd + 1 : end;
    }
    return true;
}

// A row of ASCII: the number reader finds where a plain cell ends, so that
// the common row is gone through once; any other is read as a general row.
bool ReadAsciiRow(const char* row, const char* end, int count, bool checkBeyond, bool noteDecimals,
                  CrowCells& cells)
{
    const char* p = row;
    cells.loose = false;
    cells.note = false;
    for (int i = 0; i < count; ++i) {
        float value = DOC_NO_VALUE;
        const char* cellEnd = p;
        double x = 0.0;
        if (ReadShortCell(cellEnd, end, x)) {
            value = docFiniteOrNoValue(x);
        } else if (p < end && IsPlainStart(*p)) {
            // An infinity or a not-a-number is told of by the general reader.
            const std::from_chars_result done = std::from_chars(p, end, x, std::chars_format::fixed);
            if (done.ec == std::errc() && std::isfinite(x) && (done.ptr == end || *done.ptr == ',') &&
                done.ptr - p < kPlainCell) {
                value = docFiniteOrNoValue(x);
                cellEnd = done.ptr;
            }
        }
        if (cellEnd == p && p < end && *p != ',')
            return ReadGeneralRow(row, end, count, checkBeyond, cells);
        cells.value[i] = value;
        cells.decimals[i] = noteDecimals && cellEnd != p ? CellDecimals(p, cellEnd) : 0;
        p = cellEnd < end ? cellEnd + 1 : end;
    }
    if (p < end)
        return ReadGeneralRow(row, end, count, checkBeyond, cells);
    return true;
}

void StoreRow(CdocField* const* columns, int count, int record, const CrowCells& cells, const CcellPlaces* places)
{
    for (int i = 0; i < count; ++i) {
        StoreCell(*columns[i], record, cells.value[i]);
        NotePlaces(places, i, cells.value[i], cells.decimals[i]);
    }
}

} // namespace

bool CdocFile::ReadAsciiLine(const char*& text, size_t& /*length*/, wxString& line)
{
    text = nullptr;
    return ReadLine(line);
}

bool CdocFile::ReadRows(CdocDoc& doc, wxString& line)
{
    CdocData& data = doc.m_data;
    CdocFieldV& fields = data.m_fields;
    const int records = std::clamp(data.m_records, 0, DOC_MAX_SAMPLES);
    const int count = std::min(fields.GetCount(), int(DOC_MAX_FIELDS));
    CdocField* columns[DOC_MAX_FIELDS] = {};
    for (int i = 0; i < count; ++i)
        columns[i] = fields.GetAt(i);
    m_cellPlaces.fill(-1);
    m_cellFewestPlaces.fill(INT_MAX);
    m_cellsAsWritten.fill(true);
    const CcellPlaces imported{m_cellPlaces.data(), m_cellFewestPlaces.data(), m_rangePlaces.data(),
                               m_cellsAsWritten.data()};
    const bool import = m_format == DOC_FORMAT_OBD || m_format == DOC_FORMAT_SID;
    const CcellPlaces* places = import ? &imported : nullptr;
    // Cells beyond the channels are looked at where the header's columns
    // are all channels.
    const bool checkBeyond = m_fileColumns <= long(count);
    CrowCells cells;
    m_rowsKept = 0;
    m_rowsInFile = 0;
    m_looseLines.clear();
    m_looseLineCount = 0;
    m_looseCells = false;
    m_notesLeftOut = false;
    // The next line that is not blank; false at the end of the input. A row
    // of ASCII is read from its bytes; any other from its text.
    const char* text = nullptr;
    size_t length = 0;
    auto nextRow = [&](int& blankLines) {
        while (ReadAsciiLine(text, length, line)) {
            ++m_lineNumber;
            if (text ? length != 0 : !line.empty())
                return true;
            ++blankLines;
        }
        return false;
    };
    auto readRow = [&]() {
        const bool read = text ? ReadAsciiRow(text, text + length, count, checkBeyond, places != nullptr, cells)
                               : ReadGeneralRow(line.wc_str(), line.wc_str() + line.length(), count, checkBeyond,
                                                cells);
        if (!read) {
            m_failure = Failure::BadRow;
            m_failedLineNumber = m_lineNumber;
            m_failedLine = text ? wxString::FromAscii(text, length) : line;
            m_rowFault = cells.fault;
            m_failedCell = cells.badCell;
        }
        return read;
    };
    // The blank lines before each row, and after the last.
    std::vector<int> blanks;
    int pending = m_blanksBeforeRow;
    int r = 0;
    for (; r < records; ++r) {
        text = nullptr;
        if ((r > 0 || !m_haveRow) && !nextRow(pending))
            break;
        blanks.push_back(pending);
        pending = 0;
        if (!readRow())
            return false;
        StoreRow(columns, count, r, cells, places);
        if (cells.loose || cells.note) {
            if (m_looseLines.size() < kLooseLinesShown)
                m_looseLines.push_back(m_lineNumber);
            ++m_looseLineCount;
            m_looseCells = m_looseCells || cells.loose;
            m_notesLeftOut = m_notesLeftOut || cells.note;
        }
    }
    m_rowsKept = r;
    m_rowsInFile = r;
    if (r == records) {
        // Rows past what a channel holds are not kept, but a row that does
        // not read refuses the file all the same, and the user is told how
        // many there were.
        int ignored = 0;
        text = nullptr;
        while (m_rowsInFile < m_fileRecords && nextRow(ignored)) {
            if (!readRow())
                return false;
            ++m_rowsInFile;
        }
        return true;
    }
    if (r == records)
        return true;
    // Rows fall short: the blank lines are rows of empty cells, as a file of
    // one column writes its empty cells, when with them the rows are all
    // there. Otherwise blank lines only part rows, and the file ends early.
    long lines = long(r) + pending;
    for (const int n : blanks)
        lines += n;
    if (lines < records) {
        m_failure = Failure::TooFewRows;
        m_rowsRead = r;
        m_rowsPromised = m_fileRecords;
        return false;
    }
    std::vector<int> at(blanks.size());
    int skipped = 0;
    for (size_t k = 0; k < blanks.size(); ++k) {
        skipped += blanks[k];
        at[k] = int(k) + skipped;
    }
    // From the last row back, each moves down to its line's place (no lower
    // than it was), leaving no value behind; a row past the count is dropped.
    for (int k = r - 1; k >= 0; --k) {
        const int to = at[size_t(k)];
        if (to == k)
            continue;
        for (int i = 0; i < count; ++i) {
            CdocField& field = *columns[i];
            if (to < records) {
                field.m_samples[to] = field.m_samples[k];
                field.m_unsmoothed[to] = field.m_unsmoothed[k];
            }
            field.m_samples[k] = DOC_NO_VALUE;
            field.m_unsmoothed[k] = DOC_NO_VALUE;
        }
    }
    return true;
}

// The common cell is read here; its value is the one the general reader
// gives, whatever the locale.
float docReadCell(const wchar_t* cell, size_t length)
{
    float value = DOC_NO_VALUE;
    if (IsPlainCell(cell, length)) {
        char narrow[24];
        for (size_t i = 0; i < length; ++i)
            narrow[i] = char(cell[i]);
        if (ReadPlainCell(narrow, length, value))
            return value;
    }
    return ReadOtherCell(wxString(cell, length));
}

float docReadCell(const char* cell, size_t length)
{
    const char* end = cell + length;
    const char* at = cell;
    double x = 0.0;
    if (ReadShortCell(at, end, x) && at == end)
        return docFiniteOrNoValue(x);
    float value = DOC_NO_VALUE;
    if (IsPlainCell(cell, length) && ReadPlainCell(cell, length, value))
        return value;
    return ReadOtherCell(wxString::FromAscii(cell, length));
}

// The most places a file's channel shows: beyond seven as far as a float of
// its largest value holds them, so that small readings written at 8 places
// (0.00001234 A) are not shown as their neighbours.
static int MostPlacesRead(const CdocField& field, int records)
{
    float largest = 0.0f;
    for (int r = 0; r < std::clamp(records, 0, DOC_MAX_SAMPLES); ++r)
        if (!docIsNoValue(field.m_samples[r]))
            largest = std::max(largest, std::fabs(field.m_samples[r]));
    return std::clamp(docGetPlacesHeld(largest), kDocMostPlaces, kDocTextMostPlaces);
}

// The places the file gave a channel are the ones it was shown with: a
// timing result at 5 places stays at 5 whatever the digits of its samples.
void CdocFile::KeepGivenPlaces(CdocData& data)
{
    for (int i = 0; i < m_columnCount; ++i) {
        const int given = m_givenPlaces[size_t(i)];
        CdocField* field = given >= 0 ? data.m_fields.Find(m_columns[i]) : nullptr;
        if (!field)
            continue;
        // A small unit's conversion shows more than the usual places. A map
        // the file left to its floats counts its readings' places from the
        // places shown, so it is judged at the places given.
        const int read = field->m_places;
        field->m_places = given;
        const CdocReadingMap map = field->GetReadingMap();
        const bool converted = map.gain != 1.0 || map.offset != 0.0;
        if (given > MostPlacesRead(*field, data.m_records) && !(converted && given <= docMapPlaces(map)))
            field->m_places = read;
    }
}

void CdocFile::TakeMarkerColumn(CdocData& data)
{
    CdocFieldKey key;
    const int count = data.m_fields.GetCount();
    const bool own = m_format == DOC_FORMAT_OWN || m_format == DOC_FORMAT_TEMPLATE;
    if (own && m_stateColumns > 0) {
        // Only the column the writer added after the channels is the marker
        // column: a channel of the user's named "Marker" stays a channel.
        if (count != m_stateColumns + 1 || !data.m_fields.FindMarker(key, count - 1))
            return;
    } else if (!data.m_fields.FindMarker(key, 0)) {
        return;
    }
    const int records = std::clamp(data.m_records, 0, DOC_MAX_SAMPLES);
    for (int r = 0; r < records; ++r) {
        const float x = key.m_field->m_samples[r];
        if (!docIsNoValue(x) && x != 0.0f)
            data.m_marks[size_t(r)] = 1;
    }
    data.RemoveField(key);
}

// An imported channel shows the digits its file carried. The range line
// sets the axis, not the places: only where it was written the way an export
// writes it are its places the channel's, so that an export opened again
// shows as before. An export writes the range with the channel's places and
// each number with those places where it reads back so, else with the
// fewest more that do: readings a sensor gave need differing numbers of
// decimals. Older ones wrote every number with one decimal more. A range
// written by hand with fewer decimals than numbers that all have the same
// leaves the places to the numbers.
void CdocFile::TakeImportedPlaces(CdocData& data)
{
    for (int i = 0; i < m_columnCount; ++i) {
        const size_t column = size_t(i);
        CdocField* field = m_cellPlaces[column] >= 0 ? data.m_fields.Find(m_columns[i]) : nullptr;
        if (!field)
            continue;
        const int range = m_rangePlaces[column];
        const int fewest = m_cellFewestPlaces[column];
        const bool written = m_cellsAsWritten[column] && (fewest == range || m_cellPlaces[column] > fewest);
        const bool exported = range >= 0 && (fewest == range + 1 || (fewest >= range && written));
        // A range line at places that show its values with fewer than two
        // figures was not written at the channel's places: 0.0000123 and
        // 0.0000124 under a range at five places would both show 0.00001.
        const double size = docMeanSize(field->m_samples, std::clamp(data.m_records, 0, DOC_MAX_SAMPLES));
        const bool showsFigures = docPlacesForFigures(size, range, kDocMostPlaces) == range;
        field->m_places = exported && showsFigures ? range
                                                   : std::min(m_cellPlaces[column], MostPlacesRead(*field, data.m_records));
    }
}

bool CdocFile::ReadDocKey(CdocDoc& doc, const wxString& key, wxString value)
{
    if (docSameName(key, "Title")) {
        doc.m_title = value;
        return true;
    }
    long n = 0;
    const bool known = docSameName(key, "Platform") || docSameName(key, "Version") ||
                       docSameName(key, "Activity") || docSameName(key, "Overlay") ||
                       docSameName(key, "Colours") || docSameName(key, "ViewTitle") ||
                       docSameName(key, "ViewTable") || docSameName(key, "ViewGauge") ||
                       docSameName(key, "ViewDigits") || docSameName(key, "ViewTimeAndDate") ||
                       docSameName(key, "GraphTimeAndDate");
    if (!known)
        return true; // written only
    if (!docReadLongField(n, value))
        return false;
    if (docSameName(key, "Platform"))
        doc.m_filePlatform = int(std::clamp(n, long(INT_MIN), long(INT_MAX)));
    else if (docSameName(key, "Version"))
        doc.m_fileVersion = int(std::clamp(n, long(INT_MIN), long(INT_MAX)));
    else if (docSameName(key, "Activity")) {
        if (n >= ACTIVITY_AUTOLOG && n <= ACTIVITY_SCOPE)
            doc.SetActivity(int(n));
    } else if (docSameName(key, "Overlay"))
        doc.m_overlay = n != 0;
    else if (docSameName(key, "Colours"))
        doc.m_colours = int(std::clamp(n, long(INT_MIN), long(INT_MAX)));
    else if (docSameName(key, "ViewTitle"))
        doc.m_viewTitle = n != 0;
    else if (docSameName(key, "ViewTable"))
        doc.m_viewTable = n != 0;
    else if (docSameName(key, "ViewGauge"))
        doc.m_viewGauge = n != 0;
    else if (docSameName(key, "ViewDigits"))
        doc.m_viewDigits = n != 0;
    else if (docSameName(key, "ViewTimeAndDate"))
        doc.m_viewTimeAndDate = n != 0;
    else if (docSameName(key, "GraphTimeAndDate"))
        doc.m_graphTimeAndDate = n != 0;
    if (doc.m_fileVersion <= 5) {
        doc.m_colours = 0;
        doc.m_graphTimeAndDate = false;
    } else if (doc.m_fileVersion == 6) {
        doc.m_graphTimeAndDate = false;
    }
    return true;
}

bool docSplitField(wxString& field, wxString& line)
{
    size_t pos = 0;
    docFieldAt(field, line, pos);
    line.erase(0, pos);
    return true;
}

void docFieldAt(wxString& field, const wxString& line, size_t& pos)
{
    const size_t length = line.length();
    if (pos >= length) {
        field.clear();
        pos = length;
        return;
    }
    const wchar_t* text = line.wc_str();
    int quotes = 0;
    for (size_t i = pos; i < length; ++i) {
        const wchar_t c = text[i];
        if (c == L'"') {
            ++quotes;
        } else if (c == L',' && quotes % 2 == 0) {
            field.assign(text + pos, i - pos);
            pos = i + 1;
            return;
        }
    }
    field.assign(text + pos, length - pos);
    pos = length;
}

bool docNextField(wxString& field, wxString& line)
{
    return docSplitField(field, line);
}

bool docReadLongField(long& value, wxString& line)
{
    wxString field;
    docSplitField(field, line);
    field.Trim(false);
    return field.ToLong(&value, 10);
}

bool docReadNumberField(double& value, wxString& line)
{
    wxString field;
    docSplitField(field, line);
    return gumStringToDouble(field, &value);
}
