#include "data/docSums.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QV_WIDE_LANES 1
#endif
#include <atomic>
#include <vector>

namespace {

std::atomic<bool> g_wideLanesAllowed{true};

// Whether runs are read eight or four lanes at a time where the processor
// has them: both give the very same sums, in the same order.
bool UseWideLanes()
{
#if defined(QV_WIDE_LANES)
    static const bool has = __builtin_cpu_supports("avx2");
    return has && g_wideLanesAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

bool IsPair(const float* x, const float* y, int i)
{
    return !docIsNoValue(x[i]) && !docIsNoValue(y[i]);
}

uint32_t Bits(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// 2 to the power of e, for e from -1022 to 1023, from its bits.
double PowerOfTwo(int e)
{
    const uint64_t bits = uint64_t(e + 1023) << 52;
    double d = 0.0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The spacing of floats at a finite value's size: 2 to the power of its
// exponent less 23, from its bits.
double Spacing(float v)
{
    return PowerOfTwo(std::max(int((Bits(v) >> 23) & 0xFF), 1) - 150);
}

// docDecimal for the samples of one channel, its places' constants taken
// once. A float times 10^places is exact in double, and so is its distance
// from the nearest whole number; the decimal reads back as the float just
// when that distance is less than half the float's spacing times 10^places,
// which tells it without a division. Only the edges (zero, powers of two,
// whose spacing below is not the spacing above, very small sizes, a decimal
// within a hair of half a spacing) are left to docDecimal itself. Each
// sample gives the very double docDecimal gives.
class DecimalReader
{
public:
    explicit DecimalReader(int places) : m_places(places)
    {
        const int p = std::clamp(places, 0, kDocMostPlaces);
        m_scale = kDocPlaceScales[p];
        m_heldBelow = kDocPlacesHeldBelow[p];
        // Half the spacing of a float is its power of two times 2^-24. The
        // division's own rounding moves a decimal by far less than this
        // share of it.
        m_inside = m_scale * (1.0 - 1.0 / 1048576.0) / 16777216.0;
        m_outside = m_scale * (1.0 + 1.0 / 1048576.0) / 16777216.0;
    }

    double operator()(float v) const
    {
        const uint32_t bits = Bits(v);
        // Below the held size; from 2^-100 on; no power of two.
        if (!(std::fabs(v) < m_heldBelow) || (bits & 0x7F800000) < 0x0D800000 || (bits & 0x7FFFFF) == 0)
            return Slow(v, m_places);
        const double scaled = double(v) * m_scale;
        const double whole = (scaled + kDocRoundToWhole) - kDocRoundToWhole;
        const double off = std::fabs(whole - scaled);
        // The float's own power of two.
        const uint32_t powerBits = bits & 0x7F800000;
        float power = 0.0f;
        std::memcpy(&power, &powerBits, sizeof power);
        if (off > double(power) * m_outside)
            return double(v);
        if (off < double(power) * m_inside)
            return whole / m_scale;
        return Slow(v, m_places);
    }

    // The value, or the decimal, times 10^places: a whole number for a
    // decimal, else the float's own value scaled, exact either way.
    double Scaled(float v) const
    {
        const uint32_t bits = Bits(v);
        if (!(std::fabs(v) < m_heldBelow) || (bits & 0x7F800000) < 0x0D800000 || (bits & 0x7FFFFF) == 0)
            return SlowScaled(v, m_places);
        const double scaled = double(v) * m_scale;
        const double whole = (scaled + kDocRoundToWhole) - kDocRoundToWhole;
        const double off = std::fabs(whole - scaled);
        const uint32_t powerBits = bits & 0x7F800000;
        float power = 0.0f;
        std::memcpy(&power, &powerBits, sizeof power);
        if (off > double(power) * m_outside)
            return scaled;
        if (off < double(power) * m_inside)
            return whole;
        return SlowScaled(v, m_places);
    }

private:
    [[gnu::noinline]] static double Slow(float v, int places) { return docDecimal(v, places); }
    // docDecimal's choice, scaled: a decimal of fewer places where the float
    // holds no more is a whole number of them times the power of ten between.
    [[gnu::noinline]] static double SlowScaled(float v, int places)
    {
        const int most = std::clamp(places, 0, kDocMostPlaces);
        if (v == 0.0f)
            return 0.0;
        int p = most;
        const float size = std::fabs(v);
        while (p > 0 && size >= kDocPlacesHeldBelow[p])
            --p;
        if (!(size < kDocPlacesHeldBelow[0]))
            return double(v) * kDocPlaceScales[most];
        const double whole = (double(v) * kDocPlaceScales[p] + kDocRoundToWhole) - kDocRoundToWhole;
        return float(whole / kDocPlaceScales[p]) == v ? whole * kDocPlaceScales[most - p]
                                                       : double(v) * kDocPlaceScales[most];
    }

    int m_places;
    double m_scale = 1.0;
    float m_heldBelow = 0.0f;
    double m_inside = 0.0;
    double m_outside = 0.0;
};

// The count, the least and the greatest of the samples of y[from, to) that
// hold a value, and the least power of two (as a float's exponent bits) of
// those other than zero, kLanes at a time, lane by lane, as the samples'
// order matters to none of these but a least or greatest zero's sign, which
// the caller takes after. Answers where it stopped: fewer than kLanes are
// left.
template <typename Ints, typename Floats>
[[gnu::always_inline]] inline int Scan(const float* y, int from, int to, int32_t* lowest, int* count, float* lo,
                                       float* hi)
{
    static const int32_t kNoValueBits = int32_t(Bits(DOC_NO_VALUE));
    constexpr int kLanes = int(sizeof(Ints) / sizeof(int32_t));
    Ints lowests = Ints{} + 0x7F800000, counts = Ints{};
    Floats los = Floats{} + FLT_MAX, his = Floats{} - FLT_MAX;
    int i = from;
    for (; i + kLanes <= to; i += kLanes) {
        Ints bits;
        Floats v;
        std::memcpy(&bits, y + i, sizeof bits);
        std::memcpy(&v, y + i, sizeof v);
        const Ints size = bits & 0x7FFFFFFF;
        const Ints held = (size < 0x7F800000) & (bits != kNoValueBits);
        counts -= held;
        los = (held & (v < los)) ? v : los;
        his = (held & (v > his)) ? v : his;
        const Ints power = size != 0 ? (size & 0x7F800000) : Ints{} + 0x7F800000;
        lowests = power < lowests ? power : lowests;
    }
    for (int k = 0; k < kLanes; ++k) {
        *lowest = std::min(*lowest, lowests[k]);
        *count += counts[k];
        *lo = std::min(*lo, los[k]);
        *hi = std::max(*hi, his[k]);
    }
    return i;
}

typedef int32_t Ints4 __attribute__((vector_size(16)));
typedef float Floats4 __attribute__((vector_size(16)));

#if defined(QV_WIDE_LANES)
[[gnu::target("avx2")]] int ScanWide(const float* y, int from, int to, int32_t* lowest, int* count, float* lo,
                                     float* hi)
{
    typedef int32_t Ints __attribute__((vector_size(32)));
    typedef float Floats __attribute__((vector_size(32)));
    return Scan<Ints, Floats>(y, from, to, lowest, count, lo, hi);
}
#endif

// Scan over y[from, to), the processor's widest lanes where it has them, then
// one by one. Answers the count.
int ScanRun(const float* y, int from, int to, int32_t* lowest, float* lo, float* hi)
{
    static const int32_t kNoValueBits = int32_t(Bits(DOC_NO_VALUE));
    int count = 0;
    int i = from;
#if defined(QV_WIDE_LANES)
    if (UseWideLanes())
        i = ScanWide(y, from, to, lowest, &count, lo, hi);
    else
#endif
        i = Scan<Ints4, Floats4>(y, from, to, lowest, &count, lo, hi);
    for (; i < to; ++i) {
        const float v = y[i];
        const uint32_t bits = Bits(v);
        const int32_t size = int32_t(bits & 0x7FFFFFFF);
        const bool held = size < 0x7F800000 && int32_t(bits) != kNoValueBits;
        count += held;
        *lo = held && v < *lo ? v : *lo;
        *hi = held && v > *hi ? v : *hi;
        const int32_t power = size != 0 ? size & 0x7F800000 : 0x7F800000;
        *lowest = power < *lowest ? power : *lowest;
    }
    // Of zeros, the first is the least or greatest, as one by one.
    for (float* zero : {lo, hi})
        for (int k = from; *zero == 0.0f && k < to; ++k)
            if (y[k] == 0.0f) {
                *zero = y[k];
                break;
            }
    return count;
}

// A run's samples as whole numbers of one unit: each sample's value, or the
// decimal it stands for (docDecimal), times 10^places is a whole number of
// 2^k for the smallest k of the run's floats, so that sums and squares of
// them are exact in whole numbers, in any order, with one rounding at the
// end. Runs whose numbers would not fit 64 bits, or that hold values beyond
// the grid (below 2^-100, and so every float too small for its places), are
// left to the sums in double.
class GridReader
{
public:
    // The run y[from, to) fits when `terms` of its largest samples, and of
    // its spread, fit in 2^62 units. Also gives its count, least and
    // greatest of the samples that hold a value.
    GridReader(const float* y, int from, int to, int places, double terms) : m_read(places), m_places(places)
    {
        int32_t lowest = 0x7F800000;
        float lo = FLT_MAX, hi = -FLT_MAX;
        const int count = ScanRun(y, from, to, &lowest, &lo, &hi);
        m_count = count;
        m_lo = lo;
        m_hi = hi;
        const int p = std::clamp(places, 0, kDocMostPlaces);
        m_scale = kDocPlaceScales[p];
        if (count == 0) {
            m_fits = true;
            return;
        }
        // A float is a whole number of 2^(exponent - 150); times 10^p, of
        // 2^(exponent - 150 + p).
        const int exponent = lowest >> 23;
        if (exponent < 27)
            return;
        m_unitPower = std::min(exponent - 150 + p, 0);
        m_toUnits = PowerOfTwo(-m_unitPower);
        // A decimal lies within a unit of its place of its float.
        m_most = (std::max(std::fabs(double(lo)), std::fabs(double(hi))) * m_scale + 1.0) * m_toUnits;
        m_spread = ((double(hi) - double(lo)) * m_scale + 1.0) * m_toUnits;
        m_fits = m_most * terms < kFit && m_most < 2251799813685248.0; // 2^51
    }

#if defined(__SSE2__)
    // What both kinds of lanes broadcast.
    struct LaneScalars
    {
        explicit LaneScalars(const GridReader& grid)
            : heldBelow(kDocPlacesHeldBelow[std::clamp(grid.m_places, 0, kDocMostPlaces)]), scale(grid.m_scale),
              toUnits(grid.m_toUnits), inside(grid.m_scale * (1.0 - 1.0 / 1048576.0) / 16777216.0),
              outside(grid.m_scale * (1.0 + 1.0 / 1048576.0) / 16777216.0)
        {
            std::memcpy(&roundBits, &kDocRoundToWhole, sizeof roundBits);
        }
        int noValueBits = int(Bits(DOC_NO_VALUE));
        long long roundBits = 0;
        float heldBelow;
        double scale, toUnits, inside, outside;
    };

    // Of four floats' bits: *holds has all bits set for each that holds a
    // value; answers those that DecimalReader tells without docDecimal.
    [[gnu::always_inline]] static inline __m128i Classify(__m128i bits, __m128i noValue, __m128 heldBelow,
                                                          __m128i* holds)
    {
        const __m128i powerMask = _mm_set1_epi32(0x7F800000);
        const __m128i size = _mm_and_si128(bits, _mm_set1_epi32(0x7FFFFFFF));
        const __m128i powerBits = _mm_and_si128(bits, powerMask);
        *holds = _mm_andnot_si128(_mm_cmpeq_epi32(bits, noValue), _mm_cmplt_epi32(size, powerMask));
        __m128i quick = _mm_and_si128(*holds, _mm_castps_si128(_mm_cmplt_ps(_mm_castsi128_ps(size), heldBelow)));
        quick = _mm_and_si128(quick, _mm_cmpgt_epi32(powerBits, _mm_set1_epi32(0x0D800000 - 1)));
        return _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(bits, _mm_set1_epi32(0x7FFFFF)), _mm_setzero_si128()),
                                quick);
    }

    // Four samples at a time as DecimalReader reads each, in units.
    class Lanes
    {
    public:
        explicit Lanes(const GridReader& grid)
        {
            const LaneScalars at(grid);
            m_heldBelow = _mm_set1_ps(at.heldBelow);
            m_noValue = _mm_set1_epi32(at.noValueBits);
            m_roundBits = _mm_set1_epi64x(at.roundBits);
            m_scale = _mm_set1_pd(at.scale);
            m_toUnits = _mm_set1_pd(at.toUnits);
            m_inside = _mm_set1_pd(at.inside);
            m_outside = _mm_set1_pd(at.outside);
        }

        // Each of v[0, 4) in units, 0 for one of no value; holds has all bits
        // set for each that holds one. False where one or more must be read
        // one by one.
        bool Read(const float* v4, __m128i x[2], __m128i* holds) const
        {
            const __m128 v = _mm_loadu_ps(v4);
            const __m128i bits = _mm_castps_si128(v);
            const __m128i quick = Classify(bits, m_noValue, m_heldBelow, holds);
            const __m128 power = _mm_castsi128_ps(_mm_and_si128(bits, _mm_set1_epi32(0x7F800000)));
            const int told = Two(_mm_cvtps_pd(v), _mm_cvtps_pd(power), _mm_unpacklo_epi32(*holds, *holds), &x[0]) &
                             Two(_mm_cvtps_pd(_mm_movehl_ps(v, v)), _mm_cvtps_pd(_mm_movehl_ps(power, power)),
                                 _mm_unpackhi_epi32(*holds, *holds), &x[1]);
            return told == 3 && _mm_movemask_ps(_mm_castsi128_ps(quick)) == 15;
        }

    private:
        int Two(__m128d v, __m128d power, __m128i holds, __m128i* x) const
        {
            const __m128d round = _mm_set1_pd(kDocRoundToWhole);
            const __m128d scaled = _mm_mul_pd(v, m_scale);
            const __m128d whole = _mm_sub_pd(_mm_add_pd(scaled, round), round);
            const __m128d off =
                _mm_and_pd(_mm_sub_pd(whole, scaled), _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
            const __m128d decimal = _mm_cmplt_pd(off, _mm_mul_pd(power, m_inside));
            const __m128d plain = _mm_cmpgt_pd(off, _mm_mul_pd(power, m_outside));
            const __m128d chosen = _mm_or_pd(_mm_and_pd(decimal, whole), _mm_andnot_pd(decimal, scaled));
            // Below 2^51, adding 1.5 * 2^52 leaves the whole number in the
            // low bits.
            const __m128d shifted = _mm_add_pd(_mm_mul_pd(chosen, m_toUnits), round);
            *x = _mm_and_si128(_mm_sub_epi64(_mm_castpd_si128(shifted), m_roundBits), holds);
            return _mm_movemask_pd(_mm_or_pd(decimal, plain));
        }

        __m128 m_heldBelow;
        __m128i m_noValue, m_roundBits;
        __m128d m_scale, m_toUnits, m_inside, m_outside;
    };

#if defined(QV_WIDE_LANES)
    // Lanes, four samples in one register of doubles.
    class WideLanes
    {
    public:
        [[gnu::target("avx2")]] explicit WideLanes(const GridReader& grid)
        {
            const LaneScalars at(grid);
            m_heldBelow = _mm_set1_ps(at.heldBelow);
            m_noValue = _mm_set1_epi32(at.noValueBits);
            m_roundBits = _mm256_set1_epi64x(at.roundBits);
            m_scale = _mm256_set1_pd(at.scale);
            m_toUnits = _mm256_set1_pd(at.toUnits);
            m_inside = _mm256_set1_pd(at.inside);
            m_outside = _mm256_set1_pd(at.outside);
        }

        // As Lanes::Read; held has all 64 bits set for each that holds a
        // value.
        [[gnu::target("avx2"), gnu::always_inline]] inline bool Read(const float* v4, __m256i* x, __m256i* held) const
        {
            const __m128 v = _mm_loadu_ps(v4);
            const __m128i bits = _mm_castps_si128(v);
            const __m128i powerBits = _mm_and_si128(bits, _mm_set1_epi32(0x7F800000));
            __m128i holds;
            const __m128i quick = Classify(bits, m_noValue, m_heldBelow, &holds);
            const __m256d round = _mm256_set1_pd(kDocRoundToWhole);
            const __m256d scaled = _mm256_mul_pd(_mm256_cvtps_pd(v), m_scale);
            const __m256d whole = _mm256_sub_pd(_mm256_add_pd(scaled, round), round);
            const __m256d off =
                _mm256_and_pd(_mm256_sub_pd(whole, scaled), _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
            const __m256d power = _mm256_cvtps_pd(_mm_castsi128_ps(powerBits));
            const __m256d decimal = _mm256_cmp_pd(off, _mm256_mul_pd(power, m_inside), _CMP_LT_OQ);
            const __m256d plain = _mm256_cmp_pd(off, _mm256_mul_pd(power, m_outside), _CMP_GT_OQ);
            const __m256d chosen = _mm256_blendv_pd(scaled, whole, decimal);
            const __m256d shifted = _mm256_add_pd(_mm256_mul_pd(chosen, m_toUnits), round);
            *held = _mm256_cvtepi32_epi64(holds);
            *x = _mm256_and_si256(_mm256_sub_epi64(_mm256_castpd_si256(shifted), m_roundBits), *held);
            return _mm256_movemask_pd(_mm256_or_pd(decimal, plain)) == 15 &&
                   _mm_movemask_ps(_mm_castsi128_ps(quick)) == 15;
        }

    private:
        __m128 m_heldBelow;
        __m128i m_noValue;
        __m256i m_roundBits;
        __m256d m_scale, m_toUnits, m_inside, m_outside;
    };

    [[gnu::target("avx2")]] void FillWide(const float* y, int from, int to, int64_t* units, int64_t* held,
                                          int* reached) const
    {
        const WideLanes lanes(*this);
        int i = from;
        for (; i + 4 <= to; i += 4) {
            __m256i x, holds;
            int64_t* const out = units + (i - from);
            const bool told = lanes.Read(y + i, &x, &holds);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), x);
            if (held)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(held + (i - from)),
                                    _mm256_sub_epi64(_mm256_setzero_si256(), holds));
            if (!told)
                for (int k = 0; k < 4; ++k)
                    out[k] = docIsNoValue(y[i + k]) ? 0 : (*this)(y[i + k]);
        }
        *reached = i;
    }

    [[gnu::target("avx2")]] void SumWide(const float* y, int from, int to, int64_t pivot, int64_t* sum,
                                         int64_t* squares, int* reached) const
    {
        const WideLanes lanes(*this);
        const __m256i pivots = _mm256_set1_epi64x(pivot);
        __m256i s1 = _mm256_setzero_si256(), s2 = _mm256_setzero_si256();
        int64_t total = 0, totalSquares = 0;
        int i = from;
        for (; i + 4 <= to; i += 4) {
            __m256i x, held;
            if (!lanes.Read(y + i, &x, &held)) {
                for (int k = 0; k < 4; ++k)
                    if (!docIsNoValue(y[i + k])) {
                        const int64_t d = (*this)(y[i + k]) - pivot;
                        total += d;
                        totalSquares += d * d;
                    }
                continue;
            }
            const __m256i d = _mm256_sub_epi64(x, _mm256_and_si256(pivots, held));
            // |d| below 2^32: its square from the low halves.
            const __m256i sign = _mm256_shuffle_epi32(_mm256_srai_epi32(d, 31), 0xF5);
            const __m256i size = _mm256_sub_epi64(_mm256_xor_si256(d, sign), sign);
            s1 = _mm256_add_epi64(s1, d);
            s2 = _mm256_add_epi64(s2, _mm256_mul_epu32(size, size));
        }
        alignas(32) int64_t lanes1[4], lanes2[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes1), s1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes2), s2);
        *sum = total + lanes1[0] + lanes1[1] + lanes1[2] + lanes1[3];
        *squares = totalSquares + lanes2[0] + lanes2[1] + lanes2[2] + lanes2[3];
        *reached = i;
    }
#endif

    // The sum of the units of the samples of y[from, to) that hold a value,
    // less the pivot, and of their squares; false where they need more than
    // 64 bits.
    bool SumLanes(const float* y, int from, int to, int64_t pivot, int64_t* sum, int64_t* squares) const
    {
        if (!(m_spread < 4294967296.0 && m_spread * m_spread * (to - from) < kFit))
            return false;
        const Lanes lanes(*this);
        const __m128i pivots = _mm_set1_epi64x(pivot);
        __m128i s1 = _mm_setzero_si128(), s2 = _mm_setzero_si128();
        int64_t total = 0, totalSquares = 0;
        auto one = [&](float v) {
            if (!docIsNoValue(v)) {
                const int64_t d = (*this)(v) - pivot;
                total += d;
                totalSquares += d * d;
            }
        };
        int i = from;
#if defined(QV_WIDE_LANES)
        // Whole sums: the same in any order.
        if (UseWideLanes())
            SumWide(y, from, to, pivot, &total, &totalSquares, &i);
#endif
        for (; i + 4 <= to; i += 4) {
            __m128i x[2], holds;
            if (!lanes.Read(y + i, x, &holds)) {
                for (int k = 0; k < 4; ++k)
                    one(y[i + k]);
                continue;
            }
            for (int k = 0; k < 2; ++k) {
                const __m128i held = k == 0 ? _mm_unpacklo_epi32(holds, holds) : _mm_unpackhi_epi32(holds, holds);
                const __m128i d = _mm_sub_epi64(x[k], _mm_and_si128(pivots, held));
                // |d| below 2^32: its square from the low halves.
                const __m128i sign = _mm_shuffle_epi32(_mm_srai_epi32(d, 31), 0xF5);
                const __m128i size = _mm_sub_epi64(_mm_xor_si128(d, sign), sign);
                s1 = _mm_add_epi64(s1, d);
                s2 = _mm_add_epi64(s2, _mm_mul_epu32(size, size));
            }
        }
        alignas(16) int64_t lanes1[2], lanes2[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes1), s1);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes2), s2);
        total += lanes1[0] + lanes1[1];
        totalSquares += lanes2[0] + lanes2[1];
        for (; i < to; ++i)
            one(y[i]);
        *sum = total;
        *squares = totalSquares;
        return true;
    }
#endif

    static constexpr double kFit = 4611686018427387904.0; // 2^62
    bool Fits() const { return m_fits; }
    // No more units than these in a sample, and between two.
    double GetMost() const { return m_most; }
    double GetSpread() const { return m_spread; }
    int GetCount() const { return m_count; }
    float GetLeast() const { return m_lo; }
    float GetGreatest() const { return m_hi; }
    // A sample that holds a value, in units.
    int64_t operator()(float v) const { return int64_t(m_read.Scaled(v) * m_toUnits); }
    // Each of y[from, to) in units into units[0, to - from), 0 for no value;
    // four at a time, lane by lane, where DecimalReader tells each sample,
    // and one by one where it cannot.
    void Fill(const float* y, int from, int to, int64_t* units, int64_t* held = nullptr) const
    {
        int i = from;
#if defined(QV_WIDE_LANES)
        if (UseWideLanes())
            FillWide(y, from, to, units, held, &i);
#endif
#if defined(__SSE2__)
        const Lanes lanes(*this);
        for (; i + 4 <= to; i += 4) {
            __m128i x[2], holds;
            int64_t* const out = units + (i - from);
            const bool told = lanes.Read(y + i, x, &holds);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), x[0]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), x[1]);
            if (held) {
                // 1 for each that holds a value, 0 else, in 64 bits.
                int64_t* const flags = held + (i - from);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(flags),
                                 _mm_sub_epi64(_mm_setzero_si128(), _mm_unpacklo_epi32(holds, holds)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(flags + 2),
                                 _mm_sub_epi64(_mm_setzero_si128(), _mm_unpackhi_epi32(holds, holds)));
            }
            if (!told)
                for (int k = 0; k < 4; ++k)
                    out[k] = docIsNoValue(y[i + k]) ? 0 : (*this)(y[i + k]);
        }
#endif
        for (; i < to; ++i) {
            units[i - from] = docIsNoValue(y[i]) ? 0 : (*this)(y[i]);
            if (held)
                held[i - from] = !docIsNoValue(y[i]);
        }
    }
    // x units over count, as a value: a rounding, then the exact power of two.
    double Over(double x, double count) const { return std::ldexp(x / (count * m_scale), m_unitPower); }
    int GetUnitPower() const { return m_unitPower; }
    double GetScale() const { return m_scale; }

private:
    DecimalReader m_read;
    int m_places;
    bool m_fits = false;
    int m_count = 0;
    float m_lo = FLT_MAX, m_hi = -FLT_MAX;
    double m_scale = 1.0;
    int m_unitPower = 0;
    double m_toUnits = 1.0;
    double m_most = 0.0, m_spread = 0.0;
};

// 10 to the power of e, exactly where a double holds it.
double PowerOfTen(int e)
{
    return e >= 0 && e <= kDocMostPlaces ? kDocPlaceScales[e] : std::pow(10.0, e);
}

// v rounded to the given significant digits.
double RoundToDigits(double v, int digits)
{
    const int e = digits - 1 - int(std::floor(std::log10(std::fabs(v))));
    return e >= 0 ? std::round(v * PowerOfTen(e)) / PowerOfTen(e) : std::round(v / PowerOfTen(-e)) * PowerOfTen(-e);
}

} // namespace

void docAllowWideLanes(bool allow)
{
    g_wideLanesAllowed.store(allow, std::memory_order_relaxed);
}

int docRange(const float* y, int n, float* lo, float* hi)
{
    int32_t lowest = 0x7F800000;
    float least = FLT_MAX, greatest = -FLT_MAX;
    const int count = ScanRun(y, 0, std::max(n, 0), &lowest, &least, &greatest);
    if (count > 0) {
        *lo = least;
        *hi = greatest;
    }
    return count;
}

double docShortestDecimal(float v)
{
    if (!std::isfinite(v) || v == 0.0f)
        return v;
    for (int digits = 1; digits <= 9; ++digits) {
        const double d = RoundToDigits(v, digits);
        if (float(d) == v)
            return d;
    }
    return v;
}

double docExactGain(float gain)
{
    const double size = std::fabs(double(gain));
    if (std::isfinite(size) && size > 0.0 && size < 1.0) {
        const double whole = std::round(1.0 / size);
        // The database and older files write such a gain to six digits.
        if (whole >= 2.0 && whole <= 1e9 &&
            (float(1.0 / whole) == float(size) || float(RoundToDigits(1.0 / whole, 6)) == float(size)))
            return std::copysign(1.0 / whole, double(gain));
    }
    return docShortestDecimal(gain);
}

namespace {

// A buffer kept by each thread for a run's units, so that a run takes no
// allocation once the largest has been read.
int64_t* UnitsBuffer(size_t size)
{
    thread_local std::vector<int64_t> buffer;
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer.data();
}

struct Moments
{
    int count = 0;
    float lo = FLT_MAX, hi = -FLT_MAX;
    double mean = 0.0, variance = 0.0;
};

// The sum of the units of the samples held, less the pivot, and of their
// squares.
template <typename Square>
void SumUnits(const int64_t* units, const int64_t* held, int n, int64_t pivot, int64_t* sum, Square* squares)
{
    int64_t s1 = 0;
    Square s2 = 0;
    for (int i = 0; i < n; ++i) {
        const int64_t d = units[i] - (held[i] ? pivot : 0);
        s1 += d;
        s2 += Square(d) * Square(d);
    }
    *sum = s1;
    *squares = s2;
}

// The count, extremes, mean and population variance of the samples that
// hold a value, from exact whole sums: one rounding for the mean, a few for
// the variance. False where the run does not fit its grid, or holds none.
bool GridMoments(const float* y, int n, int places, Moments* out)
{
    int first = 0;
    while (first < n && docIsNoValue(y[first]))
        ++first;
    if (first >= n)
        return false;
    const double terms = double(n - first);
    const GridReader read(y, first, n, places, terms);
    if (!read.Fits() || !(read.GetSpread() * terms < 9223372036854775808.0)) // 2^63
        return false;
    const int64_t pivot = read(y[first]);
    const int count = read.GetCount();
    int64_t sum = 0;
    __int128 squares = 0;
    int64_t smallSquares = 0;
#if defined(__SSE2__)
    const bool summed = read.SumLanes(y, first, n, pivot, &sum, &smallSquares);
#else
    const bool summed = false;
#endif
    const int size = n - first;
    int64_t* const units = summed ? nullptr : UnitsBuffer(2 * size_t(size));
    int64_t* const held = summed ? nullptr : units + size;
    if (!summed)
        read.Fill(y, first, n, units, held);
    if (summed) {
        squares = smallSquares;
    } else if (read.GetSpread() * read.GetSpread() * terms < GridReader::kFit) {
        int64_t small = 0;
        SumUnits(units, held, size, pivot, &sum, &small);
        squares = small;
    } else {
        SumUnits(units, held, size, pivot, &sum, &squares);
    }
    // Each below 2^127: the sum below 2^62 count, the squares below 2^126
    // over count.
    const __int128 total = __int128(pivot) * count + sum;
    const __int128 spread = squares * count - __int128(sum) * sum;
    out->count = count;
    out->lo = read.GetLeast();
    out->hi = read.GetGreatest();
    out->mean = read.Over(double(total), double(count));
    const double scale = read.GetScale();
    out->variance = std::ldexp(double(spread) / (double(count) * double(count)) / (scale * scale),
                               2 * read.GetUnitPower());
    return true;
}

} // namespace

int docMeanVariance(const float* y, int n, int places, double* mean, double* variance)
{
    Moments moments;
    if (GridMoments(y, n, places, &moments)) {
        if (mean)
            *mean = moments.mean;
        if (variance)
            *variance = moments.variance;
        return moments.count;
    }
    // Samples summed in double lose nothing at any lab magnitude; the
    // deviations then keep the spread's digits.
    const DecimalReader read(places);
    int count = 0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        if (!docIsNoValue(y[i])) {
            ++count;
            sum += read(y[i]);
        }
    if (count == 0)
        return 0;
    const double m = sum / count;
    double squares = 0.0;
    for (int i = 0; i < n; ++i)
        if (!docIsNoValue(y[i])) {
            const double d = read(y[i]) - m;
            squares += d * d;
        }
    if (mean)
        *mean = m;
    if (variance)
        *variance = squares / count;
    return count;
}

namespace {

// The sums of docSummarise, from the first sample that holds a value: of the
// values, and of their differences from the first and their squares.
struct Summary
{
    int count = 0;
    float lo = FLT_MAX, hi = -FLT_MAX;
    double pivot = 0.0, sum = 0.0, shifted = 0.0, squares = 0.0;
};

template <bool kDecimals>
Summary Summarise(const float* y, int first, int n, int places)
{
    const DecimalReader read(places);
    auto value = [&read](float v) { return kDecimals ? read(v) : double(v); };
    // Of floats, a difference of two is exact.
    Summary out;
    const double pivot = out.pivot = value(y[first]);
    for (int i = first; i < n; ++i) {
        const float v = y[i];
        if (docIsNoValue(v))
            continue;
        ++out.count;
        out.lo = std::min(out.lo, v);
        out.hi = std::max(out.hi, v);
        const double d = value(v);
        // Of decimals, the sum is docMeanVariance's, term by term.
        if (kDecimals)
            out.sum += d;
        const double t = d - pivot;
        out.shifted += t;
        out.squares += t * t;
    }
    return out;
}

#if defined(__SSE2__)
// What the lanes of SummariseFloats hold, then the samples after them.
Summary FinishSummary(double pivot, __m128 los, __m128 his, __m128i counts, __m128d shifted, __m128d squares,
                      const float* y, int first, int i, int n)
{
    Summary out;
    out.pivot = pivot;
    alignas(16) float lanes[2][4];
    alignas(16) int32_t countLanes[4];
    alignas(16) double sums[2][2];
    _mm_store_ps(lanes[0], los);
    _mm_store_ps(lanes[1], his);
    _mm_store_si128(reinterpret_cast<__m128i*>(countLanes), counts);
    _mm_store_pd(sums[0], shifted);
    _mm_store_pd(sums[1], squares);
    for (int k = 0; k < 4; ++k) {
        out.lo = std::min(out.lo, lanes[0][k]);
        out.hi = std::max(out.hi, lanes[1][k]);
        out.count += countLanes[k];
    }
    out.shifted = sums[0][0] + sums[0][1];
    out.squares = sums[1][0] + sums[1][1];
    for (; i < n; ++i) {
        const float v = y[i];
        if (docIsNoValue(v))
            continue;
        ++out.count;
        out.lo = std::min(out.lo, v);
        out.hi = std::max(out.hi, v);
        const double t = double(v) - pivot;
        out.shifted += t;
        out.squares += t * t;
    }
    // Of zeros, the first is the least or greatest, as one by one.
    for (float* zero : {&out.lo, &out.hi})
        for (int k = first; *zero == 0.0f && k < n; ++k)
            if (y[k] == 0.0f) {
                *zero = y[k];
                break;
            }
    return out;
}

// Of four samples, all bits set in each lane that holds a value.
inline __m128i HeldLanes(__m128 v)
{
    const __m128i bits = _mm_castps_si128(v);
    return _mm_andnot_si128(_mm_cmpeq_epi32(bits, _mm_castps_si128(_mm_set1_ps(DOC_NO_VALUE))),
                            _mm_cmplt_epi32(_mm_and_si128(bits, _mm_set1_epi32(0x7FFFFFFF)), _mm_set1_epi32(0x7F800000)));
}
#endif

#if defined(__SSE2__)
// The lanes SummariseFloats keeps: four of the count, the least and the
// greatest, and eight of each sum, so that no lane waits on the one before.
struct SummaryLanes
{
    __m128 los = _mm_set1_ps(FLT_MAX), his = _mm_set1_ps(-FLT_MAX);
    __m128i counts = _mm_setzero_si128();
    // Of the held lanes of four samples, their differences from the pivot.
    [[gnu::always_inline]] inline __m128i Take(__m128 v)
    {
        const __m128 most = _mm_set1_ps(FLT_MAX), least = _mm_set1_ps(-FLT_MAX);
        const __m128i held = HeldLanes(v);
        const __m128 heldLanes = _mm_castsi128_ps(held);
        counts = _mm_sub_epi32(counts, held);
        los = _mm_min_ps(los, _mm_or_ps(_mm_and_ps(heldLanes, v), _mm_andnot_ps(heldLanes, most)));
        his = _mm_max_ps(his, _mm_or_ps(_mm_and_ps(heldLanes, v), _mm_andnot_ps(heldLanes, least)));
        return held;
    }
};
#endif

#if defined(QV_WIDE_LANES)
// Four samples' differences from the pivot, and their squares, added in.
[[gnu::target("avx2"), gnu::always_inline]] inline void AddWide(SummaryLanes& lanes, const float* y, __m256d pivots,
                                                              __m256d& shifted, __m256d& squares)
{
    const __m128 v = _mm_loadu_ps(y);
    const __m128i held = lanes.Take(v);
    const __m256d d =
        _mm256_and_pd(_mm256_sub_pd(_mm256_cvtps_pd(v), pivots), _mm256_castsi256_pd(_mm256_cvtepi32_epi64(held)));
    shifted = _mm256_add_pd(shifted, d);
    squares = _mm256_add_pd(squares, _mm256_mul_pd(d, d));
}

// SummariseFloats with four lanes' doubles in one register: each lane sums
// the same samples in the same order.
[[gnu::target("avx2")]] Summary SummariseFloatsWide(const float* y, int first, int n)
{
    const double pivot = y[first];
    const __m256d pivots = _mm256_set1_pd(pivot);
    SummaryLanes lanes;
    __m256d shifted0 = _mm256_setzero_pd(), shifted1 = shifted0, squares0 = shifted0, squares1 = shifted0;
    int i = first;
    for (; i + 8 <= n; i += 8) {
        AddWide(lanes, y + i, pivots, shifted0, squares0);
        AddWide(lanes, y + i + 4, pivots, shifted1, squares1);
    }
    // The eight lanes' sums paired as SummariseFloats pairs them.
    const __m256d shifted = _mm256_add_pd(shifted0, shifted1);
    const __m256d squares = _mm256_add_pd(squares0, squares1);
    return FinishSummary(pivot, lanes.los, lanes.his, lanes.counts,
                         _mm_add_pd(_mm256_castpd256_pd128(shifted), _mm256_extractf128_pd(shifted, 1)),
                         _mm_add_pd(_mm256_castpd256_pd128(squares), _mm256_extractf128_pd(squares, 1)), y, first, i,
                         n);
}
#endif

#if defined(__SSE2__)
// Four samples' differences from the pivot, and their squares, added in:
// the first two into the a lanes, the others into the b lanes.
[[gnu::always_inline]] inline void AddNarrow(SummaryLanes& lanes, const float* y, __m128d pivots, __m128d& shiftedA,
                                             __m128d& squaresA, __m128d& shiftedB, __m128d& squaresB)
{
    const __m128 v = _mm_loadu_ps(y);
    const __m128i held = lanes.Take(v);
    const __m128d a =
        _mm_and_pd(_mm_sub_pd(_mm_cvtps_pd(v), pivots), _mm_castsi128_pd(_mm_unpacklo_epi32(held, held)));
    const __m128d b = _mm_and_pd(_mm_sub_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), pivots),
                                 _mm_castsi128_pd(_mm_unpackhi_epi32(held, held)));
    shiftedA = _mm_add_pd(shiftedA, a);
    squaresA = _mm_add_pd(squaresA, _mm_mul_pd(a, a));
    shiftedB = _mm_add_pd(shiftedB, b);
    squaresB = _mm_add_pd(squaresB, _mm_mul_pd(b, b));
}
#endif

// Summarise<false>, eight at a time: the same sums but in another order,
// which the bounds of docSummarise allow for as well.
Summary SummariseFloats(const float* y, int first, int n)
{
#if defined(QV_WIDE_LANES)
    if (UseWideLanes())
        return SummariseFloatsWide(y, first, n);
#endif
#if defined(__SSE2__)
    const double pivot = y[first];
    const __m128d pivots = _mm_set1_pd(pivot);
    SummaryLanes lanes;
    __m128d shifted0 = _mm_setzero_pd(), shifted1 = shifted0, shifted2 = shifted0, shifted3 = shifted0;
    __m128d squares0 = shifted0, squares1 = shifted0, squares2 = shifted0, squares3 = shifted0;
    int i = first;
    for (; i + 8 <= n; i += 8) {
        AddNarrow(lanes, y + i, pivots, shifted0, squares0, shifted1, squares1);
        AddNarrow(lanes, y + i + 4, pivots, shifted2, squares2, shifted3, squares3);
    }
    // Lanes four apart first, then two apart.
    return FinishSummary(pivot, lanes.los, lanes.his, lanes.counts,
                         _mm_add_pd(_mm_add_pd(shifted0, shifted2), _mm_add_pd(shifted1, shifted3)),
                         _mm_add_pd(_mm_add_pd(squares0, squares2), _mm_add_pd(squares1, squares3)), y, first, i, n);
#else
    return Summarise<false>(y, first, n, 0);
#endif
}

} // namespace

int docSummarise(const float* y, int n, int places, bool decimals, float* min, float* max, double meanRange[2],
                 double deviationRange[2])
{
    int first = 0;
    while (first < n && docIsNoValue(y[first]))
        ++first;
    if (first >= n)
        return 0;
    // Exact sums give docMeanVariance's own mean and deviation.
    Moments moments;
    if (decimals && GridMoments(y, n, places, &moments)) {
        meanRange[0] = meanRange[1] = moments.mean;
        deviationRange[0] = deviationRange[1] = std::sqrt(moments.variance);
        if (min)
            *min = moments.lo;
        if (max)
            *max = moments.hi;
        return moments.count;
    }
    const Summary sums = decimals ? Summarise<true>(y, first, n, places) : SummariseFloats(y, first, n);
    const int count = sums.count;
    const float lo = sums.lo, hi = sums.hi;
    const double pivot = sums.pivot, sum = sums.sum, shifted = sums.shifted, squares = sums.squares;
    const double s = shifted / count;
    const double mean = decimals ? sum / count : pivot + s;
    const double variance = std::max(squares / count - s * s, 0.0);
    // Each sum here and in docMeanVariance rounds by a unit of the last place
    // per term at most, of terms no larger than the floats' range (and a
    // spacing) squared, or, for its mean, than their size; a decimal lies
    // within half a spacing of its float.
    constexpr double kUnit = 1.0 / 9007199254740992.0; // 2^-53
    const double spacing = Spacing(std::max(std::fabs(hi), std::fabs(lo)));
    const double range = (double(hi) - double(lo)) + spacing;
    const double size = std::max(std::fabs(double(hi)), std::fabs(double(lo)));
    const double meanOff = 4.0 * (count + 2) * kUnit * (size + range);
    const double squaresOff = 16.0 * (count + 4) * kUnit * range * range + 4.0 * meanOff * meanOff;
    const double half = decimals ? 0.0 : spacing / 2;
    // A little for the rounding of these bounds themselves.
    constexpr double kWider = 1e-14;
    const double meanWidth = decimals ? 0.0 : half + 2.0 * meanOff + kWider * (size + range);
    meanRange[0] = mean - meanWidth;
    meanRange[1] = mean + meanWidth;
    const double low = std::max(std::sqrt(std::max(variance - squaresOff, 0.0)) - half, 0.0);
    const double high = std::sqrt(variance + squaresOff) + half;
    deviationRange[0] = std::sqrt(std::max(low * low - squaresOff, 0.0)) * (1.0 - kWider);
    deviationRange[1] = std::sqrt(high * high + squaresOff) * (1.0 + kWider);
    if (min)
        *min = lo;
    if (max)
        *max = hi;
    return count;
}

namespace {

[[gnu::noinline]] double SlowStepX(const float* x, int i, int j, double step, int places)
{
    return docStepX(x, i, j, step, places);
}

// docStepX, where the record step is certainly what it gives without reading
// the two samples as decimals: each decimal lies within half a spacing of its
// float, and the floats' own difference leaves a margin for that.
inline double QuickStepX(const float* x, int i, int j, double step, int places)
{
    if (step > 0.0 && std::isfinite(step)) {
        const double records = double(j - i);
        const double grid = records * step;
        const double slack = 1e-7 * std::fabs(grid) + 1e-6 * std::fabs(records);
        const double spacing = Spacing(std::max(std::fabs(x[i]), std::fabs(x[j])));
        if (std::fabs((double(x[j]) - double(x[i])) - grid) <= (spacing + slack) * (1.0 - 1.0 / 1048576.0))
            return grid;
    }
    return SlowStepX(x, i, j, step, places);
}

// Calls f(i, x) for each record of the first n that holds an x, in order:
// the first one's own x, then each next one along x's step.
template <typename F>
void ForEachX(const float* x, int n, double step, int places, F&& f)
{
    int last = -1;
    double at = 0.0;
    for (int i = 0; i < n; ++i) {
        if (docIsNoValue(x[i]))
            continue;
        at = last < 0 ? docDecimal(x[i], places) : at + QuickStepX(x, last, i, step, places);
        last = i;
        f(i, at);
    }
}

} // namespace

int docPlacesWithin(double error)
{
    const double width = 2.0 * std::fabs(error);
    if (!(width > 0.0))
        return INT_MAX;
    // Units by tens, as the held places of a float's spacing are found.
    int places = 0;
    double unit = 1.0;
    if (width <= unit) {
        while (places < 30 && width <= unit / 10.0) {
            ++places;
            unit /= 10.0;
        }
    } else {
        while (places > -40 && width > unit) {
            --places;
            unit *= 10.0;
        }
    }
    return places;
}

double docRoundToPlaces(double x, int places)
{
    if (places >= 0 || !std::isfinite(x))
        return x;
    const double unit = PowerOfTen(-places);
    return std::round(x / unit) * unit;
}

double docSampleError(const float* y, int n, int places)
{
    const int p = std::clamp(places, 0, kDocMostPlaces);
    const double scale = kDocPlaceScales[p];
    float size = 0.0f;
    int count = 0;
    int used = 0; // the most places a sample's decimal has
    bool decimals = true;
    for (int i = 0; i < n; ++i) {
        const float v = y[i];
        if (docIsNoValue(v))
            continue;
        ++count;
        size = std::max(size, std::fabs(v));
        if (!decimals)
            continue;
        // The float of a decimal at the places, where a float of its size
        // holds them.
        const double whole = ((double(v) * scale + kDocRoundToWhole) - kDocRoundToWhole);
        decimals = std::fabs(v) < kDocPlacesHeldBelow[p] && float(whole / scale) == v;
        const double digits = std::fabs(whole);
        int own = digits == 0.0 ? 0 : p;
        for (double w = digits; own > used && std::fmod(w, 10.0) == 0.0; w /= 10.0)
            --own;
        used = std::max(used, own);
    }
    if (count == 0 || !std::isfinite(size))
        return 0.0;
    const double spacing = Spacing(size);
    // A computed value is such a float only by chance, about as often as
    // floats of its size lie a share of the decimals' last place apart; that
    // every sample is one is taken as their being read at the places unless
    // chance alone would do it more than once in a million.
    const double share = spacing * kDocPlaceScales[used];
    return decimals && std::pow(share, count) <= 1e-6 ? 0.0 : spacing;
}

bool docFitLine(const float* x, const float* y, int n, double step, int xPlaces, int yPlaces, double* m, double* c,
                double* mPerError, double* cPerError)
{
    const DecimalReader readY(yPlaces);
    int count = 0;
    double sx = 0.0, sy = 0.0, xLow = 0.0, xHigh = 0.0;
    ForEachX(x, n, step, xPlaces, [&](int i, double xi) {
        if (docIsNoValue(y[i]))
            return;
        xLow = count == 0 ? xi : std::min(xLow, xi);
        xHigh = count == 0 ? xi : std::max(xHigh, xi);
        ++count;
        sx += xi;
        sy += readY(y[i]);
    });
    if (count < 2 || xLow == xHigh)
        return false;
    const double mx = sx / count;
    const double my = sy / count;
    double sxx = 0.0, sxy = 0.0, spread = 0.0;
    ForEachX(x, n, step, xPlaces, [&](int i, double xi) {
        if (docIsNoValue(y[i]))
            return;
        sxx += (xi - mx) * (xi - mx);
        sxy += (xi - mx) * (readY(y[i]) - my);
        spread += std::fabs(xi - mx);
    });
    if (!(sxx > 0.0))
        return false;
    const double slope = sxy / sxx;
    const double intercept = my - slope * mx;
    if (!std::isfinite(slope) || !std::isfinite(intercept))
        return false;
    if (m)
        *m = slope;
    if (c)
        *c = intercept;
    // The slope is a sum of the y weighted by (x - mean x) / Sxx; the
    // intercept the mean y less the mean x times the slope.
    if (mPerError)
        *mPerError = spread / sxx;
    if (cPerError)
        *cPerError = 1.0 + std::fabs(mx) * spread / sxx;
    return true;
}

double docStepX(const float* x, int i, int j, double step, int places)
{
    const double dx = docDecimal(x[j], places) - docDecimal(x[i], places);
    if (!(step > 0.0) || !std::isfinite(step))
        return dx;
    const double records = double(j - i);
    const double grid = records * step;
    // Each sample is its exact time rounded into a float, up to twice (the
    // time, then its unit): two spacings of a float at their size, a little
    // for a unit such as 1/60 that is itself rounded, and a millionth of the
    // unit for each record where the step was kept to six decimals.
    const double off = std::fabs(dx - grid);
    const double slack = 1e-7 * std::fabs(grid) + 1e-6 * std::fabs(records);
    if (off <= slack)
        return grid;
    const double spacing = Spacing(std::max(std::fabs(x[i]), std::fabs(x[j])));
    return off <= 2.0 * spacing + slack ? grid : dx;
}

bool docIsRoundedTime(float x, double t)
{
    return std::isfinite(t) && std::fabs(double(x) - t) <= 2.0 * Spacing(float(t));
}

double docGetEvenStep(float first, float last, int records)
{
    if (records <= 0 || !(last > first))
        return 0.0;
    const double step = (double(last) - double(first)) / records;
    // Each float lies within half a spacing of the time it was read from.
    const double slack = (Spacing(first) + Spacing(last)) / records;
    for (int digits = 1; digits <= 17; ++digits) {
        const double scale = std::pow(10.0, digits - 1 - int(std::floor(std::log10(step))));
        const double written = std::round(step * scale) / scale;
        if (std::fabs(written - step) <= slack)
            return written;
    }
    return step;
}

namespace {

#if defined(QV_WIDE_LANES)
// EvenSteps' test of four neighbours at a time, each pair's gap in a lane of
// one register: false where one fails, else where it stopped.
[[gnu::target("avx2")]] bool EvenStepsWide(const float* x, const float* y, int* at, int end, double step,
                                           double slack, double share)
{
    const __m256d steps = _mm256_set1_pd(step), slacks = _mm256_set1_pd(slack), shares = _mm256_set1_pd(share);
    const __m256d magnitudeBits = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    const __m128i powerMask = _mm_set1_epi32(0x7F800000);
    const __m128i least = _mm_set1_epi32(0x00800000);
    int k = *at;
    for (; k + 5 <= end + 1; k += 4) {
        const __m128 a = _mm_loadu_ps(x + k), b = _mm_loadu_ps(x + k + 1);
        const __m128i ok = _mm_and_si128(HeldLanes(b), HeldLanes(_mm_loadu_ps(y + k + 1)));
        if (_mm_movemask_ps(_mm_castsi128_ps(ok)) != 15)
            return false;
        // The larger exponent of each pair, at least the least normal one.
        const __m128i power = _mm_max_epi32(_mm_max_epi32(_mm_and_si128(_mm_castps_si128(a), powerMask),
                                                          _mm_and_si128(_mm_castps_si128(b), powerMask)),
                                            least);
        const __m256d gap =
            _mm256_and_pd(_mm256_sub_pd(_mm256_sub_pd(_mm256_cvtps_pd(b), _mm256_cvtps_pd(a)), steps), magnitudeBits);
        // 2^(exponent - 150), as in EvenSteps.
        const __m256i exponent =
            _mm256_add_epi64(_mm256_srli_epi64(_mm256_cvtepu32_epi64(power), 23), _mm256_set1_epi64x(1023 - 150));
        const __m256d spacing = _mm256_castsi256_pd(_mm256_slli_epi64(exponent, 52));
        if (_mm256_movemask_pd(_mm256_cmp_pd(gap, _mm256_add_pd(_mm256_mul_pd(spacing, shares), slacks), _CMP_LE_OQ)) !=
            15)
            return false;
    }
    *at = k;
    return true;
}
#endif

// Whether each record from start to end holds an x and a y, and each x lies
// a step after the one before as GridArea's onGrid tells neighbours.
bool EvenSteps(const float* x, const float* y, int start, int end, double step, double slack, double share)
{
    if (docIsNoValue(x[start]) || docIsNoValue(y[start]))
        return false;
    int k = start;
#if defined(QV_WIDE_LANES)
    if (UseWideLanes() && !EvenStepsWide(x, y, &k, end, step, slack, share))
        return false;
#endif
#if defined(__SSE2__)
    static const int kNoValueBits = int(Bits(DOC_NO_VALUE));
    const __m128i noValue = _mm_set1_epi32(kNoValueBits);
    const __m128i powerMask = _mm_set1_epi32(0x7F800000);
    const __m128i sizeBits = _mm_set1_epi32(0x7FFFFFFF);
    const __m128d steps = _mm_set1_pd(step), slacks = _mm_set1_pd(slack), shares = _mm_set1_pd(share);
    const __m128d magnitudeBits = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    auto held = [&](__m128 v) {
        const __m128i bits = _mm_castps_si128(v);
        return _mm_andnot_si128(_mm_cmpeq_epi32(bits, noValue),
                                _mm_cmplt_epi32(_mm_and_si128(bits, sizeBits), powerMask));
    };
    // Of two pairs, the gap from each step, against the larger's spacing.
    auto near = [&](__m128d a, __m128d b, __m128i power) {
        const __m128d gap = _mm_and_pd(_mm_sub_pd(_mm_sub_pd(b, a), steps), magnitudeBits);
        // 2^(exponent - 150) from the exponent's bits: add 873 to the
        // exponent, move it up into a double's.
        const __m128i exponent = _mm_add_epi64(_mm_srli_epi64(power, 23), _mm_set1_epi64x(1023 - 150));
        const __m128d spacing = _mm_castsi128_pd(_mm_slli_epi64(exponent, 52));
        return _mm_movemask_pd(_mm_cmple_pd(gap, _mm_add_pd(_mm_mul_pd(spacing, shares), slacks)));
    };
    for (; k + 5 <= end + 1; k += 4) {
        const __m128 a = _mm_loadu_ps(x + k), b = _mm_loadu_ps(x + k + 1);
        const __m128i ok = _mm_and_si128(held(b), held(_mm_loadu_ps(y + k + 1)));
        if (_mm_movemask_ps(_mm_castsi128_ps(ok)) != 15)
            return false;
        // The larger exponent of each pair, at least the least normal one.
        const __m128i pa = _mm_and_si128(_mm_castps_si128(a), powerMask);
        const __m128i pb = _mm_and_si128(_mm_castps_si128(b), powerMask);
        const __m128i least = _mm_set1_epi32(0x00800000);
        auto larger = [](__m128i a, __m128i b) {
            const __m128i above = _mm_cmpgt_epi32(a, b);
            return _mm_or_si128(_mm_and_si128(above, a), _mm_andnot_si128(above, b));
        };
        const __m128i power = larger(larger(pa, pb), least);
        const __m128i zero = _mm_setzero_si128();
        const int told = near(_mm_cvtps_pd(a), _mm_cvtps_pd(b), _mm_unpacklo_epi32(power, zero)) &
                         near(_mm_cvtps_pd(_mm_movehl_ps(a, a)), _mm_cvtps_pd(_mm_movehl_ps(b, b)),
                              _mm_unpackhi_epi32(power, zero));
        if (told != 3)
            return false;
    }
#endif
    for (; k < end; ++k) {
        if (docIsNoValue(x[k + 1]) || docIsNoValue(y[k + 1]))
            return false;
        const uint32_t power = std::max(Bits(x[k]) & 0x7F800000, Bits(x[k + 1]) & 0x7F800000);
        const double spacing = PowerOfTwo(std::max(int(power >> 23), 1) - 150);
        if (!(std::fabs((double(x[k + 1]) - double(x[k])) - step) <= spacing * share + slack))
            return false;
    }
    return true;
}

#if defined(QV_WIDE_LANES)
// GridArea's running area over records of even steps, four at a time: each
// output the units of the trapezoids so far times perUnit. The units, their
// sums and every running total must lie below 2^51, where a double holds
// them exactly. Answers the record it stopped at; twice becomes the total.
[[gnu::target("avx2")]] int AreaStepsWide(const int64_t* units, int k, int end, double perUnit, float* out,
                                          int64_t* twice)
{
    // Below 2^51, a whole number added to 1.5 * 2^52 in its bits is that
    // double; taking 1.5 * 2^52 away leaves it.
    long long magicBits = 0;
    std::memcpy(&magicBits, &kDocRoundToWhole, sizeof magicBits);
    const __m256i magicInts = _mm256_set1_epi64x(magicBits);
    const __m256d magic = _mm256_set1_pd(kDocRoundToWhole);
    const __m256d perUnits = _mm256_set1_pd(perUnit);
    const __m256d zero = _mm256_setzero_pd();
    const __m128i infinite = _mm_set1_epi32(0x7F800000);
    const __m128i noValue = _mm_castps_si128(_mm_set1_ps(DOC_NO_VALUE));
    __m256d carry = _mm256_set1_pd(double(*twice));
    for (; k + 4 <= end + 1; k += 4) {
        const __m256i pairs = _mm256_add_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + k - 1)),
                                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + k)));
        __m256d sums = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(pairs, magicInts)), magic);
        // Each lane the sum of those up to it: one lane along, then two.
        sums = _mm256_add_pd(sums, _mm256_blend_pd(_mm256_permute4x64_pd(sums, 0x90), zero, 0x1));
        sums = _mm256_add_pd(sums, _mm256_blend_pd(_mm256_permute4x64_pd(sums, 0x40), zero, 0x3));
        const __m256d totals = _mm256_add_pd(sums, carry);
        carry = _mm256_permute4x64_pd(totals, 0xFF);
        const __m128 areas = _mm256_cvtpd_ps(_mm256_mul_pd(totals, perUnits));
        // No value where the float is not finite, as docFiniteOrNoValue.
        const __m128i bits = _mm_castps_si128(areas);
        const __m128i over = _mm_cmpeq_epi32(_mm_and_si128(bits, infinite), infinite);
        _mm_storeu_ps(out + k, _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(over, noValue), _mm_andnot_si128(over, bits))));
    }
    *twice = int64_t(_mm256_cvtsd_f64(carry));
    return k;
}
#endif

// docArea with a record step, in whole units of y: the trapezoids whose
// width is a whole number of steps are summed exactly, as units times
// records, and taken times the step once for each output. False where y
// does not fit its grid.
bool GridArea(const float* x, const float* y, int start, int end, double step, int xPlaces, int yPlaces,
              float* out, double* result)
{
    const int first = std::min(start, end), size = std::abs(end - start) + 1;
    const GridReader read(y, first, first + size, yPlaces, 2.0 * size + 2.0);
    if (!read.Fits())
        return false;
    int64_t* const units = UnitsBuffer(2 * size_t(size));
    int64_t* const held = units + size;
    read.Fill(y, first, first + size, units, held);
    const int64_t* const yUnits = units - first;
    const int64_t* const yHeld = held - first;
    // A units times records, times this, is an area.
    const double perUnit = std::ldexp(step / (2.0 * read.GetScale()), read.GetUnitPower());
    const double perValue = std::ldexp(1.0 / read.GetScale(), read.GetUnitPower());
    const int dir = end >= start ? 1 : -1;
    constexpr double kShare = 1.0 - 1.0 / 1048576.0;
    const double nextGrid = double(dir) * step;
    const double nextSlack = (1e-7 * std::fabs(nextGrid) + 1e-6) * kShare;
    // Whether x's step from record i to j is a whole number of record steps,
    // as docStepX tells; else dx is what it gives.
    auto onGrid = [&](int i, int j, double* dx) {
        if (j - i == dir) {
            const uint32_t power = std::max(Bits(x[i]) & 0x7F800000, Bits(x[j]) & 0x7F800000);
            const double spacing = PowerOfTwo(std::max(int(power >> 23), 1) - 150);
            if (std::fabs((double(x[j]) - double(x[i])) - nextGrid) <= spacing * kShare + nextSlack)
                return true;
        }
        const double grid = double(j - i) * step;
        *dx = QuickStepX(x, i, j, step, xPlaces);
        return *dx == grid;
    };
    if (out)
        out[start] = 0.0f;
    if (dir == 1 && EvenSteps(x, y, start, end, nextGrid, nextSlack, kShare)) {
        // Every record a reading, each a step after the one before.
        int64_t twice = 0;
        int k = start + 1;
#if defined(QV_WIDE_LANES)
        // Sums below 2^51 are exact in double, whichever way they are added.
        if (out && UseWideLanes() && read.GetMost() * 2.0 * (size + 1.0) < 2251799813685248.0)
            k = AreaStepsWide(yUnits, k, end, perUnit, out, &twice);
#endif
        for (; k <= end; ++k) {
            twice += yUnits[k - 1] + yUnits[k];
            if (out)
                out[k] = docFiniteOrNoValue(double(twice) * perUnit);
        }
        *result = double(twice) * perUnit;
        return true;
    }
    int64_t whole = 0; // trapezoids of whole steps, in units times records
    double rest = 0.0; // the others
    int last = !docIsNoValue(x[start]) && yHeld[start] ? start : -1;
    for (int k = start; k != end;) {
        k += dir;
        if (docIsNoValue(x[k]) || !yHeld[k]) {
            if (out)
                out[k] = DOC_NO_VALUE;
            continue;
        }
        if (last >= 0) {
            double dx = 0.0;
            if (onGrid(last, k, &dx))
                whole += (yUnits[last] + yUnits[k]) * (k - last);
            else
                rest += dx * (double(yUnits[last] + yUnits[k]) * perValue * 0.5);
        }
        last = k;
        if (out)
            out[k] = docFiniteOrNoValue(double(whole) * perUnit + rest);
    }
    *result = double(whole) * perUnit + rest;
    return true;
}

} // namespace

double docArea(const float* x, const float* y, int start, int end, double step, int xPlaces, int yPlaces,
               float* out)
{
    double gridArea = 0.0;
    if (step > 0.0 && std::isfinite(step) && GridArea(x, y, start, end, step, xPlaces, yPlaces, out, &gridArea))
        return gridArea;
    if (out)
        out[start] = 0.0f;
    const DecimalReader readX(xPlaces), readY(yPlaces);
    const bool even = step > 0.0 && std::isfinite(step);
    const int dir = end >= start ? 1 : -1;
    // QuickStepX for neighbouring records, its constants taken once.
    constexpr double kShare = 1.0 - 1.0 / 1048576.0;
    const double nextGrid = double(dir) * step;
    const double nextSlack = (1e-7 * std::fabs(nextGrid) + 1e-6) * kShare;
    auto stepX = [&](int i, int j) {
        if (j - i == dir) {
            // The larger size's exponent, from the bits.
            const uint32_t power = std::max(Bits(x[i]) & 0x7F800000, Bits(x[j]) & 0x7F800000);
            const double spacing = PowerOfTwo(std::max(int(power >> 23), 1) - 150);
            if (std::fabs((double(x[j]) - double(x[i])) - nextGrid) <= spacing * kShare + nextSlack)
                return nextGrid;
        }
        return QuickStepX(x, i, j, step, xPlaces);
    };
    double area = 0.0;
    int last = IsPair(x, y, start) ? start : -1; // the last record with a reading
    double yLast = last >= 0 ? readY(y[last]) : 0.0;
    double xLast = last >= 0 && !even ? readX(x[last]) : 0.0;
    for (int k = start; k != end;) {
        k += dir;
        if (!IsPair(x, y, k)) {
            if (out)
                out[k] = DOC_NO_VALUE;
            continue;
        }
        const double yk = readY(y[k]);
        // Without a record step, docStepX is the difference of the decimals.
        const double xk = even ? 0.0 : readX(x[k]);
        if (last >= 0)
            area += (even ? stepX(last, k) : xk - xLast) * ((yLast + yk) * 0.5);
        last = k;
        yLast = yk;
        xLast = xk;
        if (out)
            out[k] = docFiniteOrNoValue(area);
    }
    return area;
}

namespace {

// float(sum / count), the same float, from a multiplication wherever the
// product lies clear of a point halfway between two floats; the division's
// and the product's doubles are each within two units of the last place of
// the exact quotient, and only such a point between them could part them.
float MeanOf(double sum, double count, double reciprocal)
{
    const double q = sum * reciprocal;
    uint64_t bits = 0;
    std::memcpy(&bits, &q, sizeof bits);
    // The 29 bits a float drops; halfway is the top one alone.
    const uint64_t dropped = bits & 0x1FFFFFFF;
    // More than 4 units either side of halfway (wrapping below it).
    const bool clear = (dropped - 0x10000000 + 4) > 8;
    if (clear & (std::fabs(q) > 1e-37) & (std::fabs(q) < 1e37))
        return float(q);
    return docFiniteOrNoValue(sum / count);
}

} // namespace

namespace {

// docMovingAverage in whole units: each window's sum exact, one rounding in
// its mean. False where the run does not fit its grid.
bool GridMovingAverage(const float* in, float* out, int n, int w, int places)
{
    const double terms = std::min(2.0 * w + 1.0, double(n));
    const GridReader read(in, 0, n, places, terms);
    // Each window's sum is also exact in double.
    if (!read.Fits() || !(read.GetMost() * terms < 9007199254740992.0)) // 2^53
        return false;
    // A mean other than 0 is at least a unit over the widest window.
    if (!(std::ldexp(1.0 / (terms * read.GetScale()), read.GetUnitPower()) > 1e-37))
        return false;
    // Windows wider than the run see all of it; outside the run, samples
    // are 0 and none is counted.
    const int reach = std::min(w, n);
    const size_t size = size_t(n) + 2 * size_t(reach) + 1;
    int64_t* const units = UnitsBuffer(2 * size);
    int64_t* const held = units + size;
    std::fill(units, units + reach, 0);
    std::fill(units + reach + n, units + size, 0);
    std::fill(held, held + reach, 0);
    std::fill(held + reach + n, held + size, 0);
    read.Fill(in, 0, n, units + reach, held + reach);
    const int64_t* const x = units + reach;
    const int64_t* const h = held + reach;
    const double unitsPerValue = std::ldexp(read.GetScale(), -read.GetUnitPower());
    int64_t sum = 0, count = 0, last = -1;
    for (int i = 0; i <= reach && i < n; ++i) {
        sum += x[i];
        count += h[i];
    }
    double divisor = 0.0, reciprocal = 0.0;
    for (int j = 0; j < n; ++j) {
        const bool none = !h[j] || count == 0;
        if (!none && count != last) {
            last = count;
            divisor = double(count) * unitsPerValue;
            reciprocal = 1.0 / divisor;
        }
        // MeanOf, where each mean is 0 or lies well within a float's range.
        const double q = double(sum) * reciprocal;
        uint64_t bits = 0;
        std::memcpy(&bits, &q, sizeof bits);
        float mean = float(q);
        if (((bits & 0x1FFFFFFF) - 0x10000000 + 4) <= 8 && !none)
            mean = docFiniteOrNoValue(double(sum) / divisor);
        out[j] = none ? DOC_NO_VALUE : mean;
        sum += x[j + reach + 1] - x[j - reach];
        count += h[j + reach + 1] - h[j - reach];
    }
    return true;
}

} // namespace

void docMovingAverage(const float* in, float* out, int n, int w, int places)
{
    if (n > 0 && w >= 0 && GridMovingAverage(in, out, n, w, places))
        return;
    const DecimalReader read(places);
    CdocSums window(places);
    // A window that fits keeps each sample's decimal as it entered, to take
    // away as it leaves.
    constexpr int kKept = 64;
    double kept[kKept];
    const bool keep = w < kKept / 2;
    auto add = [&](long long i) {
        if (docIsNoValue(in[i]))
            return;
        const double d = read(in[i]);
        if (keep)
            kept[i % kKept] = d;
        window.AddDecimal(d);
    };
    int count = -1;
    double reciprocal = 0.0;
    for (int i = 0; i < n && i <= w; ++i)
        add(i);
    for (int j = 0; j < n; ++j) {
        const bool none = docIsNoValue(in[j]) || window.GetCount() == 0;
        if (!none && window.GetCount() != count) {
            count = window.GetCount();
            reciprocal = 1.0 / count;
        }
        out[j] = none ? DOC_NO_VALUE : MeanOf(window.GetSum(), count, reciprocal);
        // Indices are compared as 64-bit so that a huge width cannot overflow.
        const long long leave = (long long)j - w;
        const long long enter = (long long)j + w + 1;
        if (leave >= 0 && !docIsNoValue(in[leave]))
            window.RemoveDecimal(keep ? kept[leave % kKept] : read(in[leave]));
        if (enter < n)
            add(enter);
    }
}
