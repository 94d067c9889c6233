// A system installation in the running program, with an emulated logger and
// its bootstrap loader on a pseudo-terminal as serial port 1 and a
// 2000-word system file among the resources: closing or quitting waits for
// it, and one that ends early is told and offered again.
#include "common/gumIds.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "core/devices/install/xhwSystemTestFiles.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/install/xhwSystemInstall.h"
#include "devices/manager/xhwBoxes.h"
#include "app/gudOptions.h"
#include "core/document/testLoggers.h"
#include "emulators/emuBootstrapPty.h"
#include "emulators/emuSerialPty.h"
#include "support/dialogDriver.h"
#include "support/appTest.h"
#include "support/testEnvironment.h"
#include "support/testWait.h"
#include "transport/zxUSBSimHost.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWords = 2000;

class DocInstall : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        // The resources that ship, and the system file of the loader's family.
        const fs::path shipped = fs::path(QV_TEST_RESOURCES_DIR) / "QuorvantiRes";
        const fs::path res = fs::path(qvtest::MakeResourceTree("res")) / "QuorvantiRes";
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
            fs::create_symlink(entry.path(), res / entry.path().filename());
        std::string hex;
        for (const std::string& line : HexWords(4, Image14(kWords, 8)))
            hex += line + "\n";
        qvtest::WriteFile((res / "Sys050.hex").string(), hex);

        ASSERT_TRUE(m_emu.IsOpen());
        m_emu.With([](CemuBootstrapLogger& l) {
            CemuSerialLogger& app = l.Application();
            app.Config().boxType = BOX_TYPE_ZEMBROW;
            app.Identity().id = 40;
            app.Identity().version = "1.05"; // the version carried: no offer
            app.Identity().switchReply = 1;
            app.Memory()[0xA6] = 26;
            l.Config().bootId = 40;
            l.Config().expectedSteps = kWords;
        });
        ASSERT_TRUE(m_other.IsOpen());
        m_other.With([](CemuSerialLogger& l) {
            qvtest::SerialIdentity(l);
            l.Memory()[0xA6] = 26;
            l.Config().stamp = "PORT TWO";
        });
        const std::string folder = qvtest::MakeTempDir("tty");
        ASSERT_EQ(::symlink(m_emu.SlavePath().c_str(), (folder + "/tty1").c_str()), 0);
        ASSERT_EQ(::symlink(m_other.SlavePath().c_str(), (folder + "/tty2").c_str()), 0);
        ::setenv("QUORVANTI_SERIAL_PREFIX", (folder + "/tty").c_str(), 1);
        xhwSetRestartWaitScale(0.01);
        CappTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_boxInfo.m_info.m_hardware == BOX_TYPE_ZEMBROW; }));
    }

    void TearDown() override
    {
        CappTest::TearDown();
        xhwSetRestartWaitScale(1.0);
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    }

    CdocDoc& Run() { return m_app->GetCurrentDocument()->m_doc; }

    int Steps()
    {
        int steps = 0;
        m_emu.With([&](CemuBootstrapLogger& l) { steps = l.Steps(); });
        return steps;
    }

    // Logger > Reload system, answered Yes, until the image is on its way.
    void Install()
    {
        m_boxes->AnswerYes();
        Command(ID_RELOAD_SYSTEM);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Steps() >= 100; }));
    }

    // The link goes quiet part-way through the transfer and comes back with
    // the logger in its boot loader; only port 1's logger is there to be
    // found again.
    void BreakPartWay()
    {
        m_emu.With([](CemuBootstrapLogger& l) {
            l.Config().silentAfter = 300;
            l.Config().silentMs = 1500;
        });
        m_other.With([](CemuSerialLogger& l) { l.Identity().answering = false; });
    }

    // Whether a box with the string-table entry came, from the call on.
    bool Told(int entry, size_t from = 0)
    {
        const wxString text = gumGetString(entry);
        for (size_t i = from; i < m_boxes->m_calls.size(); ++i)
            if (m_boxes->m_calls[i].text.Contains(text))
                return true;
        return false;
    }

    // The first box with the entry, of those that came.
    size_t FirstTold(int entry)
    {
        const wxString text = gumGetString(entry);
        size_t i = 0;
        while (i < m_boxes->m_calls.size() && !m_boxes->m_calls[i].text.Contains(text))
            ++i;
        return i;
    }

    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_scope{m_noUsb};
    CemuBootstrapPty m_emu;
    // Port 2, which the automatic search tries after port 1.
    CemuSerialPty m_other;
};

// The side bar's Stop (File > Close), Quit (Alt+X) and Start, while the image
// is sent: each is refused with a word to wait, and the transfer goes on to
// its end; so it does after Options > OK with another port, which the search
// follows once the installation has ended. The document then closes as
// before.
TEST_F(DocInstall, CloseQuitStartAndOptionsWaitForTheInstallationToEnd)
{
    ASSERT_NO_FATAL_FAILURE(Install());
    CgumDoc* doc = m_app->GetCurrentDocument();
    for (const int command : {int(wxID_CLOSE), int(wxID_EXIT), int(ID_START)}) {
        const size_t told = m_boxes->m_calls.size();
        const int before = Steps();
        Command(command);
        ASSERT_EQ(m_app->GetCurrentDocument(), doc) << command;
        ASSERT_NE(m_app->m_frame, nullptr);
        EXPECT_TRUE(m_app->m_frame->IsShown());
        EXPECT_EQ(Run().m_state, DOC_STATE_READY);
        ASSERT_EQ(m_boxes->m_calls.size(), told + 1) << command;
        EXPECT_EQ(m_boxes->m_calls.back().kind, zxBOX_INFO);
        EXPECT_TRUE(m_boxes->m_calls.back().text.Contains("being installed")) << m_boxes->m_calls.back().text;
        EXPECT_TRUE(qvtest::PumpUntil([&] { return Steps() > before + 50 || Steps() >= kWords; })) << command;
    }
    qvtest::DialogDriver<CgudOptions> options([](CgudOptions& dialog) {
        dialog.m_portChoice->SetSelection(1); // ttyS1, port 2
        wxCommandEvent chosen(wxEVT_CHOICE, ID_OPTIONS_PORT);
        chosen.SetEventObject(dialog.m_portChoice);
        dialog.GetEventHandler()->ProcessEvent(chosen);
        Press(dialog, wxID_OK);
    });
    Command(ID_TOOL_OPTIONS);
    ASSERT_TRUE(options.m_done);
    EXPECT_EQ(m_app->m_options.GetCurrentCopy().PortSerial, 2);

    ASSERT_TRUE(qvtest::PumpUntil([this] { return Told(STR_SYSTEM_INSTALLED); }));
    EXPECT_EQ(Steps(), kWords);
    EXPECT_FALSE(Told(STR_SYSTEM_INSTALL_FAILED));
    m_emu.With([](CemuBootstrapLogger& l) { EXPECT_TRUE(l.Restarted()); });
    EXPECT_TRUE(qvtest::PumpUntil([this] { return Run().m_boxInfo.m_boxStamp.StartsWith("PORT TWO"); }));

    Command(wxID_CLOSE);
    EXPECT_EQ(m_app->GetCurrentDocument(), nullptr);
}

// The link breaks part-way and comes back while the message is read: the
// message says the system was not installed, and the logger, found again in
// its boot loader, is offered the installation once the message is closed.
// No to the offer restarts it with the system it has.
TEST_F(DocInstall, EndedEarlyIsToldAndTheLoaderIsOfferedItAgain)
{
    BreakPartWay();
    // The logger as the document knew it when the offer was made: the No
    // that answers it lets the logger go at once.
    struct Offered
    {
        int hardware = BOX_TYPE_NONE;
        bool bootstrap = false;
        int steps = -1;
    } offered;
    // The message stays open, as a user reads it, until the logger is back.
    struct Reader
    {
        ~Reader() { zxSetBoxPresenter(recorded); }
        zxBoxPresenter recorded;
    } reader{zxSetBoxPresenter(nullptr)};
    zxSetBoxPresenter([this, &offered, recorded = reader.recorded](const CzxBoxCall& call) {
        if (call.text == gumGetString(STR_SYSTEM_INSTALL_FAILED)) {
            EXPECT_TRUE(qvtest::PumpUntil([this] { return Run().m_boxInfo.m_info.m_bootstrapFlag; }));
        }
        if (call.text.Contains(gumGetString(STR_SYSTEM_NEWER_AVAILABLE)) && offered.steps < 0) {
            offered.hardware = Run().m_boxInfo.m_info.m_hardware;
            offered.bootstrap = Run().m_boxInfo.m_info.m_bootstrapFlag;
            offered.steps = Steps();
        }
        return recorded(call);
    });
    ASSERT_NO_FATAL_FAILURE(Install());
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Told(STR_SYSTEM_INSTALL_FAILED); }));
    const size_t failed = FirstTold(STR_SYSTEM_INSTALL_FAILED);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Told(STR_SYSTEM_NEWER_AVAILABLE, failed + 1); }));
    EXPECT_EQ(offered.hardware, BOX_TYPE_ZEMBROW);
    EXPECT_TRUE(offered.bootstrap);
    EXPECT_LT(offered.steps, kWords);
    EXPECT_TRUE(qvtest::PumpUntil([this] {
        const CxutBoxInfo& info = Run().m_boxInfo.m_info;
        return info.m_hardware == BOX_TYPE_ZEMBROW && !info.m_bootstrapFlag;
    }));
    m_emu.With([](CemuBootstrapLogger& l) { EXPECT_GT(l.Exits(), 0); });
    EXPECT_LT(Steps(), kWords);
}

// The logger is found again before the document has heard that the
// installation ended, as when the program is held up: it is offered the
// installation all the same.
TEST_F(DocInstall, FoundAgainBeforeTheEndIsHeardTheLoaderIsOfferedItAgain)
{
    BreakPartWay();
    ASSERT_NO_FATAL_FAILURE(Install());
    // No event is handled until the logger is back in its boot loader.
    CxutBoxPublicInfo seen;
    ASSERT_TRUE(qvtest::WaitUntil([&] {
        xhwGetBoxes()->GetPublicInfo(seen);
        return seen.m_install.m_stage == 0;
    }));
    ASSERT_TRUE(qvtest::WaitUntil([&] {
        xhwGetBoxes()->GetPublicInfo(seen);
        return seen.m_info.m_hardware == BOX_TYPE_ZEMBROW && seen.m_info.m_bootstrapFlag;
    }));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Told(STR_SYSTEM_INSTALL_FAILED); }));
    const size_t failed = FirstTold(STR_SYSTEM_INSTALL_FAILED);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return Told(STR_SYSTEM_NEWER_AVAILABLE, failed + 1); }));
    EXPECT_LT(Steps(), kWords);
}

} // namespace
