// Conversions checked against exact decimal references: each reading is the
// exact result rounded once at places that keep every reading apart, and a
// conversion back gives back the readings the channel kept, whatever happened
// between.
#include "data/docConversion.h"
#include "common/gumResCore.h"
#include "core/data/opsTestSupport.h"
#include "core/files/docFileMemory.h"
#include "devices/sensors/xhwSenFile.h"
#include "support/testBoxes.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using qvtest::OpsTest;

namespace {

using Big = __int128;

// A rational number top / bottom, bottom above zero.
struct Ratio
{
    Big top;
    Big bottom;
};

Big Pow10(int n)
{
    Big p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// (k / 10^places) x gain + offset rounded at `to` places, halves away from
// zero, as a float: the exact reference.
float Reference(int64_t k, int places, Ratio gain, Ratio offset, int to)
{
    const Big top = (Big(k) * gain.top * offset.bottom + offset.top * gain.bottom * Pow10(places)) * Pow10(to);
    const Big bottom = Pow10(places) * gain.bottom * offset.bottom;
    const Big whole = top / bottom;
    const Big rest = top % bottom;
    Big units = whole;
    if (2 * (rest < 0 ? -rest : rest) >= bottom)
        units += top < 0 ? -1 : 1;
    return float(double(units) / double(Pow10(to)));
}

double Value(Ratio r)
{
    return double(r.top) / double(r.bottom);
}

struct RangeCase
{
    const char* what;
    int places;
    int64_t first;
    int64_t last;
    Ratio gain;
    Ratio offset;
    int converted;
};

class WholeRange : public OpsTest, public testing::WithParamInterface<RangeCase>
{
};

// Every reading of the range converted, and back: the converted readings are
// the exact results at places that keep them apart, and the readings come
// back as they were.
TEST_P(WholeRange, ConvertsExactlyAndBack)
{
    const RangeCase& c = GetParam();
    std::vector<double> readings;
    for (int64_t k = c.first; k <= c.last; ++k)
        readings.push_back(double(k) / double(Pow10(c.places)));
    CdocField& field = AddManual(readings, "Reading", "a");
    field.m_places = c.places;
    const std::vector<float> before(field.m_samples, field.m_samples + readings.size());
    ASSERT_TRUE(Data().ConvertField(KeyOf(field), "Reading", "b", Value(c.gain), Value(c.offset)));
    EXPECT_EQ(field.m_places, c.converted);
    int wrong = 0;
    std::set<wxString> shown;
    for (size_t i = 0; i < readings.size(); ++i) {
        const float expected = Reference(c.first + int64_t(i), c.places, c.gain, c.offset, c.converted);
        if (field.m_samples[i] != expected && ++wrong <= 3)
            ADD_FAILURE() << readings[i] << " gives " << field.m_samples[i] << " for " << expected;
        shown.insert(field.GetDisplayText(-1, field.m_samples[i]));
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(shown.size(), readings.size()) << "readings shown alike";
    const Ratio back{c.gain.bottom, c.gain.top};
    const Ratio backOffset{-c.offset.top * c.gain.bottom, c.offset.bottom * c.gain.top};
    ASSERT_TRUE(Data().ConvertField(KeyOf(field), "Reading", "a", Value(back), Value(backOffset)));
    EXPECT_EQ(field.m_places, c.places);
    int moved = 0;
    for (size_t i = 0; i < readings.size(); ++i)
        if (field.m_samples[i] != before[i] && ++moved <= 3)
            ADD_FAILURE() << "row " << i << ": " << field.m_samples[i] << " for " << before[i];
    EXPECT_EQ(moved, 0);
}

const RangeCase kRanges[] = {
    {"KilopascalsAtThreePlacesToMillimetresOfMercury", 3, 95000, 105000, {760000, 101325}, {0, 1}, 3},
    {"KilopascalsAtOnePlaceToMillimetresOfMercury", 1, 950, 1050, {760000, 101325}, {0, 1}, 1},
    {"HectopascalsToMillimetresOfMercury", 1, 9500, 10500, {76000, 101325}, {0, 1}, 2},
    {"FahrenheitToCelsius", 1, -400, 2120, {5, 9}, {-160, 9}, 2},
    {"FahrenheitToKelvin", 1, -400, 2120, {5, 9}, {229835, 900}, 2},
    {"CelsiusToFahrenheit", 1, -400, 1000, {9, 5}, {32, 1}, 2},
    {"CelsiusToKelvin", 1, -400, 1000, {1, 1}, {27315, 100}, 2},
    {"VoltsToMillivolts", 3, -5000, 5000, {1000, 1}, {0, 1}, 0},
    {"CountsHalved", 0, 0, 4000, {1, 2}, {0, 1}, 1},
};

INSTANTIATE_TEST_SUITE_P(Conversions, WholeRange, testing::ValuesIn(kRanges),
                         [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.what); });

// Celsius to Fahrenheit to kelvin and back to Celsius: each step is the exact
// result from the reading, rounded once, and the end is the reading.
TEST_F(OpsTest, AChainOfTemperaturesIsEachTheExactResult)
{
    std::vector<double> readings;
    for (int k = -400; k <= 1000; ++k)
        readings.push_back(k / 10.0);
    CdocField& field = AddManual(readings, "Temperature", "C");
    field.m_places = 1;
    const std::vector<float> before(field.m_samples, field.m_samples + readings.size());
    const struct
    {
        double gain, offset;
        Ratio total, totalOffset;
        int places;
    } steps[] = {
        {1.8, 32, {9, 5}, {32, 1}, 2},
        {5.0 / 9, 2298.35 / 9, {1, 1}, {27315, 100}, 2},
        {1, -273.15, {1, 1}, {0, 1}, 1},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(Data().ConvertField(KeyOf(field), "Temperature", "u", step.gain, step.offset));
        EXPECT_EQ(field.m_places, step.places);
        int wrong = 0;
        for (size_t i = 0; i < readings.size(); ++i) {
            const float expected = Reference(-400 + int64_t(i), 1, step.total, step.totalOffset, step.places);
            if (field.m_samples[i] != expected && ++wrong <= 3)
                ADD_FAILURE() << readings[i] << " C gives " << field.m_samples[i] << " for " << expected;
        }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), field.m_samples));
}

// Every pair of the shipped unit table stands for one exact map and its
// inverse, and a reading taken there and back is as it was.
TEST_F(OpsTest, EveryPairOfTheUnitTableIsExactBothWays)
{
    CgumResCore res;
    ASSERT_TRUE(res.LoadStrings());
    qvtest::CtestBoxes boxes;
    CxhwSenFile db;
    ASSERT_TRUE(db.Load());
    int pairs = 0;
    for (int i = 0; i < db.m_conversionCount; ++i) {
        const CxhwSenConvert& c = db.m_conversions[size_t(i)];
        for (int j = 0; j < db.m_conversionCount; ++j) {
            const CxhwSenConvert& r = db.m_conversions[size_t(j)];
            if (r.m_fromUnits != c.m_toUnits || r.m_toUnits != c.m_fromUnits)
                continue;
            ++pairs;
            SCOPED_TRACE((c.m_fromUnits + " to " + c.m_toUnits).utf8_string());
            EXPECT_NEAR(c.m_exactFactor * r.m_exactFactor, 1.0, 1e-15);
            EXPECT_NEAR(c.m_exactOffset * r.m_exactFactor + r.m_exactOffset, 0.0, 1e-12);
            for (int places = 0; places <= 2; ++places) {
                std::vector<double> readings;
                for (int k = -1000; k <= 1000; ++k)
                    readings.push_back(k / std::pow(10.0, places) + 100.0);
                CdocField& field = AddManual(readings, "Reading", c.m_fromUnits);
                field.m_places = places;
                const std::vector<float> before(field.m_samples, field.m_samples + readings.size());
                ASSERT_TRUE(
                    Data().ConvertField(KeyOf(field), "Reading", c.m_toUnits, c.m_exactFactor, c.m_exactOffset));
                ASSERT_TRUE(
                    Data().ConvertField(KeyOf(field), "Reading", c.m_fromUnits, r.m_exactFactor, r.m_exactOffset));
                EXPECT_EQ(field.m_places, places);
                EXPECT_TRUE(std::equal(before.begin(), before.end(), field.m_samples)) << places << " places";
                Fields().RemoveAt(Fields().GetCount() - 1);
            }
        }
    }
    EXPECT_GE(pairs, 40);
}

// What may happen between a conversion and its reverse.
struct BetweenCase
{
    const char* what;
    std::function<CdocField*(OpsTest&, CdocField&)> between;
    // The rows kept and the reading each should read back as.
    int rows;
    std::function<double(int)> expected;
    // The channel converted: a sensor's where a run follows.
    int content = CONTENT_MANUAL;
};

class Between : public OpsTest, public testing::WithParamInterface<BetweenCase>
{
public:
    using OpsTest::AddChannel;
    using OpsTest::AddTime;
    using OpsTest::Data;
    using OpsTest::Fields;
    using OpsTest::KeyOf;
    using OpsTest::m_doc;
};

double Pressure(int i)
{
    return (101261 + i) / 1000.0;
}

// kPa to mmHg, something, mmHg to kPa by the gains given.
void ConvertThereAndBack(Between& t, const BetweenCase& c, double there, double backGain)
{
    CdocData& data = t.Data();
    std::vector<double> times, readings;
    for (int i = 0; i < 20; ++i) {
        times.push_back(i);
        readings.push_back(Pressure(i));
    }
    data.m_interval = 1.0;
    t.AddTime(times);
    CdocField& field = t.AddChannel(c.content, readings, "Pressure", "kPa");
    field.m_places = 3;
    field.SaveUnprocessed();
    t.m_doc.m_state = DOC_STATE_STOPPED;
    ASSERT_TRUE(data.ConvertField(Between::KeyOf(field), "Pressure", "mmHg", there, 0.0));
    CdocField* back = c.between(t, field);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(data.ConvertField(Between::KeyOf(*back), "Pressure", "kPa", backGain, 0.0));
    EXPECT_EQ(back->m_places, 3);
    EXPECT_EQ(back->m_gain, 1.0f);
    EXPECT_EQ(back->m_offset, 0.0f);
    int moved = 0;
    for (int i = 0; i < c.rows; ++i) {
        const wxString text = back->GetDisplayText(-1, back->m_unsmoothed[i]);
        const wxString expected = wxString::Format("%.3f", c.expected(i));
        const bool same = back->m_unsmoothed[i] == float(c.expected(i));
        if ((text != expected || !same) && ++moved <= 3)
            ADD_FAILURE() << "row " << i << ": " << text << " (" << back->m_unsmoothed[i] << ") for " << expected;
    }
    EXPECT_EQ(moved, 0);
    // The saved file holds the readings as they were.
    const std::string file = qvtest::WriteDocBytes(t.m_doc);
    EXPECT_NE(file.find("101.261"), std::string::npos);
    EXPECT_EQ(file.find("101.26076"), std::string::npos);
}

// As the exact ratios.
TEST_P(Between, AConversionBackGivesBackTheReadings)
{
    ConvertThereAndBack(*this, GetParam(), 760 / 101.325, 101.325 / 760);
}

// The gain the Unit Conversions dialog passes for a line of the unit table
// left as it shows it.
double DialogGain(const CxhwSenConvert& line)
{
    return line.m_exactFactor;
}

// As a user reaches it: the shipped table's kPa and mmHg pair, shown as
// 7.50062 and 0.133322, through the gains the dialog passes.
TEST_P(Between, TheTablesPairGivesBackTheReadings)
{
    CgumResCore res;
    ASSERT_TRUE(res.LoadStrings());
    qvtest::CtestBoxes boxes;
    CxhwSenFile db;
    ASSERT_TRUE(db.Load());
    const CxhwSenConvert* there = nullptr;
    const CxhwSenConvert* back = nullptr;
    for (int i = 0; i < db.m_conversionCount; ++i) {
        const CxhwSenConvert& line = db.m_conversions[size_t(i)];
        if (line.m_fromUnits == "kPa" && line.m_toUnits == "mmHg")
            there = &line;
        if (line.m_fromUnits == "mmHg" && line.m_toUnits == "kPa")
            back = &line;
    }
    ASSERT_TRUE(there && back);
    ASSERT_EQ(there->m_factor, 7.50062f);
    ASSERT_EQ(back->m_factor, 0.133322f);
    ConvertThereAndBack(*this, GetParam(), DialogGain(*there), DialogGain(*back));
}

const BetweenCase kBetween[] = {
    {"Nothing", [](OpsTest&, CdocField& f) { return &f; }, 20, Pressure},
    {"DeleteLast",
     [](OpsTest& t, CdocField& f) {
         static_cast<Between&>(t).m_doc.DeleteLast();
         return &f;
     },
     19, Pressure},
    // A cell typed with the very text it shows.
    {"ACellRetypedAsShown",
     [](OpsTest&, CdocField& f) {
         double typed = 0.0;
         f.GetDisplayText(-1, f.m_samples[7]).ToCDouble(&typed);
         f.SetSample(7, float(typed));
         return &f;
     },
     20, Pressure},
    // A cell typed with a new value: converted back as typed.
    {"ACellTyped",
     [](OpsTest&, CdocField& f) {
         f.SetSample(3, 760.0f);
         return &f;
     },
     20, [](int i) { return i == 3 ? 101.325 : Pressure(i); }},
    {"AMovingAverageLeftOn",
     [](OpsTest& t, CdocField& f) {
         static_cast<Between&>(t).Data().SetFieldSmoothing(Between::KeyOf(f), 2);
         return &f;
     },
     20, Pressure},
    {"ACopyOfTheChannel",
     [](OpsTest& t, CdocField& f) -> CdocField* {
         CdocFieldKey copy;
         if (!static_cast<Between&>(t).Data().DuplicateField(Between::KeyOf(f), &copy))
             return nullptr;
         return static_cast<Between&>(t).Fields().Find(copy);
     },
     20, Pressure},
    {"ASaveAndReopen",
     [](OpsTest& t, CdocField& f) -> CdocField* {
         CdocDoc& doc = static_cast<Between&>(t).m_doc;
         const std::string bytes = qvtest::WriteDocBytes(doc);
         (void)f;
         if (!qvtest::ReadDocBytes(doc, bytes))
             return nullptr;
         for (int i = 0; i < doc.m_data.m_fields.GetCount(); ++i)
             if (doc.m_data.m_fields.GetAt(i)->m_name == "Pressure")
                 return doc.m_data.m_fields.GetAt(i);
         return nullptr;
     },
     20, Pressure},
    // A second run overlaid: the first run's readings kept in a copy, the
    // sensor's channel taking the new run's, then the copy converted back.
    {"AnOverlayRun",
     [](OpsTest& t, CdocField& f) -> CdocField* {
         CdocData& data = static_cast<Between&>(t).Data();
         const int key = f.m_key;
         if (!data.KeepSensorData())
             return nullptr;
         CdocFieldKey sensor(key, -1, nullptr);
         CdocField* second = data.m_fields.Find(sensor);
         if (!second)
             return nullptr;
         for (int i = 0; i < 20; ++i)
             second->SetSample(i, float(0.5 * i));
         CdocFieldKey first;
         return data.m_fields.FindContent(first, 0, CONTENT_STORED_SENSOR) ? first.m_field : nullptr;
     },
     20, Pressure, CONTENT_SENSOR},
};

INSTANTIATE_TEST_SUITE_P(Conversions, Between, testing::ValuesIn(kBetween),
                         [](const testing::TestParamInfo<BetweenCase>& info) { return std::string(info.param.what); });

// A tare, a factor typed by hand: each taken exactly as typed.
TEST_F(OpsTest, ATareOrAFactorTypedIsTakenAsTyped)
{
    CdocField& field = AddManual({101.261, 101.262, 99.999}, "Pressure", "kPa");
    field.m_places = 3;
    ASSERT_TRUE(Data().TareField(KeyOf(field), -101.325));
    ASSERT_TRUE(Data().TareField(KeyOf(field), 101.326));
    EXPECT_EQ(field.GetDisplayText(-1, field.m_samples[0]), "101.262");
    EXPECT_EQ(field.GetDisplayText(-1, field.m_samples[2]), "100.000");
    // 7.50062 typed one way and 0.133323 the other: the readings multiplied
    // by both, not given back.
    CdocField& typed = AddManual({101.261, 101.325, 95.0}, "Pressure", "kPa");
    typed.m_places = 3;
    ASSERT_TRUE(Data().ConvertField(KeyOf(typed), "Pressure", "mmHg", 7.50062, 0.0));
    ASSERT_TRUE(Data().ConvertField(KeyOf(typed), "Pressure", "kPa", 0.133323, 0.0));
    const Ratio both{Big(750062) * 133323, Big(100000) * 1000000};
    const int64_t readings[] = {101261, 101325, 95000};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(typed.m_samples[i], Reference(readings[i], 3, both, {0, 1}, typed.m_places)) << i;
    EXPECT_EQ(typed.GetDisplayText(-1, typed.m_samples[0]), "101.262");
}

// A sensor's readings finer than the places shown keep all they hold through
// a tare and a conversion: they were rounded to the places shown first.
TEST_F(OpsTest, ReadingsFinerThanTheirPlacesKeepThemThroughATare)
{
    CdocField& field = AddManual({77.04433, 49.1783, -21.055923}, "Sound", "%");
    field.m_places = 1;
    ASSERT_TRUE(Data().TareField(KeyOf(field), 0.001));
    EXPECT_FLOAT_EQ(field.m_samples[0], 77.04533f);
    EXPECT_FLOAT_EQ(field.m_samples[1], 49.1793f);
    EXPECT_FLOAT_EQ(field.m_samples[2], -21.054923f);
    ASSERT_TRUE(Data().ConvertField(KeyOf(field), "Sound", "x", 10.0, 0.0));
    EXPECT_FLOAT_EQ(field.m_samples[0], 770.4533f);
}

// A sensor's readings finer than their places, in Fahrenheit, keep every
// float through what moves their values (the store compacted, a moving
// average undone) and back: 11.271605 C stays 11.271605, not a float step
// off.
TEST_F(OpsTest, ReadingsFinerThanTheirPlacesMoveWithTheirValues)
{
    const struct
    {
        const char* what;
        std::function<void(CdocData&, CdocField&)> op;
        // The reading each row should hold after.
        std::function<int(int)> from;
        int rows;
    } cases[] = {
        {"TheStoreCompacted", [](CdocData& data, CdocField&) { ASSERT_TRUE(data.CompactHalf()); },
         [](int i) { return 2 * i; }, 101},
        {"AMovingAverageUndone",
         [](CdocData& data, CdocField& f) {
             ASSERT_TRUE(data.SetFieldSmoothing(KeyOf(f), 3));
             ASSERT_TRUE(data.ConvertField(KeyOf(f), "T", "C", 5.0 / 9.0, -160.0 / 9.0));
             ASSERT_TRUE(data.SetFieldSmoothing(KeyOf(f), 0));
             ASSERT_TRUE(data.ConvertField(KeyOf(f), "T", "F", 1.8, 32.0));
         },
         [](int i) { return i; }, 201},
    };
    std::vector<double> readings;
    for (int i = 0; i < 201; ++i)
        readings.push_back(double(float(11.271605 + 0.0371 * i)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Data().RemoveAllFields();
        Data().m_records = 0;
        CdocField& field = AddChannel(CONTENT_SENSOR, readings, "T", "C");
        field.m_places = 1;
        ASSERT_TRUE(Data().ConvertField(KeyOf(field), "T", "F", 1.8, 32.0));
        const std::vector<float> tared(field.m_samples, field.m_samples + readings.size());
        c.op(Data(), field);
        int moved = 0;
        for (const bool back : {false, true}) {
            for (int i = 0; i < c.rows; ++i) {
                const size_t k = size_t(c.from(i));
                const float expected = back ? float(readings[k]) : tared[k];
                for (const float value : {field.m_samples[i], field.m_unsmoothed[i]})
                    if (value != expected && ++moved <= 3)
                        ADD_FAILURE() << "row " << i << ": " << value << " for " << expected;
            }
            if (!back) {
                ASSERT_TRUE(Data().ConvertField(KeyOf(field), "T", "C", 5.0 / 9.0, -160.0 / 9.0));
            }
        }
        EXPECT_EQ(moved, 0);
    }
}

// A formula's results keep its readings apart: 2 - A of heights at 0.001 m,
// A / 1000 of whole microsiemens.
TEST_F(OpsTest, AFormulasPlacesKeepItsResultsApart)
{
    const struct
    {
        std::vector<double> results;
        int places;
        int expected;
    } cases[] = {
        {{0.125, 0.126, 0.127, 0.13}, 2, 3},
        {{18.650, 18.651, 18.652}, 1, 3},
        {{18.6, 18.7, 19.0}, 1, 1},
        {{1.0, 2.0}, 0, 0},
    };
    for (const auto& c : cases) {
        CdocField& field = AddChannel(CONTENT_FORMULA, c.results, "F", "");
        field.m_places = c.places;
        field.RaisePlacesToKeepApart();
        EXPECT_EQ(field.m_places, c.expected) << c.results[0];
    }
}

} // namespace
