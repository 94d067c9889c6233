/*
 * Checks how a document starts up, scrolls, deletes readings and resets, by driving its methods
 * and reading back its fields and the hints it posts. The fixture joins one document to a
 * recording owner, and each points at the other: the document asks and notifies the owner, and the
 * owner's answer changes the document's unsaved flag. The deletion tests fill the store first,
 * then set state and activity, since filling also wipes the hints recorded so far. Tests of the
 * logger manager build a local one before calling the document.
 */
#include "core/data/dataTestSupport.h"
#include "devices/manager/xhwBoxes.h"

#include <gtest/gtest.h>
#include <tuple>

namespace {

// Records the hints and answers the unsaved-readings prompt as told; a Yes
// that "saves" clears UnsavedData unless the save is to fail.
class DiscardOwner : public qvtest::CtestDocOwner
{
public:
    // Returns false for 'c' alone. A 'y' whose save fails still returns true and leaves
    // m_unsavedData set, so a caller has to look at the flag as well as the result before it drops
    // readings.
    bool ConfirmDiscard(const wxString& message, bool force) override
    {
        ++m_asked;
        if (m_answer == 'n')
            m_doc->m_unsavedData = false;
        if (m_answer == 'y' && m_saveWorks)
            m_doc->m_unsavedData = false;
        return m_answer != 'c';
    }

    // Must point at the document under test before a prompt is answered with 'n' or a working 'y',
    // because both write through it.
    CdocDoc* m_doc = nullptr;
    // 'n' discards the readings, 'y' saves them, 'c' cancels.
    char m_answer = 'n';
    bool m_saveWorks = true;
    int m_asked = 0;
};

class Document : public testing::Test
{
protected:
    // The members are already built when this body runs, so whatever m_doc does in its own
    // constructor happens without this owner and before the strings are loaded.
    Document()
    {
        m_res.LoadStrings();
        m_doc.m_owner = &m_owner;
        m_owner.m_doc = &m_doc;
    }

    // A store of n records in two channels, the second a connected sensor.
    void Fill(int n)
    {
        CdocData& data = m_doc.m_data;
        // A failed ASSERT in a helper leaves only the helper; the calling test would go on with a
        // store that is not filled.
        ASSERT_TRUE(data.AddFields(2));
        data.m_fields.GetAt(0)->InitManual();
        data.m_fields.GetAt(1)->InitEmpty();
        data.m_fields.GetAt(1)->m_content = CONTENT_SENSOR;
        // Row i holds i + 1 in both channels, so row 1 reads 2.0 and a row that was kept can be
        // told from one that was blanked.
        for (int f = 0; f < 2; ++f)
            for (int i = 0; i < n; ++i)
                data.m_fields.GetAt(f)->SetSample(i, float(i + 1));
        data.SetRecords(n);
        data.m_logNext = n;
        // Forget what the filling itself caused, so that later checks on hints and the modified
        // count see the tested call alone.
        m_owner.m_hints.clear();
        m_owner.m_modified = 0;
    }

    // Writes m_activity directly instead of calling SetActivity, which would also hand it to the
    // logger manager. SetState posts no hint on these paths, so the lists compared later start
    // with the deletion's own hints.
    void Set(int state, int activity)
    {
        m_doc.SetState(state);
        m_doc.m_activity = activity;
    }

    // Reads the stored array without regard to m_records, which lets a test look at a row after it
    // has been deleted.
    float Sample(int field, int i) { return m_doc.m_data.m_fields.GetAt(field)->m_samples[i]; }

    // Keeps the order of posting but drops the rows; tests that care about the row read it from
    // the last hint.
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const auto& h : m_owner.m_hints)
            codes.push_back(h.code);
        return codes;
    }

    // Declaration order matters: a document takes its starting values from the options while it is
    // constructed, so m_options has to come before m_doc.
    CgumResCore m_res;
    CappOptions m_options; // user level 4: every feature allowed
    CdocDoc m_doc;
    DiscardOwner m_owner;
};

TEST_F(Document, NewDocument)
{
    m_options.m_colourTheme = 1;
    m_options.m_viewTable = false;
    m_options.m_setup.m_readings = 5001;
    // A local document is needed here, as the fixture's m_doc was built before these options were
    // changed.
    CdocDoc doc;
    EXPECT_EQ(doc.m_state, DOC_STATE_READY);
    EXPECT_EQ(doc.m_activity, ACTIVITY_AUTOLOG);
    EXPECT_TRUE(doc.m_overlay);
    EXPECT_FALSE(doc.m_unsavedData);
    EXPECT_FALSE(doc.m_timerRecursionLock);
    EXPECT_EQ(doc.m_matchCode, 0);
    EXPECT_TRUE(doc.m_waitingForFind);
    EXPECT_EQ(doc.m_colours, 1);
    EXPECT_FALSE(doc.m_viewTable);
    EXPECT_EQ(doc.m_viewGauge, m_options.m_viewGauge);
    EXPECT_FALSE(doc.m_viewTimeAndDate);
    EXPECT_FALSE(doc.m_graphTimeAndDate);
    EXPECT_EQ(doc.m_setup.m_readings, 5001); // a whole copy of the default set-up
    EXPECT_EQ(doc.m_defaultTitle, "Data from Quorvanti on Linux"); // the system it runs on
    EXPECT_EQ(doc.m_title, doc.m_defaultTitle);
    EXPECT_TRUE(doc.m_notes.empty());
    // Row 0 is a real scroll target, so -1 stands for no row. The tick count starts at 0, which
    // makes the first follow request wait.
    EXPECT_EQ(std::make_tuple(doc.m_autoScroll, doc.m_autoScrollPending, doc.m_autoScrollCount),
              std::make_tuple(-1, -1, 0));
    EXPECT_EQ(doc.m_fileBoxInfo.m_info.m_hardware, 0);
    EXPECT_EQ(std::make_tuple(doc.m_filePlatform, doc.m_fileVersion, doc.m_version), std::make_tuple(2, 0, 12));
    EXPECT_EQ(doc.m_rememberedMark, -1);
    EXPECT_TRUE(doc.m_pacingEnabled && doc.m_pacingRestart);
    EXPECT_EQ(doc.m_workingSlots, 10);
    EXPECT_FALSE(doc.m_hintLinked || doc.m_hintSensors || doc.m_hintValues || doc.m_hintStatus);
    EXPECT_FALSE(doc.m_systemPrompt);
    EXPECT_FALSE(doc.m_graph.m_heavy); // thin traces are allowed at level 4
    // Every part points back at its data object.
    const CdocRoot* parts[] = {&doc.m_graph, &doc.m_table,   &doc.m_annotations, &doc.m_control,
                               &doc.m_scope, &doc.m_calcs,   &doc.m_predict,     &doc.m_data,
                               &doc.m_tool};
    for (const CdocRoot* part : parts)
        EXPECT_EQ(part->m_doc, &doc);
    // The channel list belongs to the data part and is not in the array above, so its back pointer
    // is checked on its own.
    EXPECT_EQ(doc.m_data.m_fields.m_doc, &doc);
}

TEST_F(Document, ViewOptionsAndHeavyTracesFollowTheUserLevel)
{
    // The level alone is not enough: the test reloads the view options after each change before it
    // looks at the trace style.
    m_options.SetUserLevel(1);
    m_doc.LoadViewOptions();
    EXPECT_TRUE(m_doc.m_graph.m_heavy);
    EXPECT_EQ(m_doc.m_viewTable, m_options.m_viewTable);
    m_options.SetUserLevel(4);
    m_doc.LoadViewOptions();
    EXPECT_FALSE(m_doc.m_graph.m_heavy);
}

TEST_F(Document, ActivityIsHandedToTheLoggerManager)
{
    CxhwBoxes boxes;
    // SetActivity is given no manager, so the local one must be the one that xhwGetBoxes finds.
    ASSERT_EQ(xhwGetBoxes(), &boxes);
    m_doc.SetActivity(ACTIVITY_TIMING);
    EXPECT_EQ(m_doc.m_activity, ACTIVITY_TIMING);
    EXPECT_EQ(boxes.m_box.GetActivity(), ACTIVITY_TIMING);
}

// Ticks (t), follow requests (r<row>) and scroll-to (s<row>), and the hints that follow.
TEST_F(Document, AutoScrollFollowsAtMostEveryFifthTick)
{
    // All steps act on one document, so each depends on the count and pending row left by those
    // before it.
    struct Step
    {
        char what;
        int row;
        int hint; // 0 none
        int hintRow;
    };
    // The count runs 1 to 4 on the first ticks; the fifth posts row 4 and sets it back to 0. After
    // the next post, five ticks pass with nothing pending, so the request for row 6 need not wait.
    // The scroll-to zeroes the count again, and row 7 is held back.
    const Step steps[] = {
        {'r', 3, 0, 0},                   // too soon after construction: remembered
        {'t', 0, 0, 0}, {'t', 0, 0, 0}, {'t', 0, 0, 0}, {'t', 0, 0, 0},
        {'r', 4, 0, 0},                   // a later request replaces the earlier one
        {'t', 0, HINT_SCROLL_FOLLOW, 4},  // the fifth tick posts the last row
        {'t', 0, 0, 0},                   // nothing pending
        {'r', 5, 0, 0}, {'t', 0, 0, 0}, {'t', 0, 0, 0}, {'t', 0, 0, 0},
        {'t', 0, HINT_SCROLL_FOLLOW, 5},
        {'t', 0, 0, 0}, {'t', 0, 0, 0}, {'t', 0, 0, 0}, {'t', 0, 0, 0}, {'t', 0, 0, 0},
        {'r', 6, HINT_SCROLL_FOLLOW, 6},  // five ticks passed: at once
        {'s', 0, HINT_SCROLL_TO, 0},      // a scroll-to restarts the count
        {'r', 7, 0, 0},
    };
    int n = 0;
    for (const Step& step : steps) {
        m_owner.m_hints.clear();
        if (step.what == 't')
            m_doc.OnAutoScrollTick();
        else if (step.what == 'r')
            m_doc.RequestAutoScroll(step.row);
        else
            m_doc.SetAutoScroll(step.row);
        if (step.hint == 0) {
            EXPECT_TRUE(m_owner.m_hints.empty()) << "step " << n;
        } else {
            ASSERT_EQ(m_owner.m_hints.size(), 1u) << "step " << n;
            EXPECT_EQ(m_owner.m_hints[0].code, step.hint) << "step " << n;
            EXPECT_EQ(m_owner.m_hints[0].row, step.hintRow) << "step " << n;
            // Both kinds of hint leave the posted row in m_autoScroll and restart the count.
            EXPECT_EQ(m_doc.m_autoScroll, step.hintRow);
            EXPECT_EQ(m_doc.m_autoScrollCount, 0);
        }
        ++n;
    }
    // No tick follows the last request, so its row is still waiting.
    EXPECT_EQ(m_doc.m_autoScrollPending, 7);
}

TEST_F(Document, ScrollToReadsBackTheRowAViewLeft)
{
    class Moving : public DiscardOwner
    {
    public:
        void UpdateDocViews(CdocHint& hint) override
        {
            // For this hint m_data points at an int holding the row, which a view may overwrite;
            // SetAutoScroll then keeps 2 instead of the 9 it was given. The cast holds for this
            // code, hence the test before it.
            if (hint.m_code == HINT_SCROLL_TO)
                *static_cast<int*>(hint.m_data) = 2;
        }
    } owner;
    m_doc.m_owner = &owner;
    m_doc.SetAutoScroll(9);
    EXPECT_EQ(m_doc.m_autoScroll, 2);
}

TEST_F(Document, DeleteLastWhileStopped)
{
    Fill(3);
    Set(DOC_STATE_STOPPED, ACTIVITY_PERIODIC);
    m_doc.m_unsavedData = true;
    m_doc.m_data.m_marks[2] = 1;
    ASSERT_TRUE(m_doc.CanDeleteLast());
    m_doc.DeleteLast();
    EXPECT_EQ(m_doc.m_data.m_records, 2);
    EXPECT_EQ(m_doc.m_data.m_logNext, 2);
    // The sample is blanked as well as dropped from the count, so no old value is left beyond the
    // end.
    EXPECT_EQ(Sample(0, 2), DOC_NO_VALUE);
    EXPECT_EQ(Sample(0, 1), 2.0f);
    EXPECT_EQ(m_doc.m_data.m_marks[2], 0); // a mark never outlives its record
    EXPECT_TRUE(m_doc.m_unsavedData);
    EXPECT_EQ(Codes(), (std::vector<int>{HINT_TABLE_MESSAGE, HINT_DELETED_LAST, HINT_SCROLL_TO}));
    // The scroll row equals the new record count: with rows 0 and 1 left it is 2, one past the
    // last reading.
    EXPECT_EQ(m_owner.m_hints.back().row, 2);
    EXPECT_EQ(m_owner.m_modified, 1);

    m_doc.DeleteLast();
    m_doc.DeleteLast();
    EXPECT_EQ(m_doc.m_data.m_records, 0);
    EXPECT_FALSE(m_doc.m_unsavedData); // nothing left unsaved
    EXPECT_FALSE(m_doc.CanDeleteLast());
    m_owner.m_hints.clear();
    // On an empty store the call itself does nothing, even if the caller skipped CanDeleteLast.
    m_doc.DeleteLast();
    EXPECT_TRUE(m_owner.m_hints.empty());
}

TEST_F(Document, DeleteLastWhileRunning)
{
    // Snapshot: LogNext and Records step back, unsaved readings stay unsaved.
    Fill(3);
    Set(DOC_STATE_RUNNING, ACTIVITY_SNAPSHOT);
    m_doc.m_unsavedData = true;
    ASSERT_TRUE(m_doc.CanDeleteLast());
    m_doc.DeleteLast();
    EXPECT_EQ(m_doc.m_data.m_logNext, 2);
    EXPECT_EQ(m_doc.m_data.m_records, 2);
    EXPECT_TRUE(m_doc.m_unsavedData);
    EXPECT_EQ(Codes(), (std::vector<int>{HINT_TABLE_MESSAGE, HINT_DELETED_LAST, HINT_SCROLL_TO}));
    EXPECT_EQ(m_owner.m_hints.back().row, 2);

    // Overlaid: the older rows stay, the sensor channel loses the new reading.
    m_doc.m_data.m_fLogOverlay = true;
    m_owner.m_hints.clear();
    // LogNext goes from 2 to 1 while Records stays 2, so row 1 is the one taken back. The manual
    // channel keeps its 2.0 there.
    m_doc.DeleteLast();
    EXPECT_EQ(m_doc.m_data.m_logNext, 1);
    EXPECT_EQ(m_doc.m_data.m_records, 2);
    EXPECT_EQ(Sample(1, 1), DOC_NO_VALUE);
    EXPECT_EQ(Sample(0, 1), 2.0f);
    // No table message this time, as the number of records did not change.
    EXPECT_EQ(Codes(), (std::vector<int>{HINT_DELETED_LAST, HINT_SCROLL_TO}));

    // Back to the start: the start is stamped anew.
    m_doc.m_data.m_startDate = 0;
    // The start date was zeroed just before, so a value above the bound below must come from this
    // call.
    m_doc.DeleteLast();
    EXPECT_EQ(m_doc.m_data.m_logNext, 0);
    EXPECT_GT(m_doc.m_data.m_startDate, 20200000);
    EXPECT_FALSE(m_doc.CanDeleteLast());

    // AutoLog, periodic, fast and oscilloscope runs, and a ready document: nothing.
    for (auto [state, activity] : {std::pair{DOC_STATE_RUNNING, ACTIVITY_AUTOLOG},
                                   std::pair{DOC_STATE_RUNNING, ACTIVITY_FAST},
                                   std::pair{DOC_STATE_RUNNING, ACTIVITY_SCOPE},
                                   std::pair{DOC_STATE_READY, ACTIVITY_SNAPSHOT}}) {
        // Readings are there to delete, so a refusal can only come from the state or the activity.
        m_doc.m_data.m_logNext = 2;
        Set(state, activity);
        EXPECT_FALSE(m_doc.CanDeleteLast());
        m_owner.m_hints.clear();
        m_doc.DeleteLast();
        EXPECT_EQ(m_doc.m_data.m_logNext, 2);
        EXPECT_TRUE(m_owner.m_hints.empty());
    }
}

TEST_F(Document, DeleteAllWhileStopped)
{
    Fill(4);
    Set(DOC_STATE_STOPPED, ACTIVITY_PERIODIC);
    m_doc.m_data.m_marks[1] = 1;
    m_doc.m_unsavedData = true;
    m_owner.m_answer = 'n';
    ASSERT_TRUE(m_doc.CanDeleteAll());
    // The 'n' answer clears the unsaved flag through the owner, and that lets the deletion go on.
    EXPECT_EQ(m_doc.DeleteAll(), DOC_RESULT_DONE);
    EXPECT_EQ(m_owner.m_asked, 1);
    EXPECT_EQ(m_doc.m_data.m_records, 0);
    EXPECT_EQ(m_doc.m_data.m_logNext, 0);
    EXPECT_FALSE(m_doc.m_data.HasMarks());
    EXPECT_EQ(m_doc.m_data.m_marks[1], 0);
    EXPECT_EQ(Sample(0, 0), DOC_NO_VALUE);
    EXPECT_FALSE(m_doc.m_unsavedData);
    EXPECT_EQ(Codes(), (std::vector<int>{HINT_TABLE_MESSAGE, HINT_DELETED_ALL, HINT_SCROLL_TO}));
    EXPECT_EQ(m_owner.m_hints.back().row, 0);
    EXPECT_EQ(m_owner.m_modified, 1);
    EXPECT_FALSE(m_doc.CanDeleteAll());
}

// Every activity that fills the store clears it while running, a Fast run too.
TEST_F(Document, DeleteAllWhileRunningClearsTheStore)
{
    // Relies on the activity constants being consecutive from AutoLog to Fast; one inserted
    // between them is tested too.
    for (int activity = ACTIVITY_AUTOLOG; activity <= ACTIVITY_FAST; ++activity) {
        CdocDoc doc;
        doc.m_owner = &m_owner;
        // The owner has to follow the new document. Left on the fixture's, the prompt would clear
        // the wrong flag and DeleteAll would refuse.
        m_owner.m_doc = &doc;
        CdocData& data = doc.m_data;
        ASSERT_TRUE(data.AddFields(1));
        data.m_fields.GetAt(0)->InitManual();
        data.m_fields.GetAt(0)->SetSample(0, 1.0f);
        data.SetRecords(3);
        data.m_logNext = 3;
        data.m_logCount = 1;
        data.m_startDate = 0;
        doc.SetState(DOC_STATE_RUNNING);
        doc.m_activity = activity;
        doc.m_unsavedData = true;
        ASSERT_TRUE(doc.CanDeleteAll()) << activity;
        EXPECT_EQ(doc.DeleteAll(), DOC_RESULT_DONE) << activity;
        EXPECT_EQ(data.m_records, 0) << activity;
        EXPECT_EQ(data.m_logNext, 0);
        EXPECT_EQ(data.m_logCount, 0);
        EXPECT_GT(data.m_startDate, 20200000);
        EXPECT_EQ(data.m_fields.GetAt(0)->m_samples[0], DOC_NO_VALUE);
        EXPECT_FALSE(doc.m_unsavedData);
        doc.SetState(DOC_STATE_READY);
    }
}

TEST_F(Document, DeleteAllNeverDropsTheUnsavedMarkOfReadingsItKeeps)
{
    // An oscilloscope run is not offered Delete All; called anyway, it asks
    // nothing and keeps everything.
    Fill(3);
    Set(DOC_STATE_RUNNING, ACTIVITY_SCOPE);
    m_doc.m_unsavedData = true;
    EXPECT_FALSE(m_doc.CanDeleteAll());
    EXPECT_EQ(m_doc.DeleteAll(), DOC_RESULT_REFUSED);
    // The refusal comes before the prompt, so the user is not asked about readings that stay
    // anyway.
    EXPECT_EQ(m_owner.m_asked, 0);
    EXPECT_EQ(m_doc.m_data.m_records, 3);
    EXPECT_TRUE(m_doc.m_unsavedData);

    // Cancel keeps all; a Yes whose save failed keeps all.
    Set(DOC_STATE_STOPPED, ACTIVITY_AUTOLOG);
    m_owner.m_answer = 'c';
    EXPECT_EQ(m_doc.DeleteAll(), DOC_RESULT_REFUSED);
    m_owner.m_answer = 'y';
    m_owner.m_saveWorks = false;
    // Here the prompt returns true but the flag is still set, and DeleteAll must refuse on the
    // flag.
    EXPECT_EQ(m_doc.DeleteAll(), DOC_RESULT_REFUSED);
    EXPECT_EQ(m_doc.m_data.m_records, 3);
    EXPECT_TRUE(m_doc.m_unsavedData);
    // Covers the three refusals above together: none of them may tell the views that something
    // changed.
    EXPECT_TRUE(m_owner.m_hints.empty());

    // A Yes that saved goes on.
    m_owner.m_saveWorks = true;
    EXPECT_EQ(m_doc.DeleteAll(), DOC_RESULT_DONE);
    EXPECT_EQ(m_doc.m_data.m_records, 0);
}

TEST_F(Document, DeleteAllWithoutRecordsOnlyTakesTheToolAway)
{
    Set(DOC_STATE_STOPPED, ACTIVITY_AUTOLOG);
    m_doc.m_tool.m_now.m_active = true;
    // An empty store still counts as done, and the lone tool hint shows that no deletion was
    // announced.
    EXPECT_EQ(m_doc.DeleteAll(), DOC_RESULT_DONE);
    EXPECT_FALSE(m_doc.m_tool.m_now.m_active);
    EXPECT_EQ(Codes(), (std::vector<int>{HINT_TOOL}));
}

TEST_F(Document, ResetAfterCloseKeepsStateActivityAndViews)
{
    Fill(2);
    Set(DOC_STATE_STOPPED, ACTIVITY_TIMING);
    m_doc.m_title = "Pendulum";
    m_doc.m_annotations.Add();
    m_doc.m_viewDigits = true;
    m_doc.ResetAfterClose();
    EXPECT_EQ(m_doc.m_annotations.m_count, 0);
    EXPECT_EQ(m_doc.m_data.m_records, 0);
    // Unlike DeleteAll, which empties the channels but keeps them, this removes the channels
    // themselves.
    EXPECT_EQ(m_doc.m_data.m_fields.GetCount(), 0);
    EXPECT_EQ(m_doc.m_title, m_doc.m_defaultTitle);
    EXPECT_EQ(m_owner.m_hints.back().code, HINT_CHANNELS_RESET);
    // Fill zeroed this count, so a closed document's reset must not mark the next one as modified.
    EXPECT_EQ(m_owner.m_modified, 0);
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(m_doc.m_activity, ACTIVITY_TIMING);
    EXPECT_TRUE(m_doc.m_viewDigits);
}

TEST_F(Document, OnNewMakesTheDocumentReadyAndConnects)
{
    CxhwBoxes boxes; // no threads: the connect request is only recorded
    Set(DOC_STATE_STOPPED, ACTIVITY_SNAPSHOT);
    // A new document starts with this true, so it is cleared first to show that OnNew sets it.
    m_doc.m_waitingForFind = false;
    m_doc.OnNew();
    EXPECT_EQ(m_doc.m_state, DOC_STATE_READY);
    EXPECT_TRUE(m_doc.m_waitingForFind);
    EXPECT_EQ(boxes.GetState(), BOXES_STATE_CONNECT);
    // Set bypassed the manager, so the box can have this activity only through OnNew.
    EXPECT_EQ(boxes.m_box.GetActivity(), ACTIVITY_SNAPSHOT);
}

} // namespace
