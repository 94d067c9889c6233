// Test label: threads
// The logger threads under random schedules: a document on a logger whose
// replies come late by random amounts is driven through random sequences of
// what a user does, its own tick taking the readings, and after every step
// what must always hold is checked. Each reading the logger gives carries a
// mark (its number), so every stored value tells which reading it came from.
// A seed replays the same requests and the same delays, though the threads'
// timing still differs from one run to the next. QV_SCHEDULE_SECONDS=N runs
// random seeds for N seconds in all, QV_SCHEDULE_SEED=N that one seed.
#include "core/document/testLiveDoc.h"
#include "emulators/emuMarks.h"
#include "emulators/emuSerialUSB.h"
#include "transport/zxThread.h"
#include "transport/zxUSBSimHost.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace {

constexpr int kSteps = 14;
constexpr uint32_t kFixedSeeds = 6;
// The longest reply delay, below the drivers' shortest read time-out.
constexpr int kSlowestReplyMs = 300;
constexpr int kLongestPauseMs = 400;
// The logger manager's own bound for the stop at exit, and a margin.
constexpr long kStopBoundMs = 5000 + 2000;

// One seed's random choices: the requests from one generator, the loggers'
// delays from another, so that the delays a seed gives do not depend on
// how many requests the threads' timing let through.
class CscheduleRandom
{
public:
    explicit CscheduleRandom(uint32_t seed) : m_requests(seed), m_delays(seed ^ 0x9E3779B9u) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_requests); }

    // Most replies go at once; some come late.
    int ReplyDelay()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (std::uniform_int_distribution<int>(0, 9)(m_delays) < 7)
            return 0;
        return std::uniform_int_distribution<int>(0, kSlowestReplyMs)(m_delays);
    }

private:
    std::mt19937 m_requests;
    std::mutex m_lock;
    std::mt19937 m_delays;
};

// A logger of the table: where it is, how its readings carry their marks.
class CscheduleLogger
{
public:
    virtual ~CscheduleLogger() = default;
    // Made ready for the threads about to start.
    virtual void Attach(CxhwBoxes& boxes) = 0;
    virtual int Hardware() const = 0;
    CemuMarks& Marks() { return *m_marks; }
    // The mark input 0's raw reading carries, the newest mark given; -1 none.
    virtual int64_t MarkOf(int raw, int64_t newest) const = 0;

protected:
    // The newest mark whose low bits (of the given count) are these.
    static int64_t Newest(int64_t low, int bits, int64_t newest)
    {
        const int64_t span = int64_t(1) << bits;
        int64_t mark = newest - ((newest - low) % span + span) % span;
        return mark >= 1 ? mark : -1;
    }

    CemuMarks* m_marks = nullptr;
};

// The program's own simulated logger; its read hook marks input 0.
class CsimulatedLogger : public CscheduleLogger
{
public:
    CsimulatedLogger() { m_marks = &m_own; }
    ~CsimulatedLogger() override
    {
        xhwSimulatedSetReadHook(nullptr);
        xhwSimulatedSetLinkBroken(false);
    }

    void Attach(CxhwBoxes& boxes) override
    {
        boxes.SetSimulated(true);
        xhwSimulatedSetReadHook([this](int values[6]) {
            values[0] = int(m_own.NextMark() & 0xFFFF);
            m_own.Delay();
        });
    }
    int Hardware() const override { return BOX_TYPE_SIMULATED; }
    int64_t MarkOf(int raw, int64_t newest) const override
    {
        return raw >= 0 && raw <= 0xFFFF ? Newest(raw, 16, newest) : -1;
    }

private:
    CemuMarks m_own;
};

// A serial-family logger (box type 8) on the simulated USB bus.
class CserialLogger : public CscheduleLogger
{
public:
    CserialLogger() { m_marks = &m_emu->Marks(); }

    void Attach(CxhwBoxes&) override
    {
        m_emu->With([](CemuSerialLogger& l) {
            l.Config().boxType = 8;
            l.Identity().id = 40;
            l.Identity().version = "1.02";
            l.Identity().switchReply = 1; // no output accessory
            l.Identity().sensorCode[0] = 2;
            l.Identity().sensorType[0] = 2;
        });
        m_host.Add(m_emu);
    }
    int Hardware() const override { return 8; }
    int64_t MarkOf(int raw, int64_t newest) const override
    {
        const int64_t low = ((raw >> 8) & 0xFF) * 4 + ((raw >> 6) & 3);
        return CemuSerialLogger::MarkedRaw(low) == raw ? Newest(low, 10, newest) : -1;
    }

private:
    CzxUSBSimHost m_host;
    CzxUSBHostScope m_scope{m_host};
    std::shared_ptr<CemuSerialUSB> m_emu = std::make_shared<CemuSerialUSB>();
};

struct CscheduleCase
{
    const char* name;
    std::function<std::unique_ptr<CscheduleLogger>()> make;
};

// A run the test started, as the checks know it.
struct CscheduleRun
{
    int activity = 0;
    double period = 0.0;
    int64_t marksBefore = 0; // the newest mark when it was asked for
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
        m_logger->Attach(m_boxes);
        m_doc->m_owner = &m_owner;
        bool ok = m_boxes.StartThreads();
        if (!ok)
            m_failure = "the threads did not start";
        if (ok) {
            m_doc->OnNew();
            const int hardware = m_logger->Hardware();
            ok = Expect(m_loop.RunUntil([&] { return m_doc->m_boxInfo.m_info.m_hardware == hardware; }),
                        "the logger was not found");
        }
        for (int step = 0; ok && step < kSteps; ++step) {
            Step();
            ok = Check();
        }
        if (ok) {
            m_doc->Stop();
            Log("stop at the end");
            ok = Check();
        }
        ok = StopThreads() && ok;
        m_logger->Marks().SetDelay(nullptr);
        if (!ok)
            report = "seed " + std::to_string(m_seed) + ": " + m_failure + "\nsteps:\n" + m_steps.str();
        return ok;
    }

private:
    void Log(const std::string& text) { m_steps << "  " << text << "\n"; }

    bool Expect(bool holds, const std::string& failure)
    {
        if (!holds && m_failure.empty())
            m_failure = failure;
        return holds;
    }

    bool Running() const { return m_doc->m_state == DOC_STATE_RUNNING; }

    void Pause(int ms)
    {
        CzxStopWatch watch;
        m_loop.RunUntil([&] { return watch.Time() >= ms; });
    }

    void Step()
    {
        const int choice = m_random.Below(10);
        if (!Running()) {
            if (choice < 7)
                StartRun();
            else
                Log("pause");
        } else if (choice < 3) {
            m_doc->Stop();
            Log("stop");
        } else if (choice < 6) {
            m_doc->Stop();
            StartRun();
            m_steps << "    (at once after a stop)\n";
        } else if (choice < 8) {
            AwaitReading();
        } else if (m_doc->m_activity == ACTIVITY_SNAPSHOT) {
            Store();
        } else {
            Log("pause");
        }
        Pause(m_random.Below(kLongestPauseMs));
    }

    void StartRun()
    {
        static const double kPeriods[] = {0.05, 0.1, 0.2, 0.5, 1.0, 2.0};
        const int activity = m_random.Below(3);
        const double period = kPeriods[m_random.Below(int(std::size(kPeriods)))];
        CscheduleRun run;
        run.marksBefore = m_logger->Marks().LastMark();
        std::string what;
        switch (activity) {
        case 0:
            m_doc->SetActivity(ACTIVITY_AUTOLOG);
            what = "AutoLog";
            break;
        case 1:
            m_doc->SetActivity(ACTIVITY_PERIODIC);
            m_doc->m_setup.m_setup = SETUP_LOG_PERIODIC_ADVANCED;
            m_doc->m_setup.m_readings = 200;
            m_doc->m_setup.m_period = period;
            what = "periodic";
            break;
        default:
            m_doc->SetActivity(ACTIVITY_SNAPSHOT);
            what = "snapshot";
            break;
        }
        const int result = m_doc->Start();
        run.activity = m_doc->m_activity;
        run.period = m_doc->m_data.m_logPeriod;
        m_run = run;
        std::ostringstream text;
        text << "start " << what << " at " << run.period << " s: result " << result;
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
        const int before = m_doc->m_data.m_records;
        const bool snapshot = m_doc->m_activity == ACTIVITY_SNAPSHOT;
        Log("await a reading");
        if (snapshot)
            return;
        Expect(m_loop.RunUntil([&] { return !Running() || m_doc->m_data.m_records > before; }),
               "no reading came");
    }

    // What must hold after every step.
    bool Check()
    {
        return CheckAcknowledged() && CheckReadings();
    }

    // Every request is acknowledged: the manager reaches the state asked of
    // it, or the run ended because the logger failed.
    bool CheckAcknowledged()
    {
        const bool done = m_loop.RunUntil([&] {
            const int asked = m_boxes.GetState();
            return m_boxes.GetAckState() == asked || (asked == BOXES_STATE_SAMPLING && !Running());
        });
        std::ostringstream text;
        text << "the manager did not acknowledge state " << m_boxes.GetState() << " (acknowledged "
             << m_boxes.GetAckState() << ")";
        return Expect(done, text.str());
    }

    // Every reading the run stored is a reading the logger gave after the
    // run was asked for, in the order given.
    bool CheckReadings()
    {
        const CdocData& data = m_doc->m_data;
        if (m_run.activity == 0 || data.m_logNext <= 0)
            return true;
        CdocFieldKey key;
        if (!Expect(data.m_fields.FindSensor(key, 0), "no channel of input 0"))
            return false;
        const CdocField& field = *key.m_field;
        const int64_t newest = m_logger->Marks().LastMark();
        int64_t previous = 0;
        for (int i = 0; i < data.m_logNext && i < DOC_MAX_SAMPLES; ++i) {
            const int64_t mark = MarkOf(field, field.m_samples[i], newest);
            std::ostringstream text;
            text << "record " << i << " of " << data.m_logNext << ": value " << field.m_samples[i] << ", mark "
                 << mark << "; the run was asked for after mark " << m_run.marksBefore << ", the newest is "
                 << newest;
            if (!Expect(mark > 0, text.str() + ": not a reading the logger gave"))
                return false;
            if (!Expect(mark > m_run.marksBefore, text.str() + ": a reading from before the run"))
                return false;
            if (!Expect(mark >= previous, text.str() + ": older than the record before"))
                return false;
            previous = mark;
        }
        return true;
    }

    // The mark of a stored value through the channel's conversion; -1 none.
    int64_t MarkOf(const CdocField& field, float value, int64_t newest)
    {
        std::map<float, int>& raws = RawsOf(field);
        const auto at = raws.find(value);
        if (at == raws.end() || at->second < 0)
            return -1;
        return m_logger->MarkOf(at->second, newest);
    }

    // Stored value to raw reading, for the channel's conversion as it is now
    // (-1 where two raw readings give the same value).
    std::map<float, int>& RawsOf(const CdocField& field)
    {
        const CxhwSensor& sensor = field.m_fieldSensor;
        std::ostringstream key;
        key << sensor.m_calib.m_index << " " << sensor.m_calType << " " << field.m_gain << " " << field.m_offset;
        std::map<float, int>& raws = m_raws[key.str()];
        if (raws.empty()) {
            for (int raw = 0; raw <= 0xFFFF; ++raw) {
                const float v = sensor.Convert(raw) * field.m_gain + field.m_offset;
                const auto [at, added] = raws.emplace(v, raw);
                if (!added)
                    at->second = -1;
            }
        }
        return raws;
    }

    // The threads end within the manager's bound, none let go of.
    bool StopThreads()
    {
        CzxStopWatch watch;
        m_boxes.StopThreads();
        const long ms = watch.Time();
        bool ok = Expect(ms <= kStopBoundMs, "the threads' stop took " + std::to_string(ms) + " ms");
        return Expect(zxReapThreadsLetGo() == 0, "a thread did not end and was let go of") && ok;
    }

    const uint32_t m_seed;
    CscheduleRandom m_random;
    std::unique_ptr<CscheduleLogger> m_logger;
    CappOptions m_options;
    qvtest::CtestBoxes m_boxesShown;
    CxhwBoxes m_boxes;
    qvtest::CtestDocOwner m_owner;
    std::unique_ptr<CdocDoc> m_doc = std::make_unique<CdocDoc>();
    qvtest::CtestDocLoop m_loop{*m_doc};
    CscheduleRun m_run;
    std::ostringstream m_steps;
    std::string m_failure;
    std::map<std::string, std::map<float, int>> m_raws;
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

const CscheduleCase kLoggers[] = {
    {"Simulated", [] { return std::make_unique<CsimulatedLogger>(); }},
    {"SerialUSB", [] { return std::make_unique<CserialLogger>(); }},
};

// Seconds of random seeds asked for, shared by the loggers; 0 for the fixed
// seeds.
double ScheduleSeconds()
{
    const char* text = std::getenv("QV_SCHEDULE_SECONDS");
    const double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds / double(std::size(kLoggers)) : 0.0;
}

} // namespace

TEST_P(Schedule, InvariantsHoldAfterEveryStep)
{
    const double seconds = ScheduleSeconds();
    const char* only = std::getenv("QV_SCHEDULE_SEED");
    std::random_device device;
    CzxStopWatch watch;
    int seeds = 0;
    int failed = 0;
    for (uint32_t n = 1;; ++n) {
        if (only ? n > 1 : seconds > 0.0 ? watch.Time() >= seconds * 1000.0 : n > kFixedSeeds)
            break;
        const uint32_t seed = only ? uint32_t(std::strtoul(only, nullptr, 10)) : seconds > 0.0 ? device() : n;
        std::string report;
        CscheduleWorld world(GetParam(), seed);
        ++seeds;
        if (!world.Run(report)) {
            ++failed;
            ADD_FAILURE() << GetParam().name << ", " << report;
        }
    }
    std::printf("%s: %d seeds, %d failed\n", GetParam().name, seeds, failed);
}

INSTANTIATE_TEST_SUITE_P(Loggers, Schedule, testing::ValuesIn(kLoggers),
                         [](const testing::TestParamInfo<CscheduleCase>& info) { return info.param.name; });
