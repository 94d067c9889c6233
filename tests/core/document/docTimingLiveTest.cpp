// Test label: threads
// A timing run with the simulated logger end to end, without a display: the
// logger threads, the document and a main loop of our own that delivers the
// threads' events and calls the 100 ms tick.
#include "core/document/testLiveDoc.h"

#include <algorithm>
#include <vector>

namespace {

class TimingLiveRun : public qvtest::CtestLiveDoc<>
{
};

} // namespace

// The simulated logger blocks gate 1 and then gate 2 once a cycle; each
// blocking lasts one event of at most 8160 ticks of 32 microseconds.
TEST_F(TimingLiveRun, TimesOfGateBlockingsAreStored)
{
    CxhwSetup& setup = m_doc.m_setup;
    setup.SetLogType(m_doc, SETUP_LOG_TIMING);
    setup.SetMeasurement(m_doc, MEASUREMENT_TIME_DIFFERENCE);
    setup.SetBars(m_doc, 1);
    setup.SetTimingSensor(m_doc, TIMING_SENSOR_ANY);
    ASSERT_EQ(m_doc.ApplySetup(), DOC_RESULT_DONE);
    ASSERT_EQ(m_doc.m_activity, ACTIVITY_TIMING);
    ASSERT_EQ(m_doc.m_state, DOC_STATE_RUNNING);
    RunUntil([this] { return m_doc.m_data.m_records >= 2; });
    m_doc.Stop();
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    const CdocData& data = m_doc.m_data;
    ASSERT_GE(data.m_records, 2);
    EXPECT_EQ(data.m_logType, ACTIVITY_TIMING);
    EXPECT_EQ(data.m_dataSource, DATA_SOURCE_SIMULATOR);
    const double tickRate = m_doc.m_boxInfo.m_boxTimingTicksPerSecond;
    ASSERT_GT(tickRate, 0.0);
    const float longest = float(8160.0 / tickRate);
    CdocFieldKey keys[2];
    ASSERT_TRUE(data.m_fields.FindSensor(keys[0], 0));
    ASSERT_TRUE(data.m_fields.FindSensor(keys[1], 1));
    int results[2] = {0, 0};
    for (int row = 0; row < data.m_records; ++row) {
        int inRow = 0;
        for (int input = 0; input < 2; ++input) {
            const float t = keys[input].m_field->m_samples[row];
            if (t == DOC_NO_VALUE)
                continue;
            ++inRow;
            ++results[input];
            EXPECT_GE(t, 0.0f) << row;
            EXPECT_LE(t, longest) << row;
        }
        EXPECT_EQ(inRow, 1) << row; // the gates are blocked one after the other
    }
    EXPECT_GE(results[0], 1);
    EXPECT_GE(results[1], 1);
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
}

namespace {

std::vector<float> Rows(const CdocField& field, int rows)
{
    return std::vector<float>(field.m_samples, field.m_samples + rows);
}

CdocField* ResultChannel(CdocData& data, int result)
{
    CdocFieldKey key;
    return data.m_fields.FindTiming(key, result) ? key.m_field : nullptr;
}

} // namespace

// Acceleration times three passages and speed one. A speed run overlaid on
// acceleration runs keeps the second and third result channels; the rows it
// writes hold no value there, and the copies of the earlier runs keep theirs.
TEST_F(TimingLiveRun, TimesTheRunDoesNotMeasureHoldNoValue)
{
    CxhwSetup& setup = m_doc.m_setup;
    CdocData& data = m_doc.m_data;
    setup.SetLogType(m_doc, SETUP_LOG_TIMING);
    setup.SetMeasurement(m_doc, MEASUREMENT_ACCELERATION);
    setup.SetManualCalculation(m_doc, true);
    setup.SetBars(m_doc, 2);
    setup.SetTimingSensor(m_doc, TIMING_SENSOR_ANY);
    ASSERT_EQ(m_doc.ApplySetup(), DOC_RESULT_DONE);
    ASSERT_TRUE(RunUntil([&] { return data.m_logNext >= 1; }));
    m_doc.Stop();
    m_doc.m_overlay = true;
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    ASSERT_TRUE(RunUntil([&] { return data.m_logNext >= 1; }));
    m_doc.Stop();

    // What the earlier runs left: their copies and the result channels,
    // which the next overlay copies.
    const int rows = data.m_records;
    std::vector<std::vector<float>> kept;
    for (int i = 0; i < data.m_fields.GetCount(); ++i) {
        const CdocField& field = *data.m_fields.GetAt(i);
        if (field.m_content == CONTENT_STORED_TIMING || field.m_content == CONTENT_TIMING)
            kept.push_back(Rows(field, rows));
    }
    ASSERT_EQ(kept.size(), 6u);

    setup.SetMeasurement(m_doc, MEASUREMENT_SPEED);
    ASSERT_TRUE(setup.m_manualCalculation);
    ASSERT_EQ(m_doc.ApplySetup(), DOC_RESULT_DONE);
    ASSERT_EQ(m_doc.m_state, DOC_STATE_RUNNING);
    ASSERT_TRUE(RunUntil([&] { return data.m_logNext >= 2; }));
    m_doc.Stop();

    const CdocField* times[3] = {ResultChannel(data, 0), ResultChannel(data, 1), ResultChannel(data, 2)};
    for (const CdocField* time : times)
        ASSERT_NE(time, nullptr);
    for (int row = 0; row < data.m_logNext; ++row) {
        EXPECT_GT(times[0]->m_samples[row], 0.0f) << row;
        for (int result = 1; result < 3; ++result)
            EXPECT_EQ(times[result]->m_samples[row], DOC_NO_VALUE) << result << " " << row;
    }
    std::vector<std::vector<float>> copies;
    for (int i = 0; i < data.m_fields.GetCount(); ++i) {
        const CdocField& field = *data.m_fields.GetAt(i);
        if (field.m_content == CONTENT_STORED_TIMING)
            copies.push_back(Rows(field, rows));
    }
    for (const std::vector<float>& earlier : kept)
        EXPECT_NE(std::find(copies.begin(), copies.end(), earlier), copies.end());
}
