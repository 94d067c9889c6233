#pragma once
#include "data/docNoValue.h"

#include <cmath>
#include <vector>

// The arithmetic behind a channel's statistics, best straight line, gradient,
// area, smoothing, formulas and rescaling. Samples are single floats, each
// read as the decimal it stands for at its channel's places (docDecimal);
// they are summed and subtracted in double, centred on their mean wherever
// large sums would cancel, and each result is rounded once into a float by its
// caller. A sample of no value is skipped.

inline constexpr int kDocMostPlaces = 7;
// The most a label or read-out shows: text, not a channel's places, so that
// a current's slope of 1.8e-9 A/s shows its figures, not seven zeros.
inline constexpr int kDocTextMostPlaces = 15;
inline constexpr double kDocPlaceScales[kDocMostPlaces + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
// From each size on, floats lie further apart than one unit of that many
// places (2^-3 > 0.1 from 2^20 on, ...): the place is not held there.
inline constexpr float kDocPlacesHeldBelow[kDocMostPlaces + 1] = {16777216.0f, 1048576.0f, 131072.0f, 16384.0f,
                                                                  1024.0f,     128.0f,     16.0f,      1.0f};
// Below 2^51 adding and taking away 1.5 * 2^52 rounds to the nearest whole
// number, as nearbyint does, without a library call.
inline constexpr double kDocRoundToWhole = 6755399441055744.0;

// The decimal a sample stands for at its channel's places, as far as a float
// of its size holds them: the nearest double to the sample rounded to those
// places, where that reads back as the same float; else the float itself. A
// sample typed, read or shown as 999.97 is then 999.97, not 999.96997..., and
// none moves by more than half a float step.
inline double docDecimal(float v, int places)
{
    int p = places < 0 ? 0 : places > kDocMostPlaces ? kDocMostPlaces : places;
    const float size = std::fabs(v);
    while (p > 0 && size >= kDocPlacesHeldBelow[p])
        --p;
    if (!(size < kDocPlacesHeldBelow[0]))
        return v; // a whole number already, or not finite
    const double d = ((double(v) * kDocPlaceScales[p] + kDocRoundToWhole) - kDocRoundToWhole) / kDocPlaceScales[p];
    return float(d) == v ? d : double(v);
}

// The exact factor a float gain stands for: the fraction 1/N a gain written
// to six digits is (1/60 for 0.0166667), else the shortest decimal that reads
// back as it.
double docExactGain(float gain);

// The shortest decimal, to nine digits, that reads back as the float.
double docShortestDecimal(float v);

// The count and sum of a set of samples that come and go, as a moving window
// has them. The sum carries what each addition rounds away (Neumaier), so that
// thousands of values entering and leaving leave no trace behind them.
class CdocSums
{
public:
    // Samples are read at the places given (docDecimal).
    explicit CdocSums(int places) : m_places(places) {}
    // No value is not counted.
    void Add(float x)
    {
        if (!docIsNoValue(x))
            AddDecimal(docDecimal(x, m_places));
    }
    void Remove(float x)
    {
        if (!docIsNoValue(x))
            RemoveDecimal(docDecimal(x, m_places));
    }
    // A sample of a value, already read at the places.
    void AddDecimal(double x)
    {
        ++m_count;
        Accumulate(x);
    }
    void RemoveDecimal(double x)
    {
        --m_count;
        Accumulate(-x);
    }
    int GetCount() const { return m_count; }
    double GetSum() const { return m_sum + m_carry; }
    // No value when nothing is counted.
    double GetMean() const { return m_count > 0 ? GetSum() / m_count : double(DOC_NO_VALUE); }

private:
    void Accumulate(double x)
    {
        const double t = m_sum + x;
        // What the addition rounded away, exactly, whichever side was the
        // larger, without a branch to mispredict on sums near zero.
        const double z = t - m_sum;
        m_carry += (m_sum - (t - z)) + (x - z);
        m_sum = t;
    }

    int m_places;
    int m_count = 0;
    double m_sum = 0.0;
    double m_carry = 0.0;
};

// Mean and population variance of the first n samples that hold a value, read
// at the places given, in two passes: the second sums the squares of the
// deviations from the mean, never the squares of the values less the squared
// mean. Answers the count; mean and variance are left alone when it is 0.
int docMeanVariance(const float* y, int n, int places, double* mean, double* variance);

// The count of the first n samples that hold a value, and their least and
// greatest, as taken one by one in order (of zeros, the first). lo and hi are
// left alone when the count is 0.
int docRange(const float* y, int n, float* lo, float* hi);

// The most decimal places at which a value known to within `error` shows
// the digits of the value it stands for: those whose unit is at least twice
// the error, as a float's own half spacing allows the places it holds. Below
// 0 it holds only tens (-1), hundreds (-2), ...; large for no error.
int docPlacesWithin(double error);

// The value rounded to the places: to tens, hundreds, ... below 0; unchanged
// from 0 up, where the text's format rounds it.
double docRoundToPlaces(double x, int places);

// The most by which any of the first n samples that hold a value may lie
// from the value it stands for: none where they are the decimals at their
// places that they are read as (readings typed, read or converted at those
// places); else, as for computed values, the spacing of floats at their
// largest size, half for the float's own rounding and half for its reading
// as a decimal.
double docSampleError(const float* y, int n, int places);

// x read once for the lines of many channels against it: each record's
// offset from the first x (as docStepX from it), NaN where x has none, and
// that first x at its places (0 where there is none).
struct CdocOffsetsX
{
    std::vector<double> u;
    double x0 = 0.0;
};
void docOffsetsX(const float* x, int n, double step, int places, CdocOffsetsX& out);
// The least-squares line y = m x + c through the pairs of the first n records
// where both hold a value, against x read so (with x's record step as for
// docStepX), y read at its channel's places, from sums centred on the pairs'
// mean point. x is taken as its offset from the first x, and the intercept
// is carried back from there, so that times far from zero keep its digits.
// False when fewer than two pairs are usable or all their x are equal. With
// mPerError and cPerError, how far the slope and the intercept may move for
// each unit by which the y samples may be off (docSampleError).
bool docFitLine(const CdocOffsetsX& x, const float* y, int n, int yPlaces, double* m, double* c,
                double* mPerError = nullptr, double* cPerError = nullptr);

// How far x moves from record i to record j. Where x is a run's own time its
// records lie a known step apart (0 when they do not): the step counted in
// records is exact, while the difference of two large float times is not, so
// it is taken whenever the two samples agree with it as closely as floats of
// their size can. The samples are read at x's places.
double docStepX(const float* x, int i, int j, double step, int places);

// Whether a float time is the time t rounded into a float, once or twice
// (the time, then its unit): within two spacings of floats at t's size.
bool docIsRoundedTime(float x, double t);

// The step of times written evenly, from the first and the one `records`
// later: the decimal with the fewest digits that the two floats allow, as
// the times were written; 0 when they do not rise.
double docGetEvenStep(float first, float last, int records);

// The area under y against x by trapezoids, walking from record start to
// record end (either way), with x's record step as for docStepX. A record
// missing its x or y is bridged: the trapezoid joins the readings on either
// side, and where no reading lies on one side nothing is added. With out,
// out[start] becomes 0 and each later record the area so far, or no value
// where its reading is missing. Each sample is read at its channel's places.
double docArea(const float* x, const float* y, int start, int end, double step, int xPlaces, int yPlaces,
               float* out);

// Each of the first n outputs becomes the mean of the inputs from j - w to
// j + w that lie within them and hold a value, or no value where the input at
// j has none; in linear time, without drift. Inputs are read at the places
// given.
void docMovingAverage(const float* in, float* out, int n, int w, int places);
