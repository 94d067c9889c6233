// Test label: threads
#include "emulators/emuPty.h"
#include "emulators/emuPtyLogger.h"
#include "support/testOrdinaryUser.h"
#include "support/testTerminal.h"
#include "support/testTimeOuts.h"
#include "support/testWait.h"
#include "transport/zxSerialLock.h"
#include "transport/zxSerialPort.h"
#include "transport/zxSerialReadWriteThread.h"
#include "transport/zxStopWatch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <numeric>
#include <pthread.h>
#include <pwd.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/utils.h>

namespace {

// A read that is to get its bytes waits for them as long as any wait of the
// tests.
constexpr float kWaitSeconds = qvtest::kWaitBoundMs / 1000.0f;

std::vector<uint8_t> Pattern(size_t n, uint8_t first)
{
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

class SerialPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_emu.IsOpen());
        m_port.SetPort(0, m_emu.SlavePath());
        ASSERT_TRUE(m_port.Open());
    }
    void TearDown() override { m_port.Close(); }

    CemuPtyLogger m_emu;
    CzxSerialPort m_port;
};

TEST_F(SerialPortTest, OpenMakesTheTerminalRaw9600EightNoneOne)
{
    termios t;
    ASSERT_EQ(::tcgetattr(m_emu.SlaveFd(), &t), 0);
    EXPECT_EQ(t.c_iflag & (IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                           IXOFF | IXANY),
              0u);
    EXPECT_EQ(t.c_oflag, 0u);
    EXPECT_EQ(t.c_cflag & (CSIZE | CSTOPB | CREAD | PARENB | PARODD | HUPCL | CLOCAL), tcflag_t(CS8 | CREAD | CLOCAL));
    EXPECT_EQ(t.c_lflag & (ECHO | ECHOE | ECHOK | ECHONL | ISIG | ICANON | IEXTEN | TOSTOP | NOFLSH), 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 10);
    EXPECT_EQ(::cfgetispeed(&t), speed_t(B9600));
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B9600));
    EXPECT_FLOAT_EQ(m_port.GetTimeout(), 1.0f);
}

TEST_F(SerialPortTest, TimeoutSetsTheTerminalsTenthsUpToItsLimit)
{
    const struct
    {
        float seconds;
        int vtime;
    } cases[] = {{2.5f, 25}, {0.05f, 0}, {25.5f, 255}, {30.0f, 255}};
    for (const auto& c : cases) {
        m_port.SetTimeout(c.seconds);
        termios t;
        ASSERT_EQ(::tcgetattr(m_emu.SlaveFd(), &t), 0);
        EXPECT_EQ(t.c_cc[VTIME], c.vtime) << c.seconds;
        EXPECT_EQ(t.c_cc[VMIN], 0);
    }
}

TEST_F(SerialPortTest, WritesArriveInOrderAndReadsTakeThemInOrder)
{
    m_emu.Configure([](CemuLoggerConfig& c) { c.answering = false; });
    const std::vector<uint8_t> out = Pattern(600, 3);
    ASSERT_TRUE(m_port.Write(out.data(), 100));
    ASSERT_TRUE(m_port.Write(out.data() + 100, 500));
    ASSERT_TRUE(m_emu.WaitReceived(600));
    EXPECT_EQ(m_emu.Received(), out);

    const std::vector<uint8_t> in = Pattern(1000, 17);
    ASSERT_TRUE(m_emu.Send(in));
    m_port.SetTimeout(kWaitSeconds);
    std::vector<uint8_t> got(1000);
    ASSERT_TRUE(m_port.Read(got.data(), 400));
    ASSERT_TRUE(m_port.Read(got.data() + 400, 600));
    EXPECT_EQ(got, in);
    EXPECT_EQ(m_port.GetRXCount(), 0u);
}

TEST_F(SerialPortTest, ExactReadTimesOutKeepingWhatCameForTheNextRead)
{
    m_emu.Configure([](CemuLoggerConfig& c) { c.answering = false; });
    ASSERT_TRUE(m_emu.Send({1, 2, 3}));
    ASSERT_EQ(m_port.WaitRXCount(3, qvtest::kWaitBoundMs), 3u);
    m_port.SetTimeout(0.3f);
    uint8_t got[4] = {};
    CzxStopWatch watch;
    EXPECT_FALSE(m_port.Read(got, 4));
    EXPECT_GE(watch.Time(), 300);
    EXPECT_EQ(m_port.GetRXCount(), 3u);

    ASSERT_TRUE(m_emu.Send({4}));
    m_port.SetTimeout(kWaitSeconds);
    ASSERT_TRUE(m_port.Read(got, 4));
    EXPECT_EQ(std::vector<uint8_t>(got, got + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(SerialPortTest, ZeroTimeoutReadAnswersAtOnce)
{
    m_emu.Configure([](CemuLoggerConfig& c) { c.answering = false; });
    m_port.SetTimeout(0.0f);
    uint8_t got[3] = {};
    EXPECT_FALSE(m_port.Read(got, 3));
    ASSERT_TRUE(m_emu.Send({7, 8, 9}));
    ASSERT_EQ(m_port.WaitRXCount(3, qvtest::kWaitBoundMs), 3u);
    EXPECT_TRUE(m_port.Read(got, 3));
    EXPECT_EQ(got[2], 9);
}

TEST_F(SerialPortTest, EmulatedLoggerAnswersItsIdentification)
{
    m_emu.Configure([](CemuLoggerConfig& c) {
        c.status = 36;
        c.framing = CemuLoggerConfig::kCrLf;
        c.id = 69;
        c.version = "1.50";
        c.sensorCode[2] = 12;
        c.sensorType[2] = 34;
    });
    m_port.SetTimeout(kWaitSeconds);
    const uint8_t commands[] = {13, 1, 2, 4, 2};
    ASSERT_TRUE(m_port.Write(commands, 1));
    uint8_t status[3] = {};
    ASSERT_TRUE(m_port.Read(status, 3));
    EXPECT_EQ(std::vector<uint8_t>(status, status + 3), (std::vector<uint8_t>{13, 10, 36}));
    ASSERT_TRUE(m_port.Write(commands + 1, 2));
    uint8_t idAndVersion[5] = {};
    ASSERT_TRUE(m_port.Read(idAndVersion, 5));
    EXPECT_EQ(idAndVersion[0], 69);
    EXPECT_EQ(std::string(idAndVersion + 1, idAndVersion + 5), "1.50");
    ASSERT_TRUE(m_port.Write(commands + 3, 2));
    uint8_t sensor[2] = {};
    ASSERT_TRUE(m_port.Read(sensor, 2));
    EXPECT_EQ(sensor[0], 12);
    EXPECT_EQ(sensor[1], 34);
}

TEST_F(SerialPortTest, CloseWithBytesHeldBackReturnsPromptly)
{
    // The terminal stops sending, as a device holding its flow would.
    ASSERT_EQ(::tcflow(m_emu.SlaveFd(), TCOOFF), 0);
    const std::vector<uint8_t> out = Pattern(500, 0);
    ASSERT_TRUE(m_port.Write(out.data(), 500));
    EXPECT_GT(m_port.GetTXCount(), 0u);
    // The device lets its flow go again only once the close came back, or
    // when the tests' bound is over: a close that waits for the device ends
    // only then.
    std::atomic<bool> closed{false};
    std::atomic<bool> letGo{false};
    std::thread device([&] {
        qvtest::WaitUntil([&] { return closed.load(); });
        letGo = true;
        ::tcflow(m_emu.SlaveFd(), TCOON);
    });
    m_port.Close();
    EXPECT_FALSE(letGo) << "the close waited for the device";
    closed = true;
    device.join();
    EXPECT_FALSE(m_port.IsOpen());
    EXPECT_EQ(m_port.GetTXCount(), 0u);
}

TEST_F(SerialPortTest, FlushEmptiesBothDirections)
{
    m_emu.Configure([](CemuLoggerConfig& c) { c.answering = false; });
    ASSERT_TRUE(m_emu.Send({1, 2, 3}));
    ASSERT_EQ(m_port.WaitRXCount(3, qvtest::kWaitBoundMs), 3u);
    m_port.Flush();
    EXPECT_EQ(m_port.GetRXCount(), 0u);
    EXPECT_EQ(m_port.GetTXCount(), 0u);
}

TEST_F(SerialPortTest, ReopenStartsWithEmptyBuffers)
{
    m_emu.Configure([](CemuLoggerConfig& c) { c.answering = false; });
    ASSERT_TRUE(m_emu.Send({5, 6}));
    ASSERT_EQ(m_port.WaitRXCount(2, qvtest::kWaitBoundMs), 2u);
    ASSERT_TRUE(m_port.Open());
    EXPECT_EQ(m_port.GetRXCount(), 0u);
    ASSERT_TRUE(m_emu.Send({9}));
    m_port.SetTimeout(kWaitSeconds);
    uint8_t byte = 0;
    ASSERT_TRUE(m_port.Read(&byte, 1));
    EXPECT_EQ(byte, 9);
}

std::atomic<int> g_steps{0};

// Counts the steps of every serial port's thread while it lives.
struct StepCount
{
    StepCount() { zxSetSerialStepHook([] { ++g_steps; }); }
    ~StepCount() { zxSetSerialStepHook(nullptr); }
};

// With nothing to send or receive, the port's thread blocks on its device:
// it makes no pass while a read waits out its time-out, and still takes at
// once what the device gives and what the port is given to send.
TEST_F(SerialPortTest, AnIdleThreadBlocksOnItsDevice)
{
    m_emu.Configure([](CemuLoggerConfig& c) { c.answering = false; });
    StepCount count;
    m_port.SetTimeout(0.3f);
    uint8_t byte = 0;
    const int before = g_steps;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_port.Read(&byte, 1));
    // It looks by itself once a second: a process held past that saw more.
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LE(g_steps - before, 2 + took.count() / CzxSerialReadWriteThread::kRequestWaitMs);

    ASSERT_TRUE(m_emu.Send({7}));
    m_port.SetTimeout(kWaitSeconds);
    ASSERT_TRUE(m_port.Read(&byte, 1));
    EXPECT_EQ(byte, 7);
    ASSERT_TRUE(m_port.Write(&byte, 1));
    ASSERT_TRUE(m_emu.WaitReceived(1));
    EXPECT_EQ(m_emu.Received(), std::vector<uint8_t>{7});
}

TEST(SerialReadWriteThread, BytesTheDeviceRefusesStayQueuedUntilItTakesThem)
{
    CemuPtyLogger emu;
    ASSERT_TRUE(emu.IsOpen());
    emu.Configure([](CemuLoggerConfig& c) { c.answering = false; });
    const int fd = ::open(emu.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t;
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    ::cfmakeraw(&t);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
    auto line = std::make_shared<CzxSerialLine>(fd);
    CzxByteFIFO& tx = line->GetTX();
    CzxByteFIFO& rx = line->GetRX();
    const std::vector<uint8_t> out = Pattern(600, 9);
    ASSERT_TRUE(tx.Put(out.data(), 600));
    {
        // Not run as a thread: its steps are called here.
        CzxSerialReadWriteThread thread(line);
        ASSERT_EQ(::tcflow(fd, TCOOFF), 0);
        EXPECT_FALSE(thread.Transfer());
        EXPECT_EQ(tx.GetCount(), 600u);
        ASSERT_EQ(::tcflow(fd, TCOON), 0);
        EXPECT_TRUE(thread.Transfer());
        EXPECT_EQ(tx.GetCount(), 0u);
        ASSERT_TRUE(emu.WaitReceived(600));
        EXPECT_EQ(emu.Received(), out);

        // A step that sends does not read; the next one takes what came.
        ASSERT_TRUE(emu.Send({1, 2, 3, 4, 5}));
        ASSERT_TRUE(tx.Put(out.data(), 1));
        EXPECT_TRUE(thread.Transfer());
        EXPECT_EQ(rx.GetCount(), 0u);
        ASSERT_TRUE(qvtest::WaitUntil([&] {
            thread.Transfer();
            return rx.GetCount() >= 5;
        }));
        ASSERT_EQ(rx.GetCount(), 5u);
        uint8_t got[5];
        ASSERT_TRUE(rx.Get(got, 5));
        EXPECT_EQ(std::vector<uint8_t>(got, got + 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    }
}

// While closed, a serial port's thread that starts a step stays in it, as in
// a driver call that neither returns nor can be cancelled.
class CstepGate
{
public:
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_closed = true;
        m_held = false;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_closed = false;
        }
        m_changed.notify_all();
    }
    bool IsHolding()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_held;
    }
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_closed)
            return;
        pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
        m_held = true;
        m_changed.wait(lock, [this] { return !m_closed; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_closed = false;
    bool m_held = false;
};

CstepGate g_stepGate;

// Holds the thread's steps while it lives and lets them go, the hook taken
// away, however the test ends.
struct StepHold
{
    StepHold()
    {
        g_stepGate.Close();
        zxSetSerialStepHook([] { g_stepGate.Pass(); });
    }
    ~StepHold()
    {
        g_stepGate.Open();
        qvtest::WaitUntil([] { return zxReapThreadsLetGo() == 0; });
        zxSetSerialStepHook(nullptr);
    }
};

// A close whose stop lets go of the port's thread, stuck with bytes still to
// send: the file the program opens next, which would be given the terminal's
// descriptor were it closed, receives none of them, and the port's end frees
// nothing the thread uses. Released, the thread sends them to its terminal.
TEST(SerialPortStuck, ClosingLeavesAStuckThreadItsTerminalAndBuffers)
{
    CemuPty pty;
    ASSERT_TRUE(pty.IsOpen());
    std::string saved = (std::filesystem::temp_directory_path() / "qvSerialStuckXXXXXX").string();
    const std::string logger = "logger bytes";
    const std::string data = "the data file's bytes";
    {
        StepHold hold;
        auto port = std::make_unique<CzxSerialPort>();
        port->SetPort(0, pty.SlavePath());
        ASSERT_TRUE(port->Open());
        ASSERT_TRUE(qvtest::WaitUntil([] { return g_stepGate.IsHolding(); }));
        ASSERT_TRUE(port->Write(logger.data(), uint32_t(logger.size())));
        {
            qvtest::ShortStopWaits quick;
            port->Close();
        }
        EXPECT_GT(zxReapThreadsLetGo(), 0) << "the close waited for the stuck thread";
        port.reset();

        const int file = ::mkstemp(saved.data());
        ASSERT_GE(file, 0);
        ASSERT_EQ(::write(file, data.data(), data.size()), ssize_t(data.size()));
        g_stepGate.Open();
        EXPECT_TRUE(qvtest::WaitUntil([] { return zxReapThreadsLetGo() == 0; }));
        ::close(file);
    }
    std::ifstream in(saved, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), data);
    std::filesystem::remove(saved);

    std::string sent;
    EXPECT_TRUE(qvtest::WaitUntil([&] {
        char bytes[64];
        const ssize_t got = ::read(pty.Master(), bytes, sizeof bytes);
        if (got > 0)
            sent.append(bytes, size_t(got));
        return sent.size() >= logger.size();
    }));
    EXPECT_EQ(sent, logger);
}

// A process that lives until the test lets it go.
class CtestLivingProcess
{
public:
    CtestLivingProcess()
    {
        if (::pipe(m_pipe) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            char byte;
            ::close(m_pipe[1]);
            (void)!::read(m_pipe[0], &byte, 1); // until the test ends
            ::_exit(0);
        }
        ::close(m_pipe[0]);
    }
    ~CtestLivingProcess()
    {
        ::close(m_pipe[1]);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    pid_t Pid() const { return m_pid; }

private:
    int m_pipe[2] = {-1, -1};
    pid_t m_pid = -1;
};

// The lock folder may be written by every user: as terminal programs judge a
// stale lock, only a regular file naming a living process (not one ended
// but not yet collected) other than init holds the port, by the path opened or the device it leads to. The port's
// open leaves such a port untouched and names its holder; any other lock
// file it opens past, a FIFO without waiting for a writer.
TEST(SerialPortLocks, OnlyALockNamingALivingProcessKeepsThePortFromOpening)
{
    CemuPty pty;
    ASSERT_TRUE(pty.IsOpen());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qvLocks" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string device = (dir / "ttyS1").string();
    ASSERT_EQ(::symlink(pty.SlavePath().c_str(), device.c_str()), 0);
    const std::string real = std::filesystem::path(pty.SlavePath()).filename().string();
    // A process that has ended.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    // A process that has ended and that its parent has not collected, as an
    // orphan stays where the system's first process collects none.
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    ASSERT_GT(zombie, 0);
    ASSERT_TRUE(qvtest::WaitUntil([&] {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(zombie), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == zombie;
    }));
    // A living process whose number's first byte, as the older lockers
    // wrote it, is a digit's character: such a lock is still its number.
    std::unique_ptr<CtestLivingProcess> process;
    for (int tries = 0; tries < 4096 && !process; ++tries) {
        auto next = std::make_unique<CtestLivingProcess>();
        ASSERT_GT(next->Pid(), 0);
        if (const int low = next->Pid() & 0xFF; low >= '0' && low <= '9')
            process = std::move(next);
    }
    ASSERT_TRUE(process) << "no process number with a digit's character as its first byte";
    const int32_t living = int32_t(process->Pid());
    const std::string text = std::to_string(living) + "\n";
    char padded[16];
    std::snprintf(padded, sizeof padded, "%10d\n", int(living));
    const std::filesystem::path named = dir / "named";
    std::ofstream(named) << text;

    enum Kind
    {
        NONE,
        TEXT,
        LINK, // to a file that names the living process
        FIFO,
        FOLDER
    };
    const struct
    {
        const char* name;
        Kind kind;
        std::string file;
        std::string content; // as the locker wrote it
        bool held;
    } cases[] = {
        {"none", NONE, "", "", false},
        {"living, as text", TEXT, "ttyS1", text, true},
        {"living, ten characters", TEXT, "ttyS1", padded, true},
        {"living, as four bytes", TEXT, "ttyS1", std::string(reinterpret_cast<const char*>(&living), 4), true},
        {"living, by the device's own name", TEXT, real, text, true},
        {"ended", TEXT, "ttyS1", std::to_string(gone) + "\n", false},
        {"ended, not collected", TEXT, "ttyS1", std::to_string(zombie) + "\n", false},
        {"init", TEXT, "ttyS1", "1\n", false},
        {"init, as four bytes", TEXT, "ttyS1", std::string("\x01\0\0\0", 4), false},
        {"empty", TEXT, "ttyS1", "", false},
        {"a word", TEXT, "ttyS1", "garbage\n", false},
        {"a number and a word", TEXT, "ttyS1", std::to_string(living) + " garbage\n", false},
        {"a link", LINK, "ttyS1", "", false},
        {"a FIFO", FIFO, "ttyS1", "", false},
        {"a folder", FOLDER, "ttyS1", "", false},
        {"another port's", TEXT, "ttyS2", text, false},
    };
    struct Folders
    {
        explicit Folders(const std::string& dir) { zxSetSerialLockFolders({"/nonexistent", dir}); }
        ~Folders() { zxSetSerialLockFolders(isolated); }
        std::vector<std::string> isolated = zxSerialLockFolders();
    } folders(dir.string());
    for (const auto& c : cases) {
        const std::filesystem::path lock = dir / ("LCK.." + c.file);
        switch (c.kind) {
        case NONE: break;
        case TEXT: std::ofstream(lock, std::ios::binary) << c.content; break;
        case LINK: ASSERT_EQ(::symlink(named.c_str(), lock.c_str()), 0); break;
        case FIFO: ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); break;
        case FOLDER: std::filesystem::create_directory(lock); break;
        }
        CzxSerialPort port;
        port.SetPort(0, device);
        EXPECT_EQ(port.Open(), !c.held) << c.name;
        EXPECT_EQ(port.GetHolder(), c.held ? long(living) : 0L) << c.name;
        port.Close();
        if (c.kind != NONE)
            std::filesystem::remove(lock);
    }
    ::waitpid(zombie, nullptr, 0);
    std::filesystem::remove_all(dir);
}

// An open port is marked as this process's by a lock file of the path's own
// name, in the first lock folder that can be written, which a stale lock
// gives way to; every user may read it, whatever this user's mask; closed,
// the mark goes.
TEST(SerialPortLocks, AnOpenPortIsMarkedByALockFileWhileOpen)
{
    struct Mask
    {
        Mask() : before(::umask(077)) {}
        ~Mask() { ::umask(before); }
        mode_t before;
    } mask;
    CemuPty pty;
    ASSERT_TRUE(pty.IsOpen());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qvMarks" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string device = (dir / "ttyS1").string();
    ASSERT_EQ(::symlink(pty.SlavePath().c_str(), device.c_str()), 0);
    const std::string lock = (dir / "LCK..ttyS1").string();
    const auto content = [&] {
        std::ifstream in(lock, std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("none");
    };
    char own[32];
    std::snprintf(own, sizeof own, "%10ld\n", long(::getpid()));
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    struct Folders
    {
        explicit Folders(const std::string& dir) { zxSetSerialLockFolders({"/nonexistent", dir}); }
        ~Folders() { zxSetSerialLockFolders(isolated); }
        std::vector<std::string> isolated = zxSerialLockFolders();
    } folders(dir.string());
    for (const std::string& before : {std::string(), std::to_string(gone) + "\n", std::string("garbage\n")}) {
        if (!before.empty())
            std::ofstream(lock) << before;
        CzxSerialPort port;
        port.SetPort(0, device);
        ASSERT_TRUE(port.Open()) << before;
        EXPECT_EQ(content(), own) << before;
        struct stat st{};
        ASSERT_EQ(::stat(lock.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << "every user reads whose it is";
        // Its own mark does not hold the port from this process.
        EXPECT_EQ(zxSerialLockFileHolder(device, zxSerialLockFolders()), 0) << before;
        port.Close();
        EXPECT_EQ(content(), "none") << before;
    }
    std::filesystem::remove_all(dir);
}

// However the program ends that it can see, its lock goes with it: a signal
// that ends it (from the user, a logout, a crash) or an exit with the port
// still open. Each case ends a copy of this process that holds the port.
TEST(SerialPortLocks, ALockGoesHoweverTheProgramEnds)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer does not let a forked copy start its port's thread";
#endif
    CemuPty pty;
    ASSERT_TRUE(pty.IsOpen());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qvEnds" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string device = (dir / "ttyS1").string();
    ASSERT_EQ(::symlink(pty.SlavePath().c_str(), device.c_str()), 0);
    const std::string lock = (dir / "LCK..ttyS1").string();
    enum End
    {
        SENT,  // the signal sent to it
        CRASH, // a fault of its own
        ABORT,
        EXIT // exit with the port open
    };
    const struct
    {
        const char* name;
        End end;
        int signal;
    } cases[] = {
        {"SIGTERM", SENT, SIGTERM},
        {"SIGHUP", SENT, SIGHUP},
        {"SIGINT", SENT, SIGINT},
#ifndef __SANITIZE_ADDRESS__
        // The address sanitizer keeps a crash's signal for its own report.
        {"a crash", CRASH, SIGSEGV},
#endif
        {"abort", ABORT, SIGABRT},
        {"exit", EXIT, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ready[2];
        int go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        char byte = 0;
        const pid_t copy = ::fork();
        ASSERT_GE(copy, 0);
        if (copy == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            zxSetSerialLockFolders({dir.string()});
            // Left open however the copy ends.
            CzxSerialPort& port = *new CzxSerialPort;
            port.SetPort(0, device);
            if (!port.Open())
                ::_exit(3);
            (void)!::write(ready[1], "r", 1);
            // The test has seen the lock before the copy ends.
            if (c.end != SENT)
                (void)!::read(go[0], &byte, 1);
            switch (c.end) {
            case SENT: ::pause(); break;
            case CRASH: *static_cast<volatile int*>(nullptr) = 1; break;
            case ABORT: std::abort();
            case EXIT: std::exit(0);
            }
            ::_exit(4);
        }
        ::close(ready[1]);
        const bool opened = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        EXPECT_TRUE(opened);
        if (opened) {
            EXPECT_TRUE(std::filesystem::exists(lock));
        }
        if (c.end == SENT)
            ::kill(copy, c.signal);
        (void)!::write(go[1], "g", 1);
        ::close(go[0]);
        ::close(go[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(copy, &status, 0), copy);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(lock)));
        // Ended as the signal ends a program: the default action follows.
        if (c.end == SENT) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        }
        std::filesystem::remove(lock);
    }
    std::filesystem::remove_all(dir);
}

// The process a lock names is told by its program and its user, so that a
// teacher knows whom to ask; a process that has ended tells nothing.
TEST(SerialPortLocks, AHolderIsNamedByItsProgramAndUser)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    uid_t user = ::geteuid();
    gid_t group = ::getegid();
    if (user == 0) {
        ASSERT_TRUE(qvtest::Nobody(user, group));
    }
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::prctl(PR_SET_NAME, "minicom");
        if (::geteuid() == 0 && (::setgid(group) != 0 || ::setuid(user) != 0))
            ::_exit(1);
        (void)!::write(ready[1], "r", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ::close(ready[1]);
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::string program;
    std::string name;
    zxProcessNames(holder, program, name);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(program, "minicom");
    const passwd* entry = ::getpwuid(user);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(name, entry->pw_name);
    zxProcessNames(holder, program, name);
    EXPECT_EQ(program + name, "");
}

// A port another process holds under its lock, as a terminal program does,
// is left as it was: not opened for the program, its settings unchanged and
// no exclusive mode left on it.
TEST(SerialPortLocks, APortAnotherProcessHoldsIsLeftAsItWas)
{
    CemuPtyLogger emu;
    ASSERT_TRUE(emu.IsOpen());
    ASSERT_TRUE(qvtest::SetTerminalProgramSettings(emu.SlaveFd()));
    const std::string before = qvtest::TerminalSettings(emu.SlaveFd());
    qvtest::CtestPortHolder holder(emu.SlavePath());
    ASSERT_TRUE(holder.IsHolding());
    CzxSerialPort port;
    port.SetPort(0, emu.SlavePath());
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.GetHolder(), CzxSerialPort::kHolderUnknown);
    EXPECT_EQ(qvtest::TerminalSettings(emu.SlaveFd()), before);
    EXPECT_FALSE(qvtest::IsExclusive(emu.SlaveFd()));

    // Let go of, the port is the program's.
    holder.LetGo();
    EXPECT_TRUE(port.Open());
}

// While open, the port is the program's alone: no other process takes its
// lock, nor (but the superuser) opens it. Closed, it is let go of, and gets
// back the settings it was found with, unless a logger answered there.
TEST(SerialPortLocks, AnOpenPortIsHeldAloneAndGivenBackAsFound)
{
    for (const bool loggerAnswered : {false, true}) {
        CemuPtyLogger emu;
        ASSERT_TRUE(emu.IsOpen());
        ASSERT_TRUE(qvtest::SetTerminalProgramSettings(emu.SlaveFd()));
        const std::string found = qvtest::TerminalSettings(emu.SlaveFd());
        CzxSerialPort port;
        port.SetPort(0, emu.SlavePath());
        ASSERT_TRUE(port.Open());
        const std::string made = qvtest::TerminalSettings(emu.SlaveFd());
        EXPECT_NE(made, found);
        EXPECT_TRUE(qvtest::IsExclusive(emu.SlaveFd())) << loggerAnswered;
        EXPECT_FALSE(qvtest::CtestPortHolder(emu.SlavePath()).IsHolding()) << loggerAnswered;
        if (loggerAnswered)
            port.KeepSettings();
        port.Close();
        EXPECT_FALSE(qvtest::IsExclusive(emu.SlaveFd())) << loggerAnswered;
        EXPECT_TRUE(qvtest::CtestPortHolder(emu.SlavePath()).IsHolding()) << loggerAnswered;
        EXPECT_EQ(qvtest::TerminalSettings(emu.SlaveFd()), loggerAnswered ? made : found) << loggerAnswered;
    }
}

} // namespace
