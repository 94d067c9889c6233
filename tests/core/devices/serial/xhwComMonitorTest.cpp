// Test label: threads
// The monitor of a serial-family logger on a serial port, run by the logger
// threads as the program runs them while the meters show: each pass asks
// what the meters show and whether the logger still answers, not who it is.
#include "common/gumCommands.h"
#include "common/gumResCore.h"
#include "core/document/testLoggers.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/links/xutCom.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/sensors/xhwSenFile.h"
#include "document/appOptions.h"
#include "emulators/emuSerialPty.h"
#include "support/testEnvironment.h"
#include "support/testHeldTime.h"
#include "support/testWait.h"
#include "transport/zxThread.h"
#include "transport/zxUSBSimHost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kWaitSeconds = qvtest::kWaitBoundMs / 1000.0f;
constexpr int kPort = 3;
// Two passes that check the link, and the passes between them.
constexpr int kPasses = 20;

using Command = std::vector<uint8_t>;

// Commands received that begin with these bytes.
size_t Count(const CemuSerialLogger& l, const Command& start)
{
    return size_t(std::count_if(l.Commands().begin(), l.Commands().end(), [&](const Command& c) {
        return c.size() >= start.size() && std::equal(start.begin(), start.end(), c.begin());
    }));
}

// How many times the thread of this process with this name has waited for
// something, each wait ended by a wake; -1 without such a thread.
long Waits(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm != name)
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            const std::string key = "voluntary_ctxt_switches:";
            if (line.compare(0, key.size(), key) == 0)
                return std::stol(line.substr(key.size()));
        }
    }
    return -1;
}

// A thread that only waits, a second at a time, as an idle thread of the
// program does: what wakes every thread of the process (a stop of the whole
// process and its going on) counts in its waits too.
class IdleThread
{
public:
    static constexpr const char* kName = "qv-test-idle";

    IdleThread()
        : m_thread([this] {
              ::pthread_setname_np(::pthread_self(), kName);
              std::unique_lock<std::mutex> lock(m_lock);
              m_named = true;
              m_changed.notify_all();
              while (!m_stop)
                  m_changed.wait_for(lock, std::chrono::milliseconds(CzxThread::kRequestWaitMs));
          })
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_named; });
    }
    ~IdleThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    IdleThread(const IdleThread&) = delete;
    IdleThread& operator=(const IdleThread&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_named = false;
    bool m_stop = false;
    std::thread m_thread;
};

const Command kReadInput0 = {0x10, 0x00};
const Command kReadInputs = {0x1C};
const Command kStatus = {13};
const Command kSensorId0 = {4, 0};
const Command kGetId = {1};
const Command kGetVersion = {2};
const Command kYearPointer = {0x15, 0x00, 0xA6};
const Command kTimingMask = {0x06, 0x84};

class SerialMonitor : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_res.LoadStrings());
        ASSERT_TRUE(m_db.Load());
        gumSetCommandPoster([](int, int) {});
        ASSERT_TRUE(m_emu.IsOpen());
        m_emu.With([](CemuSerialLogger& l) {
            qvtest::SerialIdentity(l);
            l.Memory()[0xA6] = 26; // a year the clock check accepts
        });
        const std::string dir = qvtest::MakeTempDir("serial-monitor");
        ::setenv("QUORVANTI_SERIAL_PREFIX", (dir + "/tty").c_str(), 1);
        ASSERT_EQ(::symlink(m_emu.SlavePath().c_str(), (dir + "/tty" + std::to_string(kPort)).c_str()), 0);
        CappOptionsFile options = m_options.GetCurrentCopy();
        options.PortType = 2;
        options.PortSerial = kPort;
        m_options.Set(options, false);
        ASSERT_TRUE(m_boxes.StartThreads());
        m_boxes.Connect();
        if (m_waitForMonitor) {
            ASSERT_TRUE(m_boxes.m_box.WaitAckState(BOX_STATE_MONITOR, kWaitSeconds));
        }
    }

    void TearDown() override
    {
        m_boxes.StopThreads();
        xutSetLateReplyHook(nullptr);
        gumSetCommandPoster(nullptr);
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    }

    // The logger's passes of the monitor since what it received was last
    // cleared, counted by its readings.
    bool WaitForPasses(int passes)
    {
        return m_emu.WaitFor([passes](CemuSerialLogger& l) { return Count(l, kReadInput0) >= size_t(passes); });
    }

    size_t Received(const Command& start) { return Received(std::vector<Command>{start})[0]; }

    // Counted at one moment: the logger goes on while the test looks.
    std::vector<size_t> Received(const std::vector<Command>& starts)
    {
        std::vector<size_t> n;
        m_emu.With([&](CemuSerialLogger& l) {
            for (const Command& start : starts)
                n.push_back(Count(l, start));
        });
        return n;
    }

    bool WaitForPublished(const std::function<bool(const CxutBoxPublicInfo&)>& shown)
    {
        return qvtest::WaitUntil([&] {
            CxutBoxPublicInfo info;
            m_boxes.GetPublicInfo(info);
            return shown(info);
        });
    }

    CgumResCore m_res;
    CxhwSenFile m_db;
    CappOptions m_options;
    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_usb{m_noUsb};
    CemuSerialPty m_emu;
    CxhwBoxes m_boxes;
    bool m_waitForMonitor = true;
};

CemuSerialPty* g_lateEmu = nullptr;
std::atomic<bool> g_waitedOut{false};

// On the box thread, as the program waits out a reply it gave up: the
// reply comes, and is on the port, before the wait looks.
void LetTheLateReplyCome(CxutCom& com)
{
    g_lateEmu->Hold(false);
    qvtest::WaitUntil([&] { return com.GetRXCount() > 0; });
    g_waitedOut = true;
}

// The logger answers the clock check's year only after the program gave it
// up, as the program goes on to ask the sensors.
class LateSerialReply : public SerialMonitor
{
protected:
    LateSerialReply()
    {
        m_waitForMonitor = false;
        g_lateEmu = &m_emu;
        g_waitedOut = false;
        m_emu.HoldAt(kYearRead, 1);
        xutSetLateReplyHook(LetTheLateReplyCome);
    }

    static inline const Command kYearRead = {0x18};
};

} // namespace

// A reply that comes after its request was given up is no other request's:
// the late year is not input 0's sensor, nor a byte of it input 1's. The
// reply comes as the program waits it out; a program that did not wait
// would find it ahead of the first sensor's reply.
TEST_F(LateSerialReply, IsNotTakenForTheSensorsReply)
{
    ASSERT_TRUE(m_emu.WaitFor([](CemuSerialLogger& l) { return g_waitedOut || Count(l, kSensorId0) > 0; }));
    m_emu.Hold(false);
    ASSERT_TRUE(m_boxes.m_box.WaitAckState(BOX_STATE_MONITOR, kWaitSeconds));
    EXPECT_TRUE(g_waitedOut);
    CxutBoxPublicInfo info;
    m_boxes.GetPublicInfo(info);
    std::vector<int> codes, types;
    for (int i = 0; i < 3; ++i) {
        codes.push_back(info.m_sensors[i].m_idCode);
        types.push_back(info.m_sensors[i].m_idType);
    }
    EXPECT_EQ(codes, (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(types, (std::vector<int>{2, 0, 0}));
    // The readings are the logger's.
    EXPECT_TRUE(WaitForPublished([](const CxutBoxPublicInfo& shown) { return shown.m_sensors[0].m_raw == 0x1000; }));
}

// While nothing changes, a pass asks the readings, and one in ten also
// whether the logger answers, its sensors and battery: neither its
// identity, nor its clock, nor its timing inputs. What the meters show
// still follows the logger.
TEST_F(SerialMonitor, EachPassAsksOnlyWhatTheMetersShow)
{
    m_emu.ClearReceived();
    ASSERT_TRUE(WaitForPasses(kPasses));
    const std::vector<size_t> n = Received({kReadInput0, kStatus, kSensorId0});
    const size_t passes = n[0];
    for (const size_t checks : {n[1], n[2]}) {
        EXPECT_GE(checks, 1u) << "the link is checked";
        // One more for a pass begun whose readings are still to come.
        EXPECT_LE(checks, passes / 10 + 1) << "the link is checked once in ten passes, not on each of " << passes;
    }
    EXPECT_EQ(Received(kGetId), 0u);
    EXPECT_EQ(Received(kGetVersion), 0u);
    EXPECT_EQ(Received(kYearPointer), 0u);
    EXPECT_EQ(Received(kTimingMask), 0u);

    // A sensor plugged in, the battery run down: shown, and the timing
    // inputs asked again with the sensors.
    CxutBoxPublicInfo before;
    m_boxes.GetPublicInfo(before);
    m_emu.With([](CemuSerialLogger& l) {
        l.Identity().sensorCode[1] = 11;
        l.Config().batteryByte = 2;
    });
    EXPECT_TRUE(WaitForPublished([&](const CxutBoxPublicInfo& info) {
        return info.m_sensors[1].m_idCode == 11 && info.m_boxPower != before.m_boxPower;
    }));
    EXPECT_GE(Received(kTimingMask), 1u);

    // A run the logger began by itself is shown too.
    m_emu.With([](CemuSerialLogger& l) { l.Identity().flags = 0x0B; });
    EXPECT_TRUE(WaitForPublished([](const CxutBoxPublicInfo& info) { return info.m_info.m_loggerBusy; }));
}

// While the logger answers, the search for one has nothing to do: its thread
// waits to be woken, by the box giving the logger up or by a request, rather
// than looking again every few passes.
TEST_F(SerialMonitor, TheSearchSleepsWhileTheLoggerAnswers)
{
    // The waits counted lie within the passes counted, however late the
    // test looks.
    m_emu.ClearReceived();
    const IdleThread idle;
    const long before = Waits(CxhwBoxesThread::kName);
    const long idleBefore = Waits(IdleThread::kName);
    ASSERT_GE(before, 0) << "no thread named " << CxhwBoxesThread::kName;
    ASSERT_TRUE(WaitForPasses(kPasses));
    const long waits = Waits(CxhwBoxesThread::kName) - before;
    const long idleWaits = Waits(IdleThread::kName) - idleBefore;
    const long passes = long(Received(kReadInput0));
    // Counted beyond an idle thread's: a process stopped for a moment wakes
    // each of its threads to stop it and again to go on.
    EXPECT_LE(waits - idleWaits, passes / 2) << "in " << passes << " passes, an idle thread " << idleWaits;
}

// A run on the host clock asks the logger once for each reading it queues,
// as that reading's time comes, not as fast as the logger answers.
TEST_F(SerialMonitor, ARunAsksOnceForEachReading)
{
    constexpr int kReadings = 20;
    m_boxes.StartSampling(0.1); // a Snapshot's rate
    ASSERT_TRUE(m_boxes.WaitAckState(BOXES_STATE_SAMPLING, kWaitSeconds));
    m_emu.ClearReceived();
    const qvtest::HeldTime held;
    const int queued = m_boxes.GetSampleCount() / 6;
    ASSERT_TRUE(qvtest::WaitUntil([&] { return m_boxes.GetSampleCount() / 6 - queued >= kReadings; }));
    // Looked at in this order, the polls counted lie within the readings
    // counted after them, and a poll begun may add one. A poll reads the
    // inputs together, or each, input 0 first.
    const std::vector<size_t> n = Received({kReadInputs, kReadInput0});
    const long polls = long(n[0] + n[1]);
    const long readings = m_boxes.GetSampleCount() / 6 - queued;
    EXPECT_LE(polls, readings + 2) << "polls for " << readings << " readings";
    // A process held for a moment polls late, and that poll's answer covers
    // each reading whose time passed meanwhile.
    const long caughtUp = held.HeldMs() / 100 + held.Holds();
    EXPECT_GE(polls + caughtUp, readings - 2) << "polls for " << readings << " readings, held " << held.HeldMs()
                                              << " ms";
}
