// The factors a conversion stands for and the places of its results.
#include "data/docConversion.h"

#include "data/docSums.h"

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

} // namespace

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

double docRoundDecimal(double x, int places)
{
    if (places < 0 || places > kDocMostPlaces || !std::isfinite(x))
        return x;
    const double units = x * kDocPlaceScales[places];
    return std::fabs(units) < 0x1p52 ? std::round(units) / kDocPlaceScales[places] : x;
}
