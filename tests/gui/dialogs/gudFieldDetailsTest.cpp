// The channel details dialog: what OK writes into the channel, what Cancel
// leaves, the question when another channel is picked, and the swatch.
#include "common/gumStringIds.h"
#include "dialogs/gudFieldDetails.h"
#include "gui/docview/docCommandFixture.h"
#include "views/gucChannel.h"

#include <iterator>
#include <vector>
#include <wx/bmpbuttn.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

// Drives the channel details dialog, mostly through its runner gudEditChannelDetails. A test sets
// up a channel, creates a DialogDriver whose lambda will act on the open dialog, and then calls
// the runner, which comes back once the lambda has closed the dialog. So the driver has to exist
// before the runner is called, and what the dialog showed is copied into locals that outlive it.
// m_done confirms that the lambda ran, without which the checks after it would say nothing. The
// swatch tests at the end use no runner: one fills a dialog by hand, the other calls
// gudFindSwatchSide alone.
class FieldDetails : public qvtest::DocCommandTest
{
protected:
    // The cast is unchecked, so id must be that of a text control in the dialog. SetValue sends a
    // text event, as typing does, where ChangeValue would stay silent.
    static void Type(CgudFieldDetails& dialog, int id, const wxString& text)
    {
        static_cast<wxTextCtrl*>(dialog.FindWindow(id))->SetValue(text);
    }

    // Selects the channel and then sends the event that a user's pick would send. ProcessEvent
    // runs the handlers before it returns, so a caller can read the dialog's new state straight
    // away. A failed ASSERT leaves only this helper, not the test that called it.
    static void Choose(CgudFieldDetails& dialog, CdocField* field)
    {
        ASSERT_GE(dialog.m_channelCtrl->SelectChannel(field), 0);
        wxCommandEvent chosen(wxEVT_COMBOBOX, ID_FIELD_DETAILS_CHANNEL);
        chosen.SetEventObject(dialog.m_channelCtrl);
        dialog.GetEventHandler()->ProcessEvent(chosen);
    }
};

TEST_F(FieldDetails, OkWritesEveryDetailAndCancelNone)
{
    Make("TM");
    CdocField* m = At(1);
    // CxhwMinMax takes the maximum first: this is 0 to 100, which is why the maximum field is
    // expected to read "100".
    m->m_def = CxhwMinMax(100.0f, 0.0f);
    // Cancel has to come first. Its round expects the original name, unit and limits and an
    // unmodified document, and the OK round changes all of these for good.
    for (int answer : {wxID_CANCEL, wxID_OK}) {
        SCOPED_TRACE(answer);
        wxString shownName;
        wxString shownMax;
        bool valueEnabled = false;
        wxString title;
        DialogDriver<CgudFieldDetails> driver([&](CgudFieldDetails& dialog) {
            shownName = static_cast<wxTextCtrl*>(dialog.FindWindow(ID_FIELD_DETAILS_NAME))->GetValue();
            shownMax = static_cast<wxTextCtrl*>(dialog.FindWindow(ID_FIELD_DETAILS_MAX))->GetValue();
            valueEnabled = dialog.FindWindow(ID_FIELD_DETAILS_VALUE)->IsEnabled();
            title = dialog.GetTitle();
            Type(dialog, ID_FIELD_DETAILS_NAME, "Height");
            Type(dialog, ID_FIELD_DETAILS_UNITS, "m");
            Type(dialog, ID_FIELD_DETAILS_DESCRIPTION, "Height of the ball");
            Type(dialog, ID_FIELD_DETAILS_VALUE, "2.5");
            // A maximum below the minimum is swapped.
            Type(dialog, ID_FIELD_DETAILS_MIN, "5");
            Type(dialog, ID_FIELD_DETAILS_MAX, "1");
            // The index of a choice is its number of decimal places, so item 3 is expected to end
            // up as m_places 3.
            static_cast<wxRadioBox*>(dialog.FindWindow(ID_FIELD_DETAILS_PLACES))->SetSelection(3);
            qvtest::SaveScreenshot(&dialog, "channel-details-manual");
            if (answer == wxID_OK)
                Press(dialog, wxID_OK);
            else
                dialog.EndModal(wxID_CANCEL);
        });
        CdocFieldKey key = KeyOf(m);
        EXPECT_EQ(gudEditChannelDetails(&Doc(), key, true, DETAILS_MODE_PLAIN), answer == wxID_OK);
        ASSERT_TRUE(driver.m_done);
        EXPECT_EQ(shownName, "Manual2");
        EXPECT_EQ(shownMax, "100");
        EXPECT_TRUE(valueEnabled);
        EXPECT_EQ(title, gumGetString(STR_CHANNEL_DETAILS));
        if (answer == wxID_CANCEL) {
            EXPECT_EQ(m->m_name, "Manual2");
            EXPECT_EQ(m->m_unit, "cm");
            EXPECT_EQ(m->m_def.m_max, 100.0f);
            EXPECT_FALSE(m_gumDoc->IsModified());
        } else {
            EXPECT_EQ(m->m_name, "Height");
            EXPECT_EQ(m->m_unit, "m");
            EXPECT_EQ(m->m_descript, "Height of the ball");
            // A manual value is held twice, as the text typed and as the number read from it, and
            // OK has to set both.
            EXPECT_EQ(m->m_manualS, "2.5");
            EXPECT_FLOAT_EQ(m->m_manual, 2.5f);
            EXPECT_EQ(m->m_places, 3);
            // Typed as minimum 5 and maximum 1, stored as 1 to 5.
            EXPECT_FLOAT_EQ(m->m_def.m_min, 1.0f);
            EXPECT_FLOAT_EQ(m->m_def.m_max, 5.0f);
            EXPECT_TRUE(m_gumDoc->IsModified());
        }
    }
}

// OK with the limits untouched keeps them as they were: each is shown with
// the digits that read back as its value, not six figures of it.
TEST_F(FieldDetails, LimitsLeftAloneAreKeptAsTheyWere)
{
    Make("TM");
    CdocField* m = At(1);
    // Limits that six significant digits can't carry: 1000123 would be shown as 1.00012e+06 and
    // read back as 1000120.
    const struct
    {
        float min, max;
    } cases[] = {{999800.0f, 1000123.0f}, {-12.34567f, 0.1234567f}, {293.1234f, 85931.06f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        m->m_def = CxhwMinMax(c.max, c.min);
        DialogDriver<CgudFieldDetails> driver([&](CgudFieldDetails& dialog) { Press(dialog, wxID_OK); });
        CdocFieldKey key = KeyOf(m);
        EXPECT_TRUE(gudEditChannelDetails(&Doc(), key, true, DETAILS_MODE_PLAIN));
        ASSERT_TRUE(driver.m_done);
        // Compared exactly on purpose. EXPECT_FLOAT_EQ lets the last few bits differ, and would
        // pass a limit that had changed slightly on its way through the text.
        EXPECT_EQ(m->m_def.m_min, c.min);
        EXPECT_EQ(m->m_def.m_max, c.max);
    }
}

// A channel at more places than the choices offer (an import's microamps at
// seven) keeps them through OK unless another choice is picked: they were cut
// to five, and a saved column of 0.0000123, 0.0000124 and 0.0000125 read 0.00001.
TEST_F(FieldDetails, PlacesBeyondTheChoicesAreKeptUnlessOneIsPicked)
{
    Make("TM");
    CdocField* m = At(1);
    // The second and third cases pick a choice and get it; the others leave the box alone and must
    // keep their number, whether the box can show it (3) or not (6 and 7).
    const struct
    {
        int places;
        int picked; // -1 none
        int kept;
    } cases[] = {{7, -1, 7}, {7, 5, 5}, {7, 2, 2}, {6, -1, 6}, {3, -1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.places << " places, picked " << c.picked);
        m->m_places = c.places;
        int shown = -1;
        DialogDriver<CgudFieldDetails> driver([&](CgudFieldDetails& dialog) {
            auto* box = static_cast<wxRadioBox*>(dialog.FindWindow(ID_FIELD_DETAILS_PLACES));
            shown = box->GetSelection();
            if (c.picked >= 0) {
                box->SetSelection(c.picked);
                // With 7 places the box already stands at its last choice, 5, so the selection
                // can't tell an untouched box from a picked 5. Only the event does, and
                // SetSelection sends none, so it is sent by hand. Without it the case {7, 5, 5}
                // would be the same as {7, -1, 7}.
                wxCommandEvent picked(wxEVT_RADIOBOX, ID_FIELD_DETAILS_PLACES);
                picked.SetEventObject(box);
                picked.SetInt(c.picked);
                box->GetEventHandler()->ProcessEvent(picked);
            }
            Press(dialog, wxID_OK);
        });
        CdocFieldKey key = KeyOf(m);
        EXPECT_TRUE(gudEditChannelDetails(&Doc(), key, true, DETAILS_MODE_PLAIN));
        ASSERT_TRUE(driver.m_done);
        // 3 places show as item 3, while 6 and 7 both show as item 5.
        EXPECT_EQ(shown, std::min(c.places, 5));
        EXPECT_EQ(m->m_places, c.kept);
    }
}

// The fields limit what is typed (50 characters, 200 for the description),
// but a longer text, from a file or given elsewhere, is shown and kept whole.
TEST_F(FieldDetails, ATextLongerThanItsFieldsLimitIsShownAndKept)
{
    Make("TM");
    CdocField* m = At(1);
    struct Case
    {
        int id;
        // A pointer to member lets one table name the text to fill before the dialog opens and to
        // check after it closes.
        wxString CdocFieldHdr::*text;
        size_t length; // each character the same
    };
    const Case cases[] = {{ID_FIELD_DETAILS_NAME, &CdocFieldHdr::m_name, 60},
                          {ID_FIELD_DETAILS_UNITS, &CdocFieldHdr::m_unit, 60},
                          {ID_FIELD_DETAILS_DESCRIPTION, &CdocFieldHdr::m_descript, 210}};
    for (const Case& c : cases)
        m->*c.text = wxString('x', c.length);
    std::vector<size_t> shown;
    DialogDriver<CgudFieldDetails> driver([&](CgudFieldDetails& dialog) {
        for (const Case& c : cases)
            shown.push_back(static_cast<wxTextCtrl*>(dialog.FindWindow(c.id))->GetValue().length());
        Press(dialog, wxID_OK);
    });
    CdocFieldKey key = KeyOf(m);
    EXPECT_TRUE(gudEditChannelDetails(&Doc(), key, true, DETAILS_MODE_PLAIN));
    ASSERT_TRUE(driver.m_done);
    // The lambda adds one length for each case, in the order of the table. The loop below indexes
    // both by i, so the sizes have to agree first.
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(shown[i], cases[i].length);
        EXPECT_EQ((m->*cases[i].text).length(), cases[i].length);
    }
}

TEST_F(FieldDetails, ALimitThatIsNoNumberStaysAndAValueThatIsNoneEmpties)
{
    Make("TM");
    CdocField* m = At(1);
    // Limits and value start out filled, so that a kept limit and an emptied value can each be
    // told from a channel that never had any.
    m->m_def = CxhwMinMax(50.0f, -10.0f);
    m->m_manualS = "3";
    m->m_manual = 3.0f;
    DialogDriver<CgudFieldDetails> driver([&](CgudFieldDetails& dialog) {
        // The two kinds of field treat unreadable text differently. The empty minimum leaves -10
        // in place while the maximum beside it still changes to 80, but "-" as the value clears
        // the text and sets the number to DOC_NO_VALUE.
        Type(dialog, ID_FIELD_DETAILS_MIN, "");
        Type(dialog, ID_FIELD_DETAILS_MAX, "80");
        Type(dialog, ID_FIELD_DETAILS_VALUE, "-");
        Press(dialog, wxID_OK);
    });
    CdocFieldKey key = KeyOf(m);
    EXPECT_TRUE(gudEditChannelDetails(&Doc(), key, false, DETAILS_MODE_PLAIN));
    ASSERT_TRUE(driver.m_done);
    EXPECT_FLOAT_EQ(m->m_def.m_min, -10.0f);
    EXPECT_FLOAT_EQ(m->m_def.m_max, 80.0f);
    EXPECT_EQ(m->m_manualS, "");
    EXPECT_EQ(m->m_manual, DOC_NO_VALUE);
}

TEST_F(FieldDetails, ASensorChannelNamesItsSocketAndTakesNoValue)
{
    Make("TS");
    // Sockets count from 0 in the channel and from 1 in the title, so socket 0 is expected as "1"
    // at the end of it.
    At(1)->m_socket = 0;
    // Starts as the opposite of what is expected, so the check can pass only if the dialog's own
    // state was read.
    bool valueEnabled = true;
    wxString title;
    wxString valueLabel;
    DialogDriver<CgudFieldDetails> driver([&](CgudFieldDetails& dialog) {
        valueEnabled = dialog.m_valueCtrl->IsEnabled();
        valueLabel = dialog.m_valueLabel->GetLabel();
        title = dialog.GetTitle();
        dialog.EndModal(wxID_CANCEL);
    });
    CdocFieldKey key = KeyOf(At(1));
    EXPECT_FALSE(gudEditChannelDetails(&Doc(), key, true, DETAILS_MODE_PLAIN));
    ASSERT_TRUE(driver.m_done);
    EXPECT_FALSE(valueEnabled);
    EXPECT_EQ(valueLabel, "Value");
    EXPECT_EQ(title, gumGetString(STR_CHANNEL_DETAILS) + " - " + gumGetString(STR_INPUT) + " 1");
}

TEST_F(FieldDetails, PickingAnotherChannelAsksOnlyAfterAnEdit)
{
    Make("TMM");
    CdocField* first = At(1);
    CdocField* second = At(2);
    // Built once, before any edit: the question names the channel by the title it had before the
    // save, not by the text just typed.
    const wxString question =
        "Do you want to save the details to channel " + first->GetTitle(Fields().GetLetterNumber(first));
    struct Case
    {
        const char* name;
        bool edit;
        bool yes;
        const char* kept; // the first channel's name afterwards
    };
    for (const Case& c : {Case{"no edit", false, false, "Manual2"}, Case{"edit, no", true, false, "Manual2"},
                          Case{"edit, yes", true, true, "Renamed"}}) {
        SCOPED_TRACE(c.name);
        // Each round starts from the same name and an empty list of calls. Otherwise the question
        // of the "edit, no" round would be counted again in the "edit, yes" round, which expects
        // exactly one.
        first->m_name = "Manual2";
        m_boxes.m_calls.clear();
        if (c.yes)
            m_boxes.AnswerYes();
        wxString shown;
        DialogDriver<CgudFieldDetails> driver([&](CgudFieldDetails& dialog) {
            if (c.edit)
                Type(dialog, ID_FIELD_DETAILS_NAME, "Renamed");
            // The question, if there is one, is asked and answered inside this call, so the name
            // field read next already belongs to the second channel.
            Choose(dialog, second);
            shown = static_cast<wxTextCtrl*>(dialog.FindWindow(ID_FIELD_DETAILS_NAME))->GetValue();
            EXPECT_EQ(dialog.m_field, second);
            dialog.EndModal(wxID_CANCEL);
        });
        CdocFieldKey key = KeyOf(first);
        // Cancel after a yes keeps what the yes saved; the runner says false.
        EXPECT_FALSE(gudEditChannelDetails(&Doc(), key, true, DETAILS_MODE_PLAIN));
        ASSERT_TRUE(driver.m_done);
        EXPECT_EQ(shown, second->m_name);
        ASSERT_EQ(m_boxes.m_calls.size(), c.edit ? 1u : 0u);
        if (c.edit) {
            EXPECT_EQ(m_boxes.m_calls[0].text, question);
        }
        EXPECT_EQ(first->m_name, c.kept);
    }
}

TEST_F(FieldDetails, TheInitialValueOfAFormulaChannelRecalculatesIt)
{
    Make("TM");
    CdocFieldKey key;
    ASSERT_TRUE(Doc().m_data.AddFormulaField(&key));
    CdocField* c = Fields().Find(key);
    // c = c + 1: a count that starts from the initial value.
    CdocCalc* calc = Doc().m_calcs.FindByChannel(c);
    // The parts are appended in the order the formula is read: channel, plus, 1. Parse must
    // succeed, or the sample checks below would test no formula at all.
    calc->AppendChannel(c);
    calc->AppendAdd();
    calc->AppendDigit(1);
    ASSERT_TRUE(calc->Parse());
    struct Case
    {
        const char* name;
        int id;
        const char* text;
        float first; // the first sample afterwards
    };
    for (const Case& k : {Case{"name only", ID_FIELD_DETAILS_NAME, "Count", -1.0f},
                          Case{"initial value", ID_FIELD_DETAILS_VALUE, "10", 11.0f}}) {
        SCOPED_TRACE(k.name);
        // The -1 marks samples that were not recalculated. Renaming must leave it in place, while
        // an initial value of 10 makes the first sample 10 + 1 = 11.
        c->FillAllSamples(-1.0f);
        DialogDriver<CgudFieldDetails> driver([&](CgudFieldDetails& dialog) {
            EXPECT_EQ(dialog.m_valueLabel->GetLabel(), "Initial value");
            // The runner gets false as its third argument here, and the channel picker is expected
            // to be off. The test that switches channels passes true.
            EXPECT_FALSE(dialog.m_channelCtrl->IsEnabled());
            Type(dialog, k.id, k.text);
            Press(dialog, wxID_OK);
        });
        CdocFieldKey edit = KeyOf(c);
        EXPECT_TRUE(gudEditChannelDetails(&Doc(), edit, false, DETAILS_MODE_PLAIN));
        ASSERT_TRUE(driver.m_done);
        EXPECT_FLOAT_EQ(c->m_samples[0], k.first);
    }
}

TEST_F(FieldDetails, TheSwatchShowsTheColourAtButtonHeight)
{
    Make("TM");
    // Three different parts, so that red and blue changed over would show.
    At(1)->m_colour = CdocColour(200, 40, 10);
    // This dialog is never run. The document, the picker's channels and the edited channel are set
    // by hand, and the swatch is read only after TransferDataToWindow.
    CgudFieldDetails dialog(nullptr, ID_FIELD_DETAILS_DIALOG, "Channel Details");
    dialog.m_doc = &Doc();
    dialog.m_channelCtrl->AddChannels(&Doc());
    dialog.SetChannel(At(1));
    dialog.TransferDataToWindow();
    ASSERT_TRUE(dialog.m_swatch.IsOk());
    const wxImage image = dialog.m_swatch.ConvertToImage();
    EXPECT_EQ(image.GetRed(1, 1), 200);
    EXPECT_EQ(image.GetGreen(1, 1), 40);
    EXPECT_EQ(image.GetBlue(1, 1), 10);
    // The same bounds, 4 and 100, that the SwatchSide cases below expect of the side.
    EXPECT_GE(dialog.m_swatch.GetWidth(), 4);
    EXPECT_LE(dialog.m_swatch.GetWidth(), 100);
}

TEST(SwatchSide, StepsTowardTheButtonHeightAndStops)
{
    struct Case
    {
        const char* name;
        int height;
        // Stands in for the button: gives the height that results from a swatch of side n.
        std::function<int(int)> measure;
        int side;
    };
    // The side wanted is the one whose measured height equals the height given: 20 + 10 = 30 and
    // 28 + 2 = 30. The two limit cases would need sides of -4 and 130, and stop at 4 and 100. In
    // the last, 14 gives 29 and 15 gives 31, so 30 is never met and 14 is expected.
    const Case cases[] = {
        {"shrinks", 30, [](int n) { return n + 10; }, 20},
        {"grows", 30, [](int n) { return n + 2; }, 28},
        {"never below 4", 6, [](int n) { return n + 10; }, 4},
        {"never above 100", 30, [](int n) { return n - 100; }, 100},
        // A height no side gives ends where the steps would turn back.
        {"jumps over", 30, [](int n) { return 2 * n + 1; }, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gudFindSwatchSide(c.height, c.measure), c.side);
    }
}

} // namespace
