// The oscilloscope panel and view in the running program with the simulated
// logger: a run triggers, draws its traces and stores one as the document.
#include "common/gumIds.h"
#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "app/gumWin.h"
#include "docview/gumDoc.h"
#include "devices/identity/xhwBoxTypes.h"
#include "support/appTest.h"
#include "support/guiSupport.h"
#include "support/testPresses.h"
#include "views/guvScopePanel.h"
#include "views/guvScopeTrigger.h"
#include "views/guvScopeView.h"
#include "views/guvScopeWin.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <wx/choice.h>

namespace {

class ScopeInProgram : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        ::setenv("QUORVANTI_SIMULATE", "1", 1);
        CappTest::SetUp();
    }
    void TearDown() override
    {
        CappTest::TearDown();
        ::unsetenv("QUORVANTI_SIMULATE");
    }
};

TEST_F(ScopeInProgram, RunTriggersDrawsAndStoresATrace)
{
    CgumDoc* gumDoc = m_app->GetCurrentDocument();
    ASSERT_TRUE(gumDoc);
    CdocDoc& doc = gumDoc->m_doc;
    ASSERT_TRUE(qvtest::PumpUntil([&doc] { return doc.m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED; }));
    Command(ID_MODE_SCOPE);
    ASSERT_EQ(doc.m_activity, ACTIVITY_SCOPE);
    Command(ID_START);
    ASSERT_EQ(doc.m_state, DOC_STATE_RUNNING);

    CguvScopePanel* panel = m_frame->m_content->m_scopePanel;
    ASSERT_TRUE(qvtest::PumpUntil([panel] { return panel->m_window->IsShownOnScreen(); }));
    // The gains and the timebases of the simulated logger.
    EXPECT_EQ(panel->m_gainChoice->GetCount(), 12u);
    EXPECT_EQ(panel->m_timebaseChoice->GetCount(), 8u);
    EXPECT_EQ(panel->m_timebaseChoice->GetSelection(), doc.m_scope.m_timebase);
    EXPECT_EQ(panel->m_trigger->m_view, panel->m_window->m_view);

    // A trace arrives: the indicator turns green and the trace is drawn.
    ASSERT_TRUE(qvtest::PumpUntil([&doc] { return doc.m_scope.m_triggerIndicator; }));
    ASSERT_TRUE(qvtest::PumpUntil([&doc] { return doc.m_scope.m_dataNext == doc.m_scope.m_traceSamples; }));
    EXPECT_FALSE(qvtest::SaveScreenshot(m_frame, "scope-running").empty());

    // A narrow panel shortens the trigger label and the choices' texts.
    const wxSize wide = panel->GetSize();
    panel->SetSize(wxSize(220, wide.y));
    panel->UpdateControls();
    EXPECT_EQ(panel->m_trigger->GetLabel(), "T");
    EXPECT_TRUE(panel->m_timebaseChoice->GetString(0).EndsWith("/div"));
    EXPECT_TRUE(panel->m_gainChoice->GetString(0).EndsWith("/div"));
    panel->SetSize(wxSize(2000, wide.y));
    panel->UpdateControls();
    EXPECT_EQ(panel->m_trigger->GetLabel(), "Trigger");
    EXPECT_TRUE(panel->m_timebaseChoice->GetString(0).EndsWith("per X division"));
    EXPECT_EQ(panel->m_timebaseChoice->GetCount(), 8u);
    panel->SetSize(wide);
    panel->UpdateControls();

    // A slower timebase from the panel's choice.
    panel->m_timebaseChoice->SetSelection(5);
    wxCommandEvent choice(wxEVT_CHOICE, CguvScopePanel::kTimebaseId);
    choice.SetEventObject(panel->m_timebaseChoice);
    panel->m_timebaseChoice->GetEventHandler()->ProcessEvent(choice);
    EXPECT_EQ(doc.m_scope.m_timebase, 5);
    ASSERT_TRUE(qvtest::PumpUntil([&doc] { return doc.m_scope.m_enableStore; }));
    ASSERT_TRUE(qvtest::PumpUntil([&doc] { return doc.m_scope.m_dataNext == doc.m_scope.m_traceSamples; }));
    EXPECT_FALSE(qvtest::SaveScreenshot(m_frame, "scope-slow-timebase").empty());

    // Store: the trace becomes the document's data at the timebase's interval.
    ASSERT_TRUE(qvtest::PumpUntil([&doc] { return doc.CanStore(); }));
    Command(ID_STORE);
    ASSERT_TRUE(qvtest::PumpUntil([&doc] { return doc.m_data.m_records > 0; }));
    EXPECT_EQ(doc.m_data.m_records, doc.m_scope.GetTimebaseSamples(5));
    EXPECT_DOUBLE_EQ(doc.m_data.m_interval, doc.m_scope.GetTimebasePeriodSeconds(5));
    CdocFieldKey key;
    ASSERT_TRUE(doc.m_data.m_fields.GetSensor(key, 0));
    EXPECT_FLOAT_EQ(key.m_field->m_samples[0], doc.m_scope.m_storeValues[0]);
    EXPECT_TRUE(doc.m_unsavedData);
    CdocField* time = doc.m_graph.GetFieldX();
    ASSERT_TRUE(time);
    EXPECT_EQ(time->m_content, CONTENT_ELAPSED_TIME);
    const int last = doc.m_data.m_records - 1;
    EXPECT_FLOAT_EQ(time->m_samples[last],
                    float(doc.m_data.m_interval * last) * time->m_gain + time->m_offset);
    Command(ID_STOP);
    EXPECT_EQ(doc.m_state, DOC_STATE_STOPPED);
    EXPECT_FALSE(qvtest::SaveScreenshot(m_frame, "scope-stored-trace").empty());
}

// S typed twice at once once a trace is drawn, before the next can be (the
// run's ticks held): the first stores the trace; the second, found before
// the next trace, says why it is not taken, never nothing without a word.
// Real keys.
TEST_F(ScopeInProgram, TwoStoresByKeyStoreTwoTracesOrSayWhy)
{
    CdocDoc& doc = m_app->GetCurrentDocument()->m_doc;
    ASSERT_TRUE(qvtest::PumpUntil([&doc] { return doc.m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED; }));
    Command(ID_MODE_SCOPE);
    Command(ID_START);
    ASSERT_EQ(doc.m_state, DOC_STATE_RUNNING);
    const int channels = doc.m_data.m_fields.GetCount();
    ASSERT_TRUE(qvtest::PumpUntil([&doc] { return doc.m_scope.m_dataNext == doc.m_scope.m_traceSamples; }));
    ASSERT_TRUE(qvtest::Activate(*m_frame));
    m_boxes->m_calls.clear();
    const auto traces = [&] { return int(doc.m_data.m_records > 0) + doc.m_data.m_fields.GetCount() - channels; };
    {
        // The run's timer draws the next trace: held, none comes between the keys.
        struct HeldTicks : wxEventFilter
        {
            HeldTicks() { wxEvtHandler::AddFilter(this); }
            ~HeldTicks() override { wxEvtHandler::RemoveFilter(this); }
            int FilterEvent(wxEvent& event) override
            {
                return event.GetEventType() == wxEVT_TIMER ? Event_Processed : Event_Skip;
            }
        } held;
        qvtest::TypeKey('s');
        qvtest::TypeKey('s');
        ASSERT_TRUE(qvtest::PumpUntil([&] { return traces() == 1 && !m_boxes->m_calls.empty(); }))
            << traces() << " traces, " << m_boxes->m_calls.size() << " messages";
        qvtest::HandlePending();
    }
    EXPECT_EQ(traces(), 1);
    ASSERT_EQ(m_boxes->m_calls.size(), 1u);
    EXPECT_EQ(m_boxes->m_calls[0].text,
              "There is no new trace to store yet: press Store again once the next trace has been drawn.");
    // The next trace is stored by the next press.
    m_boxes->m_calls.clear();
    ASSERT_TRUE(qvtest::PumpUntil([&doc] { return doc.m_scope.m_dataNext == doc.m_scope.m_traceSamples && doc.m_scope.m_enableStore; }));
    qvtest::TypeKey('s');
    EXPECT_TRUE(qvtest::PumpUntil([&] { return traces() == 2; }));
    EXPECT_TRUE(m_boxes->m_calls.empty());
    Command(ID_STOP);
    m_app->GetCurrentDocument()->Modify(false);
}

} // namespace
