// Test label: threads
#include "common/gumResCore.h"
#include "core/document/testLoggers.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/sensors/xhwSenFile.h"
#include "emulators/emuPktUSBDevice.h"
#include "emulators/emuSerialUSB.h"
#include "support/testTimeOuts.h"
#include "support/testWait.h"
#include "transport/zxUSBSimHost.h"
#include "support/testBoxRun.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>
#include <wx/utils.h>

namespace {

// A state the threads are to reach is waited for as long as any wait of the
// tests.
constexpr float kWaitSeconds = qvtest::kWaitBoundMs / 1000.0f;

// Processor time of the calling thread, in milliseconds.
long ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The simulated logger's link broken while this lives.
struct CbrokenSimulatedLink
{
    CbrokenSimulatedLink() { xhwSimulatedSetLinkBroken(true); }
    ~CbrokenSimulatedLink() { xhwSimulatedSetLinkBroken(false); }
};

// The manager's threads started on the simulated logger, until it is
// monitored.
bool MonitorSimulated(CxhwBoxes& boxes)
{
    boxes.SetSimulated(true);
    if (!boxes.StartThreads())
        return false;
    boxes.Connect();
    return qvtest::WaitUntil([&] { return boxes.m_box.GetAckState() == BOX_STATE_MONITOR; });
}

// What a hanging logger and its test share.
struct Hang
{
    std::atomic<bool> armed{false};
    std::atomic<bool> hanging{false};
    std::atomic<bool> released{false};
};

// A logger on the simulated USB bus whose writes, once armed, hang as a
// driver call that neither returns nor can be cancelled, until released.
template <class Logger>
class Hanging : public Logger
{
public:
    template <class... Args>
    explicit Hanging(std::shared_ptr<Hang> hang, Args... args) : Logger(args...), m_hang(std::move(hang))
    {
    }

protected:
    void OnWrite(const std::vector<uint8_t>& report) override
    {
        if (m_hang->armed && !m_hang->released) {
            pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
            m_hang->hanging = true;
            while (!m_hang->released)
                wxMilliSleep(1);
        }
        Logger::OnWrite(report);
    }

private:
    std::shared_ptr<Hang> m_hang;
};

struct ReleaseAndWait
{
    std::shared_ptr<Hang> hang;
    ~ReleaseAndWait()
    {
        hang->released = true;
        qvtest::WaitUntil([] { return zxReapThreadsLetGo() == 0; });
    }
};

} // namespace

TEST(LoggerManager, StartsTwoIdleThreadsOnceAndStopsThem)
{
    CxhwBoxes boxes;
    EXPECT_TRUE(boxes.StopThreads()); // never started: nothing to do
    ASSERT_TRUE(boxes.StartThreads());
    EXPECT_TRUE(boxes.HasThread());
    EXPECT_TRUE(boxes.m_box.HasThread());
    EXPECT_TRUE(boxes.StartThreads()); // already running: starts nothing
    EXPECT_TRUE(boxes.WaitAckState(zxTHREAD_IDLE, kWaitSeconds));
    EXPECT_TRUE(boxes.StopThreads());
    EXPECT_FALSE(boxes.HasThread());
    EXPECT_FALSE(boxes.m_box.HasThread());
    EXPECT_FALSE(boxes.ThreadsStarted());
}

TEST(LoggerManager, ThreadsAcknowledgeLoggerStates)
{
    CxhwBoxes boxes;
    ASSERT_TRUE(boxes.StartThreads());
    boxes.SetState(BOXES_STATE_IDLE);
    EXPECT_TRUE(boxes.WaitAckState(BOXES_STATE_IDLE, kWaitSeconds));
    boxes.SetState(BOXES_STATE_RESET);
    EXPECT_TRUE(boxes.WaitAckState(BOXES_STATE_RESET, kWaitSeconds));
    EXPECT_TRUE(boxes.StopThreads());
}

TEST(LoggerManager, StartsAndStopsTwice)
{
    CxhwBoxes boxes;
    boxes.SetSimulated(true);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(boxes.StartThreads()) << round;
        boxes.Connect();
        EXPECT_TRUE(boxes.m_box.WaitAckState(BOX_STATE_MONITOR, kWaitSeconds)) << round;
        boxes.SetState(BOXES_STATE_SAMPLING);
        EXPECT_TRUE(boxes.WaitAckState(BOXES_STATE_SAMPLING, kWaitSeconds));
        EXPECT_TRUE(boxes.StopThreads());
        EXPECT_FALSE(boxes.HasThread());
        EXPECT_FALSE(boxes.m_box.HasThread());
        EXPECT_EQ(boxes.GetAckState(), zxTHREAD_STOP);
    }
    EXPECT_TRUE(boxes.StopThreads());
}

// On a Bluetooth RFCOMM link the threads are asked to end first, serving the
// link meanwhile; once both are gone nothing more is waited for (how soon
// the stop comes back is measured by qv_link_bench).
TEST(LoggerManager, StopOnRfcommEndsAsSoonAsTheThreadsAreGone)
{
    CxhwBoxes boxes;
    boxes.m_box.m_linkKind = BOX_LINK_RFCOMM;
    ASSERT_TRUE(boxes.StartThreads());
    EXPECT_TRUE(boxes.StopThreads());
    EXPECT_FALSE(boxes.HasThread());
    EXPECT_FALSE(boxes.m_box.HasThread());
    EXPECT_FALSE(boxes.ThreadsStarted());
}

TEST(LoggerManager, RunRequestsEmptyTheQueuesFirst)
{
    CxhwBoxes boxes;
    const int five[5] = {1, 2, 3, 4, 5};
    const float row[6] = {1, 2, 3, 4, 5, 6};
    const CxutTimerEvent event{10, 1};
    struct Start
    {
        const char* name;
        std::function<void()> call;
        int state;
    } starts[] = {
        {"sampling", [&] { boxes.StartSampling(0.05); }, BOXES_STATE_SAMPLING},
        {"flagged", [&] { boxes.StartSamplingFlagged(0.2); }, BOXES_STATE_SAMPLING},
        {"setup", [&] { boxes.StartSetupLogging(1.0); }, BOXES_STATE_SETUP_LOGGING},
        {"scope", [&] { boxes.StartScope(2); }, BOXES_STATE_SCOPE},
        {"timing", [&] { boxes.StartTiming(); }, BOXES_STATE_TIMING},
        {"fetch", [&] { boxes.StartFetch(); }, BOXES_STATE_FETCH},
    };
    for (const Start& s : starts) {
        boxes.m_box.OpenQueuesForRun(); // the run before, started
        boxes.m_box.PutSamples(five, 5);
        boxes.m_box.PutStoredData(row, 6);
        boxes.m_box.PutTiming({0, 1}, &event, 1);
        int taken[6] = {};
        EXPECT_FALSE(boxes.GetSamples(taken, 6)) << s.name; // five wait: no whole reading
        EXPECT_EQ(boxes.GetSampleCount(), 5) << s.name;
        s.call();
        EXPECT_EQ(boxes.GetState(), s.state) << s.name;
        EXPECT_EQ(boxes.GetSampleCount(), 0) << s.name;
        float rowOut[6];
        EXPECT_FALSE(boxes.GetStoredData(rowOut, 1)) << s.name;
        CxutTimerStatus status;
        CxutTimerEvent events[2];
        EXPECT_EQ(boxes.GetTimingEvents(status, events, 2), 0) << s.name;
        // What the old run still sends before the box thread starts the new
        // one is dropped; the new run's readings are kept.
        boxes.m_box.PutSamples(five, 5);
        boxes.m_box.PutStoredData(row, 6);
        boxes.m_box.PutTiming({0, 1}, &event, 1);
        EXPECT_EQ(boxes.GetSampleCount(), 0) << s.name;
        EXPECT_FALSE(boxes.GetStoredData(rowOut, 1)) << s.name;
        EXPECT_EQ(boxes.GetTimingEvents(status, events, 2), 0) << s.name;
        qvtest::BeginBoxRun(boxes);
        boxes.m_box.PutSamples(five, 5);
        EXPECT_EQ(boxes.GetSampleCount(), 5) << s.name;
    }
    EXPECT_DOUBLE_EQ(boxes.GetSamplePeriod(), 1.0);
    EXPECT_FALSE(boxes.IsSlowPolling());
    EXPECT_EQ(boxes.GetScopeSetting(), 2);
    // The oscilloscope start asks for a fresh capture as well: the box
    // thread, perhaps still in its scope loop, empties the queue again.
    EXPECT_TRUE(boxes.IsScopePending());
    boxes.StartSamplingFlagged(0.2);
    EXPECT_TRUE(boxes.IsSlowPolling());
    EXPECT_DOUBLE_EQ(boxes.GetSamplePeriod(), 0.2);
    boxes.StartSearch();
    EXPECT_EQ(boxes.GetState(), BOXES_STATE_SEARCH);
    boxes.RequestIdleOnClose();
    EXPECT_EQ(boxes.GetState(), BOXES_STATE_IDLE);
}

// The box thread may still be starting a run when the next is asked for: that
// start opens no queue, and nothing of the old run, from the box thread or
// the host clock, reaches the new one; once the box thread takes the new run,
// its readings are kept.
TEST(LoggerManager, ASupersededRunNeitherOpensTheQueuesNorFillsThem)
{
    CxhwBoxes boxes;
    CxhwBox& box = boxes.m_box;
    const int reading[6] = {1, 2, 3, 4, 5, 6};
    const float row[6] = {1, 2, 3, 4, 5, 6};
    const CxutTimerEvent event{10, 1};
    boxes.StartSamplingFlagged(0.05);
    const uint32_t old = boxes.GetRequestedRun();
    box.SetThreadRun(old); // the box thread took it and is starting it
    boxes.StartSampling(0.1);
    EXPECT_NE(boxes.GetRequestedRun(), old);
    EXPECT_FALSE(box.OpenQueuesForRun());
    box.PutSamples(reading, 6);
    box.PushHostSampleFor(old, 2, false);
    box.PutStoredData(row, 6);
    box.PutTiming({0, 1}, &event, 1);
    EXPECT_EQ(boxes.GetSampleCount(), 0);
    float rowOut[6];
    EXPECT_FALSE(boxes.GetStoredData(rowOut, 1));
    CxutTimerStatus status;
    CxutTimerEvent events[2];
    EXPECT_EQ(boxes.GetTimingEvents(status, events, 2), 0);

    box.SetThreadRun(boxes.GetRequestedRun());
    EXPECT_TRUE(box.OpenQueuesForRun());
    box.PutSamples(reading, 6);
    box.PushHostSampleFor(boxes.GetRequestedRun(), 1, false);
    box.PutTiming({0, 1}, &event, 1);
    EXPECT_EQ(boxes.GetSampleCount(), 12);
    EXPECT_EQ(boxes.GetTimingEvents(status, events, 2), 1);
}

TEST(LoggerManager, ConnectWaitsBrieflyForTheManager)
{
    CxhwBoxes boxes;
    CzxStopWatch watch;
    EXPECT_TRUE(boxes.Connect()); // no thread: gives up after 0.1 s
    EXPECT_GE(watch.Time(), 100);
    ASSERT_TRUE(boxes.StartThreads());
    boxes.Connect();
    EXPECT_EQ(boxes.GetState(), BOXES_STATE_CONNECT);
    EXPECT_TRUE(boxes.WaitAckState(BOXES_STATE_CONNECT, kWaitSeconds));
    boxes.StopThreads();
}

// With no logger on any link, a connect counts as answered once every link
// has been tried, so that a start waiting for the logger's sensors does not
// wait out its whole bound. Those rounds answer that request alone: a later
// connect, once a logger has come, waits for the logger's own answer rather
// than take the empty description.
TEST(LoggerManager, AConnectIsAnsweredOnceEveryLinkHasBeenTriedInVain)
{
    CxhwBoxes boxes;
    ASSERT_TRUE(boxes.StartThreads());
    boxes.Connect();
    EXPECT_TRUE(qvtest::WaitUntil([&] { return boxes.IsConnectAnswered(); }));
    CxutBoxPublicInfo info;
    boxes.GetPublicInfo(info);
    EXPECT_EQ(info.m_info.m_hardware, BOX_TYPE_NONE);

    // The link let go, as an opened file lets it go; then a logger comes,
    // holding back its answer.
    boxes.RequestIdle();
    ASSERT_TRUE(boxes.WaitAckState(BOXES_STATE_IDLE, kWaitSeconds));
    boxes.SetSimulated(true);
    qvtest::CheldSimulatedLogger slow;
    boxes.Connect();
    ASSERT_TRUE(qvtest::WaitUntil([&] { return slow.IsAsked() && boxes.GetAckState() == BOXES_STATE_CONNECT; }));
    EXPECT_FALSE(boxes.IsConnectAnswered());
    slow.Release();
    EXPECT_TRUE(qvtest::WaitUntil([&] { return boxes.IsConnectAnswered(); }));
    boxes.GetPublicInfo(info);
    EXPECT_EQ(info.m_info.m_hardware, BOX_TYPE_SIMULATED);
    boxes.StopThreads();
}

// A logger that stops answering on its link is sought afresh: once every
// link has been tried in vain the connect is answered, and the link it was
// lost from, open again, tells that it may still be there; a logger then
// being identified there leaves the connect unanswered until it has
// answered, whatever rounds went before.
TEST(LoggerManager, ALoggerLostIsSoughtAfresh)
{
    CxhwBoxes boxes;
    ASSERT_TRUE(MonitorSimulated(boxes));
    EXPECT_TRUE(boxes.IsConnectAnswered());
    EXPECT_FALSE(boxes.IsLostLoggerLinkThere());

    struct Mended
    {
        ~Mended() { xhwSimulatedSetLinkBroken(false); }
    } mended;
    xhwSimulatedSetLinkBroken(true);
    EXPECT_TRUE(qvtest::WaitUntil([&] { return boxes.IsLostLoggerLinkThere() && boxes.IsConnectAnswered(); }));
    CxutBoxPublicInfo info;
    boxes.GetPublicInfo(info);
    EXPECT_EQ(info.m_info.m_hardware, BOX_TYPE_NONE);

    {
        qvtest::CheldSimulatedLogger slow;
        xhwSimulatedSetLinkBroken(false);
        ASSERT_TRUE(qvtest::WaitUntil(
            [&] { return slow.IsAsked() && boxes.m_box.GetAckState() == BOX_STATE_CONNECT; }));
        EXPECT_FALSE(boxes.IsConnectAnswered()) << "being identified";
        EXPECT_TRUE(boxes.IsLoggerUnanswered());
    }
    EXPECT_TRUE(qvtest::WaitUntil([&] { return boxes.m_box.GetAckState() == BOX_STATE_MONITOR; }));
    EXPECT_TRUE(boxes.IsConnectAnswered());
    EXPECT_TRUE(qvtest::WaitUntil([&] { return !boxes.IsLostLoggerLinkThere(); }));
    boxes.StopThreads();
}

// A logger lost while monitored is told to the manager before its empty
// description goes out: whoever sees the logger gone also sees it sought
// afresh, and waits for that rather than take no sensors as its answer.
TEST(LoggerManager, ALostLoggerIsSoughtBeforeItsEmptyDescriptionGoesOut)
{
    // The description published as the box tells the manager it gave up.
    struct Watched : CxhwBoxes
    {
        void OnBoxAcknowledged() override
        {
            if (m_armed && m_box.GetAckState() == BOX_STATE_READY && !m_seen) {
                CxutBoxPublicInfo info;
                m_box.GetPublicInfo(info);
                m_hardware = info.m_info.m_hardware;
                m_seen = true;
            }
            CxhwBoxes::OnBoxAcknowledged();
        }
        std::atomic<bool> m_armed{false};
        std::atomic<bool> m_seen{false};
        std::atomic<int> m_hardware{BOX_TYPE_NONE};
    } boxes;
    ASSERT_TRUE(MonitorSimulated(boxes));
    boxes.m_armed = true;
    const CbrokenSimulatedLink broken;
    ASSERT_TRUE(qvtest::WaitUntil([&] { return boxes.m_seen.load(); }));
    EXPECT_EQ(boxes.m_hardware, BOX_TYPE_SIMULATED) << "the empty description went out first";
    ASSERT_TRUE(qvtest::WaitUntil([&] { return boxes.IsConnectAnswered(); }));
    CxutBoxPublicInfo info;
    boxes.GetPublicInfo(info);
    EXPECT_EQ(info.m_info.m_hardware, BOX_TYPE_NONE);
    boxes.StopThreads();
}

// A logger lost while the links are being tried is sought by a whole round
// begun after its loss, not by what is left of the round under way: the
// connect is unanswered as the first try after the loss fails, and answered
// once the round after it has ended.
TEST(LoggerManager, ALostLoggerIsSoughtByAWholeRoundAfterItsLoss)
{
    // Whether the connect counted as answered as the box gave up each try,
    // from the loss on.
    struct Watched : CxhwBoxes
    {
        void OnBoxAcknowledged() override
        {
            if (m_armed && m_box.GetAckState() == BOX_STATE_READY) {
                std::lock_guard<std::mutex> lock(m_lock);
                m_answered.push_back(IsSoughtAnswered(GetAnswerBase()));
            }
            CxhwBoxes::OnBoxAcknowledged();
        }
        std::vector<bool> Answered()
        {
            std::lock_guard<std::mutex> lock(m_lock);
            return m_answered;
        }
        std::atomic<bool> m_armed{false};
        std::mutex m_lock;
        std::vector<bool> m_answered;
    } boxes;
    ASSERT_TRUE(MonitorSimulated(boxes));
    boxes.m_armed = true;
    const CbrokenSimulatedLink broken;
    // The loss, the first try after it, and the try after that round.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return boxes.Answered().size() >= 3; }));
    boxes.m_armed = false;
    const std::vector<bool> answered = boxes.Answered();
    EXPECT_FALSE(answered[0]) << "answered as the logger was lost";
    EXPECT_FALSE(answered[1]) << "answered by the round under way at the loss";
    EXPECT_TRUE(answered[2]);
    EXPECT_TRUE(qvtest::WaitUntil([&] { return boxes.IsConnectAnswered(); }));
    boxes.StopThreads();
}

// Nobody serves the request: after 2 s the caller reads failed, and the
// request is taken back so that it is not carried out later.
TEST(LoggerManager, UnansweredRequestIsWithdrawn)
{
    CxhwBoxes boxes;
    CxutBoxRequest request;
    request.m_code = BOX_REQUEST_SET_NAME;
    request.m_text = "Group 2";
    CzxStopWatch watch;
    boxes.PostRequest(request);
    EXPECT_GE(watch.Time(), 2000);
    EXPECT_EQ(request.m_answer, BOX_ANSWER_FAILED);
    CxutBoxRequest late;
    EXPECT_FALSE(boxes.m_box.BeginRequest(late));
}

// Waiting for an answer sleeps between polls: the 2 s go by without keeping a
// processor busy.
TEST(LoggerManager, WaitingForAnAnswerSleeps)
{
    CxhwBoxes boxes;
    CxutBoxRequest request;
    request.m_code = BOX_REQUEST_SET_CLOCK;
    CzxStopWatch watch;
    const long cpuBefore = ThreadCpuMs();
    boxes.PostRequest(request);
    const long cpu = ThreadCpuMs() - cpuBefore;
    EXPECT_GE(watch.Time(), 2000);
    EXPECT_EQ(request.m_answer, BOX_ANSWER_FAILED);
    EXPECT_LT(cpu, 1000);
}

// The box thread took the request but answers after the caller gave up: the
// caller reads failed, the answer stays in the slot, the next post replaces it.
TEST(LoggerManager, LateAnswerStaysInTheSlot)
{
    CxhwBoxes boxes;
    std::atomic<bool> posted{false};
    std::thread server([&] {
        CxutBoxRequest taken;
        qvtest::WaitUntil([&] { return boxes.m_box.BeginRequest(taken); });
        qvtest::WaitUntil([&] { return posted.load(); });
        taken.m_answer = BOX_ANSWER_DONE;
        boxes.m_box.EndRequest(taken);
    });
    CxutBoxRequest request;
    request.m_code = BOX_REQUEST_SET_CLOCK;
    boxes.PostRequest(request);
    posted = true;
    server.join();
    EXPECT_EQ(request.m_answer, BOX_ANSWER_FAILED);
    CxutBoxRequest slot;
    boxes.m_box.GetRequest(slot);
    EXPECT_EQ(slot.m_code, BOX_REQUEST_NONE);
    EXPECT_EQ(slot.m_answer, BOX_ANSWER_DONE);

    CxutBoxRequest next;
    next.m_code = BOX_REQUEST_LIST_FILES;
    boxes.m_box.SetRequest(next);
    boxes.m_box.GetRequest(slot);
    EXPECT_EQ(slot.m_code, BOX_REQUEST_LIST_FILES);
    EXPECT_EQ(slot.m_answer, BOX_ANSWER_PENDING);
}

TEST(LoggerManager, PostedRequestsGetTheDriverAnswer)
{
    CxhwBoxes boxes;
    boxes.m_box.m_info.m_hardware = BOX_TYPE_SIMULATED; // written before the server starts
    std::atomic<bool> done{false};
    std::thread server([&] {
        while (!done) {
            CxutBoxRequest pending;
            boxes.m_box.GetRequest(pending);
            if (pending.m_code == BOX_REQUEST_SET_NAME)
                boxes.m_box.ServeNameRequest();
            else if (pending.m_code == BOX_REQUEST_SET_CLOCK)
                boxes.m_box.ServeClockRequest();
            wxMilliSleep(1);
        }
    });
    CxutBoxRequest request;
    request.m_code = BOX_REQUEST_SET_CLOCK;
    request.m_answer = BOX_ANSWER_FAILED; // left over from an earlier use
    boxes.PostRequest(request);
    EXPECT_EQ(request.m_code, BOX_REQUEST_NONE);
    EXPECT_EQ(request.m_answer, BOX_ANSWER_UNSUPPORTED); // no clock on this logger
    EXPECT_NE(request.m_time, CxutBoxRequest::kNoTime);

    request = CxutBoxRequest();
    request.m_code = BOX_REQUEST_SET_NAME;
    request.m_text = wxString::FromUTF8("Gr\xc3\xbcn");
    boxes.PostRequest(request);
    EXPECT_EQ(request.m_answer, BOX_ANSWER_UNSUPPORTED);
    done = true;
    server.join();
}

// The document hands its Activity to the manager; the box thread reads the
// box's copy and never the document.
TEST(LoggerManager, ActivityIsHandedOverUnderTheLocks)
{
    CxhwBoxes boxes;
    ASSERT_TRUE(boxes.StartThreads());
    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    std::thread driver([&] {
        while (!done) {
            const int activity = boxes.m_box.GetActivity();
            if (activity == 4)
                seen = activity;
        }
    });
    for (int i = 0; i < 200; ++i)
        boxes.SetActivity(1 + i % 6);
    boxes.SetActivity(4);
    qvtest::WaitUntil([&] { return seen == 4; });
    done = true;
    driver.join();
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(boxes.m_box.GetActivity(), 4);
    boxes.StopThreads();
}

// Everything that crosses threads at once: the thread sanitizer's work load.
TEST(LoggerManager, SharedStateUnderConcurrentUse)
{
    CxhwBoxes boxes;
    ASSERT_TRUE(boxes.StartThreads());
    CxhwBox& box = boxes.m_box;
    box.m_info.m_hardware = BOX_TYPE_SIMULATED;
    box.m_info.m_maxSensors = 4;
    std::atomic<bool> done{false};

    // Stands in for the box thread: learns, publishes, queues, serves.
    std::thread boxThread([&] {
        int step = 0;
        while (!done) {
            const int raw[6] = {step, step + 1, step + 2, 0x20000, 0x20000, 0x20000};
            box.SetRawValues(raw);
            box.m_power = step % 100;
            box.m_sensors[step % 4].m_idCode = step % 2 ? 9 : 0;
            box.Publish();
            const float row[6] = {1, 2, 3, 4, 5, 6};
            box.PutStoredData(row, 6);
            const CxutTimerEvent event{uint64_t(step), step & 1};
            box.PutTiming({0, step & 1}, &event, 1);
            CxutBoxRequest pending;
            box.GetRequest(pending);
            if (pending.m_code == BOX_REQUEST_SET_NAME)
                box.ServeNameRequest();
            if (box.IsScopePending())
                box.TakeScopeRequest();
            ++step;
            wxMilliSleep(1);
        }
    });
    // Stands in for the host sample clock on the manager thread.
    std::thread hostClock([&] {
        while (!done) {
            box.PushHostSampleFor(0, 2, false);
            wxMilliSleep(1);
        }
    });

    CxutBoxPublicInfo doc;
    int reading[6];
    float row[6];
    CxutTimerStatus status;
    CxutTimerEvent events[8];
    // A few hundred rounds, and on until the host clock's readings came.
    int rounds = 0;
    int readings = 0;
    qvtest::WaitUntil([&] {
        boxes.GetPublicInfo(doc);
        boxes.SetSensorEnable(1, rounds % 2 == 0);
        boxes.SetOutputs(3);
        boxes.SetActivity(2);
        boxes.TriggerScope(1);
        while (boxes.GetSamples(reading, 6))
            ++readings;
        while (boxes.GetStoredData(row, 6)) {
        }
        boxes.GetTimingEvents(status, events, 8);
        boxes.PumpBluetooth();
        return ++rounds >= 300 && readings > 0;
    });
    CxutBoxRequest request;
    request.m_code = BOX_REQUEST_SET_NAME;
    boxes.PostRequest(request);
    EXPECT_EQ(request.m_answer, BOX_ANSWER_UNSUPPORTED);
    done = true;
    boxThread.join();
    hostClock.join();
    EXPECT_GT(readings, 0);
    EXPECT_EQ(doc.m_info.m_hardware, BOX_TYPE_SIMULATED);
    EXPECT_TRUE(boxes.StopThreads());
}

// A box thread stuck in a write past the stop's bound, on a byte link and on
// the multi-device logger's packet link (whose write holds the port's lock):
// the stop lets it go without waiting for it and frees nothing the thread is
// inside of. The manager stays while the thread runs, as in the program,
// which ends before it frees the manager. Released, the thread finds its box
// and links whole and ends.
TEST(LoggerManager, ForcedStopLeavesAStuckThreadWhatItUses)
{
    const struct
    {
        const char* name;
        std::function<std::shared_ptr<CzxUSBSimDevice>(std::shared_ptr<Hang>)> make;
    } loggers[] = {
        {"byte link",
         [](std::shared_ptr<Hang> hang) {
             auto logger = std::make_shared<Hanging<CemuSerialUSB>>(hang);
             logger->With([](CemuSerialLogger& l) {
                 l.Config().boxType = 8;
                 l.Identity().id = 40;
                 l.Identity().version = "1.02";
                 l.Identity().switchReply = 1; // no output accessory
             });
             return logger;
         }},
        {"packet link",
         [](std::shared_ptr<Hang> hang) {
             return std::make_shared<Hanging<CemuPktUSBDevice>>(hang, 0x3A7C, 0x0101, 0x0200);
         }},
    };
    CgumResCore res;
    ASSERT_TRUE(res.LoadStrings());
    CxhwSenFile db;
    ASSERT_TRUE(db.Load());
    for (const auto& logger : loggers) {
        SCOPED_TRACE(logger.name);
        CzxUSBSimHost host;
        CzxUSBHostScope scope(host);
        auto hang = std::make_shared<Hang>();
        host.Add(logger.make(hang));
        {
            auto boxes = std::make_unique<CxhwBoxes>();
            // However the test ends, the thread is released and has ended
            // before the manager goes.
            ReleaseAndWait release{hang};
            ASSERT_TRUE(boxes->StartThreads());
            boxes->Connect();
            ASSERT_TRUE(boxes->m_box.WaitAckState(BOX_STATE_MONITOR, kWaitSeconds));
            hang->armed = true;
            boxes->StartSampling(0.1);
            ASSERT_TRUE(qvtest::WaitUntil([&] { return hang->hanging.load(); }));
            {
                qvtest::ShortStopWaits quick;
                EXPECT_TRUE(boxes->StopThreads());
            }
            EXPECT_FALSE(hang->released) << "the stop waited for the stuck thread";
            EXPECT_FALSE(boxes->HasThread());
            EXPECT_FALSE(boxes->m_box.HasThread());
            EXPECT_GT(zxReapThreadsLetGo(), 0);
            hang->released = true;
            EXPECT_TRUE(qvtest::WaitUntil([] { return zxReapThreadsLetGo() == 0; }));
        }
    }
}
