// Test label: threads
// System installation over a byte link, against an emulated logger with its
// bootstrap loader on a pseudo-terminal: the box thread's monitor step is
// called as the box thread calls it.
#include "common/gumCommands.h"
#include "common/gumIds.h"
#include "support/testComLink.h"
#include "support/testConnect.h"
#include "support/testWait.h"
#include "emulators/emuBootstrapPty.h"
#include "emulators/emuPtyLogger.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/manager/xhwLink.h"
#include "devices/sensors/xhwSenFile.h"
#include "devices/install/xhwSystemImageFiles.h"
#include "devices/install/xhwSystemImageSend.h"
#include "devices/install/xhwSystemInstall.h"
#include "core/devices/install/xhwSystemTestFiles.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <thread>

namespace {

constexpr int kPort = 3;
constexpr int kClock = 0xA1;

struct Model
{
    int type;
    uint8_t id;
    const char* version;
    const char* file;
};

constexpr Model kModels[] = {{4, 8, "2.40", "Sys010"},  {5, 24, "1.20", "Sys030"}, {6, 32, "1.02", "Sys040"},
                             {8, 40, "1.02", "Sys050"}, {9, 48, "1.20", "Sys060"}};

// A type that is not in the table gets the first row, that of type 4.
const Model& ModelOf(int type)
{
    for (const Model& m : kModels)
        if (m.type == type)
            return m;
    return kModels[0];
}

std::atomic<int> g_progressEvents{0};
std::atomic<int> g_endEvents{0};

class SystemInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_res.LoadStrings());
        ASSERT_TRUE(m_db.Load());
        ASSERT_TRUE(m_emu.IsOpen());
        char folder[] = "/tmp/qvinstallXXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_ttyFolder = folder;
        // The link tty3 points to the emulator's pseudo-terminal, and the environment variable set
        // next gives the part before the number, so opening port 3 reaches the emulated logger.
        ASSERT_EQ(::symlink(m_emu.SlavePath().c_str(), Link().c_str()), 0);
        ::setenv("QUORVANTI_SERIAL_PREFIX", (m_ttyFolder + "/tty").c_str(), 1);
        // Scales the waits for a restart to a hundredth. The factor is global, so TearDown puts
        // 1.0 back.
        xhwSetRestartWaitScale(0.01);
        g_progressEvents = 0;
        g_endEvents = 0;
        gumSetCommandPoster([](int id, int) {
            if (id == ID_EVT_BOX_REFRESH)
                ++g_progressEvents;
            if (id == ID_EVT_BOX_SYSTEM)
                ++g_endEvents;
        });
    }

    void TearDown() override
    {
        gumSetCommandPoster(nullptr);
        xhwSetRestartWaitScale(1.0);
        // The link is closed before its name is removed, and the name before the folder, since
        // rmdir() takes only an empty one.
        xhwCloseLink(Box());
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
        ::unlink(Link().c_str());
        ::rmdir(m_ttyFolder.c_str());
    }

    std::string Link() const { return m_ttyFolder + "/tty" + std::to_string(kPort); }
    CxhwBox& Box() { return m_boxes.m_box; }

    // Gives the emulated logger the identity of a model. Its application and its bootstrap loader
    // get the same id, so identification agrees before and after the switch into the bootstrap.
    void Become(int type)
    {
        const Model& m = ModelOf(type);
        m_emu.With([&](CemuBootstrapLogger& logger) {
            logger.Application().Config().boxType = type;
            logger.Application().Identity().id = m.id;
            logger.Application().Identity().version = m.version;
            logger.Application().Identity().switchReply = 1;
            logger.Application().Memory()[kClock + 5] = 26;
            logger.Config().bootId = m.id;
        });
    }

    void Configure(const std::function<void(CemuBootstrapConfig&)>& change)
    {
        m_emu.With([&](CemuBootstrapLogger& logger) { change(logger.Config()); });
    }

    // Runs the getter inside With() and returns a copy, so the test compares a value of its own. T
    // is named by the caller because it cannot be deduced from a lambda.
    template <class T>
    T From(const std::function<T(CemuBootstrapLogger&)>& get)
    {
        T value{};
        m_emu.With([&](CemuBootstrapLogger& logger) { value = get(logger); });
        return value;
    }

    bool Connect() { return qvtest::ConnectOnPort(Box(), kPort); }

    // Connects, asks for the installation and lets the monitor step serve it.
    void Install()
    {
        ASSERT_TRUE(Connect());
        Box().SetState(BOX_STATE_CONNECT);
        CxutBoxRequest request;
        // Code 3 asks for the installation. The request is only stored here and is served inside
        // xhwRecheckLink(), on the test's own thread, so Published() can be read right after.
        request.m_code = 3;
        Box().SetRequest(request);
        EXPECT_FALSE(xhwRecheckLink(Box())); // the box thread reconnects after it
    }

    const CxhwSystemImage& Published()
    {
        Box().GetPublicInfo(m_public);
        return m_public.m_install;
    }

    CgumResCore m_res;
    CxhwSenFile m_db;
    CtestSystemFolder m_system;
    CemuBootstrapPty m_emu;
    std::string m_ttyFolder;
    CxhwBoxes m_boxes;
    CxutBoxPublicInfo m_public;
};

class SystemInstallByType : public SystemInstall, public ::testing::WithParamInterface<int>
{
};

TEST_P(SystemInstallByType, HexImageIsSentAndTheLoggerRestarts)
{
    const int type = GetParam();
    Become(type);
    const std::vector<uint16_t> image = Image14(40, uint16_t(type));
    m_system.WriteText(std::string(ModelOf(type).file) + ".hex", HexWords(4, image));
    // The image has 40 words and the logger takes one per step, so 40 steps complete it and let it
    // restart.
    Configure([](CemuBootstrapConfig& c) { c.expectedSteps = 40; });
    Install();
    const CxhwSystemImage& done = Published();
    EXPECT_EQ(done.m_result, SYSTEM_RESULT_DONE);
    EXPECT_EQ(done.m_stage, 0);
    EXPECT_FLOAT_EQ(done.m_progress, 1.0f);
    EXPECT_EQ(done.m_boxType, type);
    EXPECT_FALSE(done.m_noImage);
    EXPECT_EQ(From<std::vector<uint16_t>>([](CemuBootstrapLogger& l) { return l.Words(); }), image);
    EXPECT_TRUE(From<bool>([](CemuBootstrapLogger& l) { return l.Restarted(); }));
    // A lower bound: progress is reported several times on the way, but how often is not fixed.
    // The end event comes exactly once.
    EXPECT_GE(g_progressEvents.load(), 4);
    EXPECT_EQ(g_endEvents.load(), 1);
}

// Types 4 and 6 are left out because their images travel in other forms, in chunks of seven bytes
// and in triples; they have tests of their own below.
INSTANTIATE_TEST_SUITE_P(Types, SystemInstallByType, ::testing::Values(5, 8, 9));

struct FailureCase
{
    const char* name;
    // Sets up the files and the emulated logger.
    std::function<void(CtestSystemFolder&, CemuBootstrapConfig&)> setUp;
    int result;
    // Image steps the logger took, -1 when not looked at.
    int steps;
    // True where the file is refused before any image step: the logger must then be told to leave
    // its bootstrap loader, and m_noImage must be set. Once image steps have gone out, neither may
    // happen.
    bool released;
};

const FailureCase kFailures[] = {
    {"WrongChecksum",
     [](CtestSystemFolder& f, CemuBootstrapConfig&) { f.WriteBytes("Sys050.bin", RawWords(Image14(40, 1))); },
     SYSTEM_RESULT_FILE_CORRUPT, 0, true},
    {"DamagedHexRecord",
     [](CtestSystemFolder& f, CemuBootstrapConfig&) {
         std::vector<std::string> lines = HexWords(4, Image14(40, 1));
         lines[2][12] = lines[2][12] == '0' ? '1' : '0';
         f.WriteText("Sys050.hex", lines);
     },
     SYSTEM_RESULT_FILE_CORRUPT, 0, true},
    {"HexWithoutItsEnd",
     [](CtestSystemFolder& f, CemuBootstrapConfig&) {
         std::vector<std::string> lines = HexWords(4, Image14(40, 1));
         lines.pop_back();
         f.WriteText("Sys050.hex", lines);
     },
     SYSTEM_RESULT_FILE_CORRUPT, 0, true},
    {"MissingFile", [](CtestSystemFolder&, CemuBootstrapConfig&) {}, SYSTEM_RESULT_FILE_MISSING, 0, true},
    {"WrongEcho",
     [](CtestSystemFolder& f, CemuBootstrapConfig& c) {
         f.WriteText("Sys050.hex", HexWords(4, Image14(40, 1)));
         // Steps count from 0: the wrong echo comes at the sixth step, so the logger has taken 6
         // when the sending stops.
         c.wrongEchoAt = 5;
     },
     SYSTEM_RESULT_NO_ANSWER, 6, false},
    {"Interrupted",
     [](CtestSystemFolder& f, CemuBootstrapConfig& c) {
         f.WriteText("Sys050.hex", HexWords(4, Image14(40, 1)));
         c.silentAfter = 10;
     },
     SYSTEM_RESULT_NO_ANSWER, 10, false},
    {"NoRestart",
     [](CtestSystemFolder& f, CemuBootstrapConfig& c) {
         f.WriteText("Sys050.hex", HexWords(4, Image14(40, 1)));
         // All 40 steps are taken, yet the result is SYSTEM_RESULT_NO_ANSWER: a complete transfer
         // counts as done only once the logger has restarted.
         c.restarts = false;
     },
     SYSTEM_RESULT_NO_ANSWER, 40, false},
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class SystemInstallFailure : public SystemInstall, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(SystemInstallFailure, GivesItsResult)
{
    const FailureCase& c = GetParam();
    Become(8);
    m_emu.With([&](CemuBootstrapLogger& logger) {
        logger.Config().expectedSteps = 40;
        c.setUp(m_system, logger.Config());
    });
    Install();
    const CxhwSystemImage& done = Published();
    EXPECT_EQ(done.m_result, c.result);
    EXPECT_EQ(done.m_stage, 0);
    EXPECT_EQ(done.m_boxType, 8);
    EXPECT_EQ(done.m_noImage, c.released);
    EXPECT_EQ(From<int>([](CemuBootstrapLogger& l) { return l.Steps(); }), c.steps);
    EXPECT_EQ(From<int>([](CemuBootstrapLogger& l) { return l.Exits(); }) > 0, c.released);
    EXPECT_EQ(g_endEvents.load(), 1);
    if (c.result == SYSTEM_RESULT_FILE_MISSING) {
        EXPECT_EQ(done.m_fileName.GetFullName(), "Sys050.hex");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemInstallFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(SystemInstall, AnotherModelOnTheLinkGetsNothing)
{
    Become(8);
    m_system.WriteText("Sys050.hex", HexWords(4, Image14(40, 1)));
    ASSERT_TRUE(Connect());
    // The box still remembers type 8 from the connection, when the logger had id 40, while the
    // logger now answers as type 9 with id 48. xhwEnterBootstrap() has to notice this before it
    // switches the logger.
    Become(9); // swapped while connected
    Box().SetState(BOX_STATE_CONNECT);
    EXPECT_FALSE(xhwEnterBootstrap(Box(), 8, true, 5.0f));
    EXPECT_EQ(Box().m_install.m_result, SYSTEM_RESULT_WRONG_LOGGER);
    const std::vector<uint8_t> received = From<std::vector<uint8_t>>([](CemuBootstrapLogger& l) { return l.Received(); });
    const std::vector<uint8_t> start = {0x06, 0x88};
    EXPECT_EQ(std::search(received.begin(), received.end(), start.begin(), start.end()), received.end());
    EXPECT_FALSE(From<bool>([](CemuBootstrapLogger& l) { return l.InBootstrap(); }));
}

TEST_F(SystemInstall, Type6TakesItsImageInTriples)
{
    Become(6);
    std::vector<uint16_t> data(10);
    // The ten words are 0x2100 to 0x2109. Ten is filled up to 12, the next multiple of three, and
    // the first word sent is that count in place of 0x2100; the last is padding, 0.
    std::iota(data.begin(), data.end(), 0x2100);
    m_system.WriteText("Sys040.hex", HexWords(8192, data));
    Configure([](CemuBootstrapConfig& c) { c.triples = true; });
    Install();
    EXPECT_EQ(Published().m_result, SYSTEM_RESULT_DONE);
    const std::vector<uint16_t> words = From<std::vector<uint16_t>>([](CemuBootstrapLogger& l) { return l.Words(); });
    ASSERT_EQ(words.size(), 12u);
    EXPECT_EQ(words[0], 12);
    EXPECT_EQ(words[1], 0x2101);
    EXPECT_EQ(words[9], 0x2109);
    EXPECT_EQ(words[11], 0);
    // The words sent add up to 0 modulo 0x10000 only when the file's fourth word, 0x2103, is
    // counted in as well.
    EXPECT_EQ((std::accumulate(words.begin(), words.end(), 0u) + data[3]) % 0x10000, 0u);
    EXPECT_TRUE(From<bool>([](CemuBootstrapLogger& l) { return l.Restarted(); }));
}

TEST_F(SystemInstall, Type4FileGoesInSevenByteChunks)
{
    Become(4);
    ASSERT_TRUE(Connect());
    Box().SetState(BOX_STATE_CONNECT);
    Configure([](CemuBootstrapConfig& c) { c.chunks = true; });
    std::vector<uint8_t> file(30);
    std::iota(file.begin(), file.end(), uint8_t(0x41));
    EXPECT_TRUE(xhwSendSystemBox4(Box(), file.data(), int(file.size())));
    std::vector<uint8_t> expected = file;
    // Thirty bytes make four full chunks and two bytes over; the fifth chunk is filled with 0x2E,
    // so 35 bytes arrive.
    expected.resize(35, 0x2E);
    // The send may return before the emulator has read the last bytes from the pseudo-terminal, so
    // the test waits for them.
    ASSERT_TRUE(m_emu.WaitFor([&](CemuBootstrapLogger& l) { return l.Chunked().size() >= expected.size(); }));
    EXPECT_EQ(From<std::vector<uint8_t>>([](CemuBootstrapLogger& l) { return l.Chunked(); }), expected);
}

TEST_F(SystemInstall, Type4SendingStopsWhenCancelled)
{
    Become(4);
    ASSERT_TRUE(Connect());
    Configure([](CemuBootstrapConfig& c) { c.chunks = true; });
    // BOX_STATE_READY in place of BOX_STATE_CONNECT is what cancels the sending. It takes effect
    // after the first chunk, so 7 bytes of 0x42 go out, then the four closing bytes, 11 in all.
    Box().SetState(BOX_STATE_READY);
    const std::vector<uint8_t> file(70, 0x42);
    EXPECT_FALSE(xhwSendSystemBox4(Box(), file.data(), int(file.size())));
    EXPECT_EQ(Box().m_install.m_result, SYSTEM_RESULT_CANCELLED);
    std::vector<uint8_t> expected(7, 0x42);
    expected.insert(expected.end(), {0x5D, 0x3C, 0x3C, 0x3C});
    ASSERT_TRUE(m_emu.WaitFor([&](CemuBootstrapLogger& l) { return l.Chunked().size() >= expected.size(); }));
    EXPECT_EQ(From<std::vector<uint8_t>>([](CemuBootstrapLogger& l) { return l.Chunked(); }), expected);
}

// A port whose logger is gone takes no byte, though every chunk seems to be
// answered.
class CunwritableLink : public qvtest::ChunkLink
{
public:
    using ChunkLink::ChunkLink;
    bool Write(const void*, uint32_t) override
    {
        ++m_writes;
        return false;
    }
    int m_writes = 0;
};

TEST_F(SystemInstall, Type4SendingEndsWhenAWriteFails)
{
    Box().SetState(BOX_STATE_CONNECT);
    // Ten answers for the ten chunks of 70 bytes: answers do not run short, so only the failed
    // write can end the sending.
    CunwritableLink link(qvtest::ChunkLink::Chunks(10, {'*'}));
    Box().m_com.SetLink(&link);
    const std::vector<uint8_t> file(70, 0x42);
    EXPECT_FALSE(xhwSendSystemBox4(Box(), file.data(), int(file.size())));
    // The link is a local object, so the box has to let go of it before it is destroyed and before
    // TearDown closes the link.
    Box().m_com.SetLink(nullptr);
    EXPECT_EQ(Box().m_install.m_result, SYSTEM_RESULT_NO_ANSWER);
    EXPECT_EQ(link.m_writes, 1);
}

TEST_F(SystemInstall, Type4SendingEndsWhenTheLoggerFallsSilent)
{
    Become(4);
    ASSERT_TRUE(Connect());
    Box().SetState(BOX_STATE_CONNECT);
    Configure([](CemuBootstrapConfig& c) {
        c.chunks = true;
        // The first two chunks are answered and the third is not, which makes 3 * 7 = 21 bytes in
        // all.
        c.silentAfter = 2;
    });
    const std::vector<uint8_t> file(70, 0x42);
    EXPECT_FALSE(xhwSendSystemBox4(Box(), file.data(), int(file.size())));
    EXPECT_EQ(Box().m_install.m_result, SYSTEM_RESULT_NO_ANSWER);
    // Nothing goes after the chunk that had no answer.
    ASSERT_TRUE(m_emu.WaitFor([](CemuBootstrapLogger& l) { return l.Chunked().size() >= 21; }));
    EXPECT_EQ(From<size_t>([](CemuBootstrapLogger& l) { return l.Chunked().size(); }), 21u);
}

// Before its transfer a type 6 logger's line must go quiet; one that keeps
// sending is given up on, within a bound, and a cancel ends the wait.
TEST_F(SystemInstall, Type6TransferStartGivesUpOnALineThatKeepsSending)
{
    constexpr int kLinePort = 4;
    CemuPtyLogger line;
    ASSERT_TRUE(line.IsOpen());
    const std::string link = m_ttyFolder + "/tty" + std::to_string(kLinePort);
    ASSERT_EQ(::symlink(line.SlavePath().c_str(), link.c_str()), 0);
    ASSERT_TRUE(xhwOpenLink(Box(), kLinePort, wxString(), nullptr));
    const std::vector<int32_t> words(kSystemWordsBox6, 0);
    // The two rounds differ only in the box state: with BOX_STATE_CONNECT the wait runs to its
    // bound, with BOX_STATE_READY it counts as cancelled.
    for (const auto& [state, result] : {std::pair{BOX_STATE_CONNECT, SYSTEM_RESULT_NO_ANSWER},
                                        std::pair{BOX_STATE_READY, SYSTEM_RESULT_CANCELLED}}) {
        SCOPED_TRACE(state);
        line.SetChattering(true);
        // The transfer starts only once bytes are really coming in; on a line still quiet it might
        // pass the wait at once.
        ASSERT_TRUE(qvtest::WaitUntil([&] { return Box().m_com.GetRXCount() > 0; }));
        Box().SetState(state);
        Box().m_install.Reset();
        std::atomic<bool> ended{false};
        // Runs on a thread of its own so that a send that does not give up shows as a failed check
        // instead of stopping the test.
        std::thread send([&] {
            EXPECT_FALSE(xutSendFirmwareTriples(Box(), words.data(), 3));
            ended = true;
        });
        EXPECT_TRUE(qvtest::WaitUntil([&] { return ended.load(); }));
        // A send still held by the line ends once the line goes quiet.
        line.SetChattering(false);
        send.join();
        EXPECT_EQ(Box().m_install.m_result, result);
    }
    // TearDown removes only tty3, so this second link has to be closed and removed here, or
    // rmdir() would find the folder not empty.
    xhwCloseLink(Box());
    ::unlink(link.c_str());
}

TEST_F(SystemInstall, RequestForALoggerWithoutSystemFilesIsUnsupported)
{
    Box().m_info.m_hardware = BOX_TYPE_SIMULATED;
    CxutBoxRequest request;
    request.m_code = 3;
    Box().SetRequest(request);
    // Called directly, without a connection: the type set above is enough for the refusal.
    // GetRequest() then reads the stored request back into the same object, and no event is posted
    // because nothing has begun.
    xhwStartSystemInstall(Box());
    Box().GetRequest(request);
    EXPECT_EQ(request.m_answer, BOX_ANSWER_UNSUPPORTED);
    EXPECT_EQ(g_progressEvents.load(), 0);
    EXPECT_EQ(g_endEvents.load(), 0);
}

} // namespace
