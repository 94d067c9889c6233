#pragma once
#include "data/docConversion.h"
#include "data/docFieldHdr.h"
#include "data/docSums.h"

#include <cstdint>
#include <vector>

// Samples per channel: record indices 0 to 20000.
constexpr int DOC_MAX_SAMPLES = 20001;

// One channel of a document: its definition, its unique key, its current
// value and its samples. The sample arrays live inside the object, so that a
// channel is one allocation, made once and reused.
class CdocField : public CdocFieldHdr
{
public:
    CdocField();
    ~CdocField() override {}
    // A channel is copied only through CopyTo and CopyForDuplicate.
    CdocField(const CdocField&) = delete;
    CdocField& operator=(const CdocField&) = delete;

    void Clear() override;
    void InitEmpty() override;
    void InitReading(float calMax, float defMax, float nowMax) override;
    void InitElapsedTime() override;
    void InitSensorNone() override;
    void InitSensor(int input, const CxhwSensor& sensor) override;
    void InitSensorSpecial(int input, const CxhwSensor& sensor, int kind) override;
    void InitManual() override;
    void InitFormula() override;
    void ClearProcessing() override;
    void InitTiming(int result) override;
    void RefreshSensor(int input, const CxhwSensor& sensor, bool special, bool keep) override;
    double SetTimeAxis(double interval, double duration) override;

    int UpdateDataRange();
    void FillAllSamples(float x);
    bool HasData() const;
    void CopyTo(CdocField& dest) const;
    void CopyForDuplicate(CdocField& dest) const;

    // Axis ranges, sample upkeep and places.
    bool ZoomToData();
    bool StepZoomToData();
    bool GrowRangeToSample(int i);
    void ClearSamples();
    void EraseSamples();
    void ClearRunSamples();
    void ClearUnusedSamples();
    // The current value of stored data: the last record's sample, no value
    // when there is no record.
    void TakeLastRecordAsCurrent();
    // The sample of a row as the current value, no value for none.
    void TakeSampleAsCurrent(int row);
    void SetSample(int i, float x);
    void FitPlacesToInterval();
    void FitPlacesToData();
    // More places where the stored values' size shows fewer than two figures
    // at the channel's (docPlacesForFigures): a computed result, a formula's.
    void RaisePlacesToFigures();
    // More places, up to those a float of the values' size holds, where two
    // different values would show alike: a formula's results keep its
    // readings apart (2 - A of heights at 0.001 m shows 0.125, not 0.12).
    void RaisePlacesToKeepApart();
    float GetCurrentText(wxString& text) const;
    int AssignNewKey();

    // The document's record count, within 0..20001 whatever the store holds.
    int GetRecordCount() const;

    // Statistics, best straight line, gradient and area over the first n
    // records (n is clamped to the samples). FitStraightLine answers whether a
    // line was fitted; without one it leaves slope 1, intercept 0, no label.
    // The line is also given unrounded, for values made from it.
    void GetStatistics(int n, float* min, float* max, float* sum, float* sumSquares, int32_t* count) const;
    bool FitStraightLine(int n, const CdocField* x);
    bool FitStraightLine(int n, const CdocField* x, double* m, double* c);
    // The same against x read once (GetOffsetsX) for many channels.
    bool FitStraightLine(int n, const CdocField* x, const CdocOffsetsX& offsets);
    void GetOffsetsX(int n, CdocOffsetsX& out) const;
    // The made line's value at x, rounded once.
    float MadeLineAt(float x, int xPlaces) const;
    float GetGradientAt(const CdocField* x, int i, int n) const;
    // The places of the gradient against x over the first n records: the
    // channel's own, or more where the gradient's size shows fewer than two
    // figures at them, up to the place of the steps it moves in (a unit of
    // the last place over two of x's steps: 1 lx over 2 ms is 0.5 lx/ms).
    int GetGradientPlaces(const CdocField* x, int n) const;
    // The area in the double it was summed in; no value where there is none
    // or a float cannot hold it.
    double GetArea(const CdocField* x, int a, int b, int n, CdocField* out) const;

    // Smoothing, rescaling and halving the time resolution.
    void SmoothPass();
    void SmoothMovingAverage(int w);
    void SaveUnprocessed();
    void RestoreUnprocessed();
    // Whether every value the channel holds (samples, current value, ranges,
    // gain and offset) stays a finite single float under value x g + o; the
    // rescale is refused, false and nothing changed, when one would not.
    // g and o are exact: a conversion, tare or scale as typed or as the unit
    // table stands for it (docConversion.h).
    bool CanApplyGainOffset(double g, double o) const;
    bool ApplyGainOffset(const wxString* name, const wxString* units, double g, double o);
    // The map from the channel's readings to its values: the one kept while
    // the channel's gain and offset are still its floats, else the one they
    // stand for.
    CdocReadingMap GetReadingMap() const;
    // Shows the readings at the places given: a converted channel's values
    // made again from its readings, nothing kept changed (docConversion.h).
    void SetPlaces(int places);
    // Whether that map is the one the floats and places stand for alone.
    bool IsReadingMapPlain() const;
    void HalveSamples(int n);

    // Appends the channel's lines of the document's information text.
    wxString& GetInfoText(wxString& text, int n, int letterNumber) const;

    int m_key = 0;
    int m_counter = 0x20000;
    float m_current = 0.0f;
    float m_samples[DOC_MAX_SAMPLES];
    float m_unsmoothed[DOC_MAX_SAMPLES];
    // The reading each of m_samples and m_unsmoothed was last made from under
    // the map (NaN for none); it stands while the value is still what it gives.
    double m_readings[DOC_MAX_SAMPLES];
    double m_unsmoothedReadings[DOC_MAX_SAMPLES];
    CxhwMinMax m_dataRange{DOC_NO_VALUE, DOC_NO_VALUE};
    // The unrounded line a "Best straight line fit to" channel was made from:
    // the channel's own line while its samples are still that line's floats.
    bool m_madeLine = false;
    double m_madeM = 0.0;
    double m_madeC = 0.0;
    // The best line as fitted, in double: the graph draws it from these
    // while m_fitM and m_fitC are still their floats.
    double m_fitExactM = 1.0;
    double m_fitExactC = 0.0;
    // The best line's slope and intercept as fitted, or the floats where
    // they were set otherwise (a file, a copy).
    void GetFitLine(double* m, double* c) const;
    // Set by the formula set before it reads them.
    float m_running = DOC_NO_VALUE;
    float m_runningPrevious = DOC_NO_VALUE;

private:
    // The step between neighbouring records of a run's own time, in the
    // channel's units, from the store's interval; 0 for any other channel.
    double GetRecordStep() const;
    // The same from the store's interval alone: 0 without one.
    double GetRunTimeStep() const;
    // Whether every sample is its record's time on the run's own clock, the
    // record's number times step plus offset, as a float holds it.
    bool HoldsRunTime(double step, double offset) const;
    // The map the floats and places stand for alone.
    CdocReadingMap GetPlainReadingMap() const;
    // The places the values are made at under the map: the conversion's, or
    // more where the channel shows more.
    int GetValuePlaces(const CdocReadingMap& map) const;
    // Every value (and with ranges, the limits) made again under `to` at
    // toPlaces from the reading it stands for under `from`.
    void RemakeValues(const CdocReadingMap& from, const CdocReadingMap& to, int toPlaces, bool ranges);
    // n values copied with the readings they were made from, so that each
    // moved still stands for its own reading (docConversion.h).
    static void CopyValues(const float* values, const double* readings, int n, float* to, double* toReadings);
    void ClearSampleData();
    void CopySamplesTo(CdocField& dest) const;
    bool FitStraightLine(int n, const CdocField* x, const CdocOffsetsX& offsets, double* m, double* c);
    // Whether the first n samples are still the made line against x.
    bool HoldsMadeLine(int n, const CdocField& x) const;
    // Data range over the records; the given limits when no record holds a value.
    void RescanDataRange(float emptyMax, float emptyMin);
};

// The program-wide counter of channel keys: starts at 1, never gives 0, never
// resets while the program runs.
int docTakeFieldKey();
// The key that the counter gives next.
int docPeekFieldKey();
// Sets what the counter gives next (0 is taken as 1).
void docSetFieldKeyCounter(int next);
// The shift of decimal places that suits values scaled by a step (gain).
int32_t docGetPlacesForStep(float step);
// The places at which values of a size show at least two figures: the
// places given, or more while the size shows fewer, up to most. A computed
// result, a formula channel and an import take their places by it as the
// gradient does, so that none whose values differ shows as zeros.
int docPlacesForFigures(double size, int places, int most);
// The mean size of the first n values that hold one; 0 for none.
double docMeanSize(const float* values, int n);
