// Test label: threads
// The logger threads under random schedules: a document on a logger whose
// replies come late by random amounts is driven through random sequences of
// what a user does, its own tick taking the readings, and after every step
// what must always hold is checked. Each reading the logger gives carries a
// mark (its number), so every stored value tells which reading it came from,
// and the logger notes which run each poll or start reached it in, so that
// every stored reading must be its own run's.
// A seed replays the same requests and the same delays, though the threads'
// timing still differs from one run to the next. QV_SCHEDULE_SECONDS=N runs
// random seeds for N seconds in all, QV_SCHEDULE_SEED=N that one seed, and
// QV_SCHEDULE_LOAD=N keeps N busy threads beside the test while it runs (its
// faults show most on a busy machine).
#include "core/document/testLoggers.h"
#include "transport/zxThread.h"

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int kSteps = 10;
// The longest reply delay, below the drivers' shortest read time-out.
constexpr int kSlowestReplyMs = 300;
constexpr int kLongestPauseMs = 300;
// The kinds of run, as StartRun numbers them.
const char* const kRunNames[] = {"AutoLog", "periodic", "snapshot", "fast", "timing", "scope"};

// One seed's random choices: the requests from one generator, the loggers'
// delays from another, so that the delays a seed gives do not depend on
// how many requests the threads' timing let through.
class CscheduleRandom
{
public:
    explicit CscheduleRandom(uint32_t seed) : m_requests(seed), m_delays(seed ^ 0x9E3779B9u) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_requests); }

    // Most replies go at once; one in five comes late.
    int ReplyDelay()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (std::uniform_int_distribution<int>(0, 4)(m_delays) < 4)
            return 0;
        return std::uniform_int_distribution<int>(0, kSlowestReplyMs)(m_delays);
    }

private:
    std::mt19937 m_requests;
    std::mutex m_lock;
    std::mt19937 m_delays;
};

// A fixed seed, and what it found or why it is kept.
struct CscheduleSeed
{
    uint32_t seed;
    const char* found;
};

struct CscheduleCase
{
    const char* name;
    std::function<std::unique_ptr<qvtest::CtestLogger>()> make;
    // The fixed seeds, each with what it found or why it is kept. The first
    // ones of each logger, with the logger slow to answer a poll, caught a
    // stop and start close together running on the old run.
    std::vector<CscheduleSeed> seeds;
};

// A run the test started, as the checks know it.
struct CscheduleRun
{
    int64_t number = 0;      // the test's own count of the runs it asked for
    int which = -1;          // the kind asked for, as StartRun numbers them
    int activity = 0;        // 0: none whose readings are checked
    double period = 0.0;     // the period asked of the logger, seconds
    double interval = 0.0;   // the store's interval, seconds (a whole number of periods)
    int64_t marksBefore = 0; // the newest mark when it was asked for
    size_t messagesBefore = 0;
    bool stopped = false;    // by the test
    bool dataSeen = false;   // a fast, timing or scope run's, or its end
    std::vector<int64_t> progress; // what its data moves, as it started
};

// The run the logger's side is in, as the emulators ask on the thread that
// reaches the logger: the run asked for last, once the box thread has taken
// a request carrying its number; 0 before (the old run still going, or the
// request still on its way).
class CscheduleRunHook
{
public:
    // number: the test's own; run: the number the threads carry for it.
    void Ask(int64_t number, uint32_t run)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_number = number;
        m_run = run;
    }

    int64_t Now(CxhwBoxes& boxes)
    {
        int64_t number = 0;
        uint32_t run = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            number = m_number;
            run = m_run;
        }
        if (number == 0 || boxes.m_box.GetTakenTag() != run)
            return 0;
        return number;
    }

private:
    std::mutex m_lock;
    int64_t m_number = 0;
    uint32_t m_run = 0;
};

// One seed: the logger, its threads and a document, driven step by step.
class CscheduleWorld
{
public:
    CscheduleWorld(const CscheduleCase& kind, uint32_t seed) : m_seed(seed), m_random(seed), m_logger(kind.make())
    {
    }

    // Whether every step held; what failed and the steps so far otherwise.
    bool Run(std::string& report)
    {
        m_logger->Marks().SetDelay([this] { return m_random.ReplyDelay(); });
        m_logger->Marks().SetRunHook([this] { return m_runHook.Now(m_boxes); });
        m_logger->Attach(m_boxes);
        bool ok = Expect(m_boxes.StartThreads(), "the threads did not start") && NewDocument();
        for (int step = 0; ok && step < kSteps; ++step) {
            Step();
            // A step's own failure (a reading that never came, a logger not
            // found again) counts as much as a check's.
            ok = m_failure.empty() && Check();
        }
        if (ok) {
            Log("stop at the end");
            StopRun();
            ok = Check();
        }
        ok = StopThreads() && ok;
        m_logger->Marks().SetDelay(nullptr);
        m_logger->Marks().SetRunHook(nullptr);
        if (std::getenv("QV_SCHEDULE_SHOW"))
            std::printf("%s", m_steps.str().c_str());
        if (!ok)
            report = "seed " + std::to_string(m_seed) + ": " + m_failure + "\nsteps:\n" + m_steps.str();
        return ok;
    }

private:
    void Log(const std::string& text) { m_steps << "  " << m_watch.Time() << " ms: " << text << "\n"; }

    bool Expect(bool holds, const std::string& failure)
    {
        if (!holds && m_failure.empty())
            m_failure = failure;
        return holds;
    }

    bool Running() const { return m_doc->m_state == DOC_STATE_RUNNING; }

    void StopRun()
    {
        m_run.stopped = true;
        m_doc->Stop();
    }

    void Pause(int ms)
    {
        CzxStopWatch watch;
        m_loop.RunUntil([&] { return watch.Time() >= ms; });
    }

    // A new document, which connects to the logger as the program's does.
    bool NewDocument()
    {
        Log("new document");
        if (m_doc) {
            StopRun();
            m_boxes.RequestIdleOnClose();
        }
        auto doc = std::make_unique<CdocDoc>();
        doc->m_owner = &m_owner;
        m_loop.SetDoc(*doc);
        m_doc = std::move(doc);
        m_run = CscheduleRun();
        m_runMarks.clear();
        m_doc->OnNew();
        // Found, with the sensor of input 0 shown, as a user waits to see it
        // (a smart sensor's definition comes after the logger's identity).
        const int hardware = m_logger->Hardware();
        CdocFieldKey key;
        return Expect(m_loop.RunUntil([&] {
            return m_doc->m_boxInfo.m_info.m_hardware == hardware && m_doc->m_data.m_fields.FindSensor(key, 0);
        }),
                      "the logger was not found with its sensor");
    }

    void Step()
    {
        const int choice = m_random.Below(20);
        if (choice < 1) {
            UnplugAndPlug();
        } else if (!Running()) {
            if (choice < 14)
                StartRun(false);
            else if (choice < 15 && m_doc->m_state == DOC_STATE_READY)
                ListFiles();
            else if (choice < 16)
                NewDocument();
            else
                Log("pause");
        } else if (choice < 6) {
            Log("stop");
            StopRun();
        } else if (choice < 12) {
            StopRun();
            StartRun(true);
        } else if (choice < 16) {
            AwaitReading();
        } else if (choice < 18 && m_doc->m_activity == ACTIVITY_SNAPSHOT) {
            Store();
        } else if (choice < 18 && m_doc->m_activity == ACTIVITY_SCOPE) {
            const int count = m_doc->m_scope.GetTimebaseCount();
            const int index = count > 0 ? m_random.Below(count) : 0;
            Log("time base " + std::to_string(index));
            m_doc->m_scope.SetTimebase(index);
        } else {
            Log("pause");
        }
        Pause(m_random.Below(kLongestPauseMs));
    }

    void StartRun(bool atOnce)
    {
        static const double kPeriods[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0};
        const int kind = m_random.Below(12);
        int which = kind < 3 ? 0 : kind < 7 ? 1 : kind < 9 ? 2 : kind - 6;
        if (which == 5 && !m_logger->HasScope())
            which = 0;
        const double period = kPeriods[m_random.Below(int(std::size(kPeriods)))];
        CxhwSetup& setup = m_doc->m_setup;
        switch (which) {
        case 0: m_doc->SetActivity(ACTIVITY_AUTOLOG); break;
        case 1:
        case 3:
            m_doc->SetActivity(which == 1 ? ACTIVITY_PERIODIC : ACTIVITY_FAST);
            setup.m_setup = which == 1 ? SETUP_LOG_PERIODIC_ADVANCED : SETUP_LOG_FAST_TRIGGER;
            setup.m_readings = 200;
            setup.m_period = which == 1 ? period : period / 100.0;
            break;
        case 2: m_doc->SetActivity(ACTIVITY_SNAPSHOT); break;
        case 4:
            setup.SetLogType(*m_doc, SETUP_LOG_TIMING);
            setup.SetMeasurement(*m_doc, MEASUREMENT_TIME_DIFFERENCE);
            setup.SetBars(*m_doc, 1);
            setup.SetTimingSensor(*m_doc, TIMING_SENSOR_ANY);
            m_doc->SetActivity(ACTIVITY_TIMING);
            break;
        default: m_doc->SetActivity(ACTIVITY_SCOPE); break;
        }
        CscheduleRun run;
        run.number = ++m_runs;
        run.which = which;
        // The threads number each run asked for one more than the last, and
        // the logger may be reached before Start returns.
        const uint32_t numbered = m_boxes.GetRequestedRun() + 1;
        m_runHook.Ask(run.number, numbered);
        run.marksBefore = m_logger->Marks().LastMark();
        run.messagesBefore = m_boxesShown.m_calls.size();
        const int result = m_doc->Start();
        Expect(result != 0 || m_boxes.GetRequestedRun() == numbered,
               "the run was numbered " + std::to_string(m_boxes.GetRequestedRun()) + ", not "
                   + std::to_string(numbered));
        // Only the readings of these runs carry marks to check; a start
        // refused leaves the store of the run before.
        if (result != 0)
            run.which = -1;
        else if (which <= 2 || (which == 3 && m_logger->MarksFast()))
            run.activity = m_doc->m_activity;
        run.period = m_doc->m_data.m_logPeriod;
        run.interval = m_doc->m_data.m_interval;
        run.progress = Progress();
        m_run = run;
        m_runMarks.clear();
        std::ostringstream text;
        text << "start " << kRunNames[which] << (which == 1 ? " at " + std::to_string(period) + " s" : "")
             << (atOnce ? " at once after a stop" : "") << ": result " << result << ", period " << run.period
             << " s, after mark " << run.marksBefore;
        Log(text.str());
    }

    // A store once the run shows a reading, as a user sees one.
    void Store()
    {
        Log("store");
        CdocFieldKey key;
        Expect(m_loop.RunUntil([&] {
            return !Running()
                   || (m_doc->m_data.m_fields.FindSensor(key, 0) && key.m_field->m_current != DOC_NO_VALUE);
        }),
               "the snapshot run showed no reading");
        m_doc->Store();
    }

    // The main loop until the run stores a reading or ends: a running
    // logger gives readings.
    void AwaitReading()
    {
        Log("await a reading");
        const int activity = m_doc->m_activity;
        if (activity != ACTIVITY_AUTOLOG && activity != ACTIVITY_PERIODIC)
            return;
        const int before = m_doc->m_data.m_logNext;
        Expect(m_loop.RunUntil([&] { return !Running() || m_doc->m_data.m_logNext > before; }), "no reading came");
    }

    // The stored-file list, asked for as the fetch dialog asks while the
    // logger is monitored; the request is answered, or found unanswered,
    // within its bound.
    void ListFiles()
    {
        CxutBoxRequest request;
        request.m_code = BOX_REQUEST_LIST_FILES;
        CzxStopWatch watch;
        m_boxes.PostRequest(request);
        const long ms = watch.Time();
        Log("list the stored files: answer " + std::to_string(request.m_answer) + " in " + std::to_string(ms) +
            " ms");
        Expect(request.m_answer >= BOX_ANSWER_DONE, "the file list request came back unanswered");
    }

    void UnplugAndPlug()
    {
        const int away = m_random.Below(kLongestPauseMs);
        Log("unplug for " + std::to_string(away) + " ms");
        m_logger->Unplug();
        Pause(away);
        m_logger->Plug();
        // A logger lost is found again by a new document.
        if (!Running())
            NewDocument();
    }

    // What must hold after every step.
    bool Check() { return CheckAcknowledged() && CheckRunData() && CheckReadings(); }

    // What a run's data moves: the store, the timing events taken (not the
    // running time, which moves without any), the trace's samples.
    std::vector<int64_t> Progress() const
    {
        const CdocTiming& timing = m_doc->m_timing;
        const CdocScope& scope = m_doc->m_scope;
        return {m_doc->m_data.m_logNext, int64_t(timing.m_waitingForStart), int64_t(timing.m_eventTicks),
                scope.m_dataNext, scope.m_logNext};
    }

    // Whether a fast, timing or oscilloscope run has taken data since it
    // started.
    bool HasRunData() const { return Progress() != m_run.progress; }

    // A fast, timing or oscilloscope run takes data (a fast run's are checked
    // as the run's own with the others' readings), or ends with a message,
    // within the bound; unless the test stops it first.
    bool CheckRunData()
    {
        if (m_run.which < 3 || m_run.dataSeen || !m_logger->GivesData(m_run.which))
            return true;
        const std::string name = kRunNames[m_run.which];
        if (Running()) {
            const bool came = m_loop.RunUntil([&] { return !Running() || HasRunData(); });
            if (!Expect(came, "the " + name + " run took no data and gave no message"))
                return false;
        }
        m_run.dataSeen = true;
        if (Running() || HasRunData() || m_run.stopped)
            return true;
        return Expect(m_boxesShown.m_calls.size() > m_run.messagesBefore,
                      "the " + name + " run ended with no data and no message");
    }

    // Every request is acknowledged: the manager reaches the state asked of
    // it, or the run ended because the logger failed.
    bool CheckAcknowledged()
    {
        const bool done = m_loop.RunUntil([&] {
            const int asked = m_boxes.GetState();
            const bool runState = asked >= BOXES_STATE_SAMPLING && asked <= BOXES_STATE_SCOPE;
            return m_boxes.GetAckState() == asked || (runState && !Running());
        });
        std::ostringstream text;
        text << "the manager did not acknowledge state " << m_boxes.GetState() << " (acknowledged "
             << m_boxes.GetAckState() << ")";
        return Expect(done, text.str());
    }

    // Every reading the run stored is a reading the logger gave after the
    // run was asked for, in the order given; a streamed run's come from a
    // start of its own at its period, none lost or repeated.
    bool CheckReadings()
    {
        const CdocData& data = m_doc->m_data;
        if (m_run.activity == 0 || data.m_logNext <= 0)
            return true;
        // A run started while input 0 showed no sensor has nothing to read.
        CdocFieldKey key;
        if (!data.m_fields.FindSensor(key, 0))
            return true;
        const CdocField& field = *key.m_field;
        const int64_t newest = m_logger->Marks().LastMark();
        // Each record is read once, near the one before: marks wrap.
        std::vector<int64_t>& marks = m_runMarks;
        for (int i = int(marks.size()); i < data.m_logNext && i < DOC_MAX_SAMPLES; ++i) {
            const int64_t near = marks.empty() ? newest - 511 : marks.back();
            const int64_t mark = m_reader.MarkOf(field, field.m_samples[i], near);
            std::ostringstream text;
            text << "record " << i << " of " << data.m_logNext << ": value " << field.m_samples[i] << ", mark "
                 << mark << "; the run was asked for after mark " << m_run.marksBefore << ", the newest is "
                 << newest;
            if (!Expect(mark > 0, text.str() + ": not a reading the logger gave")
                || !Expect(mark > m_run.marksBefore, text.str() + ": a reading from before the run")
                || !Expect(marks.empty() || mark >= marks.back(), text.str() + ": older than the record before")
                || !CheckOwn(mark, text.str()))
                return false;
            marks.push_back(mark);
        }
        return CheckStream(marks);
    }

    // The start a streamed reading came after; none for a polled one or
    // one before any start.
    const CemuMarks::Start* StartOf(const std::vector<CemuMarks::Start>& starts, int64_t mark)
    {
        if (m_logger->Marks().PolledRun(mark) >= 0)
            return nullptr;
        const CemuMarks::Start* start = nullptr;
        for (const CemuMarks::Start& s : starts)
            if (s.firstMark <= mark)
                start = &s;
        return start;
    }

    // A reading is the run's own when the host polled for it in the run, or
    // the logger streamed it from a start that reached it in the run.
    bool CheckOwn(int64_t mark, const std::string& text)
    {
        std::ostringstream why;
        why << text << "; this is run " << m_run.number << ": ";
        const int64_t polled = m_logger->Marks().PolledRun(mark);
        if (polled >= 0) {
            why << "a poll made in run " << polled << " (0: before the box began the run asked for last)";
            return Expect(polled == m_run.number, why.str());
        }
        const std::vector<CemuMarks::Start> starts = m_logger->Marks().Starts();
        const CemuMarks::Start* start = StartOf(starts, mark);
        if (start && start->run == m_run.number && start->firstMark > m_run.marksBefore)
            return true;
        why << "its readings come from no start of its own";
        if (start)
            why << " (the logger's start before it, at mark " << start->firstMark << ", reached it in run "
                << start->run << ")";
        return Expect(false, why.str());
    }

    bool CheckStream(const std::vector<int64_t>& marks)
    {
        // The start the first reading came after.
        const std::vector<CemuMarks::Start> starts = m_logger->Marks().Starts();
        const CemuMarks::Start* start = StartOf(starts, marks.front());
        const bool own = start && start->run == m_run.number && start->firstMark > m_run.marksBefore;
        const int asked = m_logger->StartFor(m_run.period);
        std::ostringstream text;
        text << "the run at " << m_run.period << " s, first mark " << marks.front() << ": ";
        // CheckOwn has found the first reading's start to be the run's own.
        if (asked >= 0 && own) {
            text << "the logger was started with " << start->setup;
            if (!Expect(start->setup == asked, text.str() + ", not " + std::to_string(asked)))
                return false;
        }
        // A logger whose readings follow its poll of the device, not a period
        // of its own, notes none.
        if (!own || m_run.activity == ACTIVITY_SNAPSHOT || start->period <= 0.0)
            return true;
        // A whole number of the logger's readings to a stored record.
        const double ratio = m_run.interval / start->period;
        const int64_t spacing = std::llround(ratio);
        if (spacing < 1 || std::fabs(ratio - double(spacing)) > 1e-6)
            return true;
        // The run begins at the logger's first record, however late it came
        // to the host: none repeats, and each step is whole.
        if (!Expect(marks.front() == start->firstMark,
                    text.str() + " (the logger's first record has mark " + std::to_string(start->firstMark) + ")"))
            return false;
        for (size_t i = 1; i < marks.size(); ++i) {
            if (marks[i] - marks[i - 1] == spacing)
                continue;
            std::ostringstream gap;
            gap << "; records " << i - 1 << " and " << i << " have marks " << marks[i - 1] << " and " << marks[i]
                << ", not " << spacing << " apart; the run's marks:";
            for (size_t k = 0; k < marks.size() && k < 40; ++k)
                gap << " " << marks[k];
            return Expect(false, text.str() + gap.str());
        }
        return true;
    }

    // The threads answer the stop within the manager's bounds (else they
    // are ended by force and answer nothing), none let go of.
    bool StopThreads()
    {
        m_boxes.StopThreads();
        const bool answered =
            m_boxes.GetAckState() == zxTHREAD_STOP && m_boxes.m_box.GetAckState() == zxTHREAD_STOP;
        bool ok = Expect(answered, "the threads did not answer the stop");
        return Expect(zxReapThreadsLetGo() == 0, "a thread did not end and was let go of") && ok;
    }

    const uint32_t m_seed;
    CzxStopWatch m_watch;
    CscheduleRandom m_random;
    CscheduleRunHook m_runHook;
    int64_t m_runs = 0;
    std::unique_ptr<qvtest::CtestLogger> m_logger;
    CappOptions m_options;
    qvtest::CtestBoxes m_boxesShown;
    CxhwBoxes m_boxes;
    qvtest::CtestDocOwner m_owner;
    std::unique_ptr<CdocDoc> m_doc;
    qvtest::CtestDocLoop m_loop;
    CscheduleRun m_run;
    std::vector<int64_t> m_runMarks; // of the run's records checked so far
    std::ostringstream m_steps;
    std::string m_failure;
    qvtest::CtestMarkReader m_reader;
};

class Schedule : public testing::TestWithParam<CscheduleCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_res.LoadStrings());
        ASSERT_TRUE(m_db.Load());
    }

    CgumResCore m_res;
    CxhwSenFile m_db;
};

constexpr const char* kOldRun = "found that a stop and start close together ran on the old run";
constexpr const char* kShort = "a short replay of runs started at once after a stop";

const CscheduleCase kLoggers[] = {
    {"Simulated", [] { return std::make_unique<qvtest::CtestSimulatedLogger>(); }, {{1, kOldRun}, {6, kOldRun}}},
    {"SerialUSB", [] { return std::make_unique<qvtest::CtestSerialUSBLogger>(); }, {{5, kOldRun}, {7, kOldRun}}},
    {"XLoggerUSB",
     [] { return std::make_unique<qvtest::CtestXLoggerUSBLogger>(); },
     {{14, kOldRun},
      {2, kOldRun},
      {3531937966u, "found that a superseded run's readings started the new run, and its failure ended the new run"},
      {1615183447u, "found that a snapshot after a short unplug never stored a reading"},
      {2467486265u, "found that a start after a stop the logger never got ran on the old stream"}}},
    {"PacketUSB", [] { return std::make_unique<qvtest::CtestPacketLogger>(); }, {{6, kOldRun}, {11, kOldRun}}},
    {"BluetoothLE",
     [] { return std::make_unique<qvtest::CtestBtleLogger>(); },
     {{3, kShort},
      {7, kShort},
      {2583253962u, "found that after an unplug, a new run's first record was no reading the logger gave"}}},
};

// Seconds of random seeds asked for, shared by the loggers; 0 for the fixed
// seeds.
double ScheduleSeconds()
{
    const char* text = std::getenv("QV_SCHEDULE_SECONDS");
    const double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds / double(std::size(kLoggers)) : 0.0;
}

// Busy threads beside the test while it lives (QV_SCHEDULE_LOAD), as a
// machine under other load.
class CscheduleLoad
{
public:
    CscheduleLoad()
    {
        const char* text = std::getenv("QV_SCHEDULE_LOAD");
        const int n = text ? std::clamp(std::atoi(text), 0, 64) : 0;
        for (int i = 0; i < n; ++i)
            m_threads.emplace_back([this] {
                uint64_t x = 1;
                while (!m_stop.load(std::memory_order_relaxed))
                    for (int k = 0; k < 10000; ++k)
                        x = x * 6364136223846793005u + 1442695040888963407u;
                m_sink.fetch_add(x, std::memory_order_relaxed);
            });
    }
    ~CscheduleLoad()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    CscheduleLoad(const CscheduleLoad&) = delete;
    CscheduleLoad& operator=(const CscheduleLoad&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_sink{0};
    std::vector<std::thread> m_threads;
};

TEST_P(Schedule, InvariantsHoldAfterEveryStep)
{
    const double seconds = ScheduleSeconds();
    const char* only = std::getenv("QV_SCHEDULE_SEED");
    std::random_device device;
    const CscheduleLoad load;
    CzxStopWatch watch;
    int seeds = 0;
    int failed = 0;
    const std::vector<CscheduleSeed>& fixed = GetParam().seeds;
    for (size_t n = 0;; ++n) {
        if (only ? n >= 1 : seconds > 0.0 ? watch.Time() >= seconds * 1000.0 : n >= fixed.size())
            break;
        const uint32_t seed =
            only ? uint32_t(std::strtoul(only, nullptr, 10)) : seconds > 0.0 ? device() : fixed[n].seed;
        std::string report;
        CscheduleWorld world(GetParam(), seed);
        ++seeds;
        if (!world.Run(report)) {
            ++failed;
            const std::string found = only || seconds > 0.0 ? "" : std::string("(kept: ") + fixed[n].found + ")";
            ADD_FAILURE() << GetParam().name << ", " << report << found;
        }
    }
    std::printf("%s: %d seeds, %d failed\n", GetParam().name, seeds, failed);
}

INSTANTIATE_TEST_SUITE_P(Loggers, Schedule, testing::ValuesIn(kLoggers),
                         [](const testing::TestParamInfo<CscheduleCase>& info) { return info.param.name; });

} // namespace
