#include "core/data/dataTestSupport.h"
#include "files/gumFile.h"
#include "support/testEnvironment.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <wx/mstream.h>

// Every byte a save or an export writes stays as it was: the row cells are
// the text of the plain value formatter, and whole files are compared with
// copies kept beside this test.

namespace {

std::string WriteToMemory(CdocDoc& doc, int format)
{
    wxMemoryOutputStream memory;
    CgumFile file;
    file.WriteStream(memory, doc, format);
    EXPECT_TRUE(memory.IsOk());
    const wxStreamBuffer* buffer = memory.GetOutputStreamBuffer();
    return std::string(static_cast<const char*>(buffer->GetBufferStart()), size_t(memory.GetLength()));
}

std::string WriteToDisk(CdocDoc& doc, int format)
{
    const std::string path = qvtest::MakeTempDir("saved") + "/file";
    CgumFile file;
    EXPECT_TRUE(file.WriteFile(path, doc, format));
    return qvtest::ReadFile(path);
}

// The last count lines of the text, without their line ends.
std::vector<std::string> LastLines(const std::string& text, const std::string& end, size_t count)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t next = text.find(end, at);
        if (next == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, next - at));
        at = next + end.size();
    }
    if (lines.size() > count)
        lines.erase(lines.begin(), lines.end() - std::ptrdiff_t(count));
    return lines;
}

class SavedBytes : public testing::Test
{
protected:
    SavedBytes() { m_res.LoadStrings(); }
    ~SavedBytes() override { m_options.SetUserLevel(4); }

    CgumResCore m_res;
    CappOptions m_options;
};

// The text of a float that reads back as it, with the fewest decimals from
// the given ones on.
std::string ReadingBack(float x, int decimals)
{
    char text[128];
    for (;; ++decimals) {
        char* end = std::to_chars(text, text + sizeof text, double(x), std::chars_format::fixed, decimals).ptr;
        const std::string cell(text, size_t(end - text));
        if (std::strtof(cell.c_str(), nullptr) == x || decimals > 100)
            return cell;
    }
}

// Each value in a channel of each places setting, all in one document: every
// row cell is what the plain value formatter ("%0.*f" at the places the
// channel shows) gives where that reads back as the value, else the fewest
// more decimals that do, in the own file and the exports alike.
TEST_F(SavedBytes, RowCellsAreThePlainTextOrTheFewestDecimalsThatReadBack)
{
    const float values[] = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            7.0f,
                            20001.0f,
                            16777216.0f,
                            -123456789.0f,
                            0.5f,
                            2.5f,
                            0.125f, // halfway cases
                            0.375f,
                            -0.625f,
                            1.005f,
                            0.1f,
                            -0.004f, // rounds to a negative zero
                            1e-7f,
                            -1e-7f,
                            123456.789f,
                            1e10f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            DOC_NO_VALUE,
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    const int places[] = {-1, 0, 1, 2, 3, 4, 5, 9, 20};
    const int records = int(std::size(values));
    const int channels = int(std::size(places));

    CdocDoc doc;
    CdocData& data = doc.m_data;
    ASSERT_TRUE(data.AddFields(channels));
    for (int c = 0; c < channels; ++c) {
        CdocField& field = *data.m_fields.GetAt(c);
        field.InitManual();
        field.m_name = wxString::Format("P%d", places[c]);
        field.m_places = places[c];
        for (int r = 0; r < records; ++r)
            field.SetSample(r, values[r]);
    }
    data.SetRecords(records);

    std::vector<std::string> expected;
    for (int r = 0; r < records; ++r) {
        wxString row;
        for (int c = 0; c < channels; ++c) {
            const CdocField& field = *data.m_fields.GetAt(c);
            if (c > 0)
                row += ",";
            const int shown = std::max(field.m_places, 0);
            const wxString plain = field.GetPlainValueText(shown, field.m_samples[r]);
            double back = 0.0;
            const bool readsBack = plain.empty() || (plain.ToCDouble(&back) && float(back) == field.m_samples[r]);
            row += readsBack ? plain : wxString(ReadingBack(field.m_samples[r], shown));
        }
        expected.push_back(row.ToStdString());
    }
    // Zero, negative or not, is written without a sign.
    EXPECT_EQ(expected[1].substr(0, 8), "0,0,0.0,");
    EXPECT_EQ(expected[10].substr(0, 21), "0.125,0.125,0.125,0.1");
    EXPECT_EQ(expected[16].substr(0, 20), "0.0000001,0.0000001,");
    EXPECT_EQ(expected[24], std::string(size_t(channels - 1), ','));

    const struct
    {
        int format;
        const char* end;
        const char* separator;
    } cases[] = {
        {DOC_FORMAT_OWN, "\r\n", ","},   {DOC_FORMAT_OWN_LF, "\n", ","}, {DOC_FORMAT_TEMPLATE, "\r\n", ","},
        {DOC_FORMAT_SID, "\r\n", ","},   {DOC_FORMAT_CSV, "\n", ","},    {DOC_FORMAT_TSV, "\n", "\t"},
        {DOC_FORMAT_TEXT, "\n", "\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        std::vector<std::string> rows = expected;
        for (std::string& row : rows)
            for (char& ch : row)
                if (ch == ',')
                    ch = *c.separator;
        EXPECT_EQ(LastLines(WriteToMemory(doc, c.format), c.end, size_t(records)), rows);
        EXPECT_EQ(LastLines(WriteToDisk(doc, c.format), c.end, size_t(records)), rows);
    }
}

// A document with a little of everything (marks, notes, an empty cell, a
// negative zero, names and units outside ASCII, channels of differing
// places), written in every format: the bytes are those of the files kept
// beside this test, which the program wrote before its writer was made
// faster.
TEST_F(SavedBytes, EveryFormatWritesTheKeptBytes)
{
    CdocDoc doc;
    CdocData& data = doc.m_data;
    ASSERT_TRUE(data.AddFields(4));
    const char* names[] = {"Time", "Light", "Temp \"in\"", "Force"};
    const wxString units[] = {"s", "lux", wxString::FromUTF8("°C"), "N"};
    const int places[] = {1, 0, 2, 4};
    const float samples[][4] = {
        {0.0f, 12.0f, 21.25f, -0.0f},   {0.5f, 13.0f, 21.5f, 0.00004f},    {1.0f, 14.0f, DOC_NO_VALUE, -1.5f},
        {1.5f, 1e6f, -0.125f, 3.0e9f},  {2.0f, 0.4f, 20.995f, -0.00001f}, {2.5f, 17.0f, 0.1f, 1234.56789f},
    };
    for (int f = 0; f < 4; ++f) {
        CdocField& field = *data.m_fields.GetAt(f);
        field.InitManual();
        field.m_name = names[f];
        field.m_unit = units[f];
        field.m_places = places[f];
        // The keys are written, and are taken in order by every channel the
        // process makes: fixed here, so that the test order cannot move them.
        field.m_key = 10 + f;
        for (int r = 0; r < 6; ++r)
            field.SetSample(r, samples[r][f]);
    }
    data.m_fields.GetAt(0)->m_content = CONTENT_ELAPSED_TIME;
    data.SetRecords(6);
    data.m_marks[1] = 1;
    data.m_marks[4] = 1;
    data.m_interval = 0.5;
    data.m_startTime = 93000;
    data.m_startDate = 20240305;
    data.UpdateStartDateTime();
    doc.m_title = wxString::FromUTF8("Cooling €");
    doc.m_defaultTitle = "Data 1";
    doc.m_notes = wxString::FromUTF8("first line\n\nµ and \"quotes\"\n");
    doc.m_viewTimeAndDate = true;
    m_options.SetUserLevel(4);

    const std::string kept = std::string(QV_TEST_SOURCE_DIR) + "/core/files/saved/";
    auto check = [&](const std::string& name, const std::string& bytes) {
        const std::string expected = qvtest::ReadFile(kept + name);
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_EQ(bytes, expected) << name;
    };

    const struct
    {
        int format;
        const char* name;
    } own[] = {{DOC_FORMAT_OWN, "own.qvd"}, {DOC_FORMAT_OWN_LF, "own-lf.qvd"}, {DOC_FORMAT_TEMPLATE, "template.qvt"}};
    const struct
    {
        int format;
        const char* name;
    } exports[] = {{DOC_FORMAT_OBD, "bench.obd"}, {DOC_FORMAT_SID, "data.sid"},     {DOC_FORMAT_CSV, "data.csv"},
                   {DOC_FORMAT_TSV, "data.tsv"},  {DOC_FORMAT_MARKER_TEXT, "marker.txt"}, {DOC_FORMAT_TEXT, "text.txt"}};
    for (const char* locale : {"C", "en_US.UTF-8"}) {
        SCOPED_TRACE(locale);
        qvtest::ScopedLocale scoped(locale);
        ASSERT_TRUE(scoped.Ok()) << "the test command installs " << locale;
        const std::string prefix = std::string(locale) == "C" ? "8bit-" : "utf8-";
        for (const auto& c : own) {
            check(c.name, WriteToMemory(doc, c.format));
            check(c.name, WriteToDisk(doc, c.format));
        }
        for (const auto& c : exports) {
            check(prefix + c.name, WriteToMemory(doc, c.format));
            check(prefix + c.name, WriteToDisk(doc, c.format));
        }
        CgumFile file;
        wxString table;
        ASSERT_TRUE(file.WriteTableText(table, doc));
        check("table.txt", table.utf8_string());
    }
}

// The own file and an SID export as the writer wrote them while every cell
// took one decimal more than its channel shows (the kept files above, as they
// were then): each opens to the readings and places the file written now
// gives, and a save of it writes the rows written now.
TEST_F(SavedBytes, FilesWrittenAtOneDecimalMoreOpenAsBefore)
{
    const std::string kept = std::string(QV_TEST_SOURCE_DIR) + "/core/files/saved/";
    const struct
    {
        const char* before;
        const char* now;
    } files[] = {{"places-plus-one.qvd", "own.qvd"}, {"places-plus-one.sid", "utf8-data.sid"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.before);
        CdocDoc before;
        CdocDoc now;
        CgumFile reader;
        const std::string old = qvtest::ReadFile(kept + f.before);
        const std::string current = qvtest::ReadFile(kept + f.now);
        ASSERT_TRUE(reader.ReadBytes(old.data(), old.size(), before));
        ASSERT_TRUE(reader.ReadBytes(current.data(), current.size(), now));
        ASSERT_NE(old, current);
        ASSERT_EQ(before.m_data.m_records, 6);
        ASSERT_EQ(before.m_data.m_records, now.m_data.m_records);
        ASSERT_EQ(before.m_data.m_fields.GetCount(), now.m_data.m_fields.GetCount());
        for (int c = 0; c < now.m_data.m_fields.GetCount(); ++c) {
            const CdocField& was = *before.m_data.m_fields.GetAt(c);
            const CdocField& is = *now.m_data.m_fields.GetAt(c);
            EXPECT_EQ(was.m_name, is.m_name);
            EXPECT_EQ(was.m_places, is.m_places) << is.m_name;
            // A negative zero is written now as zero.
            for (int r = 0; r < 6; ++r)
                EXPECT_TRUE(was.m_samples[r] == is.m_samples[r] &&
                            (is.m_samples[r] == 0.0f || std::signbit(was.m_samples[r]) == std::signbit(is.m_samples[r])))
                    << is.m_name << " " << r << ": " << was.m_samples[r] << " and " << is.m_samples[r];
        }
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(before.m_data.m_marks[size_t(r)], now.m_data.m_marks[size_t(r)]) << r;
    }
    CdocDoc before;
    CgumFile reader;
    const std::string old = qvtest::ReadFile(kept + "places-plus-one.qvd");
    ASSERT_TRUE(reader.ReadBytes(old.data(), old.size(), before));
    EXPECT_EQ(LastLines(WriteToMemory(before, DOC_FORMAT_OWN), "\r\n", 6),
              LastLines(qvtest::ReadFile(kept + "own.qvd"), "\r\n", 6));
}

} // namespace
