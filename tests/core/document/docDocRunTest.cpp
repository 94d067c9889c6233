#include "core/data/dataTestSupport.h"
#include "common/gumStringIds.h"
#include "core/files/docFileMemory.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/identity/xhwSystemImage.h"
#include "devices/box/xutFetch.h"
#include "devices/box/xutFetchFile.h"
#include "support/testBoxes.h"
#include "support/testRunDoc.h"
#include "support/testBoxRun.h"
#include "transport/zxMessageBox.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// The simulated logger with two sensors that give their raw reading.
class DocumentRun : public qvtest::CtestRunDoc
{
protected:
    DocumentRun() { OpenNew({qvtest::MakeSensor(9, 7, 70000.0f), qvtest::MakeSensor(8, 7, 70000.0f)}); }

    // n readings, the first input counting from first.
    void Queue(int n, int first = 0)
    {
        // As the box thread does when it starts the run.
        qvtest::BeginBoxRun(m_boxes);
        for (int i = 0; i < n; ++i) {
            const int raw[6] = {first + i, 1000, 0x20000, 0x20000, 0x20000, 0x20000};
            m_boxes.m_box.PutSamples(raw, 6);
        }
    }

    int Count(int hint) const { return m_owner.Count(hint); }
};

// The pacing's injectable clock: each call comes `step` ms after the last; of
// ten calls, as many work as the ratio of real to nominal time allows.
TEST_F(DocumentRun, TickPacingFollowsTheRealTime)
{
    const struct
    {
        int step;
        int working;
    } cases[] = {{100, 10}, {110, 10}, {121, 9}, {200, 5}, {404, 1}, {1000, 1}};
    for (const auto& c : cases) {
        CdocDoc doc;
        int64_t now = 0;
        doc.m_tickClock = [&now] { return now; };
        int worked = 0;
        for (int call = 0; call < 200; ++call) {
            const bool works = doc.PaceTick();
            if (call >= 100)
                worked += works;
            now += c.step;
        }
        EXPECT_EQ(worked, c.working * 10) << "step " << c.step;
        EXPECT_EQ(doc.m_workingSlots, c.working) << "step " << c.step;
    }
}

// The first call works and takes slot 0; the ratio is then measured on
// every fifth call, from the sixth on.
TEST_F(DocumentRun, TickPacingMeasuresOnEveryFifthCall)
{
    int64_t now = 0;
    m_doc.m_tickClock = [&now] { return now; };
    std::vector<int> measured;
    for (int call = 1; call <= 21; ++call, now += 200) {
        m_doc.m_lastRatio = 0;
        EXPECT_EQ(m_doc.PaceTick(), call < 6 || call % 2 == 1) << call;
        if (m_doc.m_lastRatio != 0) {
            measured.push_back(call);
            EXPECT_EQ(m_doc.m_lastRatio, 200u) << call;
        }
    }
    EXPECT_EQ(measured, (std::vector<int>{6, 11, 16, 21}));
    EXPECT_EQ(m_doc.m_workingSlots, 5);
}

// Back on time, all ten slots work again; a tick entered while one runs
// changes nothing at all.
TEST_F(DocumentRun, TickPacingRecoversAndIsNotReentered)
{
    int64_t now = 0;
    m_doc.m_tickClock = [&now] { return now; };
    for (int call = 0; call < 100; ++call, now += 300)
        m_doc.PaceTick();
    EXPECT_LT(m_doc.m_workingSlots, 10);
    for (int call = 0; call < 600; ++call, now += 100)
        m_doc.PaceTick();
    EXPECT_EQ(m_doc.m_workingSlots, 10);

    m_doc.m_timerRecursionLock = true;
    const int slot = m_doc.m_slotPosition;
    const int nominal = m_doc.m_nominalElapsed;
    m_doc.OnTimerTick();
    EXPECT_TRUE(m_doc.m_timerRecursionLock);
    EXPECT_EQ(m_doc.m_slotPosition, slot);
    EXPECT_EQ(m_doc.m_nominalElapsed, nominal);
    m_doc.m_timerRecursionLock = false;
    m_doc.OnTimerTick();
    EXPECT_FALSE(m_doc.m_timerRecursionLock);
}

// A full AutoLog store keeps every second record, doubles the interval and
// LogSkip, merges the marks and goes on: twice.
TEST_F(DocumentRun, AutoLogCompactsTwice)
{
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    CdocData& data = m_doc.m_data;
    EXPECT_EQ(m_doc.m_state, DOC_STATE_RUNNING);
    EXPECT_EQ(m_boxes.GetState(), BOXES_STATE_SAMPLING);
    EXPECT_TRUE(m_boxes.IsSlowPolling());
    EXPECT_DOUBLE_EQ(data.m_interval, 0.05);
    EXPECT_EQ(data.m_logSkip, 1);
    EXPECT_EQ(data.m_maxRecords, 1001);
    EXPECT_EQ(data.m_dataSource, DATA_SOURCE_SIMULATOR);

    Queue(1000);
    m_doc.TickAutoLog();
    EXPECT_EQ(data.m_records, 1000);
    EXPECT_TRUE(m_doc.m_unsavedData);
    data.m_marks[2] = 1;   // -> record 1
    data.m_marks[7] = 1;   // -> record 3
    data.m_marks[999] = 1; // -> record 499
    m_owner.m_hints.clear();
    Queue(1, 1000);
    m_doc.TickAutoLog();
    EXPECT_EQ(data.m_records, 501);
    EXPECT_EQ(data.m_logNext, 501);
    EXPECT_DOUBLE_EQ(data.m_interval, 0.1);
    EXPECT_EQ(data.m_logSkip, 2);
    EXPECT_EQ(Count(HINT_STORE_COMPACTED), 1);
    EXPECT_EQ(Count(HINT_NEW_DATA), 1);
    for (int i = 0; i < 501; ++i)
        EXPECT_EQ(data.m_marks[i] != 0, i == 1 || i == 3 || i == 499) << i;
    CdocField* sensor = Channel(CONTENT_SENSOR);
    CdocField* time = Channel(CONTENT_ELAPSED_TIME);
    ASSERT_NE(sensor, nullptr);
    ASSERT_NE(time, nullptr);
    EXPECT_FLOAT_EQ(sensor->m_samples[250], 500.0f);
    EXPECT_FLOAT_EQ(sensor->m_samples[500], 1000.0f);
    EXPECT_EQ(sensor->m_samples[501], DOC_NO_VALUE);

    // Every second reading is stored now: 1000 more readings fill it again.
    m_owner.m_hints.clear();
    Queue(1000, 1001);
    m_doc.TickAutoLog();
    EXPECT_EQ(data.m_records, 501);
    EXPECT_DOUBLE_EQ(data.m_interval, 0.2);
    EXPECT_EQ(data.m_logSkip, 4);
    EXPECT_EQ(Count(HINT_STORE_COMPACTED), 1);
    for (int i = 0; i < 501; ++i)
        EXPECT_EQ(data.m_marks[i] != 0, i == 0 || i == 1 || i == 249) << i;
    // Record r of the store now holds reading 4 r, at 0.2 s steps.
    EXPECT_FLOAT_EQ(sensor->m_samples[100], 400.0f);
    EXPECT_FLOAT_EQ(sensor->m_samples[500], 2000.0f);
    EXPECT_NEAR(time->m_samples[500] / time->m_gain, 100.0, 1e-3);
    // Of the next four readings only the fourth is stored.
    Queue(4, 2001);
    m_doc.TickAutoLog();
    EXPECT_EQ(data.m_records, 502);
    EXPECT_FLOAT_EQ(sensor->m_samples[501], 2004.0f);
}

// A periodic run stops by itself when its store is full; the readings after
// it stay in the queue.
TEST_F(DocumentRun, PeriodicStopsAtItsReadingsCount)
{
    m_doc.SetActivity(ACTIVITY_PERIODIC);
    m_doc.m_setup.m_setup = SETUP_LOG_PERIODIC_ADVANCED;
    m_doc.m_setup.m_readings = 101;
    m_doc.m_setup.m_period = 0.5;
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    CdocData& data = m_doc.m_data;
    EXPECT_EQ(data.m_maxRecords, 101);
    EXPECT_DOUBLE_EQ(data.m_interval, 0.5);
    EXPECT_EQ(data.m_logSkip, 5);
    EXPECT_DOUBLE_EQ(m_boxes.GetSamplePeriod(), 0.1);
    EXPECT_FALSE(m_boxes.IsSlowPolling());

    Queue(600);
    m_doc.OnTimerTick(); // the first tick works
    EXPECT_EQ(data.m_records, 101);
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(m_boxes.GetSampleCount(), (600 - 501) * 6);
    EXPECT_EQ(m_boxes.GetState(), BOXES_STATE_SEARCH);
    EXPECT_EQ(Count(HINT_RUN_STOPPED), 1);
    EXPECT_FLOAT_EQ(Channel(CONTENT_SENSOR)->m_samples[100], 500.0f);
}

// A snapshot stores one record per Store, the newest reading; a Store at the
// store's capacity stores nothing and says so.
TEST_F(DocumentRun, SnapshotStoresOneRecordPerStore)
{
    m_doc.SetActivity(ACTIVITY_SNAPSHOT);
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    CdocData& data = m_doc.m_data;
    EXPECT_TRUE(m_doc.m_viewGauge);
    EXPECT_TRUE(m_doc.m_graph.m_bars);
    EXPECT_EQ(data.m_maxRecords, DOC_MAX_SAMPLES);
    Queue(3, 10);
    m_doc.TickSnapshot();
    EXPECT_EQ(data.m_records, 0);
    EXPECT_TRUE(m_doc.CanStore());
    EXPECT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    EXPECT_EQ(data.m_records, 1);
    Queue(2, 20);
    EXPECT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    EXPECT_EQ(data.m_records, 2);
    EXPECT_FLOAT_EQ(Channel(CONTENT_SENSOR)->m_samples[0], 12.0f);
    EXPECT_FLOAT_EQ(Channel(CONTENT_SENSOR)->m_samples[1], 21.0f);
    EXPECT_FLOAT_EQ(Channel(CONTENT_READING)->m_samples[1], 2.0f);

    // Full: nothing written past record 20000, and the user is told.
    data.m_logNext = DOC_MAX_SAMPLES;
    data.SetRecords(DOC_MAX_SAMPLES);
    m_boxesShown.m_calls.clear();
    Queue(1, 99);
    EXPECT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    EXPECT_EQ(data.m_records, DOC_MAX_SAMPLES);
    EXPECT_EQ(data.m_logNext, DOC_MAX_SAMPLES);
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    EXPECT_EQ(m_boxesShown.m_calls[0].kind, zxBOX_ERROR);

    m_doc.Stop();
    EXPECT_EQ(m_doc.Store(), DOC_RESULT_NOT_ALLOWED);
}

// After Delete Last on a stopped run every channel shows its new last
// reading, and the saved file carries it; with no reading left, none.
TEST_F(DocumentRun, DeleteLastLeavesTheLastReadingAsTheCurrentValue)
{
    m_doc.SetActivity(ACTIVITY_PERIODIC);
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    Queue(4, 10);
    m_doc.Stop();
    ASSERT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    ASSERT_EQ(m_doc.m_data.m_records, 4);
    const auto expectLastReadings = [](const CdocDoc& doc, const char* when) {
        const CdocData& data = doc.m_data;
        ASSERT_EQ(data.m_fields.GetCount(), 3) << when; // time and the two inputs
        for (int i = 0; i < data.m_fields.GetCount(); ++i) {
            const CdocField& field = *data.m_fields.GetAt(i);
            const float last = data.m_records > 0 ? field.m_samples[data.m_records - 1] : DOC_NO_VALUE;
            EXPECT_EQ(field.m_current, last) << field.m_name.utf8_string() << ", " << when;
        }
    };
    for (int left : {3, 2, 0}) {
        SCOPED_TRACE(left);
        while (m_doc.m_data.m_records > left)
            m_doc.DeleteLast();
        expectLastReadings(m_doc, "after Delete Last");
        qvtest::CtestDocOwner owner;
        auto back = std::make_unique<CdocDoc>();
        back->m_owner = &owner;
        ASSERT_TRUE(qvtest::ReadDocBytes(*back, qvtest::WriteDocBytes(m_doc)));
        ASSERT_EQ(back->m_data.m_records, left);
        expectLastReadings(*back, "opened again");
    }
}

// A broken link stops the run and keeps every reading taken, also those
// still waiting in the queue.
TEST_F(DocumentRun, BrokenLinkKeepsTheReadings)
{
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    Queue(5);
    m_doc.TickAutoLog();
    Queue(3, 5);
    m_doc.OnLinkBroken(m_boxes.GetRequestedRun());
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(m_doc.m_data.m_records, 8);
    EXPECT_FLOAT_EQ(Channel(CONTENT_SENSOR)->m_samples[7], 7.0f);
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    EXPECT_EQ(m_boxesShown.m_calls[0].text, "Link to logger broken");
    // Only a running document reacts.
    m_doc.OnLinkBroken(m_boxes.GetRequestedRun());
    EXPECT_EQ(m_boxesShown.m_calls.size(), 1u);
}

// A run asked for before this one may still fail after this one started (its
// logger stream ended by an unplug): that failure ends nothing.
TEST_F(DocumentRun, AnEarlierRunsFailureLeavesTheRunGoing)
{
    for (int activity : {ACTIVITY_AUTOLOG, ACTIVITY_PERIODIC}) {
        m_doc.m_activity = activity;
        ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE) << activity;
        const uint32_t first = m_boxes.GetRequestedRun();
        m_doc.Stop();
        ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE) << activity;
        ASSERT_NE(m_boxes.GetRequestedRun(), first) << activity;
        m_doc.OnLinkBroken(first);
        EXPECT_EQ(m_doc.m_state, DOC_STATE_RUNNING) << activity;
        EXPECT_TRUE(m_boxesShown.m_calls.empty()) << activity;
        m_doc.OnLinkBroken(m_boxes.GetRequestedRun());
        EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED) << activity;
        m_boxesShown.m_calls.clear();
    }
}

// Stop keeps the readings still waiting in the queue, as a broken link does:
// the next start would empty the queue.
TEST_F(DocumentRun, StopKeepsTheWaitingReadings)
{
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    Queue(5);
    m_doc.TickAutoLog();
    Queue(2, 5);
    m_doc.Stop();
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(m_doc.m_data.m_records, 7);
    EXPECT_FLOAT_EQ(Channel(CONTENT_SENSOR)->m_samples[6], 6.0f);
    EXPECT_EQ(m_boxes.GetSampleCount(), 0);
    EXPECT_EQ(Count(HINT_RUN_STOPPED), 1);
}

// A periodic store that fills while Stop takes the waiting readings ends the
// run there, once; the readings past it stay in the queue.
TEST_F(DocumentRun, StopOfAFillingPeriodicRunStoresWhatFits)
{
    m_doc.SetActivity(ACTIVITY_PERIODIC);
    m_doc.m_setup.m_setup = SETUP_LOG_PERIODIC_ADVANCED;
    m_doc.m_setup.m_readings = 101;
    m_doc.m_setup.m_period = 0.5;
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    Queue(600);
    m_doc.Stop();
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(m_doc.m_data.m_records, 101);
    EXPECT_EQ(m_doc.m_data.m_logNext, 101);
    EXPECT_EQ(m_boxes.GetSampleCount(), (600 - 501) * 6);
    EXPECT_EQ(Count(HINT_RUN_STOPPED), 1);
}

TEST_F(DocumentRun, MarksOfTheNewestRecord)
{
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    EXPECT_FALSE(m_doc.CanMark()); // nothing stored yet
    Queue(4);
    m_doc.TickAutoLog();
    EXPECT_TRUE(m_doc.CanMark());
    m_doc.Mark();
    EXPECT_EQ(m_doc.m_data.m_marks[3], 1);
    EXPECT_FALSE(m_doc.CanMark()); // marked already
    m_doc.RememberMark();
    EXPECT_EQ(m_doc.m_rememberedMark, -1); // nothing to remember: not markable
    Queue(1, 4);
    m_doc.TickAutoLog();
    m_doc.RememberMark();
    EXPECT_EQ(m_doc.m_rememberedMark, 4);
    m_doc.MarkRemembered();
    EXPECT_EQ(m_doc.m_data.m_marks[4], 1);
    EXPECT_EQ(m_doc.m_rememberedMark, -1);
}

// Start code 1 prepares the run and ends it at once; Start Overlaid on an
// empty store starts afresh; a stopped store with records continues.
TEST_F(DocumentRun, StartForms)
{
    m_doc.m_matchCode = START_CODE_PREPARE;
    EXPECT_EQ(m_doc.StartNew(), DOC_RESULT_DONE);
    m_doc.m_matchCode = START_CODE_NONE;
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    std::vector<int> order;
    for (const auto& hint : m_owner.m_hints)
        if (hint.code == HINT_RUN_STARTED || hint.code == HINT_RUN_STOPPED)
            order.push_back(hint.code);
    EXPECT_EQ(order, (std::vector<int>{HINT_RUN_STARTED, HINT_RUN_STOPPED}));

    EXPECT_TRUE(m_doc.CanStartOverlay());
    EXPECT_EQ(m_doc.StartOverlay(), DOC_RESULT_DONE);
    EXPECT_EQ(m_doc.m_state, DOC_STATE_RUNNING);
    Queue(10);
    m_doc.TickAutoLog();
    m_doc.Stop();
    EXPECT_EQ(m_doc.m_data.m_records, 10);
    // The elapsed-time scale fits the recorded span.
    CdocField* time = Channel(CONTENT_ELAPSED_TIME);
    EXPECT_FLOAT_EQ(time->m_now.m_max, time->m_dataRange.m_max);

    // Continued with Overlay on: the sensor data is kept in stored copies.
    m_doc.m_overlay = true;
    EXPECT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    EXPECT_EQ(m_doc.m_data.m_logNext, 0);
    EXPECT_NE(Channel(CONTENT_STORED_SENSOR), nullptr);
    m_doc.Stop();

    // The oscilloscope starts in its own part, over the data kept.
    m_doc.SetActivity(ACTIVITY_SCOPE);
    m_boxesShown.m_calls.clear();
    EXPECT_EQ(m_doc.StartNew(), DOC_RESULT_DONE);
    EXPECT_EQ(m_doc.m_state, DOC_STATE_RUNNING);
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
    m_doc.Stop();
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
}

// Readings fetched from a logger (40, 250 ms apart, the sixth marked), saved
// and opened again, then overlaid by an AutoLog run: the new run ends at
// their length, as an overlay on a set-up run does, and none of them is
// thinned or loses its mark, then or in the file saved after.
TEST_F(DocumentRun, AnOverlayOnFetchedReadingsRunsToTheirLength)
{
    CxutFetchFile file;
    file.SetNumber(1);
    ASSERT_TRUE(m_doc.StartFetch(file));
    CxutFetchHeader header;
    header.SetNumber(1);
    header.m_kind = ACTIVITY_AUTOLOG;
    header.m_readings = 40;
    header.m_interval = 0.25;
    header.m_sensors[0] = m_doc.m_boxInfo.m_sensors[0];
    CxutFetch& mailbox = m_boxes.m_box.m_fetch;
    mailbox.SetHeader(header);
    m_doc.TickFetch();
    qvtest::BeginBoxRun(m_boxes);
    for (int i = 0; i < 40; ++i) {
        const float row[6] = {float(500 + 10 * i), DOC_NO_VALUE, DOC_NO_VALUE,
                              DOC_NO_VALUE,        DOC_NO_VALUE, DOC_NO_VALUE};
        m_boxes.m_box.PutStoredData(row, 6);
    }
    const int marked = 5;
    m_boxes.m_box.PutSamples(&marked, 1);
    mailbox.SetResult(0);
    m_doc.TickFetch();
    ASSERT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    ASSERT_EQ(m_doc.m_data.m_records, 40);

    const CxutBoxPublicInfo connected = m_doc.m_boxInfo;
    ASSERT_TRUE(qvtest::ReadDocBytes(m_doc, qvtest::WriteDocBytes(m_doc)));
    m_doc.m_boxInfo = connected;
    ASSERT_EQ(m_doc.m_data.m_dataSource, DATA_SOURCE_FILE);
    ASSERT_EQ(m_doc.m_activity, ACTIVITY_AUTOLOG);
    m_doc.m_overlay = true;
    m_boxesShown.m_calls.clear();
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    ASSERT_EQ(m_doc.m_state, DOC_STATE_RUNNING);
    Queue(25);
    m_doc.TickAutoLog();
    EXPECT_EQ(m_doc.m_state, DOC_STATE_RUNNING);
    Queue(35, 25);
    m_doc.TickAutoLog();
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(m_boxes.GetSampleCount(), 20 * 6); // left in the queue
    EXPECT_TRUE(m_boxesShown.m_calls.empty());

    // What the table shows, and what Save writes.
    CdocDoc saved;
    ASSERT_TRUE(qvtest::ReadDocBytes(saved, qvtest::WriteDocBytes(m_doc)));
    for (const CdocDoc* doc : {&m_doc, &saved}) {
        SCOPED_TRACE(doc == &m_doc ? "shown" : "saved");
        const CdocData& data = doc->m_data;
        EXPECT_EQ(data.m_records, 40);
        EXPECT_DOUBLE_EQ(data.m_interval, 0.25);
        CdocFieldKey key;
        ASSERT_TRUE(data.m_fields.FindContent(key, 0, CONTENT_STORED_SENSOR));
        for (int i = 0; i < 40; ++i)
            EXPECT_FLOAT_EQ(key.m_field->m_samples[i], float(500 + 10 * i)) << i;
        ASSERT_TRUE(data.m_fields.FindSensor(key, 0));
        for (int i = 0; i < 40; ++i)
            EXPECT_FLOAT_EQ(key.m_field->m_samples[i], float(i)) << i;
        ASSERT_TRUE(data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME));
        const CdocField& time = *key.m_field;
        EXPECT_NEAR((time.m_samples[5] - time.m_offset) / time.m_gain, 1.25, 1e-4);
        EXPECT_NEAR((time.m_samples[39] - time.m_offset) / time.m_gain, 9.75, 1e-4);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(data.m_marks[i] != 0, i == marked) << i;
    }
}

// An overlaid AutoLog run with no room left for copies of the earlier
// readings does not start, and leaves the earlier run's start time and
// place as they were: a save afterwards wrote the refused start's time.
TEST_F(DocumentRun, AnOverlayWithoutRoomKeepsTheEarlierStart)
{
    EXPECT_EQ(m_doc.StartNew(), DOC_RESULT_DONE);
    Queue(10);
    m_doc.TickAutoLog();
    m_doc.Stop();
    ASSERT_EQ(m_doc.m_data.m_records, 10);
    ASSERT_TRUE(m_doc.m_data.AddFields(DOC_MAX_FIELDS - 1 - m_doc.m_data.m_fields.GetCount()));
    m_doc.m_data.SetStartDateTime(20100101, 93000);
    const int logNext = m_doc.m_data.m_logNext;
    m_doc.m_overlay = true;
    m_boxesShown.m_calls.clear();
    EXPECT_EQ(m_doc.Start(), DOC_RESULT_CANNOT_KEEP);
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    EXPECT_EQ(m_boxesShown.m_calls[0].text, gumGetString(STR_NO_ROOM_FOR_EARLIER_READINGS));
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(m_doc.m_data.m_startDate, 20100101);
    EXPECT_EQ(m_doc.m_data.m_startTime, 93000);
    EXPECT_EQ(m_doc.m_data.m_logNext, logNext);
    EXPECT_EQ(m_doc.m_data.m_records, 10);
}

// A Fast run without an input that can trigger, even after a change of
// scale or units, fails with its code alone: no message, no input -1.
TEST_F(DocumentRun, FastStartWithoutTriggerFails)
{
    m_doc.m_boxInfo.m_info.m_hardware = BOX_TYPE_KESTILON;
    m_doc.m_boxInfo.m_sensors[0] = CxhwSensor();
    m_doc.m_boxInfo.m_sensors[0].m_idCode = 0;
    m_doc.SetActivity(ACTIVITY_FAST);
    EXPECT_EQ(m_doc.StartNew(), DOC_RESULT_NO_TRIGGER);
    EXPECT_EQ(m_doc.m_state, DOC_STATE_READY);
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
    EXPECT_NE(m_boxes.GetState(), BOXES_STATE_SETUP_LOGGING);
}

// The logger's description builds the channels on the first update; later
// updates give one deferred hint, the first of linked, sensors, values and
// status.
TEST_F(DocumentRun, LoggerUpdatesAndDeferredHints)
{
    CxhwBox& box = m_boxes.m_box;
    box.m_info.m_hardware = BOX_TYPE_SIMULATED;
    box.m_info.m_maxSensors = 4;
    box.m_sensors[0] = qvtest::MakeSensor(9, 7, 70000.0f);
    box.m_sensors[1] = qvtest::MakeSensor(8, 7, 70000.0f);
    const int raw[6] = {100, 200, 0x20000, 0x20000, 0x20000, 0x20000};
    box.SetRawValues(raw);
    box.Publish();
    m_owner.m_hints.clear();

    m_doc.OnBoxChanged();
    EXPECT_FALSE(m_doc.m_waitingForFind);
    EXPECT_NE(Channel(CONTENT_READING), nullptr);
    EXPECT_NE(Channel(CONTENT_ELAPSED_TIME), nullptr);
    ASSERT_NE(Channel(CONTENT_SENSOR, 1), nullptr);
    EXPECT_FLOAT_EQ(Channel(CONTENT_SENSOR, 1)->m_current, 200.0f);
    EXPECT_EQ(Count(HINT_CHANNELS_RESET), 1);
    EXPECT_EQ(Count(HINT_BOX_LINKED), 0); // deferred to the tick
    m_doc.FlushBoxHints();
    EXPECT_EQ(Count(HINT_BOX_LINKED), 1);

    // Only new readings, twice between two ticks: one values hint.
    m_owner.m_hints.clear();
    for (int value : {300, 400}) {
        const int next[6] = {value, 200, 0x20000, 0x20000, 0x20000, 0x20000};
        box.SetRawValues(next);
        box.Publish();
        m_doc.OnBoxChanged();
    }
    EXPECT_FLOAT_EQ(Channel(CONTENT_SENSOR, 0)->m_current, 400.0f);
    m_doc.FlushBoxHints();
    m_doc.FlushBoxHints();
    EXPECT_EQ(Count(HINT_BOX_VALUES), 1);
    EXPECT_EQ(Count(HINT_CHANNELS_RESET), 0);

    // While running, the event changes nothing.
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    box.m_sensors[1].m_idCode = 0;
    box.Publish();
    m_doc.OnBoxChanged();
    EXPECT_NE(Channel(CONTENT_SENSOR, 1), nullptr);
}

// While ready every input keeps a channel: one switched off stays, marked
// off, so that it can be switched on again from its channel menu.
TEST_F(DocumentRun, AnInputSwitchedOffKeepsItsChannelWhileReady)
{
    CxhwBox& box = m_boxes.m_box;
    box.m_info.m_hardware = BOX_TYPE_SIMULATED;
    box.m_info.m_maxSensors = 4;
    box.m_sensors[0] = qvtest::MakeSensor(9, 7, 70000.0f);
    box.m_sensors[1] = qvtest::MakeSensor(8, 7, 70000.0f);
    box.Publish();
    m_doc.OnBoxChanged();
    CdocFieldKey key;
    ASSERT_TRUE(m_doc.m_data.m_fields.FindSensor(key, 1));
    const int channel = key.m_key;
    EXPECT_TRUE(key.m_field->m_fieldEnable);

    for (bool on : {false, true}) {
        box.m_sensors[1].m_enable = on;
        box.Publish();
        m_doc.OnBoxChanged();
        ASSERT_TRUE(m_doc.m_data.m_fields.FindSensor(key, 1)) << on;
        EXPECT_EQ(key.m_key, channel);
        EXPECT_EQ(key.m_field->m_fieldEnable, on);
    }
}

// The frame's title is renewed when a logger is found and whenever the logger
// or its sensors change, not for new readings alone.
TEST_F(DocumentRun, LoggerUpdatesRenewTheFrameTitle)
{
    CxhwBox& box = m_boxes.m_box;
    box.m_info.m_hardware = BOX_TYPE_SIMULATED;
    box.m_info.m_maxSensors = 4;
    box.m_sensors[0] = qvtest::MakeSensor(9, 7, 70000.0f);
    box.Publish();
    m_doc.OnBoxChanged();
    EXPECT_EQ(m_owner.m_titleRenewals, 1);

    const int raw[6] = {300, 0x20000, 0x20000, 0x20000, 0x20000, 0x20000};
    box.SetRawValues(raw);
    box.Publish();
    m_doc.OnBoxChanged();
    EXPECT_EQ(m_owner.m_titleRenewals, 1);

    box.m_sensors[1] = qvtest::MakeSensor(8, 7, 70000.0f);
    box.Publish();
    m_doc.OnBoxChanged();
    EXPECT_EQ(m_owner.m_titleRenewals, 2);
}

// The offer of newer system software: asked when the program carries a newer
// version, never on version grounds below 1.0, once per type after a No.
TEST_F(DocumentRun, SystemSoftwareOffer)
{
    CxutBoxInfo& info = m_doc.m_boxInfo.m_info;
    const struct
    {
        int type;
        float firmware;
        bool bootstrap;
        bool asked;
    } cases[] = {
        {BOX_TYPE_TUNDRANE, 1.05f, false, true}, {BOX_TYPE_TUNDRANE, 0.95f, false, false},
        {BOX_TYPE_TUNDRANE, 1.09f, false, false}, {BOX_TYPE_ZEMBROW, 0.5f, true, true},
        {BOX_TYPE_SIMULATED, 1.0f, false, false},
    };
    for (const auto& c : cases) {
        xhwSystemUpdateOffer[c.type] = true;
        info.m_hardware = c.type;
        info.m_firmware = c.firmware;
        info.m_bootstrapFlag = c.bootstrap;
        m_boxesShown.m_calls.clear();
        m_boxesShown.AnswerNo();
        m_doc.CheckSystemSoftware();
        EXPECT_EQ(m_boxesShown.m_calls.size(), c.asked ? 1u : 0u) << c.type << " " << c.firmware;
        EXPECT_FALSE(m_doc.m_systemPrompt);
        if (!c.asked)
            continue;
        EXPECT_FALSE(xhwSystemUpdateOffer[c.type]); // declined: not asked again
        m_boxesShown.m_calls.clear();
        m_doc.CheckSystemSoftware();
        EXPECT_TRUE(m_boxesShown.m_calls.empty());
        xhwSystemUpdateOffer[c.type] = true;
    }
    // While an installation runs nothing is asked.
    info.m_hardware = BOX_TYPE_TUNDRANE;
    info.m_firmware = 1.0f;
    info.m_bootstrapFlag = false;
    m_doc.m_boxInfo.m_install.m_stage = 2;
    m_boxesShown.m_calls.clear();
    m_doc.CheckSystemSoftware();
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
    m_doc.ReloadSystemSoftware();
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
}

// Stopped, a snapshot run's channels show its last stored row side by side,
// as a save writes them, not the reading that came after it; a manual
// channel added then shows its value there: none.
TEST_F(DocumentRun, AStoppedSnapshotShowsItsLastStoredRow)
{
    m_doc.SetActivity(ACTIVITY_SNAPSHOT);
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    Queue(1, 10);
    EXPECT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    Queue(1, 20);
    EXPECT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    Queue(1, 99);
    m_doc.Stop();
    CdocFieldKey key;
    ASSERT_TRUE(m_doc.m_data.NewManualField(&key));
    const auto expectRow = [](const CdocDoc& doc, const char* when) {
        const CdocData& data = doc.m_data;
        ASSERT_EQ(data.m_records, 2) << when;
        for (int i = 0; i < data.m_fields.GetCount(); ++i) {
            const CdocField& field = *data.m_fields.GetAt(i);
            EXPECT_EQ(field.m_current, field.m_samples[1]) << field.m_name.utf8_string() << ", " << when;
        }
    };
    expectRow(m_doc, "stopped");
    EXPECT_FLOAT_EQ(Channel(CONTENT_SENSOR)->m_current, 20.0f);
    EXPECT_TRUE(docIsNoValue(Channel(CONTENT_MANUAL)->m_current));
    qvtest::CtestDocOwner owner;
    auto back = std::make_unique<CdocDoc>();
    back->m_owner = &owner;
    ASSERT_TRUE(qvtest::ReadDocBytes(*back, qvtest::WriteDocBytes(m_doc)));
    expectRow(*back, "opened again");
}

struct HeldPresses
{
    const char* name;
    std::vector<int> presses;
    int rows;     // stored by the run once its first reading came
    bool running; // the run still going after them
};

void PrintTo(const HeldPresses& c, std::ostream* out)
{
    *out << c.name;
}

class DocumentPresses : public DocumentRun, public testing::WithParamInterface<HeldPresses>
{
};

constexpr int kStart = DOC_PRESS_START;
constexpr int kStop = DOC_PRESS_STOP;
constexpr int kStore = DOC_PRESS_STORE;

// Pressed while a snapshot run waits for its first reading, Store, Stop and
// Start are taken in order once it comes: each Store stores that reading, not
// a later one, a Stop behind them ends the run with them, and nothing is
// said. A Stop with nothing before it ends the run at once.
TEST_P(DocumentPresses, WhileTheFirstReadingIsAwaitedAreTakenInOrder)
{
    const HeldPresses& c = GetParam();
    m_doc.SetActivity(ACTIVITY_SNAPSHOT);
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    for (int press : c.presses)
        m_doc.Press(press);
    EXPECT_EQ(m_doc.m_data.m_logNext, 0);
    Queue(3, 10);
    m_doc.OnTimerTick();
    EXPECT_EQ(m_doc.m_state, c.running ? DOC_STATE_RUNNING : DOC_STATE_STOPPED);
    ASSERT_EQ(m_doc.m_data.m_logNext, c.rows);
    for (int row = 0; row < c.rows; ++row)
        EXPECT_FLOAT_EQ(Sensor(0)->m_samples[row], 10.0f) << row;
    EXPECT_TRUE(m_doc.m_heldPresses.empty());
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Presses, DocumentPresses,
                         testing::Values(HeldPresses{"Store", {kStore}, 1, true},
                                         HeldPresses{"StoreStoreStop", {kStore, kStore, kStop}, 2, false},
                                         HeldPresses{"StopAlone", {kStop}, 0, false},
                                         HeldPresses{"StartAgainIsNotTakenTwice", {kStart, kStore}, 1, true}),
                         [](const testing::TestParamInfo<HeldPresses>& info) { return info.param.name; });

// A Start held behind a Stop begins the next run outside the tick; what was
// pressed after it is that run's, taken at its own first reading.
TEST_F(DocumentRun, AStartHeldBehindAStopBeginsTheNextRun)
{
    m_doc.SetActivity(ACTIVITY_SNAPSHOT);
    m_doc.m_overlay = false;
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    for (int press : {kStore, kStop, kStart, kStore})
        m_doc.Press(press);
    Queue(1, 10);
    m_doc.OnTimerTick();
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(m_doc.m_data.m_records, 1);
    EXPECT_EQ(m_doc.m_heldPresses, (std::vector<int>{kStart, kStore}));
    // As the posted command brings it back.
    m_doc.TakeHeldPresses(true);
    ASSERT_EQ(m_doc.m_state, DOC_STATE_RUNNING);
    EXPECT_EQ(m_doc.m_heldPresses, std::vector<int>{kStore});
    Queue(2, 50);
    m_doc.OnTimerTick();
    EXPECT_EQ(m_doc.m_data.m_logNext, 1);
    EXPECT_FLOAT_EQ(Sensor(0)->m_samples[0], 50.0f);
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
}

// Presses Store and Stop while a replacing start asks whether the readings
// may go, then answers.
class PressingOwner : public qvtest::CtestDocOwner
{
public:
    bool ConfirmDiscard(const wxString&, bool) override
    {
        m_doc->Press(kStore);
        m_doc->Press(kStop);
        // As if the logger took longer to answer than a held Store waits
        // for a reading.
        if (m_longWait)
            m_doc->m_heldSince -= 6000;
        return m_goOn;
    }
    CdocDoc* m_doc = nullptr;
    bool m_goOn = true;
    bool m_longWait = false;
};

// What is pressed while a start is under way is held for it: taken once its
// run has its first reading, or, where the start does not go ahead, named as
// not taken in a message, and never given to a later run.
TEST_F(DocumentRun, PressesDuringAStartAreItsOwn)
{
    PressingOwner owner;
    owner.m_doc = &m_doc;
    m_doc.m_owner = &owner;
    m_doc.SetActivity(ACTIVITY_SNAPSHOT);
    m_doc.m_overlay = false;
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    Queue(1, 10);
    ASSERT_EQ(m_doc.Store(), DOC_RESULT_DONE);
    m_doc.Stop();

    owner.m_goOn = false;
    EXPECT_EQ(m_doc.Start(), DOC_RESULT_REFUSED);
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    EXPECT_EQ(m_boxesShown.m_calls[0].text, "Pressed while waiting and not taken: Store, Stop.");
    EXPECT_TRUE(m_doc.m_heldPresses.empty());
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);

    // However long the start waited, the run's own wait for its first
    // reading begins when it starts.
    m_boxesShown.m_calls.clear();
    owner.m_goOn = true;
    owner.m_longWait = true;
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    EXPECT_EQ(m_doc.m_heldPresses, (std::vector<int>{kStore, kStop}));
    Queue(2, 30);
    m_doc.OnTimerTick();
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(m_doc.m_data.m_records, 1);
    EXPECT_FLOAT_EQ(Sensor(0)->m_samples[0], 30.0f);
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
    m_doc.m_owner = &m_owner;
}

// A Store whose run's first reading does not come is given up in time and
// said so, and the Stop behind it ends the run: a silent logger keeps
// nothing waiting.
TEST_F(DocumentRun, AHeldStoreWithoutAReadingIsGivenUp)
{
    m_doc.SetActivity(ACTIVITY_SNAPSHOT);
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    m_doc.Press(kStore);
    m_doc.Press(kStop);
    m_doc.OnTimerTick();
    EXPECT_EQ(m_doc.m_state, DOC_STATE_RUNNING);
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
    m_doc.m_heldSince -= 6000;
    m_doc.OnTimerTick();
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    EXPECT_EQ(m_boxesShown.m_calls[0].text, "Pressed while waiting and not taken: Store.");
}

// A link that breaks before a snapshot run's first reading lets the presses
// held for it go, named after the message: none is kept for a later run.
TEST_F(DocumentRun, ABrokenLinkBeforeTheFirstReadingLetsTheHeldPressesGo)
{
    m_doc.SetActivity(ACTIVITY_SNAPSHOT);
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    m_doc.Press(kStore);
    m_doc.Press(kStop);
    ASSERT_EQ(m_doc.m_heldPresses, (std::vector<int>{kStore, kStop}));
    m_doc.OnLinkBroken(m_boxes.GetRequestedRun());
    EXPECT_NE(m_doc.m_state, DOC_STATE_RUNNING);
    EXPECT_TRUE(m_doc.m_heldPresses.empty());
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    EXPECT_EQ(m_boxesShown.m_calls[0].text,
              "Link to logger broken" + zxNewLine() + "Pressed while waiting and not taken: Store, Stop.");

    // The next run starts with nothing held: its first reading is not stored
    // and the run goes on.
    m_boxesShown.m_calls.clear();
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    Queue(1, 10);
    m_doc.OnTimerTick();
    EXPECT_EQ(m_doc.m_state, DOC_STATE_RUNNING);
    EXPECT_EQ(m_doc.m_data.m_logNext, 0);
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
}

} // namespace
