// Test label: threads
// A serial-family logger end to end, without a display: the logger threads
// find an emulated box type 8 on a serial port, and the document runs with
// it and downloads its stored file.
#include "core/document/testLiveDoc.h"
#include "emulators/emuForkParking.h"
#include "emulators/emuSerialPty.h"
#include "support/testOrdinaryUser.h"
#include "support/testWait.h"
#include "transport/zxSerialLock.h"
#include "transport/zxSerialPort.h"
#include "transport/zxSerialReadWriteThread.h"
#include "transport/zxUSBSimHost.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sys/types.h>
#include <iomanip>
#include <iterator>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPort = 2;

// A box type 8 with one sensor, as the serial search finds it.
void SetUpZembrow(CemuSerialLogger& l)
{
    l.Config().boxType = BOX_TYPE_ZEMBROW;
    l.Identity().id = 40;
    l.Identity().version = "1.02";
    l.Identity().sensorCode[0] = 2;
    l.Identity().sensorType[0] = 1;
    l.Memory()[0xA6] = 26;
}

class SerialLive : public qvtest::CtestLiveDoc<>
{
protected:
    void PrepareLogger() override
    {
        ASSERT_TRUE(m_emu.IsOpen());
        char folder[] = "/tmp/qvliveXXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_folder = folder;
        ASSERT_EQ(::symlink(m_emu.SlavePath().c_str(), Link().c_str()), 0);
        ::setenv("QUORVANTI_SERIAL_PREFIX", (m_folder + "/tty").c_str(), 1);
        m_emu.With([](CemuSerialLogger& l) {
            SetUpZembrow(l);
            // Stored file in slot 0: three readings, one second apart.
            l.Config().slotState[0] = 7;
            l.Config().fileCount = 1;
            l.Config().slotData[0] = {1, 0, 0, 30, 9, 9, 10, 25, 0x20, 1, 3, 0, 0, 2, 0, 0};
            for (int i = 0; i < 3; ++i)
                l.Config().slotData[0].insert(l.Config().slotData[0].end(),
                                              {0, 0, 0, uint8_t(0x40 * (i + 1)), 0, 0, 0, 0});
        });
    }

    int ExpectedHardware() const override { return BOX_TYPE_ZEMBROW; }

    void TearDown() override
    {
        qvtest::CtestLiveDoc<>::TearDown();
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
        if (!m_folder.empty()) {
            ::unlink(Link().c_str());
            ::rmdir(m_folder.c_str());
        }
    }

    std::string Link() const { return m_folder + "/tty" + std::to_string(kPort); }

    CemuSerialPty m_emu;
    std::string m_folder;
};

bool Sent(const std::vector<uint8_t>& received, const std::vector<uint8_t>& bytes)
{
    return std::search(received.begin(), received.end(), bytes.begin(), bytes.end()) != received.end();
}

// A period shorter than the logger's resolution streams 5-byte frames.
TEST_F(SerialLive, ShortPeriodRunStreamsIntoTheDocument)
{
    m_doc.SetActivity(ACTIVITY_PERIODIC);
    m_doc.m_setup.m_setup = SETUP_LOG_PERIODIC_ADVANCED;
    m_doc.m_setup.m_readings = 21;
    m_doc.m_setup.m_period = 0.02;
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    RunUntil([this] { return m_doc.m_state != DOC_STATE_RUNNING; });
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(m_doc.m_data.m_records, 21);
    EXPECT_TRUE(m_emu.WaitFor([](CemuSerialLogger& l) { return !l.IsStreaming(); }));
    EXPECT_TRUE(Sent(m_emu.Received(), {0x06, 0x86, 0x00, 0x27}));
}

TEST_F(SerialLive, StoredFileIsListedAndFetched)
{
    CxutBoxRequest request;
    request.m_code = BOX_REQUEST_LIST_FILES;
    m_boxes.PostRequest(request);
    ASSERT_EQ(request.m_answer, BOX_ANSWER_DONE);
    CxutFetch& mailbox = m_boxes.m_box.m_fetch;
    RunUntil([&] { return mailbox.GetCount() == 1; });
    ASSERT_EQ(mailbox.GetCount(), 1);
    CxutFetchFile file;
    ASSERT_TRUE(mailbox.GetFile(0, file));
    EXPECT_EQ(file.m_date, 20251009);

    ASSERT_TRUE(m_doc.StartFetch(file));
    RunUntil([this] { return m_doc.m_state != DOC_STATE_FETCHING; });
    ASSERT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(m_doc.m_data.m_records, 3);
    CdocFieldKey key;
    ASSERT_TRUE(m_doc.m_data.m_fields.GetSensor(key, 0));
    EXPECT_LT(key.m_field->m_samples[0], key.m_field->m_samples[2]);
}

// As a pupil: the program started by an ordinary user, on its own threads,
// the start page shown, then Start. What the start page says of the devices
// refused, what Start told and whether it recorded; and, given a lock file,
// whether while recording it named this process.
std::string StartAsThisUser(const std::string& lock = std::string())
{
    CzxUSBSimHost noUsb;
    CzxUSBHostScope usb(noUsb);
    CgumResCore res;
    CxhwSenFile db;
    if (!res.LoadStrings() || !db.Load())
        return "no resources";
    CappOptions options;
    qvtest::CtestBoxes shown;
    CxhwBoxes boxes;
    CdocDoc doc;
    qvtest::CtestDocOwner owner;
    doc.m_owner = &owner;
    qvtest::CtestDocLoop loop(&doc);
    if (!boxes.StartThreads())
        return "no threads";
    doc.OnNew();
    // The start page: a logger found, or a refusal told; or, told none,
    // after the links were tried in vain a few rounds.
    const uint64_t rounds = boxes.GetRoundsEnded();
    const bool shown1 = loop.RunUntil([&] {
        return (!doc.m_waitingForFind && boxes.IsConnectAnswered()
                && (doc.m_boxInfo.m_info.m_hardware != BOX_TYPE_NONE || !doc.m_refusedText.empty()))
               || boxes.GetRoundsEnded() >= rounds + 4;
    });
    std::string text = std::string(shown1 ? "" : "no start page\n") + "page: " +
                       doc.m_refusedText.utf8_string() + "\n";
    // The offer of newer system software for the logger found is no part
    // of the start.
    shown.m_calls.clear();
    const int result = doc.Start();
    text += "recorded: " + std::string(result == DOC_RESULT_DONE && doc.m_state == DOC_STATE_RUNNING ? "yes" : "no") +
            "\n";
    for (const CzxBoxCall& call : shown.m_calls)
        text += "told: " + call.text.utf8_string() + "\n";
    if (!lock.empty() && doc.m_state == DOC_STATE_RUNNING) {
        // Whatever is at the lock's name, read without waiting.
        char read[32] = {};
        const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            (void)!::read(fd, read, sizeof read - 1);
            ::close(fd);
        }
        text += std::string("marked: ") + (std::atol(read) == long(::getpid()) ? "yes" : "no") + "\n";
    }
    if (doc.m_state == DOC_STATE_RUNNING)
        doc.Stop();
    boxes.StopThreads();
    return text;
}

// A pupil's account may not open the logger's serial port, as Debian gives
// its ports to root and the group dialout: the start page and a Start say
// which port, the system's reason and what to ask the administrator for (to
// be added to the group that owns the port, or, where no group may use it,
// access to it). Added to the group, the pupil's Start records.
TEST(SerialRefused, TheStartPageAndAStartSayWhichPortWhyAndWhatToAsk)
{
    QV_SKIP_UNLESS_SUPERUSER("to open the logger's port as an ordinary user");
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer cannot follow the logger threads of the ordinary user's forked child";
#endif
    uid_t uid = 0;
    gid_t gid = 0;
    ASSERT_TRUE(qvtest::Nobody(uid, gid));
    const group* dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    const gid_t dialoutGid = dialout->gr_gid;
    CemuSerialPty emu;
    ASSERT_TRUE(emu.IsOpen());
    emu.With(SetUpZembrow);
    char made[] = "/tmp/qvrefusedXXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const std::string folder = made;
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const std::string port = folder + "/tty1";
    ASSERT_EQ(::symlink(emu.SlavePath().c_str(), port.c_str()), 0);
    ::setenv("QUORVANTI_SERIAL_PREFIX", (folder + "/tty").c_str(), 1);
    const std::string refused = "Serial port 1 (" + port + ") may not be opened by nobody: Permission denied.\n";
    const std::string toGroup = "Ask the administrator for nobody to be added to the group dialout, then log in again.";
    const std::string toPort = "Ask the administrator to let nobody read and write " + port + ".";
    const struct
    {
        const char* name;
        gid_t owner;
        mode_t mode;
        bool member;
        std::string page; // the refusal the start page shows, the Start tells after "No logger found"
    } cases[] = {
        {"the group dialout's", dialoutGid, 0660, false, refused + toGroup},
        {"root's alone", 0, 0600, false, refused + toPort},
        {"the group dialout's, the pupil in it", dialoutGid, 0660, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chown(emu.SlavePath().c_str(), 0, c.owner), 0);
        ASSERT_EQ(::chmod(emu.SlavePath().c_str(), c.mode), 0);
        std::vector<gid_t> groups;
        if (c.member)
            groups = {gid, dialoutGid};
        const std::string report = qvtest::AsOrdinaryUser([] { return StartAsThisUser(); }, groups);
        const std::string expected = c.page.empty()
                                         ? "page: \nrecorded: yes\n"
                                         : "page: " + c.page + "\nrecorded: no\ntold: No logger found\n" + c.page + "\n";
        EXPECT_EQ(report, expected);
    }
    ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    ::unlink(port.c_str());
    ::rmdir(folder.c_str());
}

// Another copy's port, open in the test's own process: its thread parks
// while the test forks the ordinary user's child, as the emulators' threads
// do, so that the child never waits for good on a lock that thread held.
class CtestParkedPort
{
public:
    CtestParkedPort()
    {
        s_parking = &m_parking;
        s_parent = ::getpid();
        zxSetSerialStepHook(&Park);
    }
    ~CtestParkedPort()
    {
        m_port.Close();
        zxSetSerialStepHook(nullptr);
        s_parking = nullptr;
    }
    CzxSerialPort& Port() { return m_port; }

private:
    // The child's own ports never park: no fork of its waits for them.
    static void Park()
    {
        if (CemuForkParking* parking = s_parking; parking && ::getpid() == s_parent)
            parking->Checkpoint();
    }

    static inline CemuForkParking* s_parking = nullptr;
    static inline pid_t s_parent = 0;
    CemuForkParking m_parking;
    CzxSerialPort m_port;
};

// A process for a lock file to name, of a user, under a name (none: this
// program's): one that lives until ended, one that has ended but is not
// collected (as an orphan stays where the system's first process collects
// none), or one that is gone.
class CtestNamedProcess
{
public:
    enum State
    {
        LIVING,
        ENDED,
        GONE
    };
    CtestNamedProcess(State state, uid_t user, const char* name)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (name)
                ::prctl(PR_SET_NAME, name);
            if (user != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0))
                ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            if (state == LIVING)
                ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        if (m_pid > 0 && ::read(ready[0], &byte, 1) != 1)
            m_pid = -1;
        ::close(ready[0]);
        if (m_pid <= 0 || state == LIVING)
            return;
        // Ended: kept uncollected while the test lasts.
        (void)qvtest::WaitUntil([this] {
            siginfo_t info{};
            return ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid;
        });
        if (state == GONE)
            Collect();
    }
    ~CtestNamedProcess()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGKILL);
        Collect();
    }
    pid_t Pid() const { return m_pid; }

private:
    void Collect()
    {
        if (m_pid > 0 && !m_collected)
            ::waitpid(m_pid, nullptr, 0);
        m_collected = true;
    }

    pid_t m_pid = -1;
    bool m_collected = false;
};

// A pupil's copy of the program finds the logger's port held by another
// program: in exclusive mode alone, by another copy of the program, which
// also marks it with a lock file, or by a lock file in the lock folder, which
// every user may write and only a file's owner may remove from (as the
// system's). The start page and a Start name the port, its holder and its
// lock file, and say what to do, before "No logger found". A lock file counts
// only where the process it names lives, is its owner's (or the file is the
// superuser's) and takes serial ports (this program, a terminal program);
// any other is stale: the pupil's Start records, and marks the port where the
// folder lets it. A planted link is never written through.
TEST(SerialHeld, TheStartPageAndAStartNameAPortHeldAndALockLeftBehindHoldsNothing)
{
    QV_SKIP_UNLESS_SUPERUSER("to open the logger's port as an ordinary user");
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer cannot follow the logger threads of the ordinary user's forked child";
#endif
    uid_t pupil = 0;
    gid_t pupilGroup = 0;
    ASSERT_TRUE(qvtest::Nobody(pupil, pupilGroup));
    const uid_t other = 4242; // another pupil
    CemuSerialPty emu;
    ASSERT_TRUE(emu.IsOpen());
    emu.With(SetUpZembrow);
    ASSERT_EQ(::chmod(emu.SlavePath().c_str(), 0666), 0);
    char made[] = "/tmp/qvheldXXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const std::string folder = made;
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const std::string port = folder + "/tty1";
    const std::string lock = folder + "/LCK..tty1";
    // What a planted link leads to: another pupil's file, which the pupil
    // may write.
    char work[] = "/tmp/qvworkXXXXXX";
    ASSERT_NE(::mkdtemp(work), nullptr);
    ASSERT_EQ(::chmod(work, 0755), 0);
    const std::string target = std::string(work) + "/work.txt";
    ASSERT_EQ(::symlink(emu.SlavePath().c_str(), port.c_str()), 0);
    ::setenv("QUORVANTI_SERIAL_PREFIX", (folder + "/tty").c_str(), 1);
    const std::vector<std::string> isolated = zxSerialLockFolders();
    zxSetSerialLockFolders({folder});
    enum Held
    {
        EXCLUSIVE, // opened in exclusive mode, as the program opens its own
        COPY,      // opened by another copy of the program, which marks it
        FILE,      // a lock file naming the process
        LINK,      // a link to a file naming the process
        FIFO,
        FOLDER,
        GARBAGE,
        EMPTY,
        KTHREAD, // a lock file naming the system's process 2
    };
    const char* const thisProgram = nullptr;
    const std::string held = "Serial port 1 (" + port + ") is in use by <program> of <user>, process <pid>, as its lock file " +
                             lock + " says.\n";
    const std::string ask = held + "Ask <user> to close <program>, or ask the administrator to remove " + lock + ".";
    const struct
    {
        const char* name;
        Held held;
        uid_t owner; // the lock file's
        CtestNamedProcess::State state;
        uid_t user; // the process's
        const char* program;
        std::string page; // <program>, <user>, <pid>: the process's; empty: the Start records
        bool marked;      // by the pupil's copy, as it records
    } cases[] = {
        {"opened in exclusive mode", EXCLUSIVE, 0, CtestNamedProcess::GONE, 0, "minicom",
         "Serial port 1 (" + port + ") is in use by another program.\nClose that program to use the port.", false},
        {"opened by another copy of the program", COPY, 0, CtestNamedProcess::GONE, 0, "minicom", ask, false},
        {"root's, root's terminal program", FILE, 0, CtestNamedProcess::LIVING, 0, "minicom", ask, false},
        {"the pupil's, the pupil's other copy", FILE, pupil, CtestNamedProcess::LIVING, pupil, thisProgram,
         held + "Close <program> to use the port.", false},
        {"another pupil's, that pupil's terminal program", FILE, other, CtestNamedProcess::LIVING, other, "minicom",
         ask, false},
        {"another pupil's, root's terminal program", FILE, other, CtestNamedProcess::LIVING, 0, "minicom", "", false},
        {"another pupil's, that pupil's sleep", FILE, other, CtestNamedProcess::LIVING, other, "sleep", "", false},
        {"another pupil's, the system's process 2", KTHREAD, other, CtestNamedProcess::GONE, 0, "minicom", "", false},
        {"root's, the system's process 2", KTHREAD, 0, CtestNamedProcess::GONE, 0, "minicom", "", false},
        {"the pupil's, a process gone", FILE, pupil, CtestNamedProcess::GONE, pupil, thisProgram, "", true},
        {"root's, a process ended, not collected", FILE, 0, CtestNamedProcess::ENDED, 0, "minicom", "", false},
        {"the pupil's, its number since taken by another pupil", FILE, pupil, CtestNamedProcess::LIVING, other,
         "minicom", "", true},
        {"root's link to a file naming root's terminal program", LINK, 0, CtestNamedProcess::LIVING, 0, "minicom", "",
         false},
        {"a FIFO", FIFO, 0, CtestNamedProcess::LIVING, 0, "minicom", "", false},
        {"a folder", FOLDER, 0, CtestNamedProcess::LIVING, 0, "minicom", "", false},
        {"another pupil's garbage", GARBAGE, other, CtestNamedProcess::LIVING, other, "minicom", "", false},
        {"the pupil's empty file", EMPTY, pupil, CtestNamedProcess::LIVING, 0, "minicom", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CtestNamedProcess locker(c.state, c.user, c.program);
        ASSERT_GT(locker.Pid(), 0);
        const std::string pidText = std::to_string(c.held == COPY ? ::getpid() : c.held == KTHREAD ? 2 : locker.Pid());
        char padded[16];
        std::snprintf(padded, sizeof padded, "%10s\n", pidText.c_str());
        int holder = -1;
        std::optional<CtestParkedPort> copy;
        std::string planted;
        switch (c.held) {
        case EXCLUSIVE:
            holder = ::open(emu.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(::ioctl(holder, TIOCEXCL), 0);
            break;
        case COPY:
            copy.emplace();
            copy->Port().SetPort(1, wxString());
            ASSERT_TRUE(copy->Port().Open());
            break;
        case FILE:
        case KTHREAD: std::ofstream(lock) << padded; break;
        case LINK:
            planted = padded;
            std::ofstream(target) << planted;
            ASSERT_EQ(::chown(target.c_str(), other, other), 0);
            ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
            ASSERT_EQ(::symlink(target.c_str(), lock.c_str()), 0);
            break;
        case FIFO: ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); break;
        case FOLDER: ASSERT_EQ(::mkdir(lock.c_str(), 0755), 0); break;
        case GARBAGE: std::ofstream(lock) << "garbage\n"; break;
        case EMPTY: std::ofstream(lock).flush(); break;
        }
        if (c.held != EXCLUSIVE && c.held != COPY && c.held != LINK) {
            ASSERT_EQ(::lchown(lock.c_str(), c.owner, c.owner), 0);
            ASSERT_EQ(::chmod(lock.c_str(), c.held == FOLDER ? 0755 : 0644), 0);
        }
        std::string program;
        std::string user;
        zxProcessNames(c.held == COPY ? ::getpid() : locker.Pid(), program, user);
        std::string page = c.page;
        for (const auto& [mark, text] : {std::pair<std::string, std::string>{"<program>", program},
                                        {"<user>", user},
                                        {"<pid>", pidText}})
            for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + text.size()))
                page.replace(at, mark.size(), text);
        const std::string expected =
            page.empty() ? "page: \nrecorded: yes\nmarked: " + std::string(c.marked ? "yes" : "no") + "\n"
                         : "page: " + page + "\nrecorded: no\ntold: " + page + "\nNo logger found\n";
        EXPECT_EQ(qvtest::AsOrdinaryUser([&] { return StartAsThisUser(lock); }), expected);
        if (c.held == LINK) {
            std::ifstream in(target);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), planted) << "written through the link";
            ::unlink(target.c_str());
        }
        if (holder >= 0) {
            ::ioctl(holder, TIOCNXCL);
            ::close(holder);
        }
        copy.reset();
        if (::unlink(lock.c_str()) != 0)
            ::rmdir(lock.c_str());
    }
    zxSetSerialLockFolders(isolated);
    ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    ::unlink(port.c_str());
    ::rmdir(folder.c_str());
    ::rmdir(work);
}

} // namespace
