/*
 * Checks the set-up a logging run is made from: its timing fields, bars, period and reading
 * limits, its texts, and the calibration a fast run triggers on. Most tests are tables: a row
 * writes its starting values straight into the public fields, calls one method, and compares what
 * comes out. What the methods answer hangs on the document's logger record and on the user level
 * held by the options, so a test puts both in place before the call. A first group runs on a
 * simulated logger with two timing inputs; a second adds a sensor database and a temperature
 * sensor on input 0, for the trigger calibration. No box thread runs here, so results can be read
 * as soon as a call returns.
 */
#include "document/appOptions.h"
#include "common/gumResCore.h"
#include "document/docDoc.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "core/devices/sensors/xhwSenTestSupport.h"
#include "document/xhwSetup.h"

#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

namespace {

// The timing fields the setters keep consistent.
// Measurement, ManualCalculation, TimingSensor, Bars, BarsTotal, BarsTotalS.
using Timing = std::tuple<int, bool, int, int, int, wxString>;

// Packs the six fields into one value, so that a single comparison covers them and a field changed
// by mistake fails the row too. The order must match the Timing alias and SetTiming: four of the
// members are plain ints, and a swap would still compile.
Timing TimingOf(const CxhwSetup& s)
{
    return {s.m_measurement, s.m_manualCalculation, s.m_timingSensor, s.m_bars, s.m_barsTotal, s.m_barsTotalS};
}

// Writes the fields directly, not through the setters, so a row can start from a combination the
// setters would not leave behind, such as manual calculation with the each-gate sensor, {2, true,
// 1, ...}.
void SetTiming(CxhwSetup& s, const Timing& t)
{
    std::tie(s.m_measurement, s.m_manualCalculation, s.m_timingSensor, s.m_bars, s.m_barsTotal, s.m_barsTotalS) = t;
}

// Stands in for an identification by filling the logger record. It leaves the sensors and the
// timing inputs alone, so a test that changes logger halfway still has the sensors of the one
// before unless it clears them.
void SetLogger(CdocDoc& doc, int type, float firmware = 1.0f, bool usb = false)
{
    CxutBoxInfo& info = doc.m_boxInfo.m_info;
    info.m_hardware = type;
    info.m_firmware = firmware;
    info.m_comIsPortUsb = usb;
    info.m_maxSensors = xutGetMaxSensors(type);
}

// A document on a logger (the simulated one unless told), the real string
// table and options at the user level each test sets.
class Setup : public testing::Test
{
protected:
    // The strings are loaded before any test formats a text. Two timing inputs is the least that
    // allows from-to gates, so a test about fewer inputs has to say so itself.
    Setup()
    {
        m_res.LoadStrings();
        SetLogger(m_doc, BOX_TYPE_SIMULATED);
        TimingInputs(2);
    }

    // Bit mask with one bit for each input from 0 up: a count of 2 gives (1 << 2) - 1 = 3, inputs
    // 0 and 1, and a count of 0 gives an empty mask.
    void TimingInputs(int count) { m_doc.m_boxInfo.m_boxTimingIdentify = (1 << count) - 1; }

    // The calibration type equals the type the sensor identifies with, so the sensor counts as
    // measured at its own type. It leaves m_enable as it finds it.
    void AddSensor(int input)
    {
        m_doc.m_boxInfo.m_sensors[input].m_idCode = 1;
        m_doc.m_boxInfo.m_sensors[input].m_idType = 7;
        m_doc.m_boxInfo.m_sensors[input].m_calType = 7;
    }

    // Members are built in this order and destroyed in reverse, so the options exist for the whole
    // life of the document. The tests set the user level on m_options although AdjustToLogger is
    // handed only the document: the level reaches it some other way than through its arguments.
    CgumResCore m_res;
    CappOptions m_options;
    CdocDoc m_doc;
    CxhwSetup m_setup;
};

// Periods in seconds, largest first. A logger that resolves 0.01 s gets the first 17, which end at
// 0.01; one that resolves 0.001 s gets all 20. The lists are compared by position, so a new period
// must go in at its place and the counts in the tests must follow.
const double kFixed[20] = {3600, 1800, 600, 300, 120, 60,   30,    10,    5,     2,
                           1,    0.5,  0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001};

// Readings count both ends of a run: 1001 readings at 0.1 s are 1000 intervals, or 100 s. That is
// why the reading counts in these tests end in 1.
TEST_F(Setup, NewSetUpIsAPeriodicThousandReadingsAtATenthOfASecond)
{
    const CxhwSetup s;
    EXPECT_EQ(std::make_tuple(s.m_setup, s.m_readings, s.m_period), std::make_tuple(0, 1001, 0.1));
    EXPECT_EQ(TimingOf(s), Timing(1, false, 0, 1, 1, "1"));
    // Widths, gaps and masses are held twice, as the text typed and as the number read from it,
    // and the two must agree from the start.
    EXPECT_EQ(std::make_tuple(s.m_barWidthS, s.m_sensorGapS, s.m_mass1S, s.m_mass2S, s.m_mass3S),
              std::make_tuple(wxString("5"), wxString("100"), wxString("1"), wxString("1"), wxString("1")));
    EXPECT_EQ(std::make_tuple(s.m_barWidth, s.m_sensorGap, s.m_mass1, s.m_mass2, s.m_mass3),
              std::make_tuple(5.0f, 100.0f, 1.0f, 1.0f, 1.0f));
    // -1 stands for no calibration chosen and no trigger input; 0 would be a real choice and a
    // real input.
    EXPECT_EQ(std::make_tuple(s.m_triggeredCalibIdx, s.m_triggerInput, s.m_triggerHasChoices),
              std::make_tuple(-1, -1, false));
    EXPECT_EQ(s.GetTriggerChoiceCount(), 0);
    // The options hold the default set-up that new documents copy.
    EXPECT_TRUE(m_options.m_setup.IsSame(s));
    // The temporary document is made while the fixture's options are alive, since its set-up is a
    // copy of theirs.
    EXPECT_TRUE(CdocDoc().m_setup.IsSame(s));
}

// The trigger calibration and its index may differ between two equal set-ups. The typed texts may
// not: m_mass2 is 1.0 on both sides, and the text alone makes them differ.
TEST_F(Setup, SameComparesWhatTheUserSetsNotTheTriggerCalibration)
{
    CxhwSetup other;
    other.m_triggeredCalibIdx = 3;
    other.m_triggeredSenCalib.m_name = "Light";
    EXPECT_TRUE(m_setup.IsSame(other));
    other.m_mass2S = "1.0"; // the same number typed otherwise
    EXPECT_FALSE(m_setup.IsSame(other));
}

// Changing one timing field may force others, so each row compares the full set of six after one
// setter call. The bars total is checked as a number and as text, which have to move together.
TEST_F(Setup, SettersKeepTheTimingFieldsConsistent)
{
    using Act = std::function<void(CxhwSetup&, const CdocDoc&)>;
    struct Case
    {
        const char* name;
        int timingInputs;
        Timing before;
        Act act;
        Timing after;
    };
    // These wrap a setter and its argument into one call type, so that rows for different setters
    // share a table. The argument is captured by value because the returned function outlives the
    // parameter.
    auto measurement = [](int m) { return Act([m](CxhwSetup& s, const CdocDoc& d) { s.SetMeasurement(d, m); }); };
    auto manual = [](bool on) { return Act([on](CxhwSetup& s, const CdocDoc& d) { s.SetManualCalculation(d, on); }); };
    auto sensor = [](int ts) { return Act([ts](CxhwSetup& s, const CdocDoc& d) { s.SetTimingSensor(d, ts); }); };
    auto bars = [](int n) { return Act([n](CxhwSetup& s, const CdocDoc& d) { s.SetBars(d, n); }); };
    // As the row names show, measurements run 1 time difference, 2 speed, 3 velocity, 4
    // acceleration, 7 pendulum period; the timing sensor is 0 any gate, 1 each gate, 2 from-to.
    // Acceleration at any gate with one bar is raised to two, and the total goes from 1 to 2 with
    // it; between two gates one bar is enough. A new bar count takes the total along in both
    // directions: 4 of 8 set to 1 gives 1 of 1, and 1 of 2 set to 4 gives 4 of 4.
    const Case cases[] = {
        {"pendulum period: one bar, any gate, no manual", 2, {2, true, 1, 4, 4, "4"}, measurement(7),
         {7, false, 0, 1, 1, "1"}},
        {"acceleration needs two bars", 2, {1, false, 0, 1, 1, "1"}, measurement(4), {4, false, 0, 2, 2, "2"}},
        {"acceleration between gates keeps one bar", 2, {1, false, 2, 1, 1, "1"}, measurement(4),
         {4, false, 2, 1, 1, "1"}},
        {"one timing input: any gate, then two bars", 1, {1, false, 2, 1, 1, "1"}, measurement(4),
         {4, false, 0, 2, 2, "2"}},
        {"time difference: no manual", 2, {3, true, 0, 1, 1, "1"}, measurement(1), {1, false, 0, 1, 1, "1"}},
        {"speed keeps manual and the bars total", 2, {3, true, 0, 2, 5, "5"}, measurement(2), {2, true, 0, 2, 5, "5"}},
        {"velocity keeps each gate", 2, {2, false, 1, 1, 1, "1"}, measurement(3), {3, false, 1, 1, 1, "1"}},
        {"no manual for a time difference", 2, {1, false, 0, 1, 1, "1"}, manual(true), {1, false, 0, 1, 1, "1"}},
        {"no manual for a pendulum period", 2, {7, false, 0, 1, 1, "1"}, manual(true), {7, false, 0, 1, 1, "1"}},
        {"manual moves each gate to any gate", 2, {2, false, 1, 1, 1, "1"}, manual(true), {2, true, 0, 1, 1, "1"}},
        {"manual keeps from-to gates", 2, {2, false, 2, 1, 1, "1"}, manual(true), {2, true, 2, 1, 1, "1"}},
        {"manual off keeps each gate", 2, {2, true, 1, 1, 1, "1"}, manual(false), {2, false, 1, 1, 1, "1"}},
        {"from-to gates on two inputs", 2, {2, false, 0, 1, 1, "1"}, sensor(2), {2, false, 2, 1, 1, "1"}},
        {"one timing input: any gate", 1, {2, false, 0, 1, 1, "1"}, sensor(2), {2, false, 0, 1, 1, "1"}},
        {"no timing input: any gate", 0, {2, false, 0, 1, 1, "1"}, sensor(1), {2, false, 0, 1, 1, "1"}},
        {"bars total follows fewer bars", 2, {2, false, 0, 4, 8, "8"}, bars(1), {2, false, 0, 1, 1, "1"}},
        {"bars total follows more bars", 2, {2, false, 0, 1, 2, "2"}, bars(4), {2, false, 0, 4, 4, "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the call, because the setters read the number of timing inputs from the
        // document: with fewer than two, from-to gates fall back to any gate.
        TimingInputs(c.timingInputs);
        CxhwSetup s;
        SetTiming(s, c.before);
        c.act(s, m_doc);
        EXPECT_EQ(TimingOf(s), c.after);
    }
}

// The total may not fall below Bars, here 2. A refused text leaves the number as it was, and the
// text then shows that number again. "1" is a valid number but too low, so both number and text
// become 2.
TEST_F(Setup, BarsTotalTextTakesOnlyAWholeNumberAboveZero)
{
    struct Case
    {
        const char* text;
        int barsTotalBefore;
        int barsTotal;
        const char* barsTotalS;
    };
    const Case cases[] = {
        {"5", 2, 5, "5"},
        {"0", 2, 2, "2"},
        {"abc", 2, 2, "2"},
        {"", 2, 2, "2"},
        {"-3", 2, 2, "2"},
        {"4294967297", 2, 2, "2"}, // would not fit
        {"1", 2, 2, "2"},          // below Bars: raised and renewed
        {"x", 0, 2, "2"},          // a total read below Bars is raised even so
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CxhwSetup s;
        s.m_bars = 2;
        s.m_barsTotal = c.barsTotalBefore;
        // Number and text start in step, as a set-up normally has them, so a refused entry must
        // leave the text equal to the old number.
        s.m_barsTotalS = wxString::Format("%d", c.barsTotalBefore);
        s.SetBarsTotalText(c.text);
        EXPECT_EQ(s.m_barsTotal, c.barsTotal);
        EXPECT_EQ(s.m_barsTotalS, c.barsTotalS);
    }
}

// Indexes 0 and 1 pick the first two masses and the other indexes tried, 5 and -1 included, fall
// to the third, so a bad index gives a mass and not a failure. Three different values make a
// mix-up visible.
TEST_F(Setup, MassByIndex)
{
    m_setup.m_mass1 = 0.1f;
    m_setup.m_mass2 = 0.2f;
    m_setup.m_mass3 = 0.3f;
    EXPECT_EQ(m_setup.GetMass(0), 0.1f);
    EXPECT_EQ(m_setup.GetMass(1), 0.2f);
    EXPECT_EQ(m_setup.GetMass(2), 0.3f);
    EXPECT_EQ(m_setup.GetMass(5), 0.3f);
    EXPECT_EQ(m_setup.GetMass(-1), 0.3f);
}

// Checks the events a measurement needs, whether one gate does the timing, whether it runs from
// leading edge to leading edge, and the distance covered.
TEST_F(Setup, TimingGeometryFollowsMeasurementGatesAndBars)
{
    struct Case
    {
        int measurement, timingSensor, bars;
        int events;
        bool single, leading;
        float distance;
    };
    // Distances rest on the default bar width of 5 and sensor gap of 100. Speed at any gate with
    // two bars times leading edges over 10; speed between gates with one bar covers the sensor
    // gap, 100; velocity with three bars times a single bar, 5. A row that changes these defaults
    // would need new distances.
    const Case cases[] = {
        {4, 0, 4, 3, true, true, 10.0f},  {4, 0, 2, 3, true, false, 5.0f},  {4, 2, 2, 3, false, true, 10.0f},
        {4, 2, 1, 3, false, false, 5.0f}, {7, 0, 1, 5, true, false, 1.0f},  {2, 2, 1, 1, false, true, 100.0f},
        {2, 0, 2, 1, true, true, 10.0f},  {1, 1, 1, 1, true, false, 5.0f},  {3, 0, 3, 1, true, false, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "measurement " << c.measurement << " sensor " << c.timingSensor << " bars "
                                        << c.bars);
        m_setup.m_measurement = c.measurement;
        m_setup.m_timingSensor = c.timingSensor;
        m_setup.m_bars = c.bars;
        // The event count and the distance start at values no row expects, so an output the call
        // left unwritten fails the comparison.
        int events = -1;
        bool single = false, leading = false;
        float distance = 0.0f;
        m_setup.GetTimingGeometry(events, single, leading, distance);
        EXPECT_EQ(std::make_tuple(events, single, leading, distance),
                  std::make_tuple(c.events, c.single, c.leading, c.distance));
    }
}

// A measurement fits when the position reached plus the events it needs stay within the bars
// total. With 2 bars of 5, speed needs 2: at position 3 that makes 5 and fits, at 4 it makes 6 and
// does not.
TEST_F(Setup, EventsForAMeasurementFitTheRestOfThePass)
{
    struct Case
    {
        bool single;
        int measurement, bars, barsTotal, position;
        bool result;
        int needed;
    };
    // Some combinations never fit, whatever room is left: acceleration at a single gate with one
    // bar fails even with 9 bars to come. In the last row a total of 1 counts as 4, so 2 + 2 still
    // fits; taken as 1 it would not.
    const Case cases[] = {
        {true, 7, 1, 1, 0, true, 1},   {true, 2, 1, 1, 0, true, 1},   {true, 2, 2, 5, 3, true, 2},
        {true, 2, 2, 5, 4, false, 2},  {true, 5, 3, 3, 0, true, 2},   {true, 4, 1, 1, 0, false, 1},
        {true, 4, 1, 9, 0, false, 1},  {true, 4, 2, 2, 0, true, 2},   {true, 4, 2, 2, 1, false, 2},
        {true, 4, 4, 4, 0, true, 4},   {true, 4, 3, 8, 4, true, 4},   {true, 4, 3, 8, 5, false, 4},
        {true, 0, 1, 1, 0, true, 1},   {false, 7, 1, 1, 0, false, 1}, {false, 2, 4, 4, 3, true, 1},
        {false, 4, 3, 4, 0, true, 4},  {false, 4, 4, 4, 3, false, 2}, {false, 4, 1, 1, 0, true, 1},
        {false, 0, 1, 1, 0, false, 1},
        {true, 2, 4, 1, 2, true, 2}, // a total below Bars counts as Bars
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.single ? "single" : "gates") << " measurement " << c.measurement
                                        << " bars " << c.bars << "/" << c.barsTotal << " at " << c.position);
        m_setup.m_measurement = c.measurement;
        m_setup.m_bars = c.bars;
        m_setup.m_barsTotal = c.barsTotal;
        // The needed count is expected on a refusal too, so it is checked whatever the result; -1
        // would show that it was not written.
        int needed = -1;
        EXPECT_EQ(m_setup.HasEventsFor(needed, c.position, c.single, false), c.result);
        EXPECT_EQ(needed, c.needed);
    }
}

// The texts are compared whole, line breaks included, so a change to the string table shows up
// here.
TEST_F(Setup, MeasurementTextExplainsTheTiming)
{
    struct Case
    {
        int measurement, timingSensor, bars, barsTotal;
        const char* text;
    };
    // Measurements per pass are the total divided by Bars, and the remainder is the extra bars: 5
    // / 2 gives 2 and 1 extra, 10 / 4 gives 2 and 2 extra. A single measurement per pass is not
    // mentioned. With 3 per pass and nothing left over, the text keeps the space after its last
    // full stop. A time difference has no distance sentence.
    const Case cases[] = {
        {2, 0, 2, 5,
         "Current settings:\n\nTiming from the start of a bar to the start of the\nnext bar (leading edge to leading "
         "edge).\n\nThe corresponding distance is the sum of the\nbar width and the gap between bars.\n\n"
         "2 measurements per pass. 1 extra bar ignored."},
        {1, 0, 1, 1,
         "Current settings:\n\nTiming from the start to the end of each bar\n(leading edge to trailing edge).\n\n"},
        {2, 2, 1, 3,
         "Current settings:\n\nTiming the start of each bar between two sensors.\n\nThe corresponding distance is "
         "the gap between the sensors.\n\n3 measurements per pass. "},
        {4, 0, 4, 10,
         "Current settings:\n\nTiming from the start of a bar to the start of the\nnext bar (leading edge to leading "
         "edge).\n\nThe corresponding distance is the sum of the\nbar width and the gap between bars.\n\n"
         "2 measurements per pass. 2 extra bars ignored."},
        {3, 0, 1, 1,
         "Current settings:\n\nTiming from the start to the end of each bar\n(leading edge to trailing edge).\n\nThe "
         "corresponding distance is the bar width.\n\n"},
        // Bars read as 0 from a file: nothing per pass, no division by zero.
        {2, 0, 0, 0,
         "Current settings:\n\nTiming from the start of a bar to the start of the\nnext bar (leading edge to leading "
         "edge).\n\nThe corresponding distance is the sum of the\nbar width and the gap between bars.\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_setup.m_measurement = c.measurement;
        m_setup.m_timingSensor = c.timingSensor;
        m_setup.m_bars = c.bars;
        m_setup.m_barsTotal = c.barsTotal;
        wxString text;
        m_setup.GetMeasurementText(text);
        EXPECT_EQ(text, c.text);
    }
}

// The same sentences in separate strings without the line breaks inside them, and here without
// trailing spaces.
TEST_F(Setup, MeasurementTextsComeAsOneLineSentences)
{
    m_setup.m_measurement = 2;
    m_setup.m_bars = 2;
    m_setup.m_barsTotal = 5;
    wxString heading, timing, distance, perPass, extra;
    m_setup.GetMeasurementTexts(heading, timing, distance, perPass, extra);
    EXPECT_EQ(heading, "Current settings:");
    EXPECT_EQ(timing, "Timing from the start of a bar to the start of the next bar (leading edge to leading edge).");
    EXPECT_EQ(distance, "The corresponding distance is the sum of the bar width and the gap between bars.");
    EXPECT_EQ(perPass, "2 measurements per pass.");
    EXPECT_EQ(extra, "1 extra bar ignored.");

    // The strings still hold the sentences of the first call. A pendulum period with one bar has
    // no distance, per-pass or extra sentence, so the call must empty those strings and not just
    // leave them.
    m_setup.m_measurement = 7;
    m_setup.m_bars = 1;
    m_setup.m_barsTotal = 1;
    m_setup.GetMeasurementTexts(heading, timing, distance, perPass, extra);
    EXPECT_EQ(timing, "Timing from the start to the end of each bar (leading edge to trailing edge).");
    EXPECT_TRUE(distance.empty() && perPass.empty() && extra.empty());
}

// The three log types other than fast share one list, whose length depends on the logger's time
// resolution. The Kestilon rows show that 0.001 s takes both firmware 1.03 and a USB port; either
// one missing gives the shorter list.
TEST_F(Setup, PeriodListsFollowTheLoggersTimeResolution)
{
    struct Case
    {
        const char* name;
        int type;
        float firmware;
        bool usb;
        int count;
    };
    const Case cases[] = {
        {"simulated, 0.01 s", BOX_TYPE_SIMULATED, 1.0f, false, 17},
        {"Miva, 0.01 s", BOX_TYPE_MIVA, 1.0f, false, 17},
        {"Tundrane 2, 0.001 s", BOX_TYPE_TUNDRANE2, 1.0f, false, 20},
        {"Kestilon 1.03 on USB, 0.001 s", BOX_TYPE_KESTILON, 1.03f, true, 20},
        {"Kestilon 1.02 on USB, 0.01 s", BOX_TYPE_KESTILON, 1.02f, true, 17},
        {"Kestilon 1.03 elsewhere, 0.01 s", BOX_TYPE_KESTILON, 1.03f, false, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLogger(m_doc, c.type, c.firmware, c.usb);
        for (int logType : {SETUP_LOG_PERIODIC, SETUP_LOG_PERIODIC_ADVANCED, SETUP_LOG_TIMING}) {
            // The array starts uninitialised and only the entries up to the end mark are read. It
            // needs room for the longest list plus that mark.
            double list[CxhwSetup::kPeriodListSize];
            ASSERT_EQ(m_setup.GetPeriodList(list, m_doc, logType), c.count);
            for (int i = 0; i < c.count; ++i)
                EXPECT_EQ(list[i], kFixed[i]);
            // A list ends with -1.0 right after its last period, so code that walks it without the
            // count also stops.
            EXPECT_EQ(list[c.count], -1.0);
        }
    }
}

// Fast rates come either from a fixed table or, on box type 7, from the limit the trigger
// calibration carries in microseconds.
TEST_F(Setup, FastPeriodListIsTheRateTableLargestFirst)
{
    double list[CxhwSetup::kPeriodListSize];
    SetLogger(m_doc, BOX_TYPE_TUNDRANE);
    AddSensor(0);
    ASSERT_EQ(m_setup.GetPeriodList(list, m_doc, SETUP_LOG_FAST_TRIGGER), 8);
    const double fixed[8] = {0.01, 0.005, 0.002, 0.001, 0.0005, 0.0002, 0.0001, 0.00005};
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(list[i], fixed[i]);
    EXPECT_EQ(list[8], -1.0);

    // Box type 7: the shortest period is the trigger calibration's limit.
    SetLogger(m_doc, BOX_TYPE_MIVA);
    // Clears the sensor added for the first logger, which SetLogger left in place.
    m_doc.m_boxInfo.m_sensors[0] = CxhwSensor();
    m_setup.m_triggeredSenCalib.m_triggerUs = 200;
    const int n = m_setup.GetPeriodList(list, m_doc, SETUP_LOG_FAST_TRIGGER);
    ASSERT_GT(n, 1);
    // The limit of 200 microseconds is 0.0002 s, and it must close the list as its smallest entry.
    // The loop after it asks for strictly falling values, which also rules out duplicates.
    EXPECT_DOUBLE_EQ(list[n - 1], 0.0002);
    for (int i = 1; i < n; ++i)
        EXPECT_GT(list[i - 1], list[i]);

    // Limits that a logger's sensor definition may carry still give a sound list.
    for (int limit : {0, -5, 1, 5000001, INT_MAX}) {
        // Zero, a negative limit, the smallest positive one, one just above 5 s and the largest
        // int: whatever the limit, the list must keep at least one positive period and stay within
        // 20 entries.
        SCOPED_TRACE(limit);
        m_setup.m_triggeredSenCalib.m_triggerUs = limit;
        const int count = m_setup.GetPeriodList(list, m_doc, SETUP_LOG_FAST_TRIGGER);
        // Fatal checks, because the count is used as an index right after: a count of 0 would read
        // before the array, and one too large past its end.
        ASSERT_GE(count, 1);
        ASSERT_LE(count, 20);
        EXPECT_GT(list[count - 1], 0.0);
        EXPECT_EQ(list[count], -1.0);
    }

    // A logger without fast rates: the end mark alone, and the nearest period is it.
    SetLogger(m_doc, BOX_TYPE_SIMULATED);
    EXPECT_EQ(m_setup.GetPeriodList(list, m_doc, SETUP_LOG_FAST_TRIGGER), 0);
    EXPECT_EQ(list[0], -1.0);
    // GetNearestPeriod picks its list by the set-up's own log type, so the type must be set first.
    // For an empty list the nearest index is 0, where the end mark stands, so callers get -1.0 and
    // must not take it for a period.
    m_setup.m_setup = SETUP_LOG_FAST_TRIGGER;
    EXPECT_EQ(m_setup.GetNearestPeriod(m_doc, 0.001), -1.0);
}

// FindNearest returns an index into the list, not a period.
TEST_F(Setup, NearestPeriodComparesInSinglePrecisionAndTheFirstWinsTies)
{
    // In double 0.1 is nearer 0.15; in single precision both are 0.05 away.
    ASSERT_LT(std::fabs(0.1 - 0.15), std::fabs(0.2 - 0.15));
    const double pair[] = {0.2, 0.1, -1.0};
    // 0.15 is a tie in single precision and goes to the first entry, 0.2. 0.14 is 0.04 from 0.1
    // and 0.06 from 0.2, so the second wins.
    EXPECT_EQ(CxhwSetup::FindNearest(pair, 2, 0.15), 0);
    EXPECT_EQ(CxhwSetup::FindNearest(pair, 2, 0.14), 1);

    const double one[] = {5.0, -1.0};
    EXPECT_EQ(CxhwSetup::FindNearest(one, 1, 100.0), 0);
    // With no entries the answer is still index 0, so the array passed must have a readable first
    // element, as a list made of the end mark alone does.
    EXPECT_EQ(CxhwSetup::FindNearest(one, 0, 100.0), 0);

    struct Case
    {
        double x;
        double nearest;
    };
    // These use the 17 periods of the simulated logger. 45 lies 15 from both 60 and 30, and the
    // larger wins because it comes first. Values outside the list, zero and negatives among them,
    // go to the nearest end. The results are list entries, so exact comparison is sound.
    const Case cases[] = {{0.3, 0.2}, {0.15, 0.2}, {1e9, 3600}, {0.0, 0.01}, {-5.0, 0.01}, {45.0, 60}, {0.1, 0.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(m_setup.GetNearestPeriod(m_doc, c.x), c.nearest);
    }
}

// Every row asks with 5001 readings, yet only advanced periodic logging returns that number: its
// limit is the user's own count. The others have a fixed limit for the log type, and for fast
// logging box type 7 allows 1001 where the other loggers tried allow 251. An unknown type, 9, gets
// 1000.
TEST_F(Setup, ReadingsLimitByLogTypeAndLogger)
{
    struct Case
    {
        int logType, boxType, readings, limit;
    };
    const Case cases[] = {
        {SETUP_LOG_PERIODIC, BOX_TYPE_SIMULATED, 5001, 1001},
        {SETUP_LOG_FAST_TRIGGER, BOX_TYPE_MIVA, 5001, 1001},
        {SETUP_LOG_FAST_TRIGGER, BOX_TYPE_KESTILON, 5001, 251},
        {SETUP_LOG_FAST_TRIGGER, BOX_TYPE_SIMULATED, 5001, 251},
        {SETUP_LOG_PERIODIC_ADVANCED, BOX_TYPE_SIMULATED, 5001, 5001},
        {SETUP_LOG_TIMING, BOX_TYPE_KESTILON, 5001, 20001},
        {9, BOX_TYPE_SIMULATED, 5001, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "log type " << c.logType << " box type " << c.boxType);
        SetLogger(m_doc, c.boxType);
        // Written directly, as SetLogType would change the readings along with the type.
        m_setup.m_setup = c.logType;
        m_setup.m_readings = c.readings;
        EXPECT_EQ(m_setup.GetReadingsLimit(m_doc), c.limit);
    }
}

// The limit is read after AdjustToLogger, so a hidden log type gives the limit of the type it was
// turned into: a fast set-up at level 2 gives 1001, not 251.
TEST_F(Setup, ReadingsLimitByUserLevel)
{
    // Fast logging needs level 3 and advanced periodic logging level 4; below
    // that the wizard's copy becomes a periodic set-up of 1001 readings.
    struct Case
    {
        int level, logType, boxType, limit;
    };
    const Case cases[] = {
        {2, SETUP_LOG_FAST_TRIGGER, BOX_TYPE_KESTILON, 1001},
        {3, SETUP_LOG_FAST_TRIGGER, BOX_TYPE_KESTILON, 251},
        {3, SETUP_LOG_FAST_TRIGGER, BOX_TYPE_MIVA, 1001},
        {3, SETUP_LOG_PERIODIC_ADVANCED, BOX_TYPE_KESTILON, 1001},
        {4, SETUP_LOG_PERIODIC_ADVANCED, BOX_TYPE_KESTILON, 5001},
        {1, SETUP_LOG_TIMING, BOX_TYPE_KESTILON, 20001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " log type " << c.logType);
        // Level and logger must both be in place before AdjustToLogger. The set-up is made new for
        // each row, since that call rewrites it.
        m_options.SetUserLevel(c.level);
        SetLogger(m_doc, c.boxType);
        CxhwSetup s;
        s.m_setup = c.logType;
        s.m_readings = 5001;
        s.AdjustToLogger(m_doc);
        EXPECT_EQ(s.GetReadingsLimit(m_doc), c.limit);
    }
}

// Changing the log type also moves the readings and the period to values the new type offers,
// except for timing, which leaves both alone.
TEST_F(Setup, LogTypeSetterHoldsReadingsAndPeriod)
{
    struct Case
    {
        const char* name;
        int boxType;
        int from, readings;
        double period;
        int to;
        int readingsAfter;
        double periodAfter;
    };
    // From 0.3 s the nearest listed period is 0.2, 0.1 away, against 0.5 at 0.2 away. From 0.003 s
    // it is 0.01 on the coarse list, but 0.002 on the fine one, which is nearer than 0.005. On a
    // logger without fast rates the period becomes the end mark, -1.0.
    const Case cases[] = {
        {"advanced: an unlisted count becomes 1000", BOX_TYPE_SIMULATED, 0, 1500, 0.3, 2, 1001, 0.2},
        {"advanced: a listed count stays", BOX_TYPE_SIMULATED, 0, 5001, 0.3, 2, 5001, 0.2},
        {"periodic on 0.01 s", BOX_TYPE_SIMULATED, 2, 5001, 0.003, 0, 1001, 0.01},
        {"periodic on 0.001 s", BOX_TYPE_TUNDRANE2, 2, 5001, 0.003, 0, 1001, 0.002},
        {"fast on box type 7", BOX_TYPE_MIVA, 0, 1001, 0.00001, 1, 1001, 0.0001},
        {"fast elsewhere", BOX_TYPE_TUNDRANE, 0, 1001, 0.1, 1, 251, 0.01},
        {"fast without fast rates", BOX_TYPE_SIMULATED, 0, 1001, 0.1, 1, 251, -1.0},
        {"timing changes only the type", BOX_TYPE_SIMULATED, 2, 5001, 0.3, 3, 5001, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLogger(m_doc, c.boxType);
        CxhwSetup s;
        s.m_setup = c.from;
        s.m_readings = c.readings;
        s.m_period = c.period;
        // Gives the box type 7 row its shortest period: 100 microseconds is the 0.0001 s that the
        // row expects.
        s.m_triggeredSenCalib.m_triggerUs = 100;
        s.SetLogType(m_doc, c.to);
        EXPECT_EQ(s.m_setup, c.to);
        EXPECT_EQ(s.m_readings, c.readingsAfter);
        EXPECT_DOUBLE_EQ(s.m_period, c.periodAfter);
        // In a fast set-up the readings are not the user's to choose, so the count stored must
        // equal the limit.
        if (c.to == SETUP_LOG_FAST_TRIGGER) {
            EXPECT_EQ(s.GetReadingsLimit(m_doc), c.readingsAfter);
        }
    }

    // SetReadings brings the period onto the list as well, so 0.3 becomes 0.2 although only the
    // count was given.
    m_setup.m_setup = SETUP_LOG_PERIODIC_ADVANCED;
    m_setup.m_period = 0.3;
    m_setup.SetReadings(m_doc, 2001);
    EXPECT_EQ(m_setup.m_readings, 2001);
    EXPECT_EQ(m_setup.m_period, 0.2);
}

// A set-up made at a higher user level may hold choices a lower level does not show; those must be
// replaced, or the user would run with settings that cannot be seen.
TEST_F(Setup, AdjustToLoggerReplacesWhatTheUserLevelHides)
{
    struct Case
    {
        const char* name;
        int level;
        int logType;
        Timing before;
        Timing after;
    };
    // Level 2 turns velocity into speed, while the other hidden measurements become a time
    // difference. Level 3 still allows two bars but not four: 4 of 6 falls to 1 of 1, total and
    // text included, while 2 of 6 stays. The last row holds several hidden choices at level 2, yet
    // its log type is periodic, so the timing fields stay untouched.
    const Case cases[] = {
        {"velocity becomes speed", 2, 3, {3, false, 0, 1, 1, "1"}, {2, false, 0, 1, 1, "1"}},
        {"acceleration becomes time difference, one bar", 2, 3, {4, false, 0, 2, 2, "2"}, {1, false, 0, 1, 1, "1"}},
        {"acceleration allowed at 3", 3, 3, {4, false, 0, 2, 2, "2"}, {4, false, 0, 2, 2, "2"}},
        {"kinetic energy", 3, 3, {5, false, 0, 1, 1, "1"}, {1, false, 0, 1, 1, "1"}},
        {"momentum", 3, 3, {6, false, 0, 1, 1, "1"}, {1, false, 0, 1, 1, "1"}},
        {"pendulum period keeps its single bar", 3, 3, {7, false, 0, 1, 1, "1"}, {1, false, 0, 1, 1, "1"}},
        {"manual calculation", 3, 3, {2, true, 0, 1, 1, "1"}, {2, false, 0, 1, 1, "1"}},
        {"each gate", 2, 3, {2, false, 1, 1, 1, "1"}, {2, false, 0, 1, 1, "1"}},
        {"each gate allowed at 3", 3, 3, {2, false, 1, 1, 1, "1"}, {2, false, 1, 1, 1, "1"}},
        {"four bars", 3, 3, {2, false, 0, 4, 6, "6"}, {2, false, 0, 1, 1, "1"}},
        {"two bars allowed at 3", 3, 3, {2, false, 0, 2, 6, "6"}, {2, false, 0, 2, 6, "6"}},
        {"everything at 4", 4, 3, {6, true, 2, 4, 6, "6"}, {6, true, 2, 4, 6, "6"}},
        {"timing rules only for timing", 2, 0, {4, true, 1, 4, 4, "4"}, {4, true, 1, 4, 4, "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_options.SetUserLevel(c.level);
        CxhwSetup s;
        s.m_setup = c.logType;
        SetTiming(s, c.before);
        s.AdjustToLogger(m_doc);
        EXPECT_EQ(TimingOf(s), c.after);
    }
}

// A hidden log type becomes plain periodic, and readings and period have to follow, as the old
// ones may not exist there. At level 2 the fast period 0.0001 goes to 0.01, the shortest the
// simulated logger lists.
TEST_F(Setup, AdjustToLoggerTurnsHiddenLogTypesPeriodic)
{
    m_options.SetUserLevel(2);
    m_setup.m_setup = SETUP_LOG_FAST_TRIGGER;
    m_setup.m_readings = 251;
    m_setup.m_period = 0.0001;
    m_setup.AdjustToLogger(m_doc);
    EXPECT_EQ(std::make_tuple(m_setup.m_setup, m_setup.m_readings, m_setup.m_period),
              std::make_tuple(0, 1001, 0.01));

    // The same set-up is used for all three parts, so each writes again the fields the adjustment
    // before it changed.
    m_options.SetUserLevel(3);
    m_setup.m_setup = SETUP_LOG_PERIODIC_ADVANCED;
    m_setup.m_readings = 20001;
    m_setup.m_period = 0.3;
    m_setup.AdjustToLogger(m_doc);
    EXPECT_EQ(std::make_tuple(m_setup.m_setup, m_setup.m_readings, m_setup.m_period), std::make_tuple(0, 1001, 0.2));

    // At level 4 advanced logging is allowed and its 20001 readings survive. The period is not
    // compared here; it is still the 0.2 left by the part above.
    m_options.SetUserLevel(4);
    m_setup.m_setup = SETUP_LOG_PERIODIC_ADVANCED;
    m_setup.m_readings = 20001;
    m_setup.AdjustToLogger(m_doc);
    EXPECT_EQ(std::make_tuple(m_setup.m_setup, m_setup.m_readings), std::make_tuple(2, 20001));
}

// Periodic logging needs an enabled sensor, timing needs a timing input and no sensor, and fast
// logging needs both a sensor and a logger able to trigger.
TEST_F(Setup, LogTypeSupportedByTheLogger)
{
    struct Case
    {
        const char* name;
        int logType, boxType;
        bool sensor, enabled;
        int timingInputs;
        bool supported;
    };
    const Case cases[] = {
        {"periodic with a sensor", 0, BOX_TYPE_SIMULATED, true, true, 0, true},
        {"periodic without", 2, BOX_TYPE_SIMULATED, false, true, 0, false},
        {"periodic with a disabled sensor", 0, BOX_TYPE_SIMULATED, true, false, 0, false},
        {"timing with a timing input", 3, BOX_TYPE_SIMULATED, false, true, 1, true},
        {"timing without", 3, BOX_TYPE_SIMULATED, true, true, 0, false},
        {"fast with a trigger input", 1, BOX_TYPE_KESTILON, true, true, 0, true},
        {"fast without a sensor", 1, BOX_TYPE_KESTILON, false, true, 0, false},
        {"fast on a logger that cannot trigger", 1, BOX_TYPE_SIMULATED, true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLogger(m_doc, c.boxType);
        // The document is shared by the rows, so the sensor of the row before has to go first. The
        // enable flag is set last, because this assignment replaces the whole sensor with its
        // flag.
        m_doc.m_boxInfo.m_sensors[0] = CxhwSensor();
        if (c.sensor)
            AddSensor(0);
        m_doc.m_boxInfo.m_sensors[0].m_enable = c.enabled;
        TimingInputs(c.timingInputs);
        m_setup.m_setup = c.logType;
        EXPECT_EQ(m_setup.IsLogTypeSupported(m_doc), c.supported);
    }
}

// The duration is one interval less than the readings: 1001 at 0.1 s last 100 s. The style picks
// period, duration or both, and how they are written; an unknown style, -1, reads like style 11.
TEST_F(Setup, PeriodAndDurationInEveryStyle)
{
    struct Case
    {
        int readings, style;
        double period;
        const char* text;
    };
    // Units change with the size: 90 s reads as 1.5 minutes, and 1000 such intervals, 90000 s, as
    // 25 hours. Days begin only above 48 hours: 172800 s is still "48 hours", while 200000 s is
    // 2.31 days, cut to "2 days" in style 2 and "2.3 days" in style 3. Styles 5 and 6 pad the
    // number to six places.
    const Case cases[] = {
        {1001, 0, 0.1, "Time between readings = 0.1 seconds"},
        {1001, 1, 0.1, "0.1 seconds"},
        {1001, 9, 0.1, "0.1 seconds"},
        {1001, 2, 0.1, "100 seconds"},
        {1001, 3, 0.1, "100 seconds"},
        {1001, 7, 0.1, "100 seconds"},
        {1001, 8, 0.1, "100 seconds"},
        {1001, 10, 0.1, "100 seconds"},
        {1001, 4, 0.1, "0.1 seconds for 100.0 seconds"},
        {1001, 11, 0.1, "0.1 seconds for 100 seconds"},
        {1001, -1, 0.1, "0.1 seconds for 100 seconds"},
        {1001, 5, 0.1, "   100   seconds"},
        {1001, 6, 0.01, "    10   seconds"},
        {2, 5, 1e11, "1157407   days"}, // longer than six places: no padding
        // 90 s: 1.5 minutes; 1000 of them 25 hours.
        {1001, 1, 90, "1.5 minutes"},
        {1001, 2, 90, "25 hours"},
        {1001, 3, 90, "25 hours"},
        {1001, 4, 90, "1.5 minutes for 25.0 hours"},
        // Units and their singular.
        {101, 1, 60, "1 minute"},
        {2, 3, 1.0, "1 second"},
        {1001, 1, 3600, "1 hour"},
        {1001, 1, 7200, "2 hours"},
        {1001, 1, 0.05, "50 milliseconds"},
        {1001, 1, 0.001, "1 millisecond"},
        {1001, 1, 0.0005, "500 microseconds"},
        {1001, 1, 1.0 / 3.0, "0.3 seconds"},
        {2, 2, 200000, "2 days"},
        {2, 3, 200000, "2.3 days"},
        {2, 3, 172800, "48 hours"},
        {2, 3, 0.05, "50 milliseconds"},
        {3, 3, 60, "2 minutes"},
        // Tenths cut down in single precision: 9 × 0.3 s is just below 2.7 in double.
        {10, 4, 0.3, "0.3 seconds for 2.7 seconds"},
        {10, 9, 0.3, "0.3 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.readings << " readings, style " << c.style << ", period " << c.period);
        wxString text;
        CxhwSetup::FormatPeriodAndDuration(text, c.readings, c.style, c.period);
        EXPECT_EQ(text, c.text);
    }
}

// Sensor database text with two entries. From the first come the name, the unit and the range with
// its upper end first: 110 and -20 show up in the label as "-20 to 110".
const char* kTempSensor = "%%SENSOR 1,Temp,'C,110,-20,1\n"
                          "%%SENSOR 255,Unknown,%,100,0,1\n";

// A set-up and a document on a logger whose input 0 holds the database's
// temperature sensor.
class SetupTrigger : public qvtest::SensorFileTest
{
protected:
    // The base class is set up first, as the database it provides is loaded next. The identity is
    // given through UpdateIds, not by writing the fields as AddSensor does. The fatal checks stop
    // a test whose database did not load, before it compares anything with an empty calibration.
    void SetUp() override
    {
        SensorFileTest::SetUp();
        ASSERT_TRUE(LoadText(kTempSensor));
        SetLogger(m_doc, BOX_TYPE_TUNDRANE);
        CxhwSensorV ids;
        ids[0].m_idCode = 1;
        ids[0].m_idType = 7;
        m_doc.m_boxInfo.m_sensors.UpdateIds(ids);
        m_db.GetCalib(m_temp, 0);
        ASSERT_EQ(m_temp.m_name, "Temp");
    }

    CappOptions m_options;
    CdocDoc m_doc;
    CxhwSetup m_setup;
    // The database's own calibration, kept as the reference that the set-up's chosen one is
    // compared with.
    CxhwSenCalib m_temp;
};

// An index left from an earlier logger, 3 or 2 here, must not survive once input 0 has no sensor:
// both updating and selecting put it back to -1 and report false.
TEST_F(SetupTrigger, WithoutATriggerSensorThereIsNoChoice)
{
    m_doc.m_boxInfo.m_sensors[0] = CxhwSensor();
    m_setup.m_triggeredCalibIdx = 3;
    EXPECT_FALSE(m_setup.UpdateTriggeredCalib(m_doc, false));
    EXPECT_EQ(m_setup.m_triggeredCalibIdx, -1);
    EXPECT_EQ(m_setup.m_triggerInput, -1);
    EXPECT_FALSE(m_setup.m_triggerHasChoices);

    m_setup.m_triggeredCalibIdx = 2;
    EXPECT_FALSE(m_setup.SelectTriggeredCalib(m_doc, false, 0));
    EXPECT_EQ(m_setup.m_triggeredCalibIdx, -1);
}

// With one calibration in the database the list has a single entry, and that does not count as
// having choices. A label asked for beyond the list is empty, not an error.
TEST_F(SetupTrigger, UpdateTakesTheSensorsChoiceAndItsDatabaseCalibration)
{
    m_setup.RefreshTriggeredCalib(m_doc);
    EXPECT_EQ(m_setup.m_triggerInput, 0);
    EXPECT_EQ(m_setup.GetTriggeredCalibIdx(), 0);
    EXPECT_TRUE(m_setup.m_triggeredSenCalib.IsSame(m_temp));
    ASSERT_EQ(m_setup.GetTriggerChoiceCount(), 1);
    EXPECT_EQ(m_setup.GetTriggerChoiceLabel(0), wxString::FromUTF8("Temp, -20 to 110 \u00b0C"));
    EXPECT_EQ(m_setup.GetTriggerChoiceLabel(1), "");
    EXPECT_FALSE(m_setup.RefreshTriggerHasChoices(m_doc));

    // A choice that no longer stands for its calibration, or an index from a
    // file beyond the list, gives way to the sensor's own choice.
    m_setup.m_triggeredSenCalib.m_name = "Stale";
    // Index 0 is within the list, but the calibration held beside it no longer matches, so index
    // and calibration are both taken anew. Below, 7 lies beyond a list of one and ends the same
    // way.
    m_setup.UpdateTriggeredCalib(m_doc, false);
    EXPECT_EQ(m_setup.m_triggeredCalibIdx, 0);
    EXPECT_TRUE(m_setup.m_triggeredSenCalib.IsSame(m_temp));
    m_setup.m_triggeredCalibIdx = 7;
    m_setup.UpdateTriggeredCalib(m_doc, false);
    EXPECT_EQ(m_setup.m_triggeredCalibIdx, 0);
}

// The changed m_nowMax works as a tracer: while it reads 50 the held calibration was not reloaded.
// The calls with -1 and 5 return the index kept, 0, and leave it alone; only the valid index loads
// from the database.
TEST_F(SetupTrigger, SelectOutsideTheListKeepsThePreviousChoice)
{
    m_setup.m_triggeredCalibIdx = 0;
    m_setup.m_triggeredSenCalib = m_temp;
    m_setup.m_triggeredSenCalib.m_nowMax = 50.0f; // as zoomed; a selection reloads it
    EXPECT_EQ(m_setup.ChooseTriggeredCalib(m_doc, -1), 0);
    EXPECT_EQ(m_setup.m_triggeredSenCalib.m_nowMax, 50.0f);
    EXPECT_EQ(m_setup.ChooseTriggeredCalib(m_doc, 5), 0);
    EXPECT_EQ(m_setup.m_triggeredSenCalib.m_nowMax, 50.0f);
    EXPECT_EQ(m_setup.ChooseTriggeredCalib(m_doc, 0), 0);
    EXPECT_TRUE(m_setup.m_triggeredSenCalib.IsSame(m_temp));
}

// CheckSensorScales returns whether the trigger sensor's calibration has to change before the run.
// Its last argument decides whether it only asks, false, or also makes the change, true.
TEST_F(SetupTrigger, FastRunPutsTheTriggerSensorBackOnItsChosenCalibration)
{
    CxhwBoxes boxes; // no threads: calibration changes land in its published record
    SetLogger(m_doc, BOX_TYPE_KESTILON);
    boxes.m_box.m_info = m_doc.m_boxInfo.m_info;
    boxes.m_box.m_sensors = m_doc.m_boxInfo.m_sensors;
    boxes.m_box.m_sensors[0].m_calType = 3; // measured as another type: cannot trigger as it is
    // The order matters: the box is changed, then published, and only then read back, so that the
    // document sees calibration type 3 as it would from a real logger.
    boxes.m_box.Publish();
    boxes.GetPublicInfo(m_doc.m_boxInfo);
    m_doc.SetState(DOC_STATE_STOPPED);

    m_setup.m_setup = SETUP_LOG_FAST_TRIGGER;
    m_setup.m_triggeredCalibIdx = 0;
    m_setup.m_triggeredSenCalib = m_temp;
    EXPECT_TRUE(m_setup.CheckSensorScales(m_doc, false, false));
    EXPECT_EQ(m_doc.m_boxInfo.m_sensors[0].m_calType, 3); // only asked
    // The call that makes the change still returns true, as one was needed. The type goes from 3
    // to 7 and shows in the document's record at once; asking again then gives false.
    EXPECT_TRUE(m_setup.CheckSensorScales(m_doc, false, true));
    EXPECT_EQ(m_doc.m_boxInfo.m_sensors[0].m_calType, 7);
    EXPECT_FALSE(m_setup.CheckSensorScales(m_doc, false, false)); // now on it

    // No chosen calibration, and the sensor cannot trigger as it is measured:
    // its own calibration at its own type is offered.
    m_doc.m_boxInfo.m_sensors[0].m_calType = 3;
    // With index -1 the set-up names no calibration, and m_temp, still held from above, does not
    // count as chosen.
    m_setup.m_triggeredCalibIdx = -1;
    EXPECT_TRUE(m_setup.CheckSensorScales(m_doc, false, false));
    EXPECT_TRUE(m_setup.CheckSensorScales(m_doc, false, true));
    EXPECT_EQ(m_doc.m_boxInfo.m_sensors[0].m_calType, 7);

    // A sensor the logger cannot trigger on at all has nothing to offer.
    m_doc.m_boxInfo.m_sensors[0] = CxhwSensor();
    EXPECT_FALSE(m_setup.CheckSensorScales(m_doc, false, false));
}

// A timing run does not look at the trigger sensor, although one is on input 0. A fast run without
// any sensor has nothing to change, even when told to make the change.
TEST_F(SetupTrigger, ScalesOfTimingAndTriggerlessRunsNeedNoChange)
{
    m_setup.m_setup = SETUP_LOG_TIMING;
    EXPECT_FALSE(m_setup.CheckSensorScales(m_doc, false, false));
    m_setup.m_setup = SETUP_LOG_FAST_TRIGGER;
    m_doc.m_boxInfo.m_sensors[0] = CxhwSensor();
    EXPECT_FALSE(m_setup.CheckSensorScales(m_doc, false, true));
}

} // namespace
