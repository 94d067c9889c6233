// The whole program with a serial-family logger paired over classic
// Bluetooth: the options choose the Bluetooth port, the connect loop opens
// it, and the main frame serves the RFCOMM link's requests as their commands
// arrive. A run stores the logger's readings, and the program quits within
// its bound.
#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "core/document/testLoggers.h"
#include "docview/gumDoc.h"
#include "emulators/emuBTPeer.h"
#include "emulators/emuBTRemote.h"
#include "support/guiSupport.h"
#include "support/testBoxes.h"
#include "transport/zxUSBSimHost.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/event.h>

namespace {

// The map's bound of a quit while a logger is linked, beside the ordinary
// exit: 3 s of RFCOMM turns, then 5 s for the threads' answer.
constexpr long kQuitBoundMs = 3000 + 5000;

class RfcommApp : public testing::Test
{
protected:
    void SetUp() override
    {
        m_remote->Configure([](CemuBTRemote::Setup& s) { s.answering = true; });
        m_remote->UseSerialLogger(qvtest::SerialIdentity);
        CemuBTPeer::Install(m_remote);
        m_app = &qvtest::CreateApp();
        ASSERT_TRUE(m_app->CallOnInit());
        m_boxes = std::make_unique<qvtest::CtestBoxes>();
        ASSERT_TRUE(qvtest::WaitForMainFrame(*m_app));
        // As the options dialog applies the chosen device.
        CappOptionsFile options = m_app->m_options.GetCurrentCopy();
        options.PortType = 1;
        options.BluetoothName = "Zembrow BT";
        options.BluetoothAddress = "00-1b-dc-0f-2a-41";
        m_app->m_options.Set(options, false);
    }

    void TearDown() override
    {
        if (!m_quit)
            Quit();
        m_boxes.reset();
        CemuBTPeer::Uninstall();
    }

    void Quit()
    {
        m_quit = true;
        if (CgumDoc* doc = m_app->GetCurrentDocument())
            doc->Modify(false); // no save question
        EXPECT_TRUE(qvtest::CloseMainFrame(*m_app));
        m_app->OnExit();
    }

    CdocDoc& Run() { return m_app->GetCurrentDocument()->m_doc; }

    bool Key(int code) { return qvtest::PressKey(*m_app, code); }

    std::shared_ptr<CemuBTRemote> m_remote = std::make_shared<CemuBTRemote>();
    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_scope{m_noUsb};
    std::unique_ptr<qvtest::CtestBoxes> m_boxes;
    CgumApp* m_app = nullptr;
    bool m_quit = false;
};

} // namespace

TEST_F(RfcommApp, TheLoggerConnectsRunsAndTheProgramQuits)
{
    CdocFieldKey key;
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        CgumDoc* doc = m_app->GetCurrentDocument();
        return doc && doc->m_doc.m_boxInfo.m_info.m_hardware == 8 && doc->m_doc.m_data.m_fields.FindSensor(key, 0);
    }));
    const int64_t before = m_remote->Marks().LastMark();
    ASSERT_EQ(Run().m_activity, ACTIVITY_AUTOLOG);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Key('L'); }));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_records >= 5; }));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Key('P'); }));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));
    ASSERT_TRUE(Run().m_data.m_fields.FindSensor(key, 0));
    const CdocField& field = *key.m_field;
    qvtest::CtestMarkReader reader;
    int64_t last = m_remote->Marks().LastMark() - 511;
    for (int i = 0; i < Run().m_data.m_records; ++i) {
        const int64_t mark = reader.MarkOf(field, field.m_samples[i], last);
        ASSERT_GT(mark, before) << "record " << i << ": " << field.m_samples[i];
        ASSERT_GE(mark, last) << "record " << i;
        last = mark;
    }
    CzxStopWatch watch;
    Quit();
    EXPECT_LE(watch.Time(), kQuitBoundMs);
}
