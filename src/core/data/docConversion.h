#pragma once

// The exact arithmetic of a unit conversion, a tare or a custom scale.
//
// A channel keeps its readings as the logger, the file or the user gave them,
// and never rewrites them for a conversion, a tare, a custom scale or a
// change of places: each value it shows (table, graph, statistics, exports,
// file) is a reading through the channel's exact map (gain and offset exact as
// doubles: 760/101.325, not 7.50062), rounded once at the places shown (no
// fewer than the conversion's), or whole where the reading is finer than its
// own places (a sensor's). A
// conversion by g and o makes the map gain x g and offset x g + o, and shows
// the least places whose unit is no more than a reading's step, beyond seven
// where the unit is small, or more where a short decimal gain and offset make
// every result a decimal at up to five places. Places are a choice of display
// only: raising them shows more true digits of the same readings, lowering
// them changes no value. A value moved or copied (the store compacted, the
// unsmoothed values taken back) takes its kept reading with it. A value the
// channel holds that its kept reading does not give (typed, smoothed, worked
// out, read from a file) stands for the reading that gives that very value
// under the map, else for the value less the offset over the gain, and so
// shows as it was.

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

// The places a channel shows under the map, 0 to kDocTextMostPlaces.
int docMapPlaces(const CdocReadingMap& map);

// The map followed by value x g + o; its readings' places stay.
CdocReadingMap docMapThen(const CdocReadingMap& map, double g, double o);

// The value a reading shows under the map at `places`: reading x gain +
// offset in double, rounded once at the places where the reading is a
// decimal at the readings' places, else whole; then into the float.
float docValueOfReading(double reading, const CdocReadingMap& map, int places);

// The reading a value stands for under the map at `places`: the decimal at
// the readings' places that gives the very value, else the value's shortest
// decimal less the offset over the gain.
double docReadingOfValue(float value, const CdocReadingMap& map, int places);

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
