// The stamp dialog in the running program with a serial-family logger on a
// pseudo-terminal: what OK asks goes through the logger manager and the
// driver to the bytes the logger receives.
#include "common/gumIds.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "core/document/testLoggers.h"
#include "dialogs/gudStamp.h"
#include "emulators/emuSerialPty.h"
#include "support/appTest.h"
#include "support/dialogDriver.h"
#include "support/testEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

// The first port the automatic search tries.
constexpr int kPort = 1;
constexpr uint8_t kStampCommand[2] = {0x06, 0x90};

class StampApp : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_emu.IsOpen());
        m_emu.With([](CemuSerialLogger& l) {
            qvtest::SerialIdentity(l);
            l.Memory()[0xA6] = 26; // a year the clock check accepts
            l.Config().stamp = "ABC             DEF";
        });
        const std::string folder = qvtest::MakeTempDir("stamp");
        ASSERT_EQ(::symlink(m_emu.SlavePath().c_str(), (folder + "/tty" + std::to_string(kPort)).c_str()), 0);
        ::setenv("QUORVANTI_SERIAL_PREFIX", (folder + "/tty").c_str(), 1);
        CappTest::SetUp();
        ASSERT_TRUE(qvtest::PumpUntil([this] { return !Run().m_boxInfo.m_boxStamp.empty(); }));
        ASSERT_EQ(Run().m_boxInfo.m_info.m_hardware, BOX_TYPE_ZEMBROW);
    }

    void TearDown() override
    {
        CappTest::TearDown();
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    }

    CdocDoc& Run() { return m_app->GetCurrentDocument()->m_doc; }

    // Opens the dialog, acts on it once it shows the logger's lines, and
    // closes what the act left open.
    void OpenStamp(const std::function<void(CgudStamp&)>& act)
    {
        DialogDriver<CgudStamp> driver([&](CgudStamp& dialog) {
            if (qvtest::PumpUntil([&] { return dialog.m_ready && !dialog.m_line1Ctrl->IsEmpty(); }))
                act(dialog);
            else
                ADD_FAILURE() << "the dialog never showed the logger's stamp";
            if (dialog.IsModal())
                dialog.EndModal(wxID_CANCEL);
        });
        Command(ID_SET_STAMP);
        ASSERT_TRUE(driver.m_done);
    }

    // What the logger took after its stamp command: the characters it echoed.
    std::vector<uint8_t> AfterStampCommand()
    {
        const std::vector<uint8_t> received = m_emu.Received();
        const auto at = std::search(received.begin(), received.end(), std::begin(kStampCommand),
                                    std::end(kStampCommand));
        if (at == received.end())
            return {};
        return std::vector<uint8_t>(at + 2, received.end());
    }

    // The stamp the logger keeps.
    std::string Kept()
    {
        std::string kept;
        m_emu.With([&](CemuSerialLogger& l) { kept = l.Config().stamp; });
        return kept;
    }

    zxBoxKind LastBoxKind() const { return m_boxes->m_calls.back().kind; }
    wxString LastBoxText() const { return m_boxes->m_calls.back().text; }

    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_scope{m_noUsb};
    CemuSerialPty m_emu;
};

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

TEST_F(StampApp, OkWritesBothLinesAndTheLoggerShowsThem)
{
    const std::string unchanged = "ABC             DEF             ";
    m_emu.ClearReceived();
    OpenStamp([&](CgudStamp& dialog) {
        EXPECT_EQ(dialog.m_line1Ctrl->GetValue(), "ABC");
        EXPECT_EQ(dialog.m_line2Ctrl->GetValue(), "DEF");
        Press(dialog, wxID_OK);
    });
    ASSERT_FALSE(m_boxes->m_calls.empty());
    EXPECT_EQ(LastBoxKind(), zxBOX_INFO);
    EXPECT_EQ(LastBoxText(), gumGetString(STR_TEXT_WRITTEN));
    EXPECT_EQ(Kept(), unchanged);
    const std::vector<uint8_t> sent = AfterStampCommand();
    ASSERT_GE(sent.size(), 32u);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 32), Bytes(unchanged));

    // Written again with a new second line, which the program then shows.
    OpenStamp([&](CgudStamp& dialog) {
        EXPECT_EQ(dialog.m_line2Ctrl->GetValue(), "DEF");
        dialog.m_line2Ctrl->ChangeValue("Bench #2");
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(LastBoxText(), gumGetString(STR_TEXT_WRITTEN));
    EXPECT_EQ(Kept(), "ABC             Bench #2        ");
    EXPECT_TRUE(qvtest::PumpUntil([this] { return Run().m_boxInfo.m_boxStamp.StartsWith("ABC             Bench #2"); }));
}

// A logger whose stamp is locked for good keeps it: the dialog says the text
// was not written and stays open.
TEST_F(StampApp, ALockedStampIsNotWrittenAndTheDialogSaysSo)
{
    m_emu.With([](CemuSerialLogger& l) { l.Config().stampCode = BOX_STAMP_CODE_LIMIT; });
    m_emu.ClearReceived();
    bool stayed = false;
    OpenStamp([&](CgudStamp& dialog) {
        dialog.m_line1Ctrl->ChangeValue("XYZ");
        Press(dialog, wxID_OK);
        stayed = dialog.IsModal();
    });
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(m_boxes->m_calls.empty());
    EXPECT_EQ(LastBoxKind(), zxBOX_ERROR);
    EXPECT_EQ(LastBoxText(), gumGetString(STR_TEXT_NOT_WRITTEN));
    EXPECT_EQ(Kept(), "ABC             DEF");
    // The logger was asked, and let go of at once: no character reached it.
    const std::vector<uint8_t> sent = AfterStampCommand();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], 0x00);
}
