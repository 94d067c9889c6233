// The arithmetic behind statistics, lines, areas and smoothing: what a float
// running sum, the shortcut variance and a difference of large times lose,
// and the decimal a sample stands for.
#include "data/docNoValue.h"
#include "data/docSums.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

const float kNone = DOC_NO_VALUE;

TEST(Sums, DecimalASampleStandsFor)
{
    struct Case
    {
        float sample;
        int places;
        double decimal;
    };
    const Case cases[] = {
        {999.97f, 2, 999.97},
        {0.1f, 1, 0.1},
        {float(3000.01), 2, 3000.01},
        // Places beyond what a float near 1115 holds are not read.
        {1115.232f, 5, 1115.232},
        // No decimal at the places reads back as a logger's conversion.
        {float(101.3123), 3, double(float(101.3123))},
        {999939.94f, 2, double(999939.94f)},
        {kNone, 2, double(kNone)},
        {-4.0f, 0, -4.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(docDecimal(c.sample, c.places), c.decimal) << c.sample << " at " << c.places;
}

TEST(Sums, ExactGain)
{
    struct Case
    {
        float gain;
        double exact;
    };
    const Case cases[] = {
        {0.0166667f, 1.0 / 60}, {float(1.0 / 60), 1.0 / 60}, {0.000277778f, 1.0 / 3600}, {-0.0166667f, -1.0 / 60},
        {0.001f, 0.001},        {1.8f, 1.8},                 {0.555556f, 0.555556},      {1000.0f, 1000.0},
        {0.016667f, 0.016667},
    };
    for (const Case& c : cases)
        EXPECT_EQ(docExactGain(c.gain), c.exact) << c.gain;
}

TEST(Sums, MeanAndVariance)
{
    struct Case
    {
        const char* what;
        std::vector<float> y;
        int count;
        double mean, variance;
    };
    const Case cases[] = {
        {"the population form", {2, 4, 4, 4, 5, 5, 7, 9}, 8, 5, 4},
        {"no value skipped", {kNone, 1, kNone, 3}, 2, 2, 1},
        // Around 1e6 the shortcut sum of squares over n less the squared
        // mean loses every digit of a spread of 0.5.
        {"a large offset", {1000000.5f, 1000001.5f, 1000000.5f, 1000001.5f}, 4, 1000001, 0.25},
    };
    for (const Case& c : cases) {
        double mean = -1, variance = -1;
        EXPECT_EQ(docMeanVariance(c.y.data(), int(c.y.size()), 1, &mean, &variance), c.count) << c.what;
        EXPECT_EQ(mean, c.mean) << c.what;
        EXPECT_EQ(variance, c.variance) << c.what;
    }
    double mean = -1;
    EXPECT_EQ(docMeanVariance(std::vector<float>{kNone}.data(), 1, 1, &mean, nullptr), 0);
    EXPECT_EQ(mean, -1);
}

TEST(Sums, LineThroughLargeX)
{
    // y = 0.5 x - 1000 at x near 3000: exact from centred sums.
    const std::vector<float> x{3000.0f, 3000.5f, 3001.0f, 3001.5f};
    std::vector<float> y;
    for (float v : x)
        y.push_back(0.5f * v - 1000.0f);
    double m = 0, c = 0;
    ASSERT_TRUE(docFitLine(x.data(), y.data(), 4, 0.0, 1, 1, &m, &c));
    EXPECT_EQ(m, 0.5);
    EXPECT_EQ(c, -1000.0);
    const std::vector<float> same{2, 2};
    EXPECT_FALSE(docFitLine(same.data(), y.data(), 2, 0.0, 1, 1, &m, &c));
}

TEST(Sums, WindowThatAHugeValuePassesThrough)
{
    std::vector<float> in(400, 0.001f);
    in[100] = 1e30f;
    std::vector<float> out(in.size());
    docMovingAverage(in.data(), out.data(), int(in.size()), 2, 3);
    EXPECT_EQ(out[99], float((4 * 0.001 + 1e30) / 5));
    // Long after it left, the window holds its small values again exactly.
    EXPECT_EQ(out[399], 0.001f);
    EXPECT_EQ(out[300], 0.001f);
}

TEST(Sums, StepsOfARunsOwnTime)
{
    // Times from 3000 s at 0.01 s: each a float near 3000, 0.00024 apart.
    std::vector<float> t;
    for (int i = 0; i < 4; ++i)
        t.push_back(float(3000.0 + 0.01 * i));
    EXPECT_NE(double(t[1]) - double(t[0]), 0.01);
    EXPECT_EQ(docStepX(t.data(), 0, 1, 0.01, 0), 0.01);
    EXPECT_EQ(docStepX(t.data(), 3, 1, 0.01, 0), -0.02);
    // Without the interval, or off its grid, the samples are what there is:
    // the floats, or the decimals they stand for at the time's places.
    EXPECT_EQ(docStepX(t.data(), 0, 1, 0.0, 0), double(t[1]) - double(t[0]));
    EXPECT_EQ(docStepX(t.data(), 0, 1, 0.02, 0), double(t[1]) - double(t[0]));
    EXPECT_EQ(docStepX(t.data(), 0, 1, 0.0, 2), 3000.01 - 3000.0);
    // Times written 0.3 s apart from 3000.1 s, read without their interval.
    EXPECT_EQ(docGetEvenStep(float(3000.1), float(3002.5), 8), 0.3);
    EXPECT_EQ(docGetEvenStep(t[0], t[3], 3), 0.01);
    EXPECT_EQ(docGetEvenStep(t[3], t[0], 3), 0.0);
}

TEST(Sums, AreaBridgesMissingReadings)
{
    const std::vector<float> x{0, 1, 2, 3, 4, 5};
    const std::vector<float> y{kNone, 2, kNone, kNone, 4, kNone};
    std::vector<float> out(6, 99);
    // Nothing before record 1, then one trapezoid of width 3 from 2 to 4.
    EXPECT_EQ(docArea(x.data(), y.data(), 0, 5, 0.0, 0, 0, out.data()), 9.0);
    EXPECT_EQ(out, (std::vector<float>{0, 0, kNone, kNone, 9, kNone}));
    EXPECT_EQ(docArea(x.data(), y.data(), 5, 0, 0.0, 0, 0, nullptr), -9.0);
}

} // namespace
