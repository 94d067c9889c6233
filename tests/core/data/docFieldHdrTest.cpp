/*
 * Pins down how a channel definition is set up, named, formatted and kept within sensible ranges,
 * then how free functions write durations, decimal places and unit signs. The FieldHdr tests work
 * on one m_field tied to the fixture's m_doc. Several of them run one Init operation after another
 * on it, so a later step also shows that the state left by the earlier one is replaced. The range
 * and zoom operations return whether they changed something, so a repeated call that returns false
 * shows the result is stable. The last three tests need no definition and compare function results
 * with tables.
 */
#include "core/data/dataTestSupport.h"
#include "support/testEnvironment.h"
#include "common/gumStringIds.h"
#include "common/docNormaliseUnit.h"
#include "data/docSums.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using qvtest::DataTest;
using qvtest::MakeSensor;

namespace {

class FieldHdr : public DataTest
{
protected:
    // The sensor tests set hardware and firmware in m_doc and expect InitSensor to copy them, so
    // the definition must point at the document before a test body runs.
    FieldHdr() { m_field.m_doc = &m_doc; }
    CdocFieldHdr m_field;
};

TEST_F(FieldHdr, NewDefinitionIsEmpty)
{
    const CdocFieldHdr& f = m_field;
    EXPECT_EQ(f.m_content, CONTENT_NONE);
    EXPECT_TRUE(f.m_show);
    EXPECT_TRUE(f.m_fieldEnable);
    EXPECT_EQ(f.m_places, 1);
    // CxhwMinMax takes the maximum first, so this is the range 0 to 100. The default and current
    // ranges start usable, while both calibration limits start unset.
    EXPECT_EQ(f.m_def, CxhwMinMax(100.0f, 0.0f));
    EXPECT_EQ(f.m_now, CxhwMinMax(100.0f, 0.0f));
    EXPECT_FALSE(f.m_cal.IsMaxSet());
    EXPECT_FALSE(f.m_cal.IsMinSet());
    EXPECT_EQ(f.m_gain, 1.0f);
    EXPECT_EQ(f.m_offset, 0.0f);
    EXPECT_EQ(f.m_manual, DOC_NO_VALUE);
    EXPECT_EQ(f.m_fitM, 1.0f);
    EXPECT_FALSE(f.m_colour.IsOk());
}

// Channel letters run from A to Z without R and T, which belong to the reading and time channels.
// That leaves 24: index 16 is Q, 17 skips to S, 23 is Z and 24 starts again at A. A negative index
// counts by its magnitude, so -1 gives B. INT_MIN has no positive int counterpart, yet must still
// work: 2147483648 modulo 24 is 8, which is I.
TEST_F(FieldHdr, Letters)
{
    struct Case
    {
        int content, n;
        const char* letter;
    };
    const Case cases[] = {{CONTENT_READING, 5, "R"}, {CONTENT_ELAPSED_TIME, 5, "T"}, {CONTENT_SENSOR, 0, "A"},
                          {CONTENT_MANUAL, 16, "Q"}, {CONTENT_MANUAL, 17, "S"},      {CONTENT_MANUAL, 23, "Z"},
                          {CONTENT_MANUAL, 24, "A"}, {CONTENT_MANUAL, -1, "B"},      {CONTENT_MANUAL, INT_MIN, "I"}};
    for (const Case& c : cases) {
        m_field.m_content = c.content;
        EXPECT_EQ(m_field.GetLetter(c.n), c.letter) << c.n;
    }
}

TEST_F(FieldHdr, TitlesAndTexts)
{
    m_field.InitManual();
    m_field.m_name = "Voltage";
    m_field.m_unit = "V";
    EXPECT_EQ(m_field.GetTitle(0), "A: Voltage (V)");
    EXPECT_EQ(m_field.GetNameUnitsTwoLines(), "Voltage\n(V)");
    m_field.m_unit.clear();
    EXPECT_EQ(m_field.GetTitle(0), "A: Voltage");
    EXPECT_EQ(m_field.GetUnitsOrName(), "Voltage");
    m_field.m_name.clear();
    EXPECT_EQ(m_field.GetNameWithUnits(), "");

    // Only the maximum is set here. The text for the missing minimum keeps its "< " sign and
    // leaves the number out.
    m_field.m_cal.Set(100.0f, DOC_NO_VALUE);
    EXPECT_EQ(m_field.GetUnderText(1), "< ");
    EXPECT_EQ(m_field.GetPlainValueText(2, 1.5f), "1.50");
    // Places of -1 stand for the channel's own m_places; 2 in the call above overrides them. A
    // missing value gives empty text, not a number.
    EXPECT_EQ(m_field.GetValueText(-1, DOC_NO_VALUE), "");
    EXPECT_EQ(m_field.GetValueText(-1, 2.0f), "2"); // manual channels have 0 places
}

TEST_F(FieldHdr, DisplayTextShowsOverAndUnderRangeForSensorData)
{
    struct Case
    {
        int content;
        float x;
        const char* text;
    };
    // The limits are those of m_cal, set to 0 to 100 below, and they are written with the
    // channel's one place. Live and stored sensor data show the limit in place of a value beyond
    // it; a manual channel shows the value itself. A missing value stays empty instead of counting
    // as out of range.
    const Case cases[] = {
        {CONTENT_SENSOR, 120.0f, "> 100.0"},        {CONTENT_SENSOR, -5.0f, "< 0.0"},
        {CONTENT_STORED_SENSOR, 120.0f, "> 100.0"}, {CONTENT_SENSOR, 50.0f, "50.0"},
        {CONTENT_MANUAL, 120.0f, "120.0"},          {CONTENT_MANUAL, -5.0f, "-5.0"},
        {CONTENT_SENSOR, DOC_NO_VALUE, ""},
    };
    m_field.m_cal.Set(100.0f, 0.0f);
    m_field.m_places = 1;
    for (const Case& c : cases) {
        m_field.m_content = c.content;
        EXPECT_EQ(m_field.GetDisplayText(-1, c.x), c.text) << c.x;
    }
}

TEST_F(FieldHdr, InitOperations)
{
    m_field.InitReading(5.0f, 6.0f, 7.0f);
    EXPECT_EQ(m_field.m_content, CONTENT_READING);
    // The reading range starts at 1, not 0. The first argument becomes the calibration maximum and
    // the third the current one.
    EXPECT_EQ(m_field.m_cal, CxhwMinMax(5.0f, 1.0f));
    EXPECT_EQ(m_field.m_now, CxhwMinMax(7.0f, 1.0f));
    EXPECT_EQ(m_field.m_ident, 253);
    EXPECT_EQ(m_field.m_places, 0);

    m_field.InitManual();
    EXPECT_EQ(m_field.m_name, gumGetString(STR_NEW_CHANNEL));
    EXPECT_EQ(m_field.m_unit, gumGetString(STR_UNITS));
    EXPECT_TRUE(m_field.m_manualLogOverNull);
    EXPECT_FALSE(m_field.m_cal.IsMaxSet());

    m_field.InitFormula();
    EXPECT_EQ(m_field.m_content, CONTENT_FORMULA);
    // The formula's value and its text are set together, so they agree from the start, unlike a
    // new definition, whose m_manual holds no value.
    EXPECT_EQ(m_field.m_manual, 0.0f);
    EXPECT_EQ(m_field.m_manualS, "0");

    // The fourth entry is the fallback: result 5 is beyond the three timings and takes the name of
    // the first, though m_socket still keeps 5.
    const char* names[] = {"Time 1", "Time 2", "Time 3", "Time 1"};
    for (int result : {0, 1, 2, 5}) {
        m_field.InitTiming(result);
        EXPECT_EQ(m_field.m_name, names[std::min(result, 3)]);
        EXPECT_EQ(m_field.m_places, 5);
        EXPECT_EQ(m_field.m_socket, result);
    }
}

TEST_F(FieldHdr, SensorChannelFromRecord)
{
    m_doc.m_boxInfo.m_info.m_hardware = 5;
    m_doc.m_boxInfo.m_info.m_firmware = 1.08f;
    CxhwSensor sensor = MakeSensor(12, 2, 50.0f, -10.0f);
    sensor.m_calib.m_places = 2;
    m_field.InitSensor(3, sensor);
    EXPECT_EQ(m_field.m_content, CONTENT_SENSOR);
    EXPECT_EQ(m_field.m_socket, 3);
    EXPECT_EQ(m_field.m_hardware, 5);
    EXPECT_EQ(m_field.m_firmware, 1.08f);
    EXPECT_EQ(m_field.m_name, "Sensor 12");
    // Sockets count from 0 inside the program and from 1 in texts, so socket 3 is shown as input
    // 4.
    EXPECT_EQ(m_field.m_descript, gumGetString(STR_INPUT) + " 4");
    EXPECT_EQ(m_field.m_cal, CxhwMinMax(50.0f, -10.0f));
    EXPECT_TRUE(m_field.m_show);
    EXPECT_TRUE(m_field.IsSensorFor(3, sensor, 0));
    EXPECT_FALSE(m_field.IsSensorFor(2, sensor, 0));
    // The resolution of 0.01 is one step at the 2 places set above, while the range limits are
    // written with one place.
    EXPECT_EQ(m_field.GetSensorTitle(), gumGetString(STR_INPUT) + " 4: Sensor 12, " + gumGetString(STR_RANGE) +
                                            " -10.0 to 50.0 V (" + gumGetString(STR_RESOLUTION) + " 0.01 V)");

    // A sensor without a type on a classic input is blank: its channel is hidden.
    m_field.InitSensor(0, MakeSensor(12, 0));
    EXPECT_FALSE(m_field.m_show);

    m_field.InitSensorSpecial(1, sensor, 2);
    EXPECT_EQ(m_field.m_name, gumGetString(STR_SPECIAL_SPEED));
    EXPECT_EQ(m_field.m_unit, gumGetString(STR_SPECIAL_UNIT_M_PER_S));
    EXPECT_EQ(m_field.m_def, CxhwMinMax(1.0f, 0.0f));
    EXPECT_EQ(m_field.m_measurement, 2);
    // Measurement 9 has no special quantity. The name must come out empty, not keep the speed name
    // left by the call before.
    m_field.InitSensorSpecial(1, sensor, 9);
    EXPECT_TRUE(m_field.m_name.empty());

    // A calibration limit that is not a number is an unset limit.
    CxhwSensor odd = MakeSensor(12, 2, std::numeric_limits<float>::quiet_NaN(), 0.0f);
    // Infinity is treated like NaN: both become DOC_NO_VALUE, so no later range calculation starts
    // from a non-finite limit.
    odd.m_calib.m_nowMin = std::numeric_limits<float>::infinity();
    m_field.InitSensor(0, odd);
    EXPECT_FALSE(m_field.m_cal.IsMaxSet());
    EXPECT_EQ(m_field.m_cal.m_max, DOC_NO_VALUE);
    EXPECT_EQ(m_field.m_now.m_min, DOC_NO_VALUE);

    CxhwSensor empty;
    m_field.InitSensor(0, empty);
    EXPECT_EQ(m_field.GetSensorTitle(), gumGetString(STR_INPUT) + " 1: " + gumGetString(STR_NO_SENSOR));
}

TEST_F(FieldHdr, RefreshKeepsTheUsersSettings)
{
    const CxhwSensor sensor = MakeSensor(12, 2);
    m_field.InitSensor(2, sensor);
    m_field.m_name = "Mine";
    m_field.m_gain = 3.0f;
    m_field.m_def.Set(7.0f, 1.0f);
    m_field.m_descript = "Own words";
    CxhwSensor changed = MakeSensor(14, 2);
    // The last argument decides whether the user's name, gain, default range and description
    // survive. The sensor's identity is updated regardless, here from 12 to 14. With false, the
    // next call brings back the sensor's own name and a gain of 1.
    m_field.RefreshSensor(2, changed, false, true);
    EXPECT_EQ(m_field.m_ident, 14);
    EXPECT_EQ(m_field.m_name, "Mine");
    EXPECT_EQ(m_field.m_gain, 3.0f);
    EXPECT_EQ(m_field.m_def, CxhwMinMax(7.0f, 1.0f));
    EXPECT_EQ(m_field.m_descript, "Own words");
    m_field.RefreshSensor(2, changed, false, false);
    EXPECT_EQ(m_field.m_name, "Sensor 14");
    EXPECT_EQ(m_field.m_gain, 1.0f);
}

TEST_F(FieldHdr, TimeAxisUnits)
{
    struct Case
    {
        double interval, duration;
        int unitEntry, places;
        float gain, top;
        double result;
    };
    // The duration picks the unit, the gain converts seconds to it, and the top is the converted
    // duration rounded up: 1000 s / 60 is 16.67, so 17. The returned interval is in the same unit,
    // rounded to six decimals: 0.1 / 60 gives 0.001667. The tolerance of 1e-9 would reject the
    // unrounded quotient.
    const Case cases[] = {
        {0.1, 100.0, 1249, 2, 1.0f, 100.0f, 0.1},
        // 0.1 s is 0.00167 min: three places tell each reading's time apart.
        {0.1, 1000.0, 1357, 3, float(1.0 / 60.0), 17.0f, 0.001667},
        {0.001, 5.0, 1241, 0, 1000.0f, 5000.0f, 1.0},
        {0.0005, 2.0, 1241, 1, 1000.0f, 2000.0f, 0.5},
        {60.0, 40000.0, 1354, 2, float(1.0 / 3600.0), 12.0f, 0.016667},
        {600.0, 1000000.0, 1353, 3, float(1.0 / 86400.0), 12.0f, 0.006944},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        m_field.InitElapsedTime();
        const double result = m_field.SetTimeAxis(c.interval, c.duration);
        EXPECT_EQ(m_field.m_unit, gumGetString(c.unitEntry));
        EXPECT_EQ(m_field.m_places, c.places);
        EXPECT_FLOAT_EQ(m_field.m_gain, c.gain);
        EXPECT_NEAR(result, c.result, 1e-9);
        EXPECT_EQ(m_field.m_cal, CxhwMinMax(c.top, 0.0f));
        EXPECT_EQ(m_field.m_def, CxhwMinMax(c.top, 0.0f));
        EXPECT_EQ(m_field.m_now, CxhwMinMax(c.top, 0.0f));
    }
    // There is no InitElapsedTime here, so the unit, places and gain of the last case, in days,
    // must all be replaced. The interval is 10 µs, which needs no decimals.
    m_field.SetTimeAxis(0.00001, 0.0005);
    EXPECT_EQ(m_field.m_unit, wxString(L"\u00B5s"));
    EXPECT_EQ(m_field.m_places, 0);
    EXPECT_EQ(m_field.m_gain, 1000000.0f);
}

TEST_F(FieldHdr, CheckRanges)
{
    // Places 2 with Def 5..5 (fractional) widens by a step.
    m_field.InitManual();
    m_field.m_places = 2;
    m_field.m_gain = 1.5f;
    m_field.m_def.Set(5.0f, 5.0f);
    EXPECT_TRUE(m_field.CheckRanges());
    EXPECT_EQ(m_field.m_def, CxhwMinMax(5.0f + 0.01f, 5.0f));
    // A second call finds nothing to widen, so the correction does not creep further each time it
    // is run.
    EXPECT_FALSE(m_field.CheckRanges());

    // A reading channel takes whole-number ranges.
    m_field.InitReading(10.0f, 10.0f, 10.0f);
    m_field.m_def.Set(5.5f, 5.2f);
    // The limits are given the wrong way round, maximum 3.2 below minimum 3.5, and come out
    // ordered as 3 to 4. The default range above goes one further down, to 4 instead of 5.
    m_field.m_now.Set(3.2f, 3.5f);
    EXPECT_TRUE(m_field.CheckRanges());
    EXPECT_EQ(m_field.m_def, CxhwMinMax(6.0f, 4.0f));
    EXPECT_EQ(m_field.m_now, CxhwMinMax(4.0f, 3.0f));
    EXPECT_TRUE(m_field.IsWholeNumber());
    m_field.m_gain = 0.5f;
    EXPECT_FALSE(m_field.IsWholeNumber());
}

TEST_F(FieldHdr, CheckZoomSpanAndDefaultRange)
{
    m_field.InitManual();
    m_field.m_places = 1;
    m_field.m_now.Set(10.0f, 9.5f);
    m_field.m_def.Set(100.0f, 0.0f);
    EXPECT_TRUE(m_field.CheckZoomSpan());
    // The span of 0.5 grows to 2 around its centre, 9.75, which gives 8.75 to 10.75.
    EXPECT_EQ(m_field.m_now, CxhwMinMax(10.75f, 8.75f));
    EXPECT_FALSE(m_field.CheckZoomSpan());
    // Clipped to the default range.
    m_field.m_now.Set(0.5f, 0.0f);
    EXPECT_TRUE(m_field.CheckZoomSpan());
    // Around the centre 0.25 the span would be -0.75 to 1.25. The part below 0 is cut off and not
    // added at the top, so the result may stay narrower than 2.
    EXPECT_EQ(m_field.m_now, CxhwMinMax(1.25f, 0.0f));

    // The minimum comes first here, unlike in CxhwMinMax. DOC_NO_VALUE leaves that limit as it
    // was, so the maximum stays 100. The current and calibration ranges follow the new default.
    EXPECT_TRUE(m_field.SetDefaultRange(true, -2.0f, DOC_NO_VALUE));
    EXPECT_EQ(m_field.m_def, CxhwMinMax(100.0f, -2.0f));
    EXPECT_EQ(m_field.m_now, m_field.m_def);
    EXPECT_EQ(m_field.m_cal, CxhwMinMax(100.0f, -2.0f));
}

TEST_F(FieldHdr, SameDefinitionAndZoom)
{
    m_field.InitManual();
    CdocFieldHdr other(m_field);
    EXPECT_TRUE(m_field.IsSameDefinition(other));
    other.m_colour = CdocColour(1, 2, 3);
    EXPECT_FALSE(m_field.IsSameDefinition(other));

    // Fractions run from the low end to the high end. 0 to 1 is the range already shown, so
    // nothing changes; 0.25 to 0.5 of 0 to 100 is 25 to 50.
    EXPECT_FALSE(m_field.ZoomToFraction(0.0f, 1.0f));
    EXPECT_TRUE(m_field.ZoomToFraction(0.25f, 0.5f));
    EXPECT_EQ(m_field.m_now, CxhwMinMax(50.0f, 25.0f));
    EXPECT_TRUE(m_field.ResetZoom());
    EXPECT_FALSE(m_field.ResetZoom());
}

TEST(Durations, FormatInTheirLargestUnit)
{
    // This test has no fixture, so it loads the string table itself before gumGetString is used.
    CgumResCore res;
    res.LoadStrings();
    struct Case
    {
        float seconds;
        const char* number;
        int unitEntry;
    };
    // A larger unit is taken only where the number stays whole: 7200 s is 2 hours and 259200 s is
    // 3 days, but 90 s stays 90 and does not become 1.5 minutes. Below a second the smaller units
    // take over, with decimals if needed, as in 2.5 µs.
    const Case cases[] = {{7200.0f, "2", 1354}, {0.5f, "500", 1364}, {1.0f, "1", 1349},
                          {259200.0f, "3", 1353}, {90.0f, "90", 1361}, {0.0000025f, "2.5", 1365}};
    for (const Case& c : cases)
        EXPECT_EQ(docFormatDuration(c.seconds), wxString(c.number) + " " + gumGetString(c.unitEntry)) << c.seconds;
    EXPECT_EQ(docGetTimeUnitName(7, true), "");
    EXPECT_EQ(docGetTimeUnitName(2, false), gumGetString(STR_HOUR));
}

// A value's text at its places is what printf writes in each locale: ties,
// huge and non-finite values, places below 0; but zero, and a value that
// rounds to it, has no sign.
TEST(PlacesTexts, AreThoseOfPrintfInEachLocale)
{
    struct Case
    {
        double x;
        int places;
    };
    const double huge = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    // 0.5, 2.5, 0.125 and 0.375 are exact ties in binary, whereas 1.005 is stored slightly below
    // its decimal value. 16777217 is the first whole number a float cannot hold, so it shows any
    // narrowing. The largest double has 309 digits before the point, and at 100 places tests very
    // long text.
    const Case cases[] = {{0.0, 2},      {-0.0, 2},         {-0.00004, 4},    {0.00004, 4},      {0.5, 0},
                          {1.5, 0},      {2.5, 0},          {-2.5, 0},        {0.125, 2},        {0.375, 2},
                          {1.005, 2},    {101.34999, 4},    {293.15, 3},      {999.9999, 3},     {-999.9999, 3},
                          {1e-300, 20},  {123456789.0, -2}, {-5050.0, -2},    {16777217.0, 0},   {1e300, 3},
                          {huge, 5},     {huge, 100},       {inf, 2},         {-inf, 2},         {std::nan(""), 2},
                          {0.1, 17},     {2e-7, 6},         {-1e-7, 6}};
    for (const char* name : {"C", "de_DE.UTF-8", "en_US.UTF-8"}) {
        // The expected text is printed under the same locale, so it carries that locale's decimal
        // sign, a comma in German. A locale that cannot be set ends the test here, since the
        // comparison would then prove nothing about it.
        qvtest::ScopedLocale locale(name);
        ASSERT_TRUE(locale.Ok()) << name;
        for (const Case& c : cases) {
            // printf takes a negative precision as missing and writes six decimals, hence the
            // limit at 0. Rounding to tens or hundreds has to be done on the value beforehand.
            wxString printed = wxString::Format("%.*f", std::max(c.places, 0), docRoundToPlaces(c.x, c.places));
            // The sign goes only if the text has a zero and no other digit: "-0.0000" becomes
            // "0.0000". "-inf" has no digit at all, so the second search keeps its sign.
            if (printed.StartsWith("-") && printed.find_first_of("123456789") == wxString::npos &&
                printed.find_first_of("0") != wxString::npos)
                printed.erase(0, 1);
            EXPECT_EQ(docFormatPlaces(c.x, c.places), printed) << name << " " << c.x << " at " << c.places;
        }
        // These two expectations are built from a plain 0.0, so they check the missing sign
        // without relying on the correction above.
        EXPECT_EQ(docFormatPlaces(-0.0, 1), wxString::Format("%.1f", 0.0)) << name;
        EXPECT_EQ(docFormatPlaces(-0.00004, 4), wxString::Format("%.4f", 0.0)) << name;
    }
}

TEST(UnitNotation, PlainFormsBecomeDisplayForms)
{
    struct Case
    {
        const char* plain;
        const wchar_t* display;
    };
    // Letter case matters: 'C becomes a degree sign but 'c is left alone, and us and uS change
    // while US does not. In x10uS the micro sign is found after a prefix whose digits stay as they
    // are; a 2 is raised only as the exponent in m/s2 and mW/m2.
    const Case cases[] = {{"//C", L"\u00B0C"}, {"'C", L"\u00B0C"},      {"'F", L"\u00B0F"},     {"us", L"\u00B5s"},
                          {"uS", L"\u00B5S"},  {"m/s2", L"m/s\u00B2"},  {"mW/m2", L"mW/m\u00B2"},
                          {"x10uS", L"x10\u00B5S"}, {"'c", L"'c"},       {"US", L"US"},          {"", L""}};
    for (const Case& c : cases)
        EXPECT_EQ(docNormaliseUnit(c.plain), wxString(c.display)) << c.plain;
}

} // namespace
