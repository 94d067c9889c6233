// A channel's lines of the information text.
#include "core/data/calcTestSupport.h"
#include "core/data/opsTestSupport.h"

#include "data/docSums.h"

#include <cmath>
#include <gtest/gtest.h>

using qvtest::OpsTest;

namespace {

class FieldInfo : public OpsTest
{
protected:
    wxString Info(const CdocField& field)
    {
        wxString text = "before\n";
        field.GetInfoText(text, Data().m_records, Fields().GetLetterNumber(&field));
        return text.Mid(7);
    }
};

TEST_F(FieldInfo, StatisticsLines)
{
    CdocField& a = AddManual({2, 4, 4, NAN, 4, 5, 5, 7, 9}, "Mass", "kg");
    a.m_descript = "a trolley";
    a.m_places = 1;
    EXPECT_EQ(Info(a), " Channel: A\n Name: Mass\n Units: kg\n Description: a trolley\n Maximum: 9.0 kg\n"
                       " Minimum: 2.0 kg\n Mean: 5.00 kg\n Standard deviation: 2.00\n");

    // Only at the user levels that allow it.
    m_options.SetUserLevel(0);
    EXPECT_EQ(Info(a).Find("Standard deviation"), wxNOT_FOUND);
}

TEST_F(FieldInfo, PlacesSeparateMaximumAndMinimum)
{
    CdocField& a = AddManual({1.01, 1.04}, "Level", "m");
    a.m_places = 1;
    EXPECT_NE(Info(a).Find(" Maximum: 1.04 m\n Minimum: 1.01 m\n Mean: 1.025 m\n"), wxNOT_FOUND) << Info(a);
    CdocField& b = AddManual({3, 3}, "Flat", "m");
    b.m_places = 1;
    EXPECT_NE(Info(b).Find(" Maximum: 3.0 m\n Minimum: 3.0 m\n Mean: 3.00 m\n Standard deviation: 0.00\n"), wxNOT_FOUND)
        << Info(b);
}

TEST_F(FieldInfo, ChannelWithoutValues)
{
    CdocField& a = AddManual({NAN, NAN}, "Empty", "V");
    EXPECT_EQ(Info(a), " Channel: A\n Name: Empty\n Units: V\n Description: \n Maximum:  V\n Minimum:  V\n");
    Data().m_records = 0;
    EXPECT_EQ(Info(a), " Channel: A\n Name: Empty\n Units: V\n Description: \n Maximum:  V\n Minimum:  V\n");
}

TEST_F(FieldInfo, TimeChannelsHaveNoDeviation)
{
    CdocField& t = AddTime({0, 1, 2});
    EXPECT_EQ(Info(t).Find("Standard deviation"), wxNOT_FOUND);
    EXPECT_NE(Info(t).Find(" Channel: T\n"), wxNOT_FOUND);
}

TEST_F(FieldInfo, FormulaLine)
{
    CdocField& a = AddManual({1, 2}, "A");
    CdocFieldKey key;
    ASSERT_TRUE(Data().AddFormulaField(&key));
    CdocField& f = *Fields().Find(key);
    // No tokens yet: no formula line.
    EXPECT_EQ(Info(f).Find(" Formula: "), wxNOT_FOUND);
    CdocCalc* calc = m_doc.m_calcs.FindByChannel(&f);
    ASSERT_EQ(qvtest::PressKeys(*calc, "A*2", {&a}), 3u);
    wxString formula;
    calc->GetFormulaText(formula);
    ASSERT_FALSE(formula.empty());
    EXPECT_NE(Info(f).Find(" Description: " + f.m_descript + "\n Formula: " + formula + "\n"), wxNOT_FOUND) << Info(f);
    // A formula channel that no formula fills has no formula line.
    m_doc.m_calcs.RemoveAt(m_doc.m_calcs.IndexOf(calc));
    EXPECT_EQ(Info(f).Find(" Formula: "), wxNOT_FOUND);
}

// The mean and the deviation are taken in one pass where that settles their
// texts, else from the mean and the deviations about it: the texts are the
// two passes', also halfway between two texts, far from zero, after an
// outlying first reading, across empty cells, and for typed decimals and a
// logger's conversions of many sizes and spreads.
TEST_F(FieldInfo, MeanAndDeviationAsFromTwoPasses)
{
    struct Case
    {
        std::vector<double> values;
        int places;
    };
    std::vector<Case> cases = {
        {{1.00, 1.01, 1.00, 1.01}, 1},
        {{1000000.5, 1000001.5, 1000000.5, 1000001.5}, 1},
        {{-3.25, -3.75, NAN, -3.25, -3.75}, 1},
        {{900.0, 1.0, 1.5, 1.0, 1.5, 1.0}, 0},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 0},
    };
    for (int k = 0; k < 120; ++k) {
        const int places = k % 4;
        const double size = std::pow(10.0, k % 6 - 1), spread = size * std::pow(10.0, -(k % 5));
        std::vector<double> values;
        for (int i = 0; i < 50; ++i) {
            const double v = size + spread * std::sin(0.7 * i + k);
            values.push_back(k % 2 ? double(float(v)) : std::round(v * std::pow(10.0, places)) / std::pow(10.0, places));
        }
        cases.push_back({values, places});
    }
    for (const Case& c : cases) {
        CdocField& a = AddManual(c.values, "Level", "m");
        a.m_places = c.places;
        std::vector<float> samples(a.m_samples, a.m_samples + c.values.size());
        double mean = 0, variance = 0;
        docMeanVariance(samples.data(), int(samples.size()), c.places, &mean, &variance);
        const wxString info = Info(a);
        const int at = info.Find(" Mean: ");
        ASSERT_NE(at, wxNOT_FOUND) << info;
        const wxString places = info.Mid(size_t(at) + 7).BeforeFirst(' ').AfterFirst('.');
        EXPECT_NE(info.Find(" Mean: " + a.GetDisplayText(int(places.length()), mean) + " m\n Standard deviation: "),
                  wxNOT_FOUND)
            << info;
        const wxString deviation = info.AfterLast(':').Trim(false).BeforeFirst('\n');
        EXPECT_EQ(deviation, a.GetDisplayText(int(deviation.AfterFirst('.').length()), std::sqrt(variance))) << info;
        Data().DeleteField(KeyOf(a));
    }
}

// A deviation is a spread, not a reading: a sensor's range does not bound
// it. Temperatures in kelvin showed "Standard deviation: < 253.15".
TEST_F(FieldInfo, ADeviationIsNotMarkedByTheSensorsRange)
{
    struct Case
    {
        const char* name;
        std::vector<double> samples;
        float min, max;
        const char* deviation;
    };
    const Case cases[] = {
        {"below the range", {273.15, 293.15, 313.15}, 253.15f, 383.15f, " Standard deviation: 16.330\n"},
        {"above the range", {-2.0, -1.0, 0.0}, -2.0f, 0.0f, " Standard deviation: 0.816\n"},
    };
    for (const Case& c : cases) {
        CdocField& a = AddManual(c.samples, "Temperature", "K");
        a.m_content = CONTENT_SENSOR;
        a.m_places = 2;
        a.m_cal.Set(c.max, c.min);
        const wxString info = Info(a);
        EXPECT_NE(info.Find(c.deviation), wxNOT_FOUND) << c.name << "\n" << info;
    }
}

} // namespace
