#include "common/gumHelpers.h"
#include "core/data/dataTestSupport.h"
#include "files/gumFile.h"
#include "support/testEnvironment.h"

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

// The same cells in a file: first and last in their rows, after a row that
// is not ASCII, and cut short; the rows read from their bytes and the rows
// read from their text give the same samples.
TEST_F(FileRows, RowsReadFromTheirBytesAsFromTheirText)
{
    std::vector<std::string> rows;
    std::vector<std::pair<float, float>> expected;
    for (const char* cell : kCells) {
        rows.push_back(std::string(cell) + ",7");
        expected.emplace_back(General(cell), 7.0f);
        rows.push_back(std::string("-1,") + cell);
        expected.emplace_back(-1.0f, General(cell));
    }
    rows.push_back("2.5,\xc3\xa9"); // not ASCII: read from its text
    expected.emplace_back(2.5f, DOC_NO_VALUE);
    rows.push_back("5");
    expected.emplace_back(5.0f, DOC_NO_VALUE);
    rows.push_back(",5");
    expected.emplace_back(DOC_NO_VALUE, 5.0f);
    rows.push_back("1,2,3");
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
