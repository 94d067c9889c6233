// Test label: threads
// A serial-family logger end to end, without a display: the logger threads
// find an emulated box type 8 on a serial port, and the document runs with
// it and downloads its stored file.
#include "core/document/testLiveDoc.h"
#include "emulators/emuSerialPty.h"
#include "support/testOrdinaryUser.h"
#include "support/testWait.h"
#include "transport/zxSerialLock.h"
#include "transport/zxSerialPort.h"
#include "transport/zxUSBSimHost.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iomanip>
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
// refused, what Start told and whether it recorded.
std::string StartAsThisUser()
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
        const std::string report = qvtest::AsOrdinaryUser(StartAsThisUser, groups);
        const std::string expected = c.page.empty()
                                         ? "page: \nrecorded: yes\n"
                                         : "page: " + c.page + "\nrecorded: no\ntold: No logger found\n" + c.page + "\n";
        EXPECT_EQ(report, expected);
    }
    ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    ::unlink(port.c_str());
    ::rmdir(folder.c_str());
}

// A process for a lock file to name: one that lives (as "minicom") until
// ended, one that has ended but is not collected (as an orphan stays where
// the system's first process collects none), or one that is gone.
class CtestNamedProcess
{
public:
    enum State
    {
        LIVING,
        ENDED,
        GONE
    };
    explicit CtestNamedProcess(State state)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::prctl(PR_SET_NAME, "minicom");
            (void)!::write(ready[1], "r", 1);
            if (state == LIVING)
                ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        if (m_pid > 0)
            (void)!::read(ready[0], &byte, 1);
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
// also marks it with a lock file, or by a terminal program's lock file. The
// start page and a Start name the port, and its holder where a lock file
// tells.
// A lock file whose process has ended holds nothing, collected or not: the
// pupil's Start records.
TEST(SerialHeld, TheStartPageAndAStartNameAPortHeldAndALockLeftBehindHoldsNothing)
{
    QV_SKIP_UNLESS_SUPERUSER("to open the logger's port as an ordinary user");
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer cannot follow the logger threads of the ordinary user's forked child";
#endif
    CemuSerialPty emu;
    ASSERT_TRUE(emu.IsOpen());
    emu.With(SetUpZembrow);
    ASSERT_EQ(::chmod(emu.SlavePath().c_str(), 0666), 0);
    char made[] = "/tmp/qvheldXXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const std::string folder = made;
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const std::string port = folder + "/tty1";
    const std::string lock = folder + "/LCK..tty1";
    ASSERT_EQ(::symlink(emu.SlavePath().c_str(), port.c_str()), 0);
    ::setenv("QUORVANTI_SERIAL_PREFIX", (folder + "/tty").c_str(), 1);
    const std::vector<std::string> isolated = zxSerialLockFolders();
    zxSetSerialLockFolders({folder});
    enum Held
    {
        EXCLUSIVE, // opened in exclusive mode, as the program opens its own
        COPY,      // opened by another copy of the program, which marks it
        LOCKED,    // named by a lock file
    };
    const struct
    {
        const char* name;
        Held held;
        CtestNamedProcess::State locker;
        std::string page; // "%ld" the locker
    } cases[] = {
        {"opened in exclusive mode", EXCLUSIVE, CtestNamedProcess::GONE,
         "Serial port 1 (" + port + ") is in use by another program."},
        {"opened by another copy of the program", COPY, CtestNamedProcess::GONE,
         "Serial port 1 (" + port + ") is in use by <program> of root, process <self>."},
        {"locked by a living process", LOCKED, CtestNamedProcess::LIVING,
         "Serial port 1 (" + port + ") is in use by minicom of root, process %ld."},
        {"locked by a process ended, not collected", LOCKED, CtestNamedProcess::ENDED, ""},
        {"locked by a process gone", LOCKED, CtestNamedProcess::GONE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CtestNamedProcess locker(c.locker);
        ASSERT_GT(locker.Pid(), 0);
        int holder = -1;
        CzxSerialPort copy;
        if (c.held == EXCLUSIVE) {
            holder = ::open(emu.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(::ioctl(holder, TIOCEXCL), 0);
        } else if (c.held == COPY) {
            copy.SetPort(1, wxString());
            ASSERT_TRUE(copy.Open());
        } else {
            std::ofstream(lock) << std::setw(10) << locker.Pid() << "\n";
            ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
        }
        std::string page = c.page;
        const auto put = [&page](const std::string& mark, const std::string& text) {
            if (const size_t at = page.find(mark); at != std::string::npos)
                page.replace(at, mark.size(), text);
        };
        put("%ld", std::to_string(locker.Pid()));
        put("<self>", std::to_string(::getpid()));
        std::string program;
        std::string user;
        zxProcessNames(::getpid(), program, user);
        put("<program>", program);
        const std::string expected = page.empty() ? "page: \nrecorded: yes\n"
                                                  : "page: " + page + "\nrecorded: no\ntold: No logger found. " +
                                                        page + "\n";
        EXPECT_EQ(qvtest::AsOrdinaryUser(StartAsThisUser), expected);
        if (holder >= 0) {
            ::ioctl(holder, TIOCNXCL);
            ::close(holder);
        }
        copy.Close();
        ::unlink(lock.c_str());
    }
    zxSetSerialLockFolders(isolated);
    ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    ::unlink(port.c_str());
    ::rmdir(folder.c_str());
}

} // namespace
