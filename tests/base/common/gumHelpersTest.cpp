/*
 * Checks the helpers that read and write numbers as text, pick fields out of a line, copy text
 * into fixed char buffers and convert it to and from UTF-32. Most tests walk a table of cases and
 * stream the input into the failure message. Outputs often start with a marker such as -1, "old"
 * or "untouched", so a value left alone can be told from one that was written. The number tests
 * set their locale before calling a helper, because the accepted decimal mark depends on it.
 */
#include "common/gumHelpers.h"
#include "common/gumPlatformString.h"
#include "support/testEnvironment.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using qvtest::ScopedLocale;

struct ReadCase
{
    const char* text;
    bool result;
    double value; // what the variable holds afterwards (starts at -1)
};

// The value is compared even where the result is false, because a refused text may still have
// stored the number it starts with.
void CheckReads(const std::vector<ReadCase>& cases)
{
    for (const ReadCase& c : cases) {
        double value = -1;
        EXPECT_EQ(gumStringToDouble(c.text, &value), c.result) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

} // namespace

TEST(NumberText, ReadsWithPointInPointLocale)
{
    ScopedLocale locale("C");
    // True means the whole text was a number. "2,5" stops at the comma, so it gives false but
    // stores 2, and the trailing space in "7 " does the same with 7. With no digits at all, or
    // with the overflow of 1e999, the variable keeps its -1.
    CheckReads({
        {"2.5", true, 2.5},
        {"  -1e3", true, -1000},
        {"2,5", false, 2},
        {"", false, -1},
        {"abc", false, -1},
        {"7 ", false, 7},
        {"1e999", false, -1},
    });
}

TEST(NumberText, ReadsWithPointInCommaLocale)
{
    ScopedLocale locale("de_DE.UTF-8");
    ASSERT_TRUE(locale.Ok()) << "the test command installs de_DE.UTF-8";
    CheckReads({
        {"2.5", true, 2.5},
        {"2,5", true, 2.5},
        {"x", false, -1},
    });
    // Reading takes both marks in this locale, but writing must use the point.
    wxString out;
    gumFormatFixed(out, 2, 2.5);
    EXPECT_EQ(out, "2.50");
    gumFormatDouble(out, 0.125);
    EXPECT_EQ(out, "0.125");
    // Here 3 counts significant digits, giving 3.14, whereas the 2 passed to gumFormatFixed counts
    // decimals.
    gumFormatDoubleG(out, 3, 3.14159);
    EXPECT_EQ(out, "3.14");
}

// A number typed in a field: the locale's decimal mark or ".", once, and
// nothing but the number; its text for files has "." for the mark.
TEST(NumberText, ReadsATypedNumberWhole)
{
    struct Case
    {
        const char* locale;
        const char* text;
        const char* point; // none: not a number, the variable untouched
        double value;
    };
    // Unlike gumStringToDouble, a partly readable text stores nothing: "2,5" in the C locale is
    // refused outright. Only the mark is rewritten and outer spaces dropped, so "-2,5e1" becomes
    // "-2.5e1", or -25. Digit grouping fails because "1.234,5" holds two marks, and inf, nan and
    // 0x10 are refused although strtod would take them.
    const Case cases[] = {
        {"C", "2.5", "2.5", 2.5},
        {"C", " -1.5E2 ", "-1.5E2", -150},
        {"C", "+.5", "+.5", 0.5},
        {"C", "2.", "2.", 2},
        {"C", "2,5", nullptr, 0},
        {"C", "1,234.5", nullptr, 0},
        {"C", "1..5", nullptr, 0},
        {"C", "1.2.3", nullptr, 0},
        {"C", "1-2", nullptr, 0},
        {"C", "12e", nullptr, 0},
        {"C", "12,5 g", nullptr, 0},
        {"C", "", nullptr, 0},
        {"C", "-", nullptr, 0},
        {"C", ".", nullptr, 0},
        {"C", "inf", nullptr, 0},
        {"C", "nan", nullptr, 0},
        {"C", "0x10", nullptr, 0},
        {"C", "1e999", nullptr, 0},
        {"de_DE.UTF-8", "2,5", "2.5", 2.5},
        {"de_DE.UTF-8", "2.5", "2.5", 2.5},
        {"de_DE.UTF-8", "-2,5e1", "-2.5e1", -25},
        {"de_DE.UTF-8", "1.234,5", nullptr, 0},
        {"de_DE.UTF-8", "1,2,3", nullptr, 0},
        {"de_DE.UTF-8", "2,.5", nullptr, 0},
        {"de_DE.UTF-8", "12,5 g", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " \"" + c.text + "\"");
        // The locale must be in place before the read, and it lasts for this one row.
        ScopedLocale locale(c.locale);
        ASSERT_TRUE(locale.Ok()) << "the test command installs " << c.locale;
        double value = -1;
        wxString point = "untouched";
        EXPECT_EQ(gumReadTypedNumber(c.text, &value, &point), c.point != nullptr);
        EXPECT_DOUBLE_EQ(value, c.point ? c.value : -1);
        EXPECT_EQ(point, c.point ? c.point : "untouched");
    }
    // The keys of a number field: a comma in every locale, so that a number
    // typed in the other convention is refused whole.
    ScopedLocale locale("C");
    // This judges single keys, not the whole text: "1-2" passes key by key, yet gumReadTypedNumber
    // refuses it.
    for (wxUniChar c : wxString("0123456789+-eE.,"))
        EXPECT_TRUE(gumTypedNumberTakes(c)) << char(c);
    for (wxUniChar c : wxString("x g;'"))
        EXPECT_FALSE(gumTypedNumberTakes(c)) << char(c);
    // With true as the second argument the point is refused while digits still pass.
    EXPECT_TRUE(gumTypedNumberTakes('7', true));
    EXPECT_FALSE(gumTypedNumberTakes('.', true));
}

TEST(NumberText, FormatsAsPrintfDoes)
{
    ScopedLocale locale("C");
    wxString out;
    // A negative count falls back to printf's default of six decimals.
    gumFormatFixed(out, -1, 1.5);
    EXPECT_EQ(out, "1.500000");
    // 2.5 is exact in binary, so it is a true tie and goes to the even digit: 2, not 3.
    gumFormatFixed(out, 0, 2.5);
    EXPECT_EQ(out, "2");
    gumFormatDouble(out, 1e20);
    EXPECT_EQ(out, "1e+20");
    gumFormatDoubleG(out, -1, 0.5);
    EXPECT_EQ(out, "0.5");
    // "%g" to the digit, at the ends of the range and off it.
    const double values[] = {0.0, -0.0, 0.1, -2.5, 1234567.0, 123456.5, 0.0001, 0.00001234567, 1e15,
                             5e-324, 1.7976931348623157e308, double(0.1f), HUGE_VAL, -HUGE_VAL, NAN, -NAN};
    // snprintf supplies the expected text. For example, 1234567.0 gives "1.23457e+06" with %g, and
    // double(0.1f) gives "0.1" there but "0.10000000149" with twelve digits.
    for (double value : values) {
        // but that zero has no sign
        const double printed = value == 0.0 ? 0.0 : value;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", printed);
        gumFormatDouble(out, value);
        EXPECT_EQ(out, expected);
        std::snprintf(expected, sizeof expected, "%.12g", printed);
        gumFormatDoubleG(out, 12, value);
        EXPECT_EQ(out, expected);
    }
    // A value that rounds to zero at the decimals shows as zero.
    for (double value : {-0.0, -0.0004, -0.0000061})
        for (int decimals : {0, 1, 3}) {
            // printf would write -0.0004 with three decimals as "-0.000"; the sign must go,
            // leaving "0.000". With no decimals there is no point either.
            gumFormatFixed(out, decimals, value);
            EXPECT_EQ(out, decimals == 0 ? wxString("0") : "0." + wxString('0', size_t(decimals))) << value;
        }
}

TEST(Fields, SplitsAtSeparator)
{
    // Fields count from 0, and a negative n is taken as 0. Without merge, "a;b;;c" holds a, b, an
    // empty field and c, so field 2 is empty. With merge the double separator counts as one, so
    // field 2 is c and field 3 does not exist. A leading separator still leaves an empty field 0
    // under merge, but an empty line has no field at all.
    struct Case
    {
        const char* line;
        int n;
        const char* separator;
        bool merge;
        bool result;
        const char* field;
    } cases[] = {
        {"a;b;;c", 2, ";", false, true, ""},
        {"a;b;;c", 3, ";", false, true, "c"},
        {"a;b;;c", 2, ";", true, true, "c"},
        {"a;b;;c", 3, ";", true, false, ""},
        {"whole", 0, ";", false, true, "whole"},
        {";x", 0, ";", true, true, ""},
        {"", 0, ";", false, false, ""},
        {"a::b", 1, "::", false, true, "b"},
        {"a;b", -2, ";", false, true, "a"},
    };
    for (const Case& c : cases) {
        // Starting from "old" shows that a field not found empties the output instead of leaving
        // it.
        wxString out = "old";
        EXPECT_EQ(gumGetField(out, c.line, c.n, c.separator, c.merge), c.result) << c.line << " " << c.n;
        EXPECT_EQ(out, c.field) << c.line << " " << c.n;
    }
}

TEST(CharBuffer, CutsToSizeAndEnds)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // The size includes the ending zero, so a size of 1 leaves room for nothing else, and the byte
    // after it must stay untouched.
    gumCopyToCharBuffer("abc", buffer, 1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');
    gumCopyToCharBuffer("abcdefghij", buffer, 8);
    EXPECT_STREQ(buffer, "abcdefg");
    gumCopyToCharBuffer(wxString::FromUTF8("\xc2\xb5s"), buffer, 8);
    EXPECT_STREQ(buffer, "\xc2\xb5s");
}

TEST(CharBuffer, CutEndsOnAWholeCharacter)
{
    // The text "abcd\xc3\xa9" takes six bytes and needs a size of 7. With 6, five bytes are left
    // for text, which would end on the lone \xc3, so the whole character is dropped and "abcd"
    // remains.
    struct Case
    {
        const char* utf8;
        int size;
        const char* expected;
    } cases[] = {
        {"abcd\xc3\xa9", 6, "abcd"},             // two-byte character cut after its first byte
        {"abcd\xc3\xa9", 7, "abcd\xc3\xa9"},     // exactly fits
        {"\xc2\xb5", 2, ""},
        {"a\xe2\x82\xac", 3, "a"},              // three-byte character, one byte kept
        {"a\xe2\x82\xac", 4, "a"},              // two bytes kept
        {"a\xf0\x9f\x94\x8b", 5, "a"},          // four-byte character, three bytes kept
        {"a\xf0\x9f\x94\x8b", 6, "a\xf0\x9f\x94\x8b"},
    };
    for (const Case& c : cases) {
        char buffer[8];
        // Without this fill, a zero byte already in the buffer could pass for the ending one.
        std::memset(buffer, 'x', sizeof buffer);
        // Cut text still returns true, so the result does not tell a caller that something was
        // lost.
        EXPECT_TRUE(gumCopyToCharBuffer(wxString::FromUTF8(c.utf8), buffer, c.size));
        EXPECT_STREQ(buffer, c.expected) << c.utf8 << " into " << c.size;
    }
}

TEST(PlatformString, RoundTripsUtf32)
{
    const wxString text = wxString::FromUTF8("Gate \xc2\xb5 \xf0\x9f\x94\x8b");
    const zxPlatformString platform = gumToNSString(text);
    // One element per character: five for "Gate ", then the two-byte sign, a space and the
    // four-byte symbol at index 7. UTF-16 would need nine.
    EXPECT_EQ(platform.size(), 8u);
    EXPECT_EQ(platform[7], U'\U0001F50B');
    wxString back = "junk";
    gumFromNSString(back, platform);
    EXPECT_EQ(back, text);
    // An empty source must clear the text left by the call before.
    gumFromNSString(back, zxPlatformString());
    EXPECT_TRUE(back.empty());
}
