#include "document/appOptions.h"
#include "core/data/dataTestSupport.h"
#include "core/files/docFileMemory.h"
#include "document/gudMatchTemplate.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "support/testBoxes.h"
#include "support/testRunDoc.h"
#include "support/testBoxRun.h"
#include "common/gumStringIds.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The simulated logger with one sensor that gives its raw reading, in the
// oscilloscope: the test queues the traces.
class Scope : public qvtest::CtestRunDoc
{
protected:
    Scope()
    {
        OpenNew({qvtest::MakeSensor(9, 7, 70000.0f)});
        m_doc.SetActivity(ACTIVITY_SCOPE);
    }

    // A trace whose samples count from first, sent once the logger thread
    // has served the captures asked for.
    void QueueTrace(int first, int samples = 101)
    {
        ServeCaptures();
        PutTrace(first, samples);
    }

    // Samples the logger thread queued before it saw a capture request.
    void PutTrace(int first, int samples)
    {
        // As the box thread does when it starts the run.
        qvtest::BeginBoxRun(m_boxes);
        for (int i = 0; i < samples; ++i) {
            const int raw = first + i;
            m_boxes.m_box.PutSamples(&raw, 1);
        }
    }

    // What the logger thread does with a pending capture: the queue is
    // emptied and a fresh trace armed.
    void ServeCaptures()
    {
        while (m_boxes.IsScopePending()) {
            qvtest::BeginBoxRun(m_boxes);
            m_boxes.m_box.OpenQueuesForRun();
            m_boxes.m_box.TakeScopeRequest();
        }
    }

    CdocScope& S() { return m_doc.m_scope; }
};

// Records the unsaved-readings questions; each is answered No (do not save
// first), which lets the readings go.
class CaskingOwner : public qvtest::CtestDocOwner
{
public:
    bool ConfirmDiscard(const wxString& message, bool) override
    {
        m_asked.push_back(message);
        return true;
    }
    std::vector<wxString> m_asked;
};

// A timebase the user chose, and the file a stored trace is saved in.
class ScopeFile : public Scope, public testing::WithParamInterface<std::tuple<int, int>>
{
};

TEST_F(Scope, DefaultGainHoldsTheRangeInEightDivisions)
{
    const struct
    {
        const char* units;
        float max, min;
        int index;
        float multiplier;
    } cases[] = {
        {"V", 5.0f, 0.0f, 7, 1.0f},        {"V", 10.0f, -10.0f, 9, 1.0f},   {"mV", 500.0f, 0.0f, 4, 1.0f},
        {"V", 0.04f, 0.0f, 0, 1.0f},       {"V", 1.5f, 0.0f, 5, 1.0f},      {"V", 160.0f, 0.0f, 11, 1.0f},
        {"V", 1000.0f, 0.0f, 11, 10.0f},   {"V", 4000.0f, 0.0f, 9, 100.0f}, {"V", 100.0f, -100.0f, 9, 10.0f},
        {"V", 160000.0f, 0.0f, 11, 1000.0f}, {"V", 200000.0f, 0.0f, 11, 10000.0f},
    };
    for (const auto& c : cases) {
        CxhwSensor& sensor = m_doc.m_boxInfo.m_sensors[0];
        sensor.m_calib.m_units = c.units;
        sensor.m_calib.m_calMax = c.max;
        sensor.m_calib.m_calMin = c.min;
        int index = -1;
        float multiplier = 0.0f;
        S().GetDefaultGain(index, multiplier);
        EXPECT_EQ(index, c.index) << c.units << " " << c.max << " " << c.min;
        EXPECT_EQ(multiplier, c.multiplier) << c.units << " " << c.max << " " << c.min;
    }
}

TEST_F(Scope, MillivoltInputsAreShownInVolts)
{
    CxhwSensor& sensor = m_doc.m_boxInfo.m_sensors[0];
    sensor.m_calib.m_units = "mV";
    sensor.m_calib.m_calMax = 500.0f;
    EXPECT_EQ(S().GetUnitText(), "V");
    EXPECT_FLOAT_EQ(S().GetVoltsFactor(), 0.001f);
    S().UpdateDefaultGain();
    EXPECT_EQ(S().m_gainbase, 4);
    EXPECT_EQ(S().GetGainText(S().m_gainbase, true), "0.1 V/div");
    EXPECT_EQ(S().GetGainText(12, false), "20 V per Y division");

    // A user's gain holds while the range's default does not change.
    S().SetGainbase(8);
    S().UpdateDefaultGain();
    EXPECT_EQ(S().m_gainbase, 8);
}

TEST_F(Scope, TimebaseKeepsItsSweepAcrossANewList)
{
    // The simulated logger offers 50 to 10000 microseconds, 101 samples.
    S().KeepTimebase();
    ASSERT_EQ(S().GetTimebaseCount(), 8);
    EXPECT_EQ(S().GetTimebaseText(1, true), "1 ms/div");
    EXPECT_EQ(S().GetTimebaseText(0, false), "0.5 ms per X division");

    const struct
    {
        int period;  // of the entry selected in the old list
        int kept;    // the entry of the new list
    } cases[] = {{100, 1}, {10000, 7}, {300, 2}, {150, 1}, {700, 3}, {1000000, 7}};
    for (const auto& c : cases) {
        CxutRateTable old;
        old.m_count = 2;
        old.m_rows[0] = {50, 101, 101};
        old.m_rows[1] = {c.period, 101, 101};
        S().m_timebaseList = old;
        S().m_timebase = 1;
        S().KeepTimebase();
        EXPECT_EQ(S().m_timebase, c.kept) << c.period;
    }

    // A selection past the list reads as a 10 ms sweep.
    S().m_timebase = 40;
    S().KeepTimebase();
    EXPECT_EQ(S().m_timebase, 1);

    // An empty list reads as the one default entry.
    S().m_timebaseList = CxutRateTable();
    EXPECT_EQ(S().GetTimebaseCount(), 1);
    EXPECT_EQ(S().GetTimebaseSamples(3), 101);
    EXPECT_EQ(S().GetTimebasePeriod(3), 100.0);
}

TEST_F(Scope, FastestEntryBelowATenthOfAMillisecondGivesMicroseconds)
{
    CxutRateTable list;
    list.m_count = 2;
    list.m_rows[0] = {5, 101, 101};
    list.m_rows[1] = {100, 101, 101};
    S().m_timebaseList = list;
    EXPECT_EQ(S().GetTimebaseText(1, true), wxString::FromUTF8("1000 \u00b5s/div"));
    EXPECT_EQ(S().GetTimebaseText(0, false), wxString::FromUTF8("50 \u00b5s per X division"));
    // 20 microseconds over 100 points is 0.2 ms per division: milliseconds.
    list.m_rows[0] = {20, 101, 101};
    S().m_timebaseList = list;
    EXPECT_EQ(S().GetTimebaseText(0, true), "0.2 ms/div");
}

// Traces waiting at a tick with no trace in progress: all but the newest
// whole one are dropped; a part trace behind it stays in the queue.
TEST_F(Scope, TickTakesTheNewestOfTheWaitingTraces)
{
    const struct
    {
        int traces;
        int extra;   // samples of a further part trace
        int taken;   // the trace captured, by its first value
        int left;
    } cases[] = {{1, 0, 1000, 0}, {2, 0, 2000, 0}, {3, 0, 3000, 0}, {2, 50, 2000, 50}};
    for (const auto& c : cases) {
        ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
        ASSERT_EQ(S().m_timebase, 1); // 100 microseconds, 101 samples
        for (int t = 1; t <= c.traces; ++t)
            QueueTrace(1000 * t);
        QueueTrace(9000, c.extra);
        S().Tick();
        EXPECT_EQ(S().m_logNext, 0) << c.traces;
        EXPECT_EQ(S().m_dataNext, 101) << c.traces;
        EXPECT_FLOAT_EQ(S().m_inputValues[0], float(c.taken)) << c.traces;
        EXPECT_FLOAT_EQ(S().m_inputValues[100], float(c.taken + 100)) << c.traces;
        EXPECT_EQ(m_boxes.GetSampleCount(), c.left) << c.traces;
        EXPECT_TRUE(S().m_triggerIndicator);
        EXPECT_TRUE(S().m_enableStore);
        EXPECT_EQ(S().m_drawStart, 0);
        EXPECT_EQ(S().m_drawNext, 101);
        m_doc.StopRun();
    }
}

TEST_F(Scope, FastSweepConvertsOnlyWholeTracesAfterTheFirstBatch)
{
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    S().m_convertClock = [](const CdocScope&) { return 0LL; };
    // The first batch after a reset is converted at once.
    QueueTrace(0, 40);
    S().Tick();
    EXPECT_EQ(S().m_logNext, 40);
    EXPECT_EQ(S().m_dataNext, 40);
    QueueTrace(40, 61);
    S().Tick();
    EXPECT_EQ(S().m_dataNext, 101);
    // The next trace's part waits for the rest.
    QueueTrace(500, 30);
    S().Tick();
    EXPECT_EQ(S().m_logNext, 30);
    EXPECT_EQ(S().m_dataNext, 101);
    // Half a second after the last trace a part trace is shown.
    S().m_convertClock = [](const CdocScope&) { return 500000LL; };
    QueueTrace(530, 10);
    S().Tick();
    EXPECT_EQ(S().m_dataNext, 40);
    EXPECT_TRUE(S().m_drawClear);
}

TEST_F(Scope, SlowSweepConvertsEveryTenthOfASecond)
{
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    S().SetTimebase(7); // 10000 microseconds: a one-second sweep
    S().m_convertClock = [](const CdocScope&) { return 0LL; };
    QueueTrace(0, 5);
    S().Tick();
    EXPECT_EQ(S().m_dataNext, 5);
    QueueTrace(5, 9);
    S().Tick();
    EXPECT_EQ(S().m_dataNext, 5); // nine new samples span 0.09 s
    QueueTrace(14, 1);
    S().Tick();
    EXPECT_EQ(S().m_dataNext, 15);
}

TEST_F(Scope, TriggerIndicatorShowsForThreeTicks)
{
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    QueueTrace(0);
    S().Tick();
    ASSERT_TRUE(S().m_triggerIndicator);
    S().m_drawTrigger = false;
    int ticks = 0;
    while (S().m_triggerIndicator && ticks < 10) {
        S().Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(S().m_drawTrigger);
    EXPECT_TRUE(S().m_triggered);
}

TEST_F(Scope, StoredTraceBecomesTheDocumentsData)
{
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    // Store pressed in the middle of a trace waits for its end.
    QueueTrace(100, 60);
    S().Tick();
    ASSERT_TRUE(m_doc.CanStore());
    EXPECT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    EXPECT_TRUE(S().m_storeRequested);
    EXPECT_EQ(m_doc.m_data.m_records, 0);
    QueueTrace(160, 41);
    S().Tick();
    EXPECT_FALSE(S().m_storeRequested);
    const CdocData& data = m_doc.m_data;
    ASSERT_EQ(data.m_records, 101);
    EXPECT_EQ(data.m_maxRecords, 101);
    EXPECT_DOUBLE_EQ(data.m_interval, 0.0001);
    EXPECT_EQ(data.m_logType, ACTIVITY_SCOPE);
    EXPECT_EQ(data.m_dataSource, DATA_SOURCE_SIMULATOR);
    CdocFieldKey key;
    ASSERT_TRUE(data.m_fields.GetSensor(key, 0));
    for (int i : {0, 50, 100})
        EXPECT_FLOAT_EQ(key.m_field->m_samples[i], float(100 + i));
    ASSERT_TRUE(data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME));
    // A 10 ms sweep, in the time channel's finer unit.
    EXPECT_GT(key.m_field->m_gain, 1.0f);
    EXPECT_FLOAT_EQ(key.m_field->m_samples[100], 0.01f * key.m_field->m_gain + key.m_field->m_offset);
    EXPECT_FLOAT_EQ(key.m_field->m_samples[1], 0.0001f * key.m_field->m_gain + key.m_field->m_offset);
    EXPECT_TRUE(m_doc.m_unsavedData);
    EXPECT_GT(m_owner.Count(HINT_SCOPE_STORED), 0);
    // With the scope-overlay permission the run goes on.
    EXPECT_EQ(m_doc.m_state, DOC_STATE_RUNNING);
    EXPECT_FALSE(m_doc.CanStore());
}

// A trace the logger stops sending is dropped whole: none of its samples
// stand in for the start of the next trace, which is the one a Store pressed
// in the middle of it keeps.
TEST_F(Scope, AnAbandonedTraceLeavesNothingInTheNext)
{
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    S().SetTimebase(5); // 2000 microseconds: a 200 ms sweep
    QueueTrace(100, 58);
    S().Tick();
    ASSERT_EQ(S().m_dataNext, 58);
    EXPECT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    // Past the sweep time and a second more.
    S().m_traceWatch.Start(5000);
    S().Tick();
    EXPECT_EQ(S().m_logNext, 0);
    EXPECT_TRUE(S().m_storeRequested);
    QueueTrace(1000);
    S().Tick();
    const CdocData& data = m_doc.m_data;
    ASSERT_EQ(data.m_records, 101);
    CdocFieldKey key;
    ASSERT_TRUE(data.m_fields.GetSensor(key, 0));
    for (int i : {0, 57, 58, 100})
        EXPECT_FLOAT_EQ(key.m_field->m_samples[i], float(1000 + i)) << i;
}

TEST_F(Scope, NoSensorNoRun)
{
    m_doc.m_boxInfo.m_sensors[0] = CxhwSensor();
    EXPECT_EQ(m_doc.Start(), DOC_RESULT_NO_SENSOR);
    EXPECT_EQ(m_doc.m_state, DOC_STATE_READY);
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
}

// A new timebase chosen in the middle of a trace: the samples the logger
// thread queued before it served the capture, and those of the trace in
// progress, reach neither the screen nor a stored trace.
TEST_F(Scope, ATimebaseChangeLeavesNothingOfTheTraceInProgress)
{
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    QueueTrace(100, 40);
    S().Tick();
    ASSERT_EQ(S().m_dataNext, 40);
    S().SetTimebase(2); // 200 microseconds, 101 samples
    PutTrace(140, 8);
    S().Tick();
    EXPECT_EQ(S().m_logNext, 0);
    EXPECT_EQ(S().m_dataNext, 0);
    EXPECT_EQ(S().m_drawNext, 0);
    EXPECT_FALSE(S().m_enableStore);

    QueueTrace(1000, 30);
    S().Tick();
    EXPECT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    QueueTrace(1030, 71);
    S().Tick();
    const CdocData& data = m_doc.m_data;
    ASSERT_EQ(data.m_records, 101);
    EXPECT_DOUBLE_EQ(data.m_interval, 0.0002);
    CdocFieldKey key;
    ASSERT_TRUE(data.m_fields.GetSensor(key, 0));
    for (int i : {0, 7, 8, 100})
        EXPECT_FLOAT_EQ(key.m_field->m_samples[i], float(1000 + i)) << i;
}

// A run started again at once (as a range change does) while the logger
// thread is still in its oscilloscope loop: the rest of the old trace it
// still sends does not begin the new run's first trace.
TEST_F(Scope, ARestartedRunTakesNoSampleOfTheOldTrace)
{
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    QueueTrace(100, 40);
    S().Tick();
    m_doc.StopRun();
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    PutTrace(140, 20);
    S().Tick();
    EXPECT_EQ(S().m_logNext, 0);
    EXPECT_EQ(S().m_dataNext, 0);

    QueueTrace(1000);
    S().Tick();
    ASSERT_EQ(S().m_dataNext, 101);
    for (int i : {0, 19, 20, 100})
        EXPECT_FLOAT_EQ(S().m_inputValues[i], float(1000 + i)) << i;
}

// A trace stored at the timebase the user chose, saved as a data file or a
// template and opened in a new document: Start keeps that timebase and the
// trace, and asks nothing. A timebase the user picks afterwards still asks.
TEST_P(ScopeFile, OpenedAndStartedKeepsItsTimebase)
{
    const auto [timebase, format] = GetParam();
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    S().SetTimebase(timebase);
    QueueTrace(100);
    S().Tick();
    ASSERT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    m_doc.Stop();
    const double interval = S().GetTimebasePeriodSeconds(timebase);
    ASSERT_EQ(m_doc.m_data.m_records, 101);
    ASSERT_DOUBLE_EQ(m_doc.m_data.m_interval, interval);
    const std::string bytes = qvtest::WriteDocBytes(m_doc, format);

    CdocDoc opened;
    CaskingOwner owner;
    opened.m_owner = &owner;
    ASSERT_TRUE(qvtest::ReadDocBytes(opened, bytes));
    // As the open takes the connected logger; a template is then paired.
    opened.m_boxInfo = m_doc.m_boxInfo;
    if (format == DOC_FORMAT_TEMPLATE) {
        ASSERT_TRUE(gudMatchTemplate(opened));
    }
    m_boxesShown.m_calls.clear();
    ASSERT_EQ(opened.Start(), DOC_RESULT_DONE);
    EXPECT_TRUE(owner.m_asked.empty()) << owner.m_asked.front();
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
    EXPECT_EQ(opened.m_state, DOC_STATE_RUNNING);
    EXPECT_EQ(opened.m_scope.m_timebase, timebase);
    EXPECT_EQ(m_boxes.GetScopeSetting(), timebase);
    const CdocData& data = opened.m_data;
    EXPECT_EQ(data.m_records, 101);
    EXPECT_DOUBLE_EQ(data.m_interval, interval);
    // The trace is held beside the new run's channel.
    CdocFieldKey key;
    ASSERT_TRUE(data.m_fields.FindContent(key, 0, CONTENT_STORED_SENSOR));
    for (int i : {0, 50, 100})
        EXPECT_FLOAT_EQ(key.m_field->m_samples[i], float(100 + i)) << i;
    opened.Stop();

    // The user's own change of timebase asks before the trace goes.
    opened.m_scope.SetTimebase(timebase + 1);
    ASSERT_EQ(opened.Start(), DOC_RESULT_DONE);
    ASSERT_EQ(owner.m_asked.size(), 1u);
    EXPECT_EQ(owner.m_asked[0], _("Because the time base has changed, existing data will be deleted."));
    EXPECT_EQ(data.m_records, 0);
    EXPECT_DOUBLE_EQ(data.m_interval, opened.m_scope.GetTimebasePeriodSeconds(timebase + 1));
    opened.Stop();
}

// 20 and 10 ms per division: 2000 and 1000 microseconds over 100 points.
INSTANTIATE_TEST_SUITE_P(SavedAs, ScopeFile,
                         testing::Combine(testing::Values(5, 4),
                                          testing::Values(int(DOC_FORMAT_OWN), int(DOC_FORMAT_TEMPLATE))),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(std::get<1>(info.param) == DOC_FORMAT_OWN ? "DataFile" : "Template")
                                    + (std::get<0>(info.param) == 5 ? "At20ms" : "At10ms");
                         });

// Store takes only a trace drawn since the start or the last store: a press
// before one (in the start's first moment, or just after a store) says why it
// is not taken, and the next trace is stored by the next press.
TEST_F(Scope, AStoreBeforeTheNextTraceSaysWhy)
{
    const wxString why = "There is no new trace to store yet: press Store again once the next trace has been drawn.";
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    EXPECT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    EXPECT_EQ(m_boxesShown.m_calls[0].text, why);
    EXPECT_EQ(m_doc.m_data.m_records, 0);

    QueueTrace(100);
    S().Tick();
    ASSERT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    ASSERT_EQ(m_doc.m_data.m_records, 101);
    const int channels = m_doc.m_data.m_fields.GetCount();
    m_boxesShown.m_calls.clear();
    EXPECT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    EXPECT_EQ(m_boxesShown.m_calls[0].text, why);
    EXPECT_EQ(m_doc.m_data.m_fields.GetCount(), channels);

    // The next trace is stored, the first kept beside it.
    m_boxesShown.m_calls.clear();
    QueueTrace(500);
    S().Tick();
    ASSERT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
    EXPECT_EQ(m_doc.m_data.m_fields.GetCount(), channels + 1);
    CdocFieldKey key;
    ASSERT_TRUE(m_doc.m_data.m_fields.GetSensor(key, 0));
    EXPECT_FLOAT_EQ(key.m_field->m_samples[0], 500.0f);
}

// An overlaid oscilloscope start with no room left for copies of the stored
// trace does not start, and leaves the store as it was: its start, its
// place, its interval.
TEST_F(Scope, AnOverlayWithoutRoomKeepsTheStoredTrace)
{
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    QueueTrace(100);
    S().Tick();
    ASSERT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    m_doc.StopRun();
    CdocData& data = m_doc.m_data;
    ASSERT_EQ(data.m_records, 101);
    ASSERT_TRUE(data.AddFields(DOC_MAX_FIELDS - data.m_fields.GetCount()));
    data.SetStartDateTime(20100101, 93000);
    const int logNext = data.m_logNext;
    const double interval = data.m_interval;
    S().SetTimebase(5); // another sweep: its store would take another interval
    m_doc.m_overlay = true;
    m_boxesShown.m_calls.clear();
    EXPECT_EQ(m_doc.StartOverlaid(), DOC_RESULT_CANNOT_KEEP);
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    EXPECT_EQ(m_boxesShown.m_calls[0].text, gumGetString(STR_NO_ROOM_FOR_EARLIER_READINGS));
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(data.m_startDate, 20100101);
    EXPECT_EQ(data.m_startTime, 93000);
    EXPECT_EQ(data.m_logNext, logNext);
    EXPECT_DOUBLE_EQ(data.m_interval, interval);
    EXPECT_EQ(data.m_records, 101);
}

} // namespace
