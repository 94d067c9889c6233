/*
 * Tests a single channel: how it fills, measures, copies and clears its samples, zooms, grows its
 * range and settles its decimal places. The samples lie in two parallel arrays, m_samples and
 * m_unsmoothed, with DOC_NO_VALUE for a gap, while the number of records in use belongs to the
 * document. A test therefore writes samples, sets Data().m_records, mostly through Fill, and calls
 * UpdateDataRange before it relies on m_dataRange. Expected ranges are written as CxhwMinMax with
 * the maximum first.
 */
#include "core/data/dataTestSupport.h"

#include <gtest/gtest.h>
#include <limits>

using qvtest::DataTest;

namespace {

class Field : public DataTest
{
protected:
    // A channel taken into use in the document's store.
    CdocField& AddField()
    {
        const int position = Fields().Add(1);
        EXPECT_GE(position, 0);
        return At(position);
    }

    // Writes both arrays alike and sets the document's record count to the number of values, for
    // every channel at once. Samples behind the new ones stay as they were.
    void Fill(CdocField& f, std::initializer_list<float> values)
    {
        int i = 0;
        for (float x : values)
            f.m_samples[i] = f.m_unsmoothed[i] = x, ++i;
        Data().m_records = i;
    }
};

TEST_F(Field, NewChannel)
{
    CdocField f;
    EXPECT_EQ(f.m_key, 0);
    EXPECT_EQ(f.m_counter, 0x20000);
    EXPECT_EQ(f.m_current, 0.0f);
    EXPECT_EQ(f.m_samples[0], DOC_NO_VALUE);
    // 20000 is the last valid position; the arrays hold 20001 samples.
    EXPECT_EQ(f.m_unsmoothed[20000], DOC_NO_VALUE);
    EXPECT_FALSE(f.m_dataRange.IsMaxSet());
    EXPECT_FALSE(f.m_dataRange.IsMinSet());
    EXPECT_FALSE(f.HasData()); // no document: no records
}

TEST_F(Field, InitFillsTheSamples)
{
    CdocField& f = AddField();
    f.InitReading(10.0f, 10.0f, 10.0f);
    // A reading channel counts from 1, so position 20000 holds 20001.
    EXPECT_EQ(f.m_samples[0], 1.0f);
    EXPECT_EQ(f.m_unsmoothed[20000], 20001.0f);
    f.InitElapsedTime();
    EXPECT_EQ(f.m_samples[3], float(0.3));
    // In double 3 * 0.1 lies slightly above 0.3, but both round to the same float, so either way
    // of computing the time gives this sample.
    EXPECT_EQ(f.m_samples[3], float(3 * 0.1));
    f.InitManual();
    EXPECT_EQ(f.m_samples[3], DOC_NO_VALUE);
}

TEST_F(Field, UpdateDataRangeWithoutRecords)
{
    CdocField& reading = AddField();
    reading.InitReading(10.0f, 10.0f, 10.0f);
    // Without records a reading channel still reports 1 and falls back to the range 1 to 2. The
    // manual channel below reports 0 and falls back to 0 to 1.
    EXPECT_EQ(reading.UpdateDataRange(), 1);
    EXPECT_EQ(reading.m_dataRange, CxhwMinMax(2.0f, 1.0f));

    CdocField& manual = AddField();
    manual.InitManual();
    // One limit is missing on purpose: the update fills the maximum from the fallback range and
    // keeps the minimum of -3.
    manual.m_def.Set(DOC_NO_VALUE, -3.0f);
    EXPECT_EQ(manual.UpdateDataRange(), 0);
    EXPECT_EQ(manual.m_dataRange, CxhwMinMax(1.0f, 0.0f));
    EXPECT_EQ(manual.m_def, CxhwMinMax(1.0f, -3.0f));
    EXPECT_EQ(manual.m_cal, CxhwMinMax(1.0f, 0.0f));
    EXPECT_EQ(manual.m_now, CxhwMinMax(100.0f, 0.0f));
}

TEST_F(Field, UpdateDataRangeSkipsGaps)
{
    CdocField& f = AddField();
    f.InitManual();
    Fill(f, {3.0f, DOC_NO_VALUE, -2.0f, 7.5f});
    // The result is the number of values found, here three of four records.
    EXPECT_EQ(f.UpdateDataRange(), 3);
    EXPECT_EQ(f.m_dataRange, CxhwMinMax(7.5f, -2.0f));
    // A record count from a file beyond the arrays is read as the arrays.
    Data().m_records = 50000;
    EXPECT_EQ(f.UpdateDataRange(), 3);
    // A negative record count is read as no records.
    Data().m_records = -4;
    EXPECT_EQ(f.UpdateDataRange(), 0);
    EXPECT_FALSE(f.HasData());
}

// Position 5 comes into view when the record count reaches 6. A value in either array is enough,
// so a channel whose smoothed sample is missing still has data.
TEST_F(Field, HasDataLooksOnlyAtRecords)
{
    CdocField& f = AddField();
    f.InitManual();
    f.m_samples[5] = 1.0f;
    EXPECT_FALSE(f.HasData());
    Data().m_records = 6;
    EXPECT_TRUE(f.HasData());
    f.m_samples[5] = DOC_NO_VALUE;
    f.m_unsmoothed[5] = 2.0f;
    EXPECT_TRUE(f.HasData());
}

TEST_F(Field, ClearProcessingWipesSamplesAndFit)
{
    CdocField& f = AddField();
    f.InitManual();
    Fill(f, {1.0f, 2.0f});
    f.m_fitM = 3.0f;
    f.m_fitLabel = "fit";
    f.m_smoothTimes = 2;
    f.m_manualLogOverNull = false;
    f.ClearProcessing();
    // The document still has two records, so this shows that the samples themselves were wiped.
    // The fit factor returns to 1, not to 0.
    EXPECT_FALSE(f.HasData());
    EXPECT_EQ(f.m_fitM, 1.0f);
    EXPECT_TRUE(f.m_fitLabel.empty());
    EXPECT_EQ(f.m_smoothTimes, 0);
    EXPECT_TRUE(f.m_manualLogOverNull);
}

// There are two kinds of copy. CopyForDuplicate makes an independent manual channel with the
// values but without input, sensor ident or colour. CopyTo carries over the content, input, sensor
// and colour as well. Both leave the target its own key, and neither passes on that the source is
// hidden.
TEST_F(Field, Copies)
{
    CdocField& source = AddField();
    source.InitSensor(2, qvtest::MakeSensor(7, 2));
    source.m_name = "Temperature";
    source.m_show = false;
    source.m_colour = CdocColour(9, 8, 7);
    Fill(source, {1.0f, 2.0f});
    source.UpdateDataRange();
    source.m_current = 4.0f;

    CdocField& dup = AddField();
    dup.InitManual();
    source.CopyForDuplicate(dup);
    EXPECT_EQ(dup.m_name, "'Temperature");
    EXPECT_TRUE(dup.m_show);
    EXPECT_EQ(dup.m_content, CONTENT_MANUAL);
    EXPECT_EQ(dup.m_socket, 0);
    EXPECT_EQ(dup.m_ident, 0);
    EXPECT_FALSE(dup.m_colour.IsOk());
    EXPECT_EQ(dup.m_samples[1], 2.0f);
    EXPECT_EQ(dup.m_current, 4.0f);
    EXPECT_FALSE(dup.m_manualLogOverNull);
    EXPECT_NE(dup.m_key, source.m_key);

    CdocField& copy = AddField();
    const int key = copy.m_key;
    source.CopyTo(copy);
    EXPECT_EQ(copy.m_content, CONTENT_SENSOR);
    EXPECT_EQ(copy.m_socket, 2);
    EXPECT_EQ(copy.m_colour, source.m_colour);
    EXPECT_TRUE(copy.m_show);
    EXPECT_EQ(copy.m_key, key);
    EXPECT_EQ(copy.m_dataRange, CxhwMinMax(2.0f, 1.0f));
    EXPECT_EQ(copy.m_fieldSensor.m_idCode, 7);
}

TEST_F(Field, ZoomToData)
{
    CdocField& f = AddField();
    f.InitManual();
    EXPECT_FALSE(f.ZoomToData()); // no records
    Fill(f, {DOC_NO_VALUE});
    f.m_now.Set(5.0f, 4.0f);
    EXPECT_TRUE(f.ZoomToData()); // no values: the default range
    EXPECT_EQ(f.m_now, f.m_def);
    Fill(f, {2.0f, 6.0f});
    f.UpdateDataRange();
    // The range moves to the data, 2 to 6. The call after the check finds nothing left to change
    // and returns false.
    EXPECT_TRUE(f.ZoomToData());
    EXPECT_EQ(f.m_now, CxhwMinMax(6.0f, 2.0f));
    EXPECT_FALSE(f.ZoomToData());

    f.ResetZoom();
    int steps = 0;
    // Both limits move in the same step: the top goes from 100 to 6 in 94 steps, while the bottom
    // needs just two. The cap of 1000 ends the loop should the zoom not settle.
    while (f.StepZoomToData() && steps < 1000)
        ++steps;
    EXPECT_EQ(f.m_now, CxhwMinMax(6.0f, 2.0f));
    EXPECT_EQ(steps, 94); // 1 per step on each limit, at most
}

TEST_F(Field, GrowRangeToSample)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float top, sample;
        bool grows;
        float want;
    };
    // A positive top grows by half until it covers the sample: 10, 15, 22.5 for 16. A top of zero,
    // below zero or unset can't get there that way and takes the sample itself, as does 1 for
    // 3.4e38, where the next step would overflow. 10.0000001f is the same float as 10, so nothing
    // grows.
    const Case cases[] = {
        {10.0f, 16.0f, true, 22.5f},       {10.0f, 10.0000001f, false, 10.0f}, {10.0f, 9.0f, false, 10.0f},
        {0.0f, 3.0f, true, 3.0f},          {-5.0f, -2.0f, true, -2.0f},        {DOC_NO_VALUE, 4.0f, true, 4.0f},
        {10.0f, DOC_NO_VALUE, false, 10.0f}, {10.0f, inf, false, 10.0f},
        {10.0f, std::numeric_limits<float>::quiet_NaN(), false, 10.0f},
        {1.0f, 3.4e38f, true, 3.4e38f},
    };
    CdocField& f = AddField();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << " to " << c.sample);
        // Sets the channel up anew, so that no limit or sample is left from the case before.
        f.InitElapsedTime();
        f.m_now.m_max = c.top;
        f.m_samples[3] = c.sample;
        EXPECT_EQ(f.GrowRangeToSample(3), c.grows);
        EXPECT_EQ(f.m_now.m_max, c.want);
        EXPECT_TRUE(std::isfinite(f.m_now.m_max));
        // When the shown top grows, the other two ranges take the same top.
        if (c.grows) {
            EXPECT_EQ(f.m_cal.m_max, c.want);
            EXPECT_EQ(f.m_def.m_max, c.want);
        }
    }
    // Positions outside the arrays are refused, one on either side.
    EXPECT_FALSE(f.GrowRangeToSample(-1));
    EXPECT_FALSE(f.GrowRangeToSample(20001));
}

TEST_F(Field, ClearingSamples)
{
    CdocField& sensor = AddField();
    sensor.InitSensor(0, qvtest::MakeSensor(7, 2));
    Fill(sensor, {1.0f, 5.0f, 9.0f, 3.0f});
    sensor.m_samples[10] = 42.0f;
    // With the next log position at 2 and four records, clearing the run wipes positions 2 and 3.
    // The range is then taken again from the remaining 1 and 5.
    Data().m_logNext = 2;
    sensor.ClearRunSamples();
    EXPECT_EQ(sensor.m_samples[1], 5.0f);
    EXPECT_EQ(sensor.m_samples[2], DOC_NO_VALUE);
    EXPECT_EQ(sensor.m_unsmoothed[3], DOC_NO_VALUE);
    EXPECT_EQ(sensor.m_samples[10], 42.0f); // beyond the records
    EXPECT_EQ(sensor.m_dataRange, CxhwMinMax(5.0f, 1.0f));

    // The counterpart: wipes what lies beyond the records and leaves the records alone.
    sensor.ClearUnusedSamples();
    EXPECT_EQ(sensor.m_samples[10], DOC_NO_VALUE);
    EXPECT_EQ(sensor.m_samples[1], 5.0f);

    // With a full store there is nothing beyond: only the rescan.
    sensor.FillAllSamples(DOC_NO_VALUE);
    Data().m_records = 20001;
    sensor.m_samples[20000] = 8.0f;
    sensor.ClearUnusedSamples();
    EXPECT_EQ(sensor.m_samples[20000], 8.0f);
    EXPECT_EQ(sensor.m_dataRange, CxhwMinMax(8.0f, 8.0f));
    // Now no record has a value, and the rescan falls back to 0 to 1.
    sensor.m_samples[20000] = DOC_NO_VALUE;
    sensor.ClearUnusedSamples();
    EXPECT_EQ(sensor.m_dataRange, CxhwMinMax(1.0f, 0.0f));

    // Unlike the rescans above, this leaves the range unset instead of falling back.
    sensor.ClearSamples();
    EXPECT_FALSE(sensor.m_dataRange.IsMaxSet());
}

TEST_F(Field, SetSample)
{
    CdocField& reading = AddField();
    reading.InitReading(10.0f, 10.0f, 10.0f);
    reading.SetSample(0, 1.0f);
    EXPECT_EQ(reading.m_dataRange, CxhwMinMax(2.0f, 1.0f)); // no records yet
    EXPECT_EQ(reading.m_now, CxhwMinMax(2.0f, 1.0f));
    EXPECT_EQ(reading.m_cal, CxhwMinMax(2.0f, 1.0f));
    // From here the sample lies within the records, so the range becomes 1 to 1 in place of the
    // fallback.
    Data().m_records = 1;
    reading.SetSample(0, 1.0f);
    EXPECT_EQ(reading.m_def, CxhwMinMax(1.0f, 1.0f));

    // An infinite value is stored as a gap. That leaves the channel without values, so the range
    // is back at 1 to 2 further down.
    reading.SetSample(0, std::numeric_limits<float>::infinity());
    EXPECT_EQ(reading.m_samples[0], DOC_NO_VALUE);
    reading.SetSample(20001, 5.0f); // outside the arrays: nothing stored
    reading.SetSample(-1, 5.0f);
    EXPECT_EQ(reading.m_dataRange, CxhwMinMax(2.0f, 1.0f));
}

TEST_F(Field, Places)
{
    CdocField& time = AddField();
    time.InitElapsedTime();
    time.m_places = 2;
    Fill(time, {0.0f, 0.5f});
    // An interval of 0.5 needs one decimal place, so 2 is lowered to 1. The next call shows that 0
    // is not raised to match.
    time.FitPlacesToInterval();
    EXPECT_EQ(time.m_places, 1);
    time.m_places = 0;
    time.FitPlacesToInterval();
    EXPECT_EQ(time.m_places, 0);

    CdocField& f = AddField();
    f.InitManual();
    struct Case
    {
        int places;
        std::initializer_list<float> samples;
        int want;
    };
    // Places are lowered to what the samples need: 6 becomes 2 for 1.25. A setting of 3 isn't
    // raised for 1.25125, a negative one becomes 0, and no records give 0 as well.
    const Case cases[] = {{6, {1.25f, 3.5f}, 2}, {6, {1.25125f, 3.5f}, 4}, {-1, {7.0f, 8.0f}, 0},
                          {3, {1.25125f}, 3},    {5, {}, 0}};
    for (const Case& c : cases) {
        f.m_places = c.places;
        Fill(f, c.samples);
        f.FitPlacesToData();
        EXPECT_EQ(f.m_places, c.want) << c.places;
    }
}

TEST_F(Field, CurrentText)
{
    CdocField& f = AddField();
    f.InitElapsedTime();
    f.m_current = 2.25f;
    wxString text;
    EXPECT_EQ(f.GetCurrentText(text), 2.25f);
    // 2.25 is exact in binary and lies halfway between two texts, and the even digit wins: "2.2".
    // The returned number is not rounded.
    EXPECT_EQ(text, "2.2");
    f.m_current = DOC_NO_VALUE;
    f.GetCurrentText(text);
    EXPECT_TRUE(text.empty());
}

} // namespace
