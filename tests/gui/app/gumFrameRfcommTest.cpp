// The whole program with a serial-family logger paired over classic
// Bluetooth: the options choose the Bluetooth port, the connect loop opens
// it, and the main frame serves the RFCOMM link's requests as their commands
// arrive. A run stores the logger's readings, the Bluetooth LE scan pauses
// the link without freezing, and the program quits with no logger thread let
// go of.
#include "app/gudOptions.h"
#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "common/gumIds.h"
#include "core/document/testLoggers.h"
#include "dialogs/gudBLEScan.h"
#include "docview/gumDoc.h"
#include "support/dialogDriver.h"
#include "support/guiSupport.h"
#include "support/testBoxes.h"
#include "transport/zxThread.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class RfcommApp : public testing::Test
{
protected:
    void SetUp() override
    {
        m_app = &qvtest::CreateApp();
        ASSERT_TRUE(m_app->CallOnInit());
        m_boxes = std::make_unique<qvtest::CtestBoxes>();
        ASSERT_TRUE(qvtest::WaitForMainFrame(*m_app));
        // As the options dialog applies the chosen device.
        CappOptionsFile options = m_app->m_options.GetCurrentCopy();
        qvtest::CtestRfcommLogger::Choose(options);
        m_app->m_options.Set(options, false);
    }

    void TearDown() override
    {
        if (!m_quit)
            Quit();
        m_boxes.reset();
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

    bool Linked()
    {
        CgumDoc* doc = m_app->GetCurrentDocument();
        return doc && doc->m_doc.m_boxInfo.m_info.m_hardware == BOX_TYPE_ZEMBROW;
    }

    static void Press(wxDialog& dialog, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.GetEventHandler()->ProcessEvent(click);
    }

    qvtest::CtestRfcommLogger m_logger;
    std::unique_ptr<qvtest::CtestBoxes> m_boxes;
    CgumApp* m_app = nullptr;
    bool m_quit = false;
};

TEST_F(RfcommApp, TheLoggerConnectsRunsAndTheProgramQuits)
{
    CdocFieldKey key;
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        CgumDoc* doc = m_app->GetCurrentDocument();
        return doc && doc->m_doc.m_boxInfo.m_info.m_hardware == BOX_TYPE_ZEMBROW &&
               doc->m_doc.m_data.m_fields.FindSensor(key, 0);
    }));
    const int64_t before = m_logger.Marks().LastMark();
    ASSERT_EQ(Run().m_activity, ACTIVITY_AUTOLOG);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Key('L'); }));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_records >= 5; }));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Key('P'); }));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));
    ASSERT_TRUE(Run().m_data.m_fields.FindSensor(key, 0));
    EXPECT_TRUE(qvtest::CtestMarkReader().CheckRecords(*key.m_field, Run().m_data.m_records, before,
                                                       m_logger.Marks().LastMark()));
    // The threads end within the stop's own bounds, none let go of.
    Quit();
    EXPECT_EQ(zxReapThreadsLetGo(), 0);
}

// Going idle closes the link, and the close waits for the main thread's turn:
// the scan's wait for idle must serve it, or it runs out and Bluetooth is
// called busy.
TEST_F(RfcommApp, TheBluetoothLEScanPausesTheLinkedLogger)
{
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Linked(); }));
    CxhwBoxes& boxes = *m_app->m_boxes;
    ASSERT_EQ(boxes.GetState(), BOXES_STATE_CONNECT);
    const int opens = m_logger.Opens();
    int ackWhileScanning = -1;
    bool scanned = false;
    qvtest::DialogDriver<CgudOptions> options([&](CgudOptions& dialog) {
        qvtest::DialogDriver<CgudBLEScan> scan([&](CgudBLEScan& scanDialog) {
            ackWhileScanning = boxes.GetAckState();
            scanDialog.EndModal(wxID_CANCEL);
        });
        Press(dialog, ID_OPTIONS_SMART_SEARCH);
        scanned = scan.m_done;
        dialog.EndModal(wxID_CANCEL);
    });
    wxCommandEvent command(wxEVT_MENU, ID_TOOL_OPTIONS);
    m_app->m_frame->GetEventHandler()->ProcessEvent(command);
    ASSERT_TRUE(options.m_done);
    for (const CzxBoxCall& call : m_boxes->m_calls)
        EXPECT_NE(call.text.ToStdString(), "Cannot search while bluetooth is busy");
    EXPECT_TRUE(scanned);
    EXPECT_EQ(ackWhileScanning, BOXES_STATE_IDLE);
    // The search goes on afterwards and opens the link again.
    EXPECT_EQ(boxes.GetState(), BOXES_STATE_CONNECT);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_logger.Opens() > opens; }));
}

} // namespace
