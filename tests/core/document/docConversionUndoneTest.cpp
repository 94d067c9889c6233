// A unit conversion, a chain of them or a scale, undone by the conversions
// back as the dialogs pass them: every reading is as it was, in the table,
// the Information box with its best line and the saved file.
#include "core/data/opsTestSupport.h"
#include "core/files/docFileMemory.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using qvtest::OpsTest;

namespace {

// One conversion as its dialog passes it: the new units, and the exact gain
// and offset the unit table's pair stands for or the points give.
struct Step
{
    const char* units;
    double gain;
    double offset;
};

struct UndoneCase
{
    const char* what;
    const char* units;
    int places;
    int n;
    std::function<double(int)> reading;
    std::vector<Step> steps;
};

// What the user sees of the readings: the table's texts, the Information
// box and the saved file.
struct Seen
{
    std::vector<float> samples;
    std::string table;
    std::string information;
    std::string file;
};

class Undone : public OpsTest, public testing::WithParamInterface<UndoneCase>
{
protected:
    Seen Look(const CdocField& field)
    {
        Seen seen;
        seen.samples.assign(field.m_samples, field.m_samples + Data().m_records);
        wxString table, information;
        for (int i = 0; i < Data().m_records; ++i)
            table += field.GetDisplayText(-1, field.m_samples[i]) + "\n";
        m_doc.GetInformationText(information);
        seen.table = table.utf8_string();
        seen.information = information.utf8_string();
        seen.file = qvtest::WriteDocBytes(m_doc);
        return seen;
    }
};

TEST_P(Undone, GivesBackEveryReading)
{
    const UndoneCase& c = GetParam();
    Data().m_interval = 1.0;
    std::vector<double> times, readings;
    for (int i = 0; i < c.n; ++i) {
        times.push_back(i);
        const double scale = std::pow(10.0, c.places);
        readings.push_back(std::round(c.reading(i) * scale) / scale);
    }
    CdocField& time = AddTime(times);
    CdocField& field = AddManual(readings, "Reading", wxString::FromUTF8(c.units));
    field.m_places = c.places;
    field.UpdateDataRange();
    field.TakeLastRecordAsCurrent();
    m_doc.m_state = DOC_STATE_STOPPED;
    m_doc.m_graph.SetAxes(&time, &field, nullptr);
    const Seen before = Look(field);
    ASSERT_NE(before.information.find("y = "), wxString::npos);
    for (const Step& step : c.steps)
        ASSERT_TRUE(Data().ConvertField(KeyOf(field), "Reading", wxString::FromUTF8(step.units), step.gain,
                                        step.offset));
    const Seen after = Look(field);
    int moved = 0;
    for (size_t i = 0; i < before.samples.size(); ++i)
        if (after.samples[i] != before.samples[i] && ++moved <= 3)
            ADD_FAILURE() << "row " << i << ": " << after.samples[i] << " for " << before.samples[i];
    EXPECT_EQ(moved, 0) << "of " << c.n;
    // The gauges and digits show the last reading again.
    EXPECT_EQ(field.m_current, before.samples.back());
    EXPECT_EQ(after.table, before.table);
    EXPECT_EQ(after.information, before.information);
    EXPECT_TRUE(after.file == before.file);
}

// A scale by two points from p1 -> n1 and p2 -> n2, as the custom scale
// dialog passes it.
Step Scale(const char* units, double p1, double p2, double n1, double n2)
{
    const double gain = (n2 - n1) / (p2 - p1);
    return {units, gain, n1 - p1 * gain};
}

double Pressure(int i)
{
    return 101.261 + 0.1 * i / 600;
}
double Cooling(int i)
{
    return 20.0 + 72.4 * std::exp(-i / 1200.0);
}

const UndoneCase kCases[] = {
    {"KilopascalsToMillimetresOfMercuryAndBack",
     "kPa",
     3,
     601,
     Pressure,
     {{"mmHg", 760 / 101.325, 0}, {"kPa", 101.325 / 760, 0}}},
    {"KilopascalsToPoundsPerSquareInchAndBack",
     "kPa",
     3,
     601,
     Pressure,
     {{"psi", 1 / 6.894757293168361, 0}, {"kPa", 6.894757293168361, 0}}},
    {"KilopascalsToAtmospheresAndBack", "kPa", 3, 601, Pressure, {{"atm", 1 / 101.325, 0}, {"kPa", 101.325, 0}}},
    {"CelsiusToFahrenheitToKelvinAndBack",
     "°C",
     1,
     3601,
     Cooling,
     {{"°F", 1.8, 32}, {"K", 5.0 / 9, 2298.35 / 9}, {"°F", 1.8, -459.67}, {"°C", 5.0 / 9, -160.0 / 9}}},
    // A scale by two points, 20 -> 1.3 and 80 -> 4.7, and its reverse, as
    // the custom scale dialog works them out.
    {"AScaleByTwoPointsAndItsReverse",
     "°C",
     1,
     3601,
     Cooling,
     {Scale("V", 20, 80, 1.3, 4.7), Scale("°C", 1.3, 4.7, 20, 80)}},
};

INSTANTIATE_TEST_SUITE_P(Conversions, Undone, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<UndoneCase>& info) { return std::string(info.param.what); });

} // namespace

namespace {

// A reading changed between a conversion and its reverse is converted back,
// not put back as it was before the first.
TEST_F(OpsTest, AReadingChangedAfterAConversionIsConvertedBack)
{
    CdocField& field = AddManual({101.261, 101.262, 101.263}, "Pressure", "kPa");
    field.m_places = 3;
    ASSERT_TRUE(Data().ConvertField(KeyOf(field), "Pressure", "mmHg", 760 / 101.325, 0.0));
    field.SetSample(1, 760.0f);
    ASSERT_TRUE(Data().ConvertField(KeyOf(field), "Pressure", "kPa", 101.325 / 760, 0.0));
    EXPECT_EQ(field.GetDisplayText(-1, field.m_samples[1]), "101.325");
    EXPECT_EQ(field.GetDisplayText(-1, field.m_samples[2]), "101.263");
}

} // namespace

namespace {

// A scale that takes one reading to zero, where double arithmetic leaves a
// trace (3 x 0.1 - 0.3 is 5.6e-17): each result is kept as the decimal it
// is, so that the best line against times from 3000 s at 1 ms still shows
// the four places of its intercept that the decimals give.
TEST_F(OpsTest, AScaleThroughZeroKeepsTheBestLinesPlaces)
{
    const int n = 601;
    std::vector<double> times, readings;
    for (int i = 0; i < n; ++i) {
        times.push_back((3000000 + i) / 1000.0);
        readings.push_back((30 + i % 61) / 10.0);
    }
    Data().m_interval = 0.001;
    CdocField& time = AddTime(times);
    time.m_places = 3;
    CdocField& field = AddManual(readings, "Reading", "V");
    field.m_places = 1;
    m_doc.m_state = DOC_STATE_STOPPED;
    m_doc.m_graph.SetAxes(&time, &field, nullptr);
    const Step scale = Scale("N", 3, 13, 0, 1);
    ASSERT_TRUE(Data().ConvertField(KeyOf(field), "Force", scale.units, scale.gain, scale.offset));
    // The line through the exact results, (reading - 3) / 10.
    long double mx = 0, my = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < n; ++i) {
        mx += (3000000 + i) / 1000.0L / n;
        my += (i % 61) / 100.0L / n;
    }
    for (int i = 0; i < n; ++i) {
        const long double dx = (3000000 + i) / 1000.0L - mx;
        sxx += dx * dx;
        sxy += dx * ((i % 61) / 100.0L - my);
    }
    const long double m = sxy / sxx;
    wxString text;
    m_doc.GetInformationText(text);
    EXPECT_NE(text.find(wxString::Format("y = %.4f x + %.4f", double(m), double(my - m * mx))), wxString::npos)
        << text;
}

} // namespace
