// The link chosen in the Options dialog in the running program: two
// serial-family loggers on pseudo-terminals as serial ports 1 and 2, each
// with readings of its own; a run after OK or Save takes the chosen one's.
#include "app/gudOptions.h"
#include "common/gumIds.h"
#include "core/document/testLoggers.h"
#include "devices/manager/xhwBoxes.h"
#include "emulators/emuSerialPty.h"
#include "support/appTest.h"
#include "support/dialogDriver.h"
#include "support/testEnvironment.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>

using qvtest::DialogDriver;

namespace {

// Serial port item + 1 chosen from the dialog's list.
void ChooseItem(CgudOptions& dialog, int item)
{
    dialog.m_portChoice->SetSelection(item);
    wxCommandEvent chosen(wxEVT_CHOICE, ID_OPTIONS_PORT);
    chosen.SetEventObject(dialog.m_portChoice);
    chosen.SetInt(item);
    dialog.GetEventHandler()->ProcessEvent(chosen);
    EXPECT_TRUE(dialog.m_serial);
}

class OptionsPort : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        const std::string folder = qvtest::MakeTempDir("ports");
        int port = 1;
        for (CemuSerialPty* emu : {&m_first, &m_second}) {
            ASSERT_TRUE(emu->IsOpen());
            emu->With([port](CemuSerialLogger& l) {
                qvtest::SerialIdentity(l);
                l.Memory()[0xA6] = 26;
                l.Config().stamp = port == 1 ? "PORT ONE" : "PORT TWO";
                l.Config().reading[0] = port == 1 ? 0x1000 : 0x3000;
            });
            ASSERT_EQ(::symlink(emu->SlavePath().c_str(), (folder + "/tty" + std::to_string(port)).c_str()), 0);
            ++port;
        }
        ::setenv("QUORVANTI_SERIAL_PREFIX", (folder + "/tty").c_str(), 1);
        CappTest::SetUp();
        if (HasFatalFailure())
            return;
        // The automatic search tries port 1 first.
        ASSERT_TRUE(ShowsLogger("PORT ONE"));
    }

    void TearDown() override
    {
        CappTest::TearDown();
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    }

    CdocDoc& Run() { return m_app->GetCurrentDocument()->m_doc; }

    bool ShowsLogger(const wxString& stamp)
    {
        return qvtest::PumpUntil([&] { return Run().m_boxInfo.m_boxStamp.StartsWith(stamp); });
    }

    CdocField* Sensor()
    {
        CdocFieldKey key;
        return Run().m_data.m_fields.GetSensor(key, 0) ? key.m_field : nullptr;
    }

    // The Options dialog with serial port item + 1 chosen from its list,
    // ended with the button.
    void ChoosePort(int item, int button)
    {
        DialogDriver<CgudOptions> options([&](CgudOptions& dialog) {
            ChooseItem(dialog, item);
            Press(dialog, button);
        });
        Command(ID_TOOL_OPTIONS);
        ASSERT_TRUE(options.m_done);
    }

    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_scope{m_noUsb};
    CemuSerialPty m_first;
    CemuSerialPty m_second;
};

class OptionsPortButton : public OptionsPort, public testing::WithParamInterface<int>
{
protected:
    float Current()
    {
        CdocField* sensor = Sensor();
        return sensor ? sensor->m_current : -1.0f;
    }
};

// OK applies the link for this run of the program, Save keeps it too: either
// way the logger on the port left is let go and the chosen one is found, and
// the run that follows records its readings.
TEST_P(OptionsPortButton, ChosenPortIsSearchedAndTheRunRecordsItsLogger)
{
    m_app->m_options.m_settings.UserSave = true;
    ASSERT_NE(Sensor(), nullptr);
    const float first = Current();

    ChoosePort(1, GetParam()); // ttyS1, port 2
    const CappOptionsFile applied = m_app->m_options.GetCurrentCopy();
    EXPECT_EQ(applied.PortType, 2);
    EXPECT_EQ(applied.PortSerial, 2);
    ASSERT_TRUE(ShowsLogger("PORT TWO"));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Current() != first; }));
    const float second = Current();
    m_first.ClearReceived();

    Command(ID_START);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_records >= 3; }));
    Command(ID_STOP);
    ASSERT_EQ(Run().m_state, DOC_STATE_STOPPED);
    CdocField* sensor = Sensor();
    ASSERT_NE(sensor, nullptr);
    for (int i = 0; i < Run().m_data.m_records; ++i)
        EXPECT_EQ(sensor->m_samples[size_t(i)], second) << "reading " << i;
    EXPECT_TRUE(m_first.Received().empty());

    wxFileName file;
    m_app->m_res.GetUserOptionsFile(file);
    const std::string saved = qvtest::ReadFile(file.GetFullPath().ToStdString());
    if (GetParam() == ID_OPTIONS_SAVE)
        EXPECT_NE(saved.find("PortSerial=2\n"), std::string::npos) << saved;
    else
        EXPECT_EQ(saved, "");

    // A new experiment searches the same way.
    Command(wxID_NEW);
    EXPECT_TRUE(ShowsLogger("PORT TWO"));
}

INSTANTIATE_TEST_SUITE_P(Buttons, OptionsPortButton, testing::Values(int(wxID_OK), int(ID_OPTIONS_SAVE)));

// A port 0 from a settings file searches no serial port: the dialog says so,
// keeps it through OK, and lists the ports from port 1 once one is chosen.
TEST_F(OptionsPort, PortZeroIsShownAsNone)
{
    CappOptionsFile record = m_app->m_options.GetCurrentCopy();
    record.PortType = 2;
    record.PortSerial = 0;
    m_app->m_options.SetCurrent(record);
    auto open = [this](const std::function<void(CgudOptions&)>& act) {
        DialogDriver<CgudOptions> options([&](CgudOptions& dialog) {
            act(dialog);
            Press(dialog, wxID_OK);
        });
        Command(ID_TOOL_OPTIONS);
        ASSERT_TRUE(options.m_done);
    };
    open([](CgudOptions& dialog) {
        EXPECT_TRUE(dialog.m_serial);
        EXPECT_EQ(dialog.m_portChoice->GetStringSelection(), "None");
        EXPECT_EQ(dialog.m_portChoice->GetString(1), "ttyS0");
    });
    EXPECT_EQ(m_app->m_options.GetCurrentCopy().PortSerial, 0);
    ChoosePort(2, wxID_OK); // ttyS1
    EXPECT_EQ(m_app->m_options.GetCurrentCopy().PortSerial, 2);
    EXPECT_TRUE(ShowsLogger("PORT TWO"));
    open([](CgudOptions& dialog) {
        EXPECT_EQ(dialog.m_portChoice->GetStringSelection(), "ttyS1");
        EXPECT_EQ(dialog.m_portChoice->GetString(0), "ttyS0");
    });
    EXPECT_EQ(m_app->m_options.GetCurrentCopy().PortSerial, 2);
}

struct MidRunCase
{
    const char* what;
    std::function<void(CgudOptions&)> change;
    int button;
    int answer; // to the question, when one comes
    bool asks;
    bool stops;
};

void UntickBluetoothSmart(CgudOptions& dialog)
{
    dialog.m_smartBox->SetValue(false);
    wxCommandEvent click(wxEVT_CHECKBOX, ID_OPTIONS_SMART);
    click.SetEventObject(dialog.m_smartBox);
    dialog.GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(dialog.m_smart);
}

class OptionsMidRun : public OptionsPort, public testing::WithParamInterface<MidRunCase>
{
};

// Options applied during a run on the logger of port 1: a change that still
// searches port 1 keeps the run and its logger; one that does not asks first,
// and Yes ends the run as Stop does, No leaves the dialog open and nothing
// applied.
TEST_P(OptionsMidRun, OnlyAChangeThatLeavesTheLoggersLinkAsksAndStopsTheRun)
{
    const MidRunCase& c = GetParam();
    m_app->m_options.m_settings.UserSave = true;
    const CappOptionsFile before = m_app->m_options.GetCurrentCopy();
    ASSERT_TRUE(before.BluetoothSmart);
    ASSERT_EQ(before.PortType, 0);
    Command(ID_START);
    ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_records >= 3; }));
    const float reading = Sensor()->m_current;

    m_boxes->m_calls.clear(); // the offer of newer system software, say
    if (c.answer == wxID_YES)
        m_boxes->AnswerYes();
    else
        m_boxes->AnswerNo();
    bool leftOpen = false;
    DialogDriver<CgudOptions> options([&](CgudOptions& dialog) {
        c.change(dialog);
        Press(dialog, c.button);
        leftOpen = dialog.IsModal();
        if (leftOpen)
            Press(dialog, wxID_CANCEL);
    });
    Command(ID_TOOL_OPTIONS);
    ASSERT_TRUE(options.m_done);
    const int rows = Run().m_data.m_records;

    std::vector<std::string> asked;
    for (const CzxBoxCall& call : m_boxes->m_calls)
        asked.push_back(call.text.ToStdString());
    EXPECT_EQ(asked, c.asks ? std::vector<std::string>{"These options no longer search the link the logger is on. "
                                                       "The run will stop.\nWould you like to continue?"}
                            : std::vector<std::string>{});
    EXPECT_EQ(leftOpen, c.asks && c.answer == wxID_NO);
    const CappOptionsFile after = m_app->m_options.GetCurrentCopy();
    if (leftOpen)
        EXPECT_TRUE(after.SearchesAs(before) && after.BluetoothSmart);
    else
        EXPECT_FALSE(after.SearchesAs(before));

    if (c.stops) {
        EXPECT_EQ(Run().m_state, DOC_STATE_STOPPED);
        EXPECT_GE(rows, 3);
        CdocField* sensor = Sensor();
        ASSERT_NE(sensor, nullptr);
        for (int i = 0; i < rows; ++i)
            EXPECT_EQ(sensor->m_samples[size_t(i)], reading) << "reading " << i;
        // The search follows the options applied; the stopped readings do
        // not take the logger found.
        EXPECT_TRUE(qvtest::PumpUntil([this] {
            CxutBoxPublicInfo found;
            m_app->m_boxes->GetPublicInfo(found);
            return found.m_boxStamp.StartsWith("PORT TWO");
        }));
        EXPECT_EQ(Run().m_data.m_records, rows);
        return;
    }
    EXPECT_EQ(Run().m_state, DOC_STATE_RUNNING);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return Run().m_data.m_records >= rows + 3; }));
    EXPECT_TRUE(Run().m_boxInfo.m_boxStamp.StartsWith("PORT ONE"));
    Command(ID_STOP);
    CdocField* sensor = Sensor();
    ASSERT_NE(sensor, nullptr);
    for (int i = 0; i < Run().m_data.m_records; ++i)
        EXPECT_EQ(sensor->m_samples[size_t(i)], reading) << "reading " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OptionsMidRun,
    testing::Values(MidRunCase{"BluetoothSmartUnticked", UntickBluetoothSmart, wxID_OK, wxID_YES, false, false},
                    MidRunCase{"SerialPortOfTheLogger", [](CgudOptions& d) { ChooseItem(d, 0); },
                               wxID_OK, wxID_YES, false, false},
                    MidRunCase{"OtherSerialPortYes", [](CgudOptions& d) { ChooseItem(d, 1); },
                               wxID_OK, wxID_YES, true, true},
                    MidRunCase{"OtherSerialPortNo", [](CgudOptions& d) { ChooseItem(d, 1); },
                               wxID_OK, wxID_NO, true, false},
                    MidRunCase{"OtherSerialPortSavedNo", [](CgudOptions& d) { ChooseItem(d, 1); },
                               ID_OPTIONS_SAVE, wxID_NO, true, false}),
    [](const testing::TestParamInfo<MidRunCase>& info) { return std::string(info.param.what); });

} // namespace
