#pragma once

// The exact arithmetic of a unit conversion, a tare or a custom scale: the
// factors it stands for and the places its results are decimals at, so that
// a conversion followed by its reverse gives back the readings as they were.

// The factor a float gain or offset stands for: the fraction of thirds or
// ninths it was written to six figures from (5/9 for 0.555556, -160/9 for
// -17.7778); else a gain as docExactGain takes it and an offset as its
// shortest decimal.
double docConversionFactor(float v, bool gain);

// Whether x, worked out in double from decimals, is a decimal at the places
// (0 to 7), to within what that arithmetic leaves behind.
bool docIsDecimalAt(double x, int places);

// The least places, 0 to most, at which x is a decimal; -1 where none is.
int docDecimalPlaces(double x, int most);

// x rounded to the places (0 to 7), halves away from zero.
double docRoundDecimal(double x, int places);
