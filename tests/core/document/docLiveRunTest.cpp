// Test label: threads
// Runs with the simulated logger end to end, without a display: the two
// logger threads, the document and a main loop of our own that delivers the
// threads' events and calls the 100 ms tick.
#include "core/document/testLiveDoc.h"
#include "common/gumHelpers.h"
#include "common/gumStringIds.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/manager/xhwLink.h"
#include "files/gumFile.h"
#include "emulators/emuXLoggerUSB.h"
#include "transport/zxUSBSimHost.h"
#include <algorithm>
#include <atomic>
#include <memory>

namespace {

class LiveRun : public qvtest::CtestLiveDoc<>
{
protected:
    CdocField* Sensor(int n)
    {
        CdocFieldKey key;
        return m_doc.m_data.m_fields.GetSensor(key, n) ? key.m_field : nullptr;
    }

    // Every stored value of every sensor channel lies in its sensor's range.
    void ExpectValuesInRange()
    {
        const CdocData& data = m_doc.m_data;
        for (int n = 0; n < 4; ++n) {
            const CdocField* field = Sensor(n);
            ASSERT_NE(field, nullptr) << n;
            const CxhwSenCalib& calib = field->m_fieldSensor.m_calib;
            const float low = std::min(calib.m_calMin, calib.m_calMax);
            const float high = std::max(calib.m_calMin, calib.m_calMax);
            for (int i = 0; i < data.m_records; ++i) {
                const float x = field->m_samples[i];
                ASSERT_NE(x, DOC_NO_VALUE) << field->m_name << " " << i;
                ASSERT_GE(x, low) << field->m_name << " " << i;
                ASSERT_LE(x, high) << field->m_name << " " << i;
            }
        }
    }
};

// The newer logger (box type 10, firmware above 1.02) on the simulated USB
// bus, which streams its own readings. Unpaced, it sends none until asked.
class XLoggerUsbLiveRun : public qvtest::CtestLiveDoc<>
{
protected:
    void PrepareLogger() override
    {
        {
            std::lock_guard<std::mutex> lock(m_emu->Peer().Mutex());
            m_emu->Peer().Logger().Config().version = "1.05";
        }
        m_host.Add(m_emu);
    }
    int ExpectedHardware() const override { return BOX_TYPE_KESTILON; }

    void TearDown() override
    {
        qvtest::CtestLiveDoc<>::TearDown();
        // The link lets go of its device while the bus is still there.
        xhwResetLink(m_boxes.m_box);
    }

    // Streaming, and the run's start answered on our side too: a logger
    // lost before that answer is read failed as its run began, a case of its
    // own.
    bool WaitStreaming()
    {
        return RunUntil([this] {
            std::lock_guard<std::mutex> lock(m_emu->Peer().Mutex());
            return m_emu->Peer().Logger().IsStreaming();
        }) && RunUntil([] { return xhwGetBoxes() && !xhwGetBoxes()->IsRunUnanswered(); });
    }

    CzxUSBSimHost m_host;
    CzxUSBHostScope m_scope{m_host};
    std::shared_ptr<CemuXLoggerUSB> m_emu = std::make_shared<CemuXLoggerUSB>(0x0010);
};

// The simulated logger's sensors take their inputs' colours, or the
// high-contrast list's first colours; the time channels are black.
TEST_F(LiveRun, ChannelsTakeTheLoggersColours)
{
    CdocFieldKey key;
    ASSERT_TRUE(m_doc.m_data.m_fields.FindContent(key, 0, CONTENT_READING));
    EXPECT_EQ(key.m_field->m_colour, CdocColour(0, 0, 0));
    ASSERT_TRUE(m_doc.m_data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME));
    EXPECT_EQ(key.m_field->m_colour, CdocColour(0, 0, 0));
    const CdocColour standard[] = {{255, 0, 0}, {0, 224, 0}, {0, 0, 255}, {224, 224, 0}};
    const CdocColour contrast[] = {{255, 0, 0}, {0, 192, 0}, {0, 0, 255}, {255, 128, 0}};
    for (int n = 0; n < 4; ++n) {
        ASSERT_NE(Sensor(n), nullptr) << n;
        EXPECT_EQ(Sensor(n)->m_colour, standard[n]) << n;
    }
    m_doc.m_data.SetColourScheme(1);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(Sensor(n)->m_colour, contrast[n]) << n;
    ASSERT_TRUE(m_doc.m_data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME));
    EXPECT_EQ(key.m_field->m_colour, CdocColour(0, 0, 0));
}

TEST_F(LiveRun, AutoLogRecordsAtTheLoggersInterval)
{
    ASSERT_EQ(m_doc.m_data.m_fields.GetCount(), 6); // reading, time, four sensors
    // The readings keep coming, and never faster than the interval: the
    // logger's clock starts after the watch.
    CzxStopWatch watch;
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    ASSERT_TRUE(RunUntil([this] { return m_doc.m_data.m_records >= 41; }));
    m_doc.Stop();
    const long ms = watch.Time();
    const CdocData& data = m_doc.m_data;
    EXPECT_DOUBLE_EQ(data.m_interval, 0.05);
    EXPECT_GE(ms, (data.m_records - 1) * 50L);
    EXPECT_EQ(data.m_dataSource, DATA_SOURCE_SIMULATOR);
    ExpectValuesInRange();
    CdocFieldKey key;
    ASSERT_TRUE(data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME));
    const CdocField& time = *key.m_field;
    for (int i = 0; i < data.m_records; ++i)
        ASSERT_NEAR((time.m_samples[i] - time.m_offset) / time.m_gain, i * 0.05, 1e-4) << i;
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
}

TEST_F(LiveRun, PeriodicStopsAtItsReadingsCount)
{
    m_doc.SetActivity(ACTIVITY_PERIODIC);
    m_doc.m_setup.m_setup = SETUP_LOG_PERIODIC_ADVANCED;
    m_doc.m_setup.m_readings = 21;
    m_doc.m_setup.m_period = 0.05;
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    RunUntil([this] { return m_doc.m_state != DOC_STATE_RUNNING; });
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(m_doc.m_data.m_records, 21);
    ExpectValuesInRange();
}

TEST_F(LiveRun, SnapshotStoresOneRecordPerStore)
{
    m_doc.SetActivity(ACTIVITY_SNAPSHOT);
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    // A store takes the current values: the run's first reading must have
    // come in, however slowly the logger starts.
    ASSERT_TRUE(RunUntil([this] {
        for (int n = 0; n < 4; ++n)
            if (!Sensor(n) || Sensor(n)->m_current == DOC_NO_VALUE)
                return false;
        return true;
    }));
    for (int store = 1; store <= 3; ++store) {
        ASSERT_TRUE(RunTicks(3));
        EXPECT_EQ(m_doc.Store(), DOC_RESULT_DONE);
        EXPECT_EQ(m_doc.m_data.m_records, store);
    }
    ASSERT_TRUE(RunTicks(3)); // ticks without a store add nothing
    m_doc.Stop();
    EXPECT_EQ(m_doc.m_data.m_records, 3);
    ExpectValuesInRange();
}

TEST_F(LiveRun, LinkLossKeepsTheReadings)
{
    CzxStopWatch watch;
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    ASSERT_TRUE(RunUntil([this] { return m_doc.m_data.m_records > 5; }));
    const int before = m_doc.m_data.m_records;
    xhwSimulatedSetLinkBroken(true);
    ASSERT_TRUE(RunUntil([this] { return m_doc.m_state != DOC_STATE_RUNNING; }));
    const long ms = watch.Time();
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_GE(m_doc.m_data.m_records, before);
    // No readings made up after the loss: none beyond the interval's grid
    // up to the stop.
    EXPECT_LE((m_doc.m_data.m_records - 1) * 50L, ms);
    ExpectValuesInRange();
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    EXPECT_EQ(m_boxesShown.m_calls[0].text, "Link to logger broken");
}

// Pulled out and put back before its stream sent a reading: the run can take
// no more readings, so it ends with the message rather than waiting on
// without either.
TEST_F(XLoggerUsbLiveRun, SnapshotOfALoggerThatLeftEndsWithTheMessage)
{
    // Found, it was offered newer system software.
    m_boxesShown.m_calls.clear();
    m_doc.SetActivity(ACTIVITY_SNAPSHOT);
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    ASSERT_TRUE(WaitStreaming());
    m_emu->Unplug();
    m_emu->Plug();
    EXPECT_TRUE(RunUntil([this] { return m_doc.m_state != DOC_STATE_RUNNING; })) << "the run went on, silent";
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(m_doc.m_data.m_records, 0);
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    EXPECT_EQ(m_boxesShown.m_calls[0].text, "Link to logger broken");
}

// A new document's run of each activity stopped before its first reading
// (AutoLog's held back as the host clock that queues them is, no Store, no
// gate passed) recorded nothing: the document is not marked modified.
TEST_F(LiveRun, ANewRunStoppedBeforeItsFirstReadingLeavesTheDocumentUnmodified)
{
    m_doc.m_setup.SetMeasurement(m_doc, MEASUREMENT_TIME_DIFFERENCE);
    m_doc.m_setup.SetTimingSensor(m_doc, TIMING_SENSOR_ANY);
    for (const int activity : {ACTIVITY_AUTOLOG, ACTIVITY_SNAPSHOT, ACTIVITY_TIMING}) {
        SCOPED_TRACE(activity);
        m_doc.ResetAfterClose();
        m_doc.SetActivity(activity);
        m_owner.m_modified = 0;
        m_doc.m_unsavedData = false;
        // Shared with the hook, which the logger's thread may still be in.
        const auto held = std::make_shared<std::atomic<bool>>(true);
        m_boxes.SetSamplingHook([held] { qvtest::WaitUntil([held] { return !*held; }); });
        const int started = m_doc.Start();
        const bool ran = RunTicks(2);
        m_doc.Stop();
        *held = false;
        m_boxes.SetSamplingHook(nullptr);
        ASSERT_EQ(started, DOC_RESULT_DONE);
        EXPECT_TRUE(ran);
        EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
        EXPECT_EQ(m_doc.m_data.m_records, 0);
        EXPECT_EQ(m_owner.m_modified, 0);
        EXPECT_FALSE(m_doc.m_unsavedData);
    }
}

// A replacing run stopped before the old readings' end, of each activity
// that stores rows: the document ends at its own last row, unless a value
// typed for the old run lies further on, whose row stays, and it is marked
// modified. One stopped before its first reading leaves no row of the old
// readings without a value: with no copy kept of them, none is left; a value
// typed during it is kept with the rows typed for the old run, and the
// document is not put back as it was before the run. A save during the run
// holds the rows taken and none past them, and the run goes on. A save read
// back holds those rows and Information counts them; the same when the link
// breaks. The run starts on the x axis a new run of its activity starts on,
// not the length of the readings it replaces (of its own activity or
// another); a save writes the range shown and reopening gives it back; the y
// range set before the run is kept (a timing run fits both to its rows).
TEST_F(LiveRun, AReplacingRunEndsAtItsLastRowWithAReadingOrATypedValue)
{
    enum Typed
    {
        NOTHING_TYPED,
        TYPED_BEFORE, // for the old run, in its third row from the end
        TYPED_DURING, // during the run, into the second of the old run's typed rows
    };
    struct Case
    {
        int activity;
        bool linkBreaks;
        Typed typed;
        int oldRows;
        int newRows; // 0: stopped at once
        const char* name;
        int savedAt = 0; // the rows the run holds when it is saved, 0 none
        float axisTop = 0; // the x axis a new run starts on, 0 not checked
        int oldActivity = 0; // the old readings' activity, 0 the same
    };
    // The link's case last: no run starts after it.
    const Case cases[] = {
        {ACTIVITY_PERIODIC, false, NOTHING_TYPED, 40, 10, "periodic, Stop"},
        {ACTIVITY_PERIODIC, false, TYPED_BEFORE, 40, 10, "periodic, Stop, a typed value further on"},
        {ACTIVITY_SNAPSHOT, false, NOTHING_TYPED, 6, 2, "snapshot, Stop", 0, 5},
        {ACTIVITY_SNAPSHOT, false, NOTHING_TYPED, 6, 0, "snapshot, Stop before a reading"},
        {ACTIVITY_SNAPSHOT, false, TYPED_DURING, 6, 0, "snapshot, a value typed, Stop before a reading"},
        {ACTIVITY_TIMING, false, NOTHING_TYPED, 4, 1, "timing, Stop"},
        {ACTIVITY_TIMING, false, NOTHING_TYPED, 4, 0, "timing, Stop before a result"},
        {ACTIVITY_TIMING, false, TYPED_DURING, 4, 0, "timing, a value typed, Stop before a result"},
        {ACTIVITY_AUTOLOG, false, NOTHING_TYPED, 40, 16, "AutoLog, saved during the run", 8, 10},
        {ACTIVITY_PERIODIC, false, NOTHING_TYPED, 40, 16, "periodic, saved during the run", 8, 50},
        {ACTIVITY_PERIODIC, false, NOTHING_TYPED, 40, 16, "periodic over AutoLog's readings, saved during the run", 8,
         50, ACTIVITY_AUTOLOG},
        {ACTIVITY_TIMING, false, NOTHING_TYPED, 4, 2, "timing, saved during the run", 1, 5},
        {ACTIVITY_PERIODIC, true, NOTHING_TYPED, 40, 10, "periodic, link broken"},
    };
    m_doc.m_overlay = false;
    m_doc.m_setup.m_period = 0.05;
    m_doc.m_setup.SetMeasurement(m_doc, MEASUREMENT_TIME_DIFFERENCE);
    m_doc.m_setup.SetBars(m_doc, 1);
    m_doc.m_setup.SetTimingSensor(m_doc, TIMING_SENSOR_ANY);
    // The main loop until the run holds the rows (a snapshot its stores).
    const auto take = [this](int rows) {
        if (m_doc.m_activity == ACTIVITY_SNAPSHOT && rows > 0) {
            ASSERT_TRUE(RunUntil([this] {
                for (int n = 0; n < 4; ++n)
                    if (!Sensor(n) || Sensor(n)->m_current == DOC_NO_VALUE)
                        return false;
                return true;
            }));
            while (m_doc.m_data.m_logNext < rows)
                ASSERT_EQ(m_doc.Store(), DOC_RESULT_DONE);
        }
        if (rows > 0) {
            ASSERT_TRUE(RunUntil([this, rows] { return m_doc.m_data.m_logNext >= rows; }));
        }
    };
    // A run of the case's activity until it has stored the rows, or stopped
    // at once for none.
    const auto run = [this, &take](int rows) {
        ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
        ASSERT_NO_FATAL_FAILURE(take(rows));
    };
    const auto setActivity = [this](int activity) {
        m_doc.SetActivity(activity);
        m_doc.m_setup.m_setup = activity == ACTIVITY_TIMING ? SETUP_LOG_TIMING : SETUP_LOG_PERIODIC;
    };
    // The x axis shown (the file's first column: time, or the reading
    // number) is the file's range, and reopening shows it.
    const auto expectAxisKept = [this](const std::string& text, CdocDoc& back) {
        const CdocField* x = m_doc.m_graph.GetFieldX();
        ASSERT_NE(x, nullptr);
        const size_t line = text.find("%%MaxMin,1,");
        ASSERT_NE(line, std::string::npos);
        const std::string range = text.substr(line + 11, text.find('\n', line) - line - 11);
        EXPECT_EQ(std::stof(range), x->m_cal.m_max) << range;
        EXPECT_EQ(std::stof(range.substr(range.find(',') + 1)), x->m_cal.m_min) << range;
        CdocFieldKey key;
        ASSERT_TRUE(back.m_data.m_fields.FindContent(key, 0, x->m_content));
        EXPECT_EQ(key.m_field->m_now, x->m_now) << key.m_field->m_now.m_max << " " << x->m_now.m_max;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old readings, on a store of the case's activity or another.
        m_doc.ResetAfterClose();
        setActivity(c.oldActivity != 0 ? c.oldActivity : c.activity);
        ASSERT_NO_FATAL_FAILURE(run(c.oldRows));
        m_doc.Stop();
        setActivity(c.activity);
        const int old = m_doc.m_data.m_records;
        // The value typed, and the last row that holds one.
        int typedRow = -1;
        int lastTyped = -1;
        CdocFieldKey typedKey;
        if (c.typed != NOTHING_TYPED) {
            ASSERT_TRUE(m_doc.m_data.AddManualField(&typedKey));
        }
        if (c.typed == TYPED_BEFORE) {
            typedRow = lastTyped = old - 3;
            typedKey.m_field->SetSample(typedRow, 42.0f);
        } else if (c.typed == TYPED_DURING) {
            typedRow = 1;
            lastTyped = old - 1;
            for (int row = 0; row < old; ++row)
                typedKey.m_field->SetSample(row, float(row));
        }
        // A y range the teacher set.
        const CxhwMinMax yRange(40.0f, -3.0f);
        CdocField* y = m_doc.m_graph.GetFieldL();
        ASSERT_NE(y, nullptr);
        const CdocFieldKey yKey(y->m_key, -1, y);
        y->m_cal = y->m_def = y->m_now = yRange;
        m_boxesShown.m_calls.clear();
        // As saved.
        m_owner.m_modified = 0;
        m_owner.m_restores = 0;
        m_doc.m_unsavedData = false;

        ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
        // The x axis: the time, or the reading number.
        const CdocField* x = m_doc.m_graph.GetFieldX();
        ASSERT_NE(x, nullptr);
        const CxhwMinMax newAxis(c.axisTop, x->m_content == CONTENT_READING ? 1.0f : 0.0f);
        if (c.axisTop > 0) {
            EXPECT_EQ(x->m_now, newAxis) << x->m_now.m_max;
            EXPECT_EQ(x->m_cal, newAxis) << x->m_cal.m_max;
        }
        ASSERT_NO_FATAL_FAILURE(take(c.savedAt > 0 ? c.savedAt : c.newRows));
        if (c.typed == TYPED_DURING) {
            CdocField* manual = m_doc.m_data.m_fields.Find(typedKey);
            ASSERT_NE(manual, nullptr);
            m_doc.StoreTypedValue(*manual, typedRow, 42.0f);
        }
        if (c.savedAt > 0) {
            // What Save writes now: the rows taken, as they show, and none past.
            const int taken = m_doc.m_data.m_logNext;
            EXPECT_EQ(m_doc.m_data.m_records, taken);
            CgumFile file;
            ASSERT_TRUE(file.WriteText(m_doc, DOC_FORMAT_OWN));
            const std::string text = file.GetText();
            EXPECT_NE(text.find("%%DataSize," + std::to_string(taken) + ","), std::string::npos);
            CdocDoc saved;
            CgumFile reader;
            ASSERT_TRUE(reader.ReadBytes(text.data(), text.size(), saved));
            ASSERT_EQ(saved.m_data.m_records, taken);
            ASSERT_EQ(saved.m_data.m_fields.GetCount(), m_doc.m_data.m_fields.GetCount());
            for (int i = 0; i < m_doc.m_data.m_fields.GetCount(); ++i) {
                const CdocField& field = *m_doc.m_data.m_fields.GetAt(i);
                const CdocField& back = *saved.m_data.m_fields.GetAt(i);
                for (int row = 0; row < taken; ++row)
                    EXPECT_EQ(back.GetValueText(field.m_places, back.m_samples[row]),
                              field.GetValueText(field.m_places, field.m_samples[row]))
                        << field.m_name << " " << row;
            }
            // A store run keeps the new run's axis while its rows lie within
            // it, with the y range set before it; a timing run fits both to
            // its rows.
            x = m_doc.m_graph.GetFieldX();
            ASSERT_NE(x, nullptr);
            if (c.axisTop > 0 && c.activity != ACTIVITY_TIMING) {
                EXPECT_EQ(x->m_now, newAxis) << x->m_now.m_max;
                CdocFieldKey shown = yKey;
                ASSERT_NE(m_doc.m_data.m_fields.Find(shown), nullptr);
                EXPECT_EQ(shown.m_field->m_cal, yRange);
                EXPECT_EQ(shown.m_field->m_def, yRange);
                EXPECT_EQ(saved.m_data.m_fields.GetAt(shown.m_index)->m_cal, yRange);
            }
            ASSERT_NO_FATAL_FAILURE(expectAxisKept(text, saved));
            m_owner.m_modified = 0;
            m_doc.m_unsavedData = false;
            // The run goes on, past the rows saved however many came at once.
            ASSERT_NO_FATAL_FAILURE(take(std::max(c.newRows, taken + 1)));
        }
        if (c.linkBreaks)
            xhwSimulatedSetLinkBroken(true);
        else
            m_doc.Stop();
        ASSERT_TRUE(RunUntil([this] { return m_doc.m_state == DOC_STATE_STOPPED; }));
        xhwSimulatedSetLinkBroken(false);
        EXPECT_EQ(m_boxesShown.m_calls.size(), c.linkBreaks ? 1u : 0u);
        const int rows = m_doc.m_data.m_logNext;
        ASSERT_LT(rows, lastTyped >= 0 ? lastTyped : old);
        const int expected = lastTyped >= 0 ? lastTyped + 1 : rows;
        EXPECT_EQ(m_doc.m_data.m_records, expected);
        EXPECT_TRUE(m_owner.m_modified > 0 || m_doc.m_unsavedData);
        if (c.typed == TYPED_DURING) {
            EXPECT_EQ(m_owner.m_restores, 0) << "put back as before the run";
        }

        CgumFile file;
        ASSERT_TRUE(file.WriteText(m_doc, DOC_FORMAT_OWN));
        const std::string text = file.GetText();
        EXPECT_NE(text.find("%%DataSize," + std::to_string(expected) + ","), std::string::npos);
        CdocDoc reopened;
        CgumFile reader;
        ASSERT_TRUE(reader.ReadBytes(text.data(), text.size(), reopened));
        EXPECT_EQ(reopened.m_data.m_records, expected);
        ASSERT_NO_FATAL_FAILURE(expectAxisKept(text, reopened));
        wxString info;
        reopened.GetInformationText(info);
        const wxString count = " " + gumGetString(STR_INFO_READING_COUNT) + ": " + std::to_string(expected)
                               + gumGetNewLine();
        EXPECT_NE(info.Find(count), wxNOT_FOUND) << info;
        // Past its last row no channel holds a value, the time or reading
        // number included, where rows were dropped.
        for (int i = 0; expected < old && i < m_doc.m_data.m_fields.GetCount(); ++i) {
            const CdocField& field = *m_doc.m_data.m_fields.GetAt(i);
            EXPECT_TRUE(docIsNoValue(field.m_samples[expected])) << field.m_name;
        }
        if (typedRow >= 0) {
            CdocFieldKey key;
            ASSERT_TRUE(reopened.m_data.m_fields.FindContent(key, 0, CONTENT_MANUAL));
            EXPECT_EQ(key.m_field->m_samples[typedRow], 42.0f);
        }
    }
}

} // namespace
