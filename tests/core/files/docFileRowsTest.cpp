#include "common/gumHelpers.h"
#include "core/data/dataTestSupport.h"
#include "files/gumFile.h"
#include "support/testEnvironment.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

// Rows of plain ASCII are read straight from the file's bytes: each cell has
// the value the general number reader gives its text.

namespace {

float General(const std::string& cell)
{
    double x = double(DOC_NO_VALUE);
    gumStringToDouble(wxString(cell), &x);
    return docFiniteOrNoValue(x);
}

// Equal, a negative zero only to a negative zero.
bool Same(float a, float b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

const char* const kCells[] = {
    "1.5", "-0.25", ".5", "5.", "-0", "-0.000", "0.1", "0.3", "123.456", "00012.500", "20.995",
    "9007199254740992",          // the largest whole number read exactly
    "9007199254740993",          // one more
    "1234567890123456789",       // nineteen digits
    "12345678901234567890",      // twenty
    "0.0000000000000000000001",  // twenty-two decimals
    "0.00000000000000000000001", // twenty-three
    "12345678901234567890123", "340282346638528859811704183484516925440", "-340282366920938463463374607431768211456",
    "-", ".", "1.2.3", "12abc", " 7", "7 ", "+3", "1e3", "1e999", "0x10", "inf", "-inf", "nan", "-nan", "x", "3-4",
    "123456789012345678901234567890"};

// Of those, the cells that are not wholly a number.
const std::string kNotNumbers[] = {"-", ".", "1.2.3", "12abc", "0x10", "x", "3-4"};

class FileRows : public testing::Test
{
protected:
    FileRows() { m_res.LoadStrings(); }

    CgumResCore m_res;
    CappOptions m_options;
};

} // namespace

TEST_F(FileRows, ACellReadsAsTheNumberReaderGivesIt)
{
    // Numbers as the files hold them, floats with up to six decimals; and
    // the exact halfway points between two neighbouring floats, which a
    // reading a bit off would round to the wrong one of the two.
    std::vector<std::string> cells(std::begin(kCells), std::end(kCells));
    std::mt19937 random(48);
    std::uniform_int_distribution<uint32_t> bits;
    char text[64];
    while (cells.size() < 40000) {
        const uint32_t b = bits(random);
        float f = float(int32_t(b)) / float(1u << (b % 24));
        if (cells.size() % 2 == 0) {
            const int places = int(b % 7);
            cells.emplace_back(text,
                               std::to_chars(text, text + sizeof text, double(f), std::chars_format::fixed, places).ptr);
            continue;
        }
        const double half = (double(f) + double(std::nextafter(f, HUGE_VALF))) / 2.0;
        std::string cell(text, std::to_chars(text, text + sizeof text, half, std::chars_format::fixed, 22).ptr);
        cell.erase(cell.find_last_not_of('0') + 1);
        cells.push_back(cell);
    }
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        qvtest::ScopedLocale scoped(locale);
        ASSERT_TRUE(scoped.Ok()) << "the test command installs " << locale;
        for (const std::string& cell : cells) {
            const float general = General(cell);
            EXPECT_TRUE(Same(docReadCell(cell.data(), cell.size()), general)) << locale << " " << cell;
        }
    }
}

// The same cells in a file: first and last in their rows, and cut short;
// the rows read from their bytes give the same samples as the cells. (Rows
// read from their text are in the table of rows below.)
TEST_F(FileRows, RowsReadFromTheirBytesAsFromTheirText)
{
    std::vector<std::string> rows;
    std::vector<std::pair<float, float>> expected;
    for (const char* cell : kCells) {
        // A cell that is not wholly a number makes its row unreadable (below).
        if (std::find(std::begin(kNotNumbers), std::end(kNotNumbers), std::string(cell)) != std::end(kNotNumbers))
            continue;
        rows.push_back(std::string(cell) + ",7");
        expected.emplace_back(General(cell), 7.0f);
        rows.push_back(std::string("-1,") + cell);
        expected.emplace_back(-1.0f, General(cell));
    }
    rows.push_back("5");
    expected.emplace_back(5.0f, DOC_NO_VALUE);
    rows.push_back(",5");
    expected.emplace_back(DOC_NO_VALUE, 5.0f);
    rows.push_back("1,2,,");
    expected.emplace_back(1.0f, 2.0f);

    std::string bytes = "%%Identifier,QVD\r\n%%DataSize," + std::to_string(rows.size() + 1) + ",2\r\n0.5,0.25\r\n";
    for (const std::string& row : rows)
        bytes += row + "\r\n\r\n";
    CdocDoc doc;
    CgumFile file;
    ASSERT_TRUE(file.ReadBytes(bytes.data(), bytes.size(), doc));
    ASSERT_EQ(doc.m_data.m_fields.GetCount(), 2);
    const CdocField& first = *doc.m_data.m_fields.GetAt(0);
    const CdocField& second = *doc.m_data.m_fields.GetAt(1);
    EXPECT_EQ(first.m_samples[0], 0.5f);
    EXPECT_EQ(second.m_samples[0], 0.25f);
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_TRUE(Same(first.m_samples[r + 1], expected[r].first)) << rows[r];
        EXPECT_TRUE(Same(second.m_samples[r + 1], expected[r].second)) << rows[r];
        EXPECT_TRUE(Same(first.m_unsmoothed[r + 1], expected[r].first)) << rows[r];
    }
    EXPECT_EQ(first.m_dataRange.m_min, -1.0f);
}

// A value just under a half of its shown places is shown rounded down; with
// one decimal more it would be written as the half itself (221.47 as 221.5),
// which shows rounded up. Saved and opened, every value shows as before, and
// a value whose shown places already read back as it is written with no more.
TEST_F(FileRows, ASavedValueShowsAsBeforeOnceOpened)
{
    const int kPlaces = 5; // 0 to 4 places, one channel each
    std::vector<float> values = {1.5f, 221.47f, 220.47f};
    for (int places = 0; places < kPlaces; ++places) {
        const double step = std::pow(10.0, -places);
        for (const double whole : {221.0, 220.0, 0.0, 7.0, -1.0, -221.0, 1234.0, 65535.0}) {
            const double half = (whole + 0.5) * step;
            for (const double off : {-0.05, -0.049, -0.03, -0.01, -0.001, 0.0, 0.001, 0.01, 0.049})
                values.push_back(float(half + off * step));
            float below = float(half);
            float above = below;
            for (int n = 0; n < 3; ++n) {
                below = std::nextafter(below, -HUGE_VALF);
                above = std::nextafter(above, HUGE_VALF);
                values.push_back(below);
                values.push_back(above);
            }
        }
    }
    const int records = int(values.size());
    ASSERT_LE(records, DOC_MAX_SAMPLES);

    CdocDoc doc;
    CdocData& data = doc.m_data;
    data.m_maxRecords = DOC_MAX_SAMPLES;
    ASSERT_TRUE(data.AddFields(kPlaces));
    for (int f = 0; f < kPlaces; ++f) {
        CdocField& field = *data.m_fields.GetAt(f);
        field.InitManual();
        field.m_name = wxString::Format("P%d", f);
        field.m_places = f;
        for (int r = 0; r < records; ++r)
            field.m_samples[r] = field.m_unsmoothed[r] = values[size_t(r)];
    }
    data.SetRecords(records);

    CgumFile writer;
    ASSERT_TRUE(writer.WriteText(doc, DOC_FORMAT_OWN));
    const std::string& bytes = writer.GetText();
    // The places shown wherever that reads back as the value: 1.5 at 2
    // places is 1.50; 221.47 and 220.47 at 0 and 1 places need two.
    for (const char* row : {"\r\n1.5,1.5,1.50,1.500,1.5000\r\n",
                            "\r\n221.47,221.47,221.47,221.470,221.4700\r\n",
                            "\r\n220.47,220.47,220.47,220.470,220.4700\r\n"})
        EXPECT_NE(bytes.find(row), std::string::npos) << row;

    CdocDoc back;
    CgumFile reader;
    ASSERT_TRUE(reader.ReadBytes(bytes.data(), bytes.size(), back));
    ASSERT_EQ(back.m_data.m_fields.GetCount(), kPlaces);
    ASSERT_EQ(back.m_data.m_records, records);
    for (int f = 0; f < kPlaces; ++f) {
        const CdocField& before = *data.m_fields.GetAt(f);
        const CdocField& after = *back.m_data.m_fields.GetAt(f);
        ASSERT_EQ(after.m_places, f);
        for (int r = 0; r < records; ++r)
            EXPECT_EQ(after.GetDisplayText(-1, after.m_samples[r]).ToStdString(),
                      before.GetDisplayText(-1, before.m_samples[r]).ToStdString())
                << f << " places, " << double(values[size_t(r)]);
    }
}

// A sensor's value just beyond its calibrated range is shown as the range's
// mark ("> 100"); rounded to one decimal more it would be the limit itself.
TEST_F(FileRows, AValueBeyondASensorsRangeStaysBeyondIt)
{
    const float values[] = {100.04f, 100.0f, 100.06f, -0.04f, 0.0f, -0.06f, 50.3f};
    const int records = int(std::size(values));
    CdocDoc doc;
    CdocData& data = doc.m_data;
    data.m_maxRecords = DOC_MAX_SAMPLES;
    ASSERT_TRUE(data.AddFields(1));
    CdocField& field = *data.m_fields.GetAt(0);
    field.InitManual();
    field.m_content = CONTENT_STORED_SENSOR;
    field.m_name = "Light";
    field.m_places = 0;
    field.m_cal = field.m_def = field.m_now = CxhwMinMax(100.0f, 0.0f);
    for (int r = 0; r < records; ++r)
        field.m_samples[r] = field.m_unsmoothed[r] = values[r];
    data.SetRecords(records);

    CgumFile writer;
    ASSERT_TRUE(writer.WriteText(doc, DOC_FORMAT_OWN));
    CdocDoc back;
    CgumFile reader;
    ASSERT_TRUE(reader.ReadBytes(writer.GetText().data(), writer.GetText().size(), back));
    ASSERT_EQ(back.m_data.m_fields.GetCount(), 1);
    const CdocField& after = *back.m_data.m_fields.GetAt(0);
    ASSERT_EQ(after.m_content, CONTENT_STORED_SENSOR);
    EXPECT_EQ(field.GetDisplayText(-1, values[0]), "> 100");
    for (int r = 0; r < records; ++r)
        EXPECT_EQ(after.GetDisplayText(-1, after.m_samples[r]).ToStdString(),
                  field.GetDisplayText(-1, values[r]).ToStdString())
            << double(values[r]);
}

namespace {

// Reads lines as text, never as bytes: the way of a row that is not ASCII.
class CtextLines : public CdocFile
{
public:
    explicit CtextLines(const std::string& bytes)
    {
        size_t at = 0;
        while (at < bytes.size()) {
            const size_t end = bytes.find("\r\n", at);
            m_lines.push_back(wxString::FromUTF8(bytes.substr(at, end - at)));
            at = end == std::string::npos ? bytes.size() : end + 2;
        }
    }
    void WriteLine(const wxString&) override {}
    void WriteChars(const wchar_t*) override {}
    bool ReadLine(wxString& line) override
    {
        if (m_next >= m_lines.size())
            return false;
        line = m_lines[m_next++];
        return true;
    }

private:
    std::vector<wxString> m_lines;
    size_t m_next = 0;
};

} // namespace

// Rows as spreadsheets write them where the comma is the decimal mark, with
// tabs, with quotes: each reads as the numbers it holds where that is sure;
// a cell of text, or of a number and more, reads as the number it begins
// with, if any, and the lines that held such cells are told once. A number
// that may be read two ways fails the read, names the line and keeps nothing
// of the file. Rows past what a channel holds are read all the same and told.
TEST_F(FileRows, RowsReadAsTheirNumbersOrTheLineIsNamed)
{
    using Fault = CdocFile::RowFault;
    const float none = DOC_NO_VALUE;
    struct Case
    {
        const char* row; // row 'at' of 'rows'; every other row r is "r,r+1"
        float time;
        float volts;
        Fault fault; // None: the row reads as time and volts
        const char* told;
        const char* notice = ""; // what the read says it left out or read loosely
        int rows = 3;
        int at = 1;
        const char* header = nullptr; // the size and channel lines, when not of 'rows' rows and two channels
    };
    const std::string notes = "%%DataSize,3,3\r\n%%FieldName,1,Time\r\n%%FieldName,2,Voltage\r\n%%FieldUnits,2,V\r\n"
                              "%%FieldName,3,Notes\r\n";
    // As a spreadsheet saves it where the comma is the decimal mark.
    const std::string semicolons = "%%Identifier;SID;;\r\n%%DataSize;3;2;;\r\n%%FieldName;1;Time;;\r\n%%FieldUnits;1;s;;\r\n"
                                   "%%FieldName;2;Voltage;;\r\n%%MaxMin;2;10,5;-0,5\r\n%%Interval;1,0;;\r\n";
    const char* loose = "Line 9 holds cells that are not wholly numbers.";
    const char* note = "Line 9 holds cells that are not wholly numbers.\nText past the header's columns, as a note "
                       "beside the readings, was left out.";
    const Case cases[] = {
        {"1;1,25", 1.0f, 1.25f, Fault::None, ""},
        {"1;1.25", 1.0f, 1.25f, Fault::None, ""},
        {"1\t1.25", 1.0f, 1.25f, Fault::None, ""},
        {"1\t1,25", 1.0f, 1.25f, Fault::None, ""},
        {"1,\"1,25\"", 1.0f, 1.25f, Fault::None, ""},
        {"1,\"1.25\"", 1.0f, 1.25f, Fault::None, ""},
        {"\"1\";\"1,25\"", 1.0f, 1.25f, Fault::None, ""},
        {"-0,5;-1,250", -0.5f, -1.25f, Fault::None, ""}, // semicolons: the comma is the decimal mark
        {"1\t0,250", 1.0f, 0.25f, Fault::None, ""},      // no thousands begin with 0
        {" 1 ; 1,25 ", 1.0f, 1.25f, Fault::None, ""},
        {"+1,1e1", 1.0f, 10.0f, Fault::None, ""},
        // Empty cells are channels without a reading in that row.
        {"1;", 1.0f, none, Fault::None, ""},
        {";1,25", none, 1.25f, Fault::None, ""},
        {"1,", 1.0f, none, Fault::None, ""},
        {",1.5", none, 1.5f, Fault::None, ""},
        {"1", 1.0f, none, Fault::None, ""},
        {"1\t\t", 1.0f, none, Fault::None, ""},
        {"\t1.25", none, 1.25f, Fault::None, ""},
        {"1,1.25\t", 1.0f, 1.25f, Fault::None, ""}, // a blank at the end parts nothing
        {"1,\"\"", 1.0f, none, Fault::None, ""},
        {"1,2.5,,", 1.0f, 2.5f, Fault::None, ""},
        // Not wholly numbers: the number a cell begins with, or none.
        {"1,1a", 1.0f, 1.0f, Fault::None, "", loose},
        {"1,abc", 1.0f, none, Fault::None, "", loose},
        {"1,n/a", 1.0f, none, Fault::None, "", loose},
        {"1,-", 1.0f, none, Fault::None, "", loose},
        {"1,1.25 C", 1.0f, 1.25f, Fault::None, "", loose},
        {"1;1,25 C", 1.0f, 1.25f, Fault::None, "", loose},
        {"1\t\"2,5 V\"", 1.0f, 2.5f, Fault::None, "", loose},
        {"1,2.5e-1V", 1.0f, 0.25f, Fault::None, "", loose},
        {"1,2\xc2\xb0", 1.0f, 2.0f, Fault::None, "", loose},
        {"1,nan", 1.0f, none, Fault::None, "", loose},
        {"1,inf", 1.0f, none, Fault::None, "", loose},
        {"1,-inf", 1.0f, none, Fault::None, "", loose},
        {"inf,-nan", none, none, Fault::None, "", loose},
        {"1,1e999", 1.0f, none, Fault::None, "", loose},
        {"1,1e39", 1.0f, none, Fault::None, "", loose},
        {"1,1.25,pupil moved the sensor", 1.0f, 1.25f, Fault::None, "", loose, 3, 1, notes.c_str()},
        // A note past the columns is told as left out, and only it.
        {"1,1.25,pupil moved the sensor", 1.0f, 1.25f, Fault::None, "", note},
        {"1,1.25 V,lid open", 1.0f, 1.25f, Fault::None, "",
         "Line 9 holds cells that are not wholly numbers.\nEach in the header's columns was read as the number it "
         "begins with (\"1.25 C\" as 1.25); one without a number, such as \"n/a\" or \"nan\", or with one too "
         "large to hold, was left empty. Text past the header's columns, as a note beside the readings, was left "
         "out."},
        // Rows past what a channel holds are read, and told.
        {"1,2", 1.0f, 2.0f, Fault::None, "", "Only the first 20001 of its 100000 rows of readings were kept",
         100000},
        {"1,2", 1.0f, 2.0f, Fault::None, "", "Only the first 20001 of its 20002 rows", 20002},
        {"1,2", 1.0f, 2.0f, Fault::None, "", "", 20001},
        // A header parted by semicolons.
        {"1;1,25", 1.0f, 1.25f, Fault::None, "", "", 3, 1, semicolons.c_str()},
        // Not sure.
        {"1,1,25", 0, 0, Fault::TooManyCells, "more readings than the 2 columns"},
        {"1;1;2", 0, 0, Fault::TooManyCells, "more readings than the 2 columns"},
        {"1,1,25 V", 0, 0, Fault::TooManyCells, "more readings than the 2 columns"},
        {"1\t1,250", 0, 0, Fault::EitherMark, "In \"1,250\" the mark"},
        {"1,\"1,250\"", 0, 0, Fault::EitherMark, "In \"1,250\" the mark"},
        {"1;1.250", 0, 0, Fault::EitherMark, "\"1.250\""},
        {"1\t1,250 g", 0, 0, Fault::EitherMark, "\"1,250 g\""},
        {"1;1.250,5", 0, 0, Fault::NotNumber, "\"1.250,5\" cannot be read as one number"},
        {"1,1.2.3", 0, 0, Fault::NotNumber, "\"1.2.3\""},
        {"1,12 5", 0, 0, Fault::NotNumber, "\"12 5\""},
        {"1,\"1,25", 0, 0, Fault::NotNumber, "\"1,25\" cannot"},
        {"1;1.250", 0, 0, Fault::EitherMark, "\"1.250\"", "", 3, 1, semicolons.c_str()},
        // A row that does not read past what a channel holds is named.
        {"1,2,3", 0, 0, Fault::TooManyCells, "more readings", "", 100000, 50000},
        {"1,1.250,5", 0, 0, Fault::TooManyCells, "more readings", "", 100000, 99999},
    };
    for (const Case& c : cases) {
        const std::string standard = "%%DataSize," + std::to_string(c.rows) +
                                     ",2\r\n%%FieldName,1,Time\r\n%%FieldUnits,1,s\r\n"
                                     "%%FieldName,2,Voltage\r\n%%FieldUnits,2,V\r\n";
        const std::string given = c.header ? c.header : standard;
        const std::string header =
            (given.rfind("%%Identifier", 0) == 0 ? given : "%%Identifier,SID\r\n" + given) + "\r\n";
        std::string bytes = header;
        for (int r = 0; r < c.rows; ++r)
            bytes += (r == c.at ? std::string(c.row) : std::to_string(r) + "," + std::to_string(r + 1)) + "\r\n";
        const int line = int(std::count(header.begin(), header.end(), '\n')) + 1 + c.at;
        for (const bool asText : {false, true}) {
            SCOPED_TRACE(std::string(c.row) + (asText ? " as text" : " as bytes") + " of " + std::to_string(c.rows));
            CdocDoc doc;
            CgumFile file;
            CtextLines lines(bytes);
            CdocFile& reader = asText ? static_cast<CdocFile&>(lines) : file;
            const bool read = asText ? lines.Read(doc) : file.ReadBytes(bytes.data(), bytes.size(), doc);
            if (c.fault != Fault::None) {
                EXPECT_FALSE(read);
                EXPECT_EQ(reader.m_failure, CdocFile::Failure::BadRow);
                EXPECT_EQ(reader.m_rowFault, c.fault);
                EXPECT_EQ(reader.m_failedLineNumber, line);
                const wxString told = reader.GetFailureText();
                EXPECT_TRUE(told.StartsWith(wxString::Format("Line %d cannot be read as readings: ", line) +
                                            wxString::FromUTF8(c.row)))
                    << told;
                EXPECT_NE(told.Find(wxString::FromUTF8(c.told)), wxNOT_FOUND) << told;
                EXPECT_EQ(told.Find("\"\""), wxNOT_FOUND) << told;
                EXPECT_EQ(doc.m_data.m_records, 0);
                EXPECT_EQ(doc.m_data.m_fields.GetCount(), 0);
                continue;
            }
            if (!read) {
                ADD_FAILURE() << reader.GetFailureText();
                continue;
            }
            const wxString notice = reader.GetNoticeText();
            if (*c.notice) {
                EXPECT_NE(notice.Find(c.notice), wxNOT_FOUND) << notice;
            } else {
                EXPECT_TRUE(notice.empty()) << notice;
            }
            const CdocFieldV& fields = doc.m_data.m_fields;
            ASSERT_EQ(doc.m_data.m_records, std::min(c.rows, int(DOC_MAX_SAMPLES)));
            ASSERT_GE(fields.GetCount(), 2);
            const CdocField* time = fields.GetAt(0);
            const CdocField* volts = fields.GetAt(1);
            ASSERT_EQ(volts->m_name, "Voltage");
            const float times[] = {0.0f, c.time, 2.0f};
            const float voltages[] = {1.0f, c.volts, 3.0f};
            for (int r = 0; r < 3; ++r) {
                EXPECT_TRUE(Same(time->m_samples[r], times[r])) << r;
                EXPECT_TRUE(Same(volts->m_samples[r], voltages[r])) << r;
            }
            const int last = doc.m_data.m_records - 1;
            EXPECT_EQ(volts->m_samples[last], float(last + 1));
            if (c.header == notes.c_str()) {
                ASSERT_EQ(fields.GetCount(), 3);
                EXPECT_EQ(fields.GetAt(2)->m_samples[1], none);
            }
            if (c.header == semicolons.c_str()) {
                EXPECT_EQ(doc.m_data.m_interval, 1.0);
                EXPECT_EQ(volts->m_cal.m_max, 10.5f);
                EXPECT_EQ(volts->m_cal.m_min, -0.5f);
            }
        }
    }
}
