// The arithmetic behind statistics, lines, areas and smoothing: what a float
// running sum, the shortcut variance and a difference of large times lose,
// and the decimal a sample stands for.
#include "data/docNoValue.h"
#include "data/docSums.h"

#include <cmath>
#include <cstdio>
#include <cstring>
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

// Four masses typed at 3 places, whose mean 999.95675 lies halfway between
// two texts at the 4 places the Information box shows it at. Each decimal's
// double is off by up to half a unit of its last place, and so their sum in
// double: the mean lands a unit of the last place below the double nearest
// 999.95675 and its text rounds down, half a unit off as the other would be.
// Sums exact in thousandths gave that nearest double, whose text is 999.9568.
TEST(Sums, MeanOnATieOfItsLastPlace)
{
    const std::vector<float> masses{1000.005f, 999.930f, 999.935f, 999.957f};
    double mean = 0;
    ASSERT_EQ(docMeanVariance(masses.data(), 4, 3, &mean, nullptr), 4);
    EXPECT_EQ(mean, std::nextafter(999.95675, 0.0));
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", mean);
    EXPECT_STREQ(text, "999.9567");
    std::snprintf(text, sizeof text, "%.4f", 999.95675);
    EXPECT_STREQ(text, "999.9568");
}

TEST(Sums, LineThroughLargeX)
{
    // y = 0.5 x - 1000 at x near 3000: exact from centred sums.
    const std::vector<float> x{3000.0f, 3000.5f, 3001.0f, 3001.5f};
    std::vector<float> y;
    for (float v : x)
        y.push_back(0.5f * v - 1000.0f);
    double m = 0, c = 0;
    const auto fit = [&](const std::vector<float>& xs, int n) {
        CdocOffsetsX offsets;
        docOffsetsX(xs.data(), n, 0.0, 1, offsets);
        return docFitLine(offsets, y.data(), n, 1, &m, &c);
    };
    ASSERT_TRUE(fit(x, 4));
    EXPECT_EQ(m, 0.5);
    EXPECT_EQ(c, -1000.0);
    const std::vector<float> same{2, 2};
    EXPECT_FALSE(fit(same, 2));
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

// Kinds of lab run: readings typed and computed, of either sign.
struct RunKind
{
    const char* what;
    int places;
    float (*sample)(int i);
};
const RunKind kLabRuns[] = {
        {"typed pressures with empty cells", 3,
         [](int i) {
             return i % 17 == 3 ? kNone : float(std::round((101.3 + 0.07 * std::sin(0.37 * i)) * 1000) / 1000);
         }},
        {"plain floats", 3, [](int i) { return float(101.3 + 0.05 * std::sin(0.37 * i)); }},
        {"negative, of mixed sizes", 3, [](int i) { return float(-0.37 * (1 + i % 5 * 70) * (1.5 + std::sin(i))); }},
};

// Typed decimals, their neighbouring floats, a logger's conversions,
// negative and tiny values, zeros of either sign, powers of two, values
// beyond what the places hold and empty cells, in turn.
float MixedSample(int i)
{
    const int k = i / 10;
    const float typed = float(std::round((101.3 + 0.07 * std::sin(0.37 * k)) * 1000) / 1000);
    switch (i % 10) {
    case 0: return typed;
    case 1: return std::nextafter(typed, 0.0f);
    case 2: return float(101.3 + 0.0123 * k);
    case 3: return -typed / 7;
    case 4: return float(0.000123 * k);
    case 5: return k % 3 == 0 ? 0.0f : -0.0f;
    case 6: return std::ldexp(1.0f, k % 40 - 20);
    case 7: return float(300000.0 + 0.03 * k);
    case 8: return 1e-40f;
    default: return k % 17 == 0 ? kNone : float(k) / 8;
    }
}

// Runs against the sums taken one sample at a time in long double: each
// mean and deviation within a few units of the last place, each smoothed
// value and area within a float's spacing of its own, the least and the
// greatest those a walk in order takes.
TEST(Sums, RunsAgainstLongDouble)
{
    std::vector<RunKind> cases(std::begin(kLabRuns), std::end(kLabRuns));
    cases.insert(cases.end(), {
        {"mixed kinds of sample", 0, MixedSample},
        {"mixed kinds of sample, at 6 places", 6, MixedSample},
        {"empty cells only", 2, [](int) { return kNone; }},
        {"a distance from zero", 3, [](int i) { return float(i * 0.001); }},
        {"near 2^24", 0, [](int i) { return float(16777216 - 3 * i); }},
        {"tiny", 7, [](int i) { return float(1e-6 * (1 + i % 7) / 3); }},
        {"past what the places hold", 3, [](int i) { return float(300000.0 + 0.03 * i); }},
        {"from 1e-20 to 1e20", 3, [](int i) { return i % 2 ? 1e20f : float(1e-20 * i); }},
        {"powers of two and zeros", 2,
         [](int i) { return i % 3 ? std::ldexp(1.0f, i % 9 - 4) : (i % 2 ? 0.0f : -0.0f); }},
    });
    for (const RunKind& c : cases) {
        const int n = 1001;
        std::vector<float> y(n), x(n);
        for (int i = 0; i < n; ++i) {
            y[size_t(i)] = c.sample(i);
            x[size_t(i)] = float(3000.0 + 0.01 * i);
        }
        std::vector<long double> value(n);
        std::vector<bool> held(n);
        long double sum = 0;
        int count = 0;
        for (int i = 0; i < n; ++i) {
            held[size_t(i)] = !docIsNoValue(y[size_t(i)]);
            value[size_t(i)] = held[size_t(i)] ? docDecimal(y[size_t(i)], c.places) : 0.0;
            sum += value[size_t(i)];
            count += held[size_t(i)];
        }
        // The range is the one a walk in order takes, zeros' signs too.
        float walked[2] = {7, 7};
        for (int i = 0, k = 0; i < n; ++i)
            if (held[size_t(i)]) {
                const float v = y[size_t(i)];
                walked[0] = k == 0 || v < walked[0] ? v : walked[0];
                walked[1] = k++ == 0 || v > walked[1] ? v : walked[1];
            }
        float range[2] = {7, 7};
        EXPECT_EQ(docRange(y.data(), n, &range[0], &range[1]), count) << c.what;
        EXPECT_EQ(std::memcmp(range, walked, sizeof range), 0) << c.what;
        if (count > 0) {
            const long double mean = sum / count;
            long double squares = 0;
            for (int i = 0; i < n; ++i)
                if (held[size_t(i)])
                    squares += (value[size_t(i)] - mean) * (value[size_t(i)] - mean);
            const double deviation = double(std::sqrt(squares / count));
            const double size = std::max(std::fabs(double(mean)), deviation);

            double gotMean = 0, variance = 0;
            ASSERT_EQ(docMeanVariance(y.data(), n, c.places, &gotMean, &variance), count) << c.what;
            EXPECT_NEAR(gotMean, double(mean), 1e-15 * size) << c.what;
            EXPECT_NEAR(std::sqrt(variance), deviation, 1e-12 * size) << c.what;
        }

        const int w = 20;
        std::vector<float> smooth(n);
        docMovingAverage(y.data(), smooth.data(), n, w, c.places);
        for (int j = 0; j < n; ++j) {
            long double windowSum = 0;
            int windowCount = 0;
            for (int i = std::max(j - w, 0); i <= std::min(j + w, n - 1); ++i) {
                windowSum += value[size_t(i)];
                windowCount += held[size_t(i)];
            }
            if (!held[size_t(j)]) {
                EXPECT_EQ(smooth[size_t(j)], kNone) << c.what << " " << j;
                continue;
            }
            const float expected = float(windowSum / windowCount);
            ASSERT_LE(std::fabs(smooth[size_t(j)] - expected),
                      std::nextafter(std::fabs(expected), INFINITY) - std::fabs(expected))
                << c.what << " " << j;
        }

        std::vector<float> area(n);
        docArea(x.data(), y.data(), 0, n - 1, 0.01, 2, c.places, area.data());
        long double running = 0;
        int last = held[0] ? 0 : -1;
        for (int k = 1; k < n; ++k) {
            if (!held[size_t(k)]) {
                EXPECT_EQ(area[size_t(k)], kNone) << c.what << " " << k;
                continue;
            }
            if (last >= 0)
                running += (k - last) * 0.01L * (value[size_t(last)] + value[size_t(k)]) / 2;
            last = k;
            const float expected = float(running);
            ASSERT_LE(std::fabs(area[size_t(k)] - expected),
                      2 * (std::nextafter(std::fabs(expected), INFINITY) - std::fabs(expected)))
                << c.what << " " << k;
        }
    }
}

} // namespace
