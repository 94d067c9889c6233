#pragma once

// The exact arithmetic of a unit conversion, a tare or a custom scale.
//
// A channel's values stand for its readings as taken: value = reading x gain
// + offset, each reading a decimal at its own places, gain and offset exact
// (760/101.325, not 7.50062). A conversion by g and o makes the map gain x g
// and offset x g + o, shows the least places whose unit is no more than a
// reading's step (one unit of the readings' last place, times the gain), or
// more where a short decimal gain and offset make every result a decimal at
// up to five places, and makes each value again from the reading it stands
// for, rounded once. The reading is found by
// arithmetic from the value: the value less the offset over the gain, at the
// readings' places, since no value lies half a step from its reading. So a
// conversion back gives back the readings whatever happened between.

// The map from a channel's readings to its values.
struct CdocReadingMap
{
    double gain = 1.0;
    double offset = 0.0;
    // The places of the readings as taken.
    int places = 0;
};

// The power of ten at or below |g|: 0 for 7.5, -1 for 0.133, 3 for 1000.
int docDecade(double g);

// The places a channel shows under the map, 0 to 7.
int docMapPlaces(const CdocReadingMap& map);

// The map followed by value x g + o; its readings' places stay.
CdocReadingMap docMapThen(const CdocReadingMap& map, double g, double o);

// A value shown at `places` under `from`, made again under `to`: from the
// reading it stands for where it is that reading's value; else, a value typed
// or worked out in the channel's unit, the value x g + o. Rounded once at
// toPlaces, halves away from zero.
double docConvertValue(double value, const CdocReadingMap& from, int places, const CdocReadingMap& to, int toPlaces,
                       double g, double o);

// x rounded to the places (0 to 7), halves away from zero, a half taken as
// one where double arithmetic left it a few units of its last bit away.
double docRoundDecimal(double x, int places);

// The factor a float gain or offset stands for where nothing exact is known
// of it (an older file): the fraction of thirds or ninths it was written to
// six figures from (5/9 for 0.555556, -160/9 for -17.7778); else a gain as
// docExactGain takes it and an offset as its shortest decimal.
double docConversionFactor(float v, bool gain);

// Whether x, worked out in double from decimals, is a decimal at the places
// (0 to 7), to within what that arithmetic leaves behind.
bool docIsDecimalAt(double x, int places);

// The least places, 0 to most, at which x is a decimal; -1 where none is.
int docDecimalPlaces(double x, int most);
