// The exact map of a channel's readings to its values, and the factors an
// older file's floats stand for.
#include "data/docConversion.h"

#include "data/docNoValue.h"
#include "data/docSums.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The number of significant digits of a double's shortest text.
int FiguresOf(double v)
{
    char text[40];
    const std::to_chars_result done = std::to_chars(text, text + sizeof text, std::fabs(v));
    if (done.ec != std::errc())
        return 0;
    int figures = 0;
    bool leading = true;
    for (const char* c = text; c < done.ptr && *c != 'e'; ++c) {
        if (*c < '0' || *c > '9')
            continue;
        if (leading && *c == '0')
            continue;
        leading = false;
        ++figures;
    }
    return figures;
}

// The float a value written to six figures reads as.
float AtSixFigures(double v)
{
    char text[40];
    const std::to_chars_result done = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    double back = 0.0;
    if (done.ec != std::errc() || std::from_chars(text, done.ptr, back).ec != std::errc())
        return float(v);
    return float(back);
}

// The whole number nearest to units, halves away from zero; a half that the
// arithmetic left a few bits short is a half.
double RoundUnits(double units)
{
    const double whole = std::trunc(units);
    const double size = std::fabs(units);
    const double bit = std::nextafter(size, INFINITY) - size;
    return std::fabs(std::fabs(units - whole) - 0.5) <= 32.0 * bit ? whole + std::copysign(1.0, units)
                                                                   : std::round(units);
}

// x rounded to the places, which may lie beyond 0 to 7 for the readings
// behind a value.
double RoundAt(double x, int places)
{
    if (!std::isfinite(x) || places < -15 || places > 15)
        return x;
    const double scale = std::pow(10.0, places);
    const double units = x * scale;
    return std::fabs(units) < 0x1p52 ? RoundUnits(units) / scale : x;
}

// The most places shown for results that are decimals: a gain of many
// figures (0.44704) leaves them to the step's places.
constexpr int kExactMostPlaces = 5;

// The value at twelve figures where it lies within a few dozen bits of them:
// 1 for the 1.0000000000000002 that 1.8 x 5/9 leaves in double.
double Snapped(double v)
{
    if (!std::isfinite(v) || v == 0.0)
        return v;
    const double ten = std::pow(10.0, 11 - docDecade(v));
    const double near = std::round(v * ten) / ten;
    return std::fabs(near - v) <= 1e-14 * std::fabs(v) ? near : v;
}

} // namespace

int docDecade(double g)
{
    const double size = std::fabs(g);
    if (!std::isfinite(size) || size == 0.0)
        return 0;
    return int(std::floor(std::log10(size) + 1e-9));
}

int docMapPlaces(const CdocReadingMap& map)
{
    // The least places whose unit is no more than a reading's step.
    const int apart = map.places - docDecade(map.gain);
    // Where a short decimal gain and offset make every result a decimal at
    // a few places, those show each result whole (20.1 C is 68.18 F and
    // 293.25 K).
    int gain = docDecimalPlaces(map.gain, kDocMostPlaces);
    const int offset = docDecimalPlaces(map.offset, kDocMostPlaces);
    if (gain == 0)
        while (gain > -15 && docIsDecimalAt(map.gain / std::pow(10.0, 1 - gain), 0))
            --gain;
    const int exact = gain < -15 || docDecimalPlaces(map.gain, kDocMostPlaces) < 0 || offset < 0
                          ? -1
                          : std::max(map.places + gain, offset);
    const int places = exact >= 0 && exact <= kExactMostPlaces ? std::max(apart, exact) : apart;
    return std::clamp(places, 0, kDocTextMostPlaces);
}

CdocReadingMap docMapThen(const CdocReadingMap& map, double g, double o)
{
    CdocReadingMap next = map;
    next.gain = Snapped(map.gain * g);
    const double offset = map.offset * g + o;
    // What cancels is zero: 32 x 5/9 - 160/9 leaves a trace in double.
    next.offset = std::fabs(offset) <= 1e-14 * (std::fabs(map.offset * g) + std::fabs(o)) ? 0.0 : Snapped(offset);
    return next;
}

float docValueOfReading(double reading, const CdocReadingMap& map, int places)
{
    const double value = reading * map.gain + map.offset;
    const bool decimal = RoundAt(reading, map.places) == reading;
    return docFiniteOrNoValue(decimal ? RoundAt(value, places) : value);
}

double docReadingOfValue(float value, const CdocReadingMap& map, int places)
{
    const double reading = (docShortestDecimal(value) - map.offset) / map.gain;
    // The reading at its own places whose value this is: the very float
    // it was shown as, not one that only shows alike.
    const double decimal = RoundAt(reading, map.places);
    return docValueOfReading(decimal, map, places) == value ? decimal : reading;
}

double docRoundDecimal(double x, int places)
{
    return places < 0 || places > kDocMostPlaces ? x : RoundAt(x, places);
}

double docConversionFactor(float v, bool gain)
{
    const double plain = gain ? docExactGain(v) : docShortestDecimal(v);
    if (!std::isfinite(plain) || plain == 0.0 || FiguresOf(plain) != 6)
        return plain;
    // The database writes 5/9, 160/9 and 1/3.6 to six figures. Only thirds
    // and their halves are sought: with any denominator up to 43 some
    // fraction reads as 255.372 to six figures.
    for (int q : {3, 6, 9, 12, 18, 36}) {
        const double p = std::round(plain * q);
        if (p != 0.0 && AtSixFigures(p / q) == v)
            return p / q;
    }
    return plain;
}

bool docIsDecimalAt(double x, int places)
{
    if (!std::isfinite(x) || places < 0 || places > kDocMostPlaces)
        return false;
    const double units = x * kDocPlaceScales[places];
    if (!(std::fabs(units) < 0x1p52))
        return false;
    return std::fabs(units - std::round(units)) <= 1e-6 + std::fabs(units) * 1e-12;
}

int docDecimalPlaces(double x, int most)
{
    for (int p = 0; p <= most && p <= kDocMostPlaces; ++p)
        if (docIsDecimalAt(x, p))
            return p;
    return -1;
}
