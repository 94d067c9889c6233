// The function dialog: the channels it offers for each function, its
// description line, and what its runner asks of the data store.
#include "common/gumStringIds.h"
#include "dialogs/gudFunction.h"
#include "gui/docview/docCommandFixture.h"
#include "views/gucChannel.h"

#include <wx/choice.h>
#include <wx/stattext.h>

namespace {

using qvtest::DialogDriver;

// Drives the function dialog through its runner gudFunctionPlot. A DialogDriver's lambda picks a
// function and channels, reads the choosers and the description, and presses OK or cancels;
// afterwards the channel count, and for a difference the samples, tell what was made. The helpers
// that pick send the command events themselves, so the dialog reacts before the next line reads
// it. The last test fills a dialog by hand instead, with the user level lowered for the time
// being.
class FunctionDialog : public qvtest::DocCommandTest
{
protected:
    // A channel's letter depends on the number that the field list gives it, so the list is asked
    // first. The dialog's descriptions name channels by these letters.
    wxString Letter(const CdocField* field) { return field->GetLetter(Fields().GetLetterNumber(field)); }

    static void ChooseFunction(CgudFunction& dialog, const wxString& label)
    {
        const int item = dialog.m_functionCtrl->FindString(label);
        ASSERT_NE(item, wxNOT_FOUND) << label;
        dialog.m_functionCtrl->SetSelection(item);
        // SetSelection changes the choice without an event, so the dialog would not hear of the
        // new function.
        wxCommandEvent chosen(wxEVT_CHOICE, ID_FUNCTION_CHOICE);
        chosen.SetEventObject(dialog.m_functionCtrl);
        dialog.GetEventHandler()->ProcessEvent(chosen);
    }

    static void ChooseChannel(CgudFunction& dialog, CgucChannel* chooser, CdocField* field)
    {
        ASSERT_GE(chooser->SelectChannel(field), 0);
        // Takes the id from the chooser, so that one helper serves both channel a and channel b.
        wxCommandEvent chosen(wxEVT_COMBOBOX, chooser->GetId());
        chosen.SetEventObject(chooser);
        dialog.GetEventHandler()->ProcessEvent(chosen);
    }

    static bool OkEnabled(CgudFunction& dialog)
    {
        // wxWidgets normally sends update events when idle, and none need have come since the last
        // pick. Forcing them, children included, makes the button's state current before it is
        // read.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog.FindWindow(wxID_OK)->IsEnabled();
    }
};

TEST_F(FunctionDialog, TheFitLeavesOutTheXChannelAndSaysWhatItMakes)
{
    Make("TMM");
    wxString description;
    CdocField* chosenA = nullptr;
    int functions = 0;
    bool channelBShown = true;
    DialogDriver<CgudFunction> driver([&](CgudFunction& dialog) {
        description = dialog.m_description;
        chosenA = dialog.m_channelACtrl->GetSelectedChannel();
        functions = int(dialog.m_functionCtrl->GetCount());
        channelBShown = dialog.m_channelBCtrl->IsShown();
        // Two of the three channels: the x channel is not offered.
        EXPECT_EQ(dialog.m_channelACtrl->GetCount(), 2u);
        qvtest::SaveScreenshot(&dialog, "function-fit");
        dialog.EndModal(wxID_CANCEL);
    });
    // Opened on the elapsed-time channel, which is the x channel.
    CdocFieldKey key = KeyOf(At(0));
    EXPECT_FALSE(gudFunctionPlot(&Doc(), key));
    ASSERT_TRUE(driver.m_done);
    // The runner was given At(0), which the list leaves out, so the dialog settles on another
    // channel, here the last one.
    EXPECT_EQ(chosenA, At(2));
    EXPECT_EQ(functions, 5);
    EXPECT_FALSE(channelBShown);
    EXPECT_EQ(description,
              "Best straight line fit to \"" + Letter(At(2)) + "\" with respect to \"" + Letter(At(0)) + "\"");
    EXPECT_EQ(Fields().GetCount(), 3);
}

TEST_F(FunctionDialog, ADifferenceTakesTheNeighbourAsChannelB)
{
    Make("TMM");
    struct Case
    {
        int a;
        int b;
    };
    // Channel b is the next channel, or the one before when a is the last: 1 takes 2, and 2 takes
    // 1.
    for (const Case& c : {Case{1, 2}, Case{2, 1}}) {
        SCOPED_TRACE(c.a);
        const int before = Fields().GetCount();
        CdocField* b = nullptr;
        wxString description;
        bool channelBShown = false;
        wxString labelA;
        DialogDriver<CgudFunction> driver([&](CgudFunction& dialog) {
            ChooseFunction(dialog, "Difference (a - b)");
            b = dialog.m_channelBCtrl->GetSelectedChannel();
            channelBShown = dialog.m_channelBCtrl->IsShown();
            labelA = dialog.m_labelA->GetLabel();
            description = dialog.m_description;
            qvtest::SaveScreenshot(&dialog, "function-difference");
            EXPECT_TRUE(OkEnabled(dialog));
            Press(dialog, wxID_OK);
        });
        CdocFieldKey key = KeyOf(At(c.a));
        EXPECT_TRUE(gudFunctionPlot(&Doc(), key));
        ASSERT_TRUE(driver.m_done);
        EXPECT_TRUE(channelBShown);
        EXPECT_EQ(labelA, "Channel a");
        EXPECT_EQ(b, At(c.b));
        EXPECT_EQ(description, "Difference between \"" + Letter(At(c.a)) + "\" and \"" + Letter(At(c.b)) + "\"");
        ASSERT_EQ(Fields().GetCount(), before + 1);
        // A new channel goes behind the existing ones, so the old count is its index: with three
        // before, it is At(3).
        CdocField* made = At(before);
        for (int i = 0; i < Doc().m_data.m_records; ++i)
            EXPECT_FLOAT_EQ(made->m_samples[i], At(c.a)->m_samples[i] - At(c.b)->m_samples[i]) << i;
        // Puts the document back to three channels. Otherwise At(2) would no longer be the last in
        // the second round, and its neighbour could be the channel made in the first.
        Doc().m_data.DeleteField(KeyOf(made));
    }
}

TEST_F(FunctionDialog, AProductOfTheOnlyChannelWaitsForChannelB)
{
    Make("M");
    bool okBefore = true;
    bool okAfter = false;
    DialogDriver<CgudFunction> driver([&](CgudFunction& dialog) {
        ChooseFunction(dialog, "Product (a * b)");
        // The dialog doesn't offer channel a as its own partner, so with a single channel b stays
        // empty and OK stays off. Picking the same channel by hand is allowed and turns OK on.
        EXPECT_EQ(dialog.m_channelBCtrl->GetSelectedChannel(), nullptr);
        okBefore = OkEnabled(dialog);
        ChooseChannel(dialog, dialog.m_channelBCtrl, At(0));
        okAfter = OkEnabled(dialog);
        Press(dialog, wxID_OK);
    });
    CdocFieldKey key = KeyOf(At(0));
    // True means only that the dialog was accepted with OK; no channel is added here.
    EXPECT_TRUE(gudFunctionPlot(&Doc(), key));
    ASSERT_TRUE(driver.m_done);
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
    // Without a time channel the store makes nothing, and says so.
    EXPECT_EQ(Fields().GetCount(), 1);
    ASSERT_EQ(m_boxes.m_calls.size(), 1u);
    EXPECT_EQ(m_boxes.m_calls[0].text, gumGetString(STR_CANNOT_ADD_CHANNEL));
}

TEST_F(FunctionDialog, GradientAndAreaUseTheStringTableAndNeedAnotherChannel)
{
    Make("T");
    DialogDriver<CgudFunction> driver([&](CgudFunction& dialog) {
        for (const char* name : {"Differentiate", "Integrate"}) {
            ChooseFunction(dialog, name);
            // The first letter of the name picks the string: D for Differentiate, otherwise the
            // one for Integrate.
            EXPECT_EQ(dialog.m_description, gumGetString(name[0] == 'D' ? 2483 : 2484));
            // The only channel is the time channel, which serves as x, so nothing is left to offer
            // and OK has to stay off.
            EXPECT_EQ(dialog.m_channelACtrl->GetCount(), 0u);
            EXPECT_FALSE(OkEnabled(dialog));
        }
        dialog.EndModal(wxID_CANCEL);
    });
    CdocFieldKey key = KeyOf(At(0));
    EXPECT_FALSE(gudFunctionPlot(&Doc(), key));
    ASSERT_TRUE(driver.m_done);
    EXPECT_EQ(Fields().GetCount(), 1);
}

TEST_F(FunctionDialog, WithoutTwoChannelFunctionsOnlyThreeAreListed)
{
    Make("TMM");
    CappOptions* options = appGetOptions();
    ASSERT_NE(options, nullptr);
    // The options belong to the application and outlive this test, so the level is kept here and
    // put back at the end.
    const int level = options->GetUserLevel();
    options->SetUserLevel(0);
    // Makes sure that level 0 does turn the feature off; otherwise the shorter list below would
    // prove nothing.
    ASSERT_FALSE(appIsAllowed(FEATURE_TWO_CHANNEL_FUNCTIONS));
    CgudFunction dialog(nullptr, ID_FUNCTION_DIALOG, "Function");
    dialog.m_doc = &Doc();
    // Function and channel are set before TransferDataToWindow, which brings the controls in line
    // with them.
    dialog.m_function = FUNCTION_FIT;
    dialog.m_fieldA = At(1);
    dialog.TransferDataToWindow();
    // The five functions of the first test less the two that take a channel b, the difference and
    // the product.
    EXPECT_EQ(dialog.m_functionCtrl->GetCount(), 3u);
    EXPECT_EQ(dialog.m_functionCtrl->FindString("Difference (a - b)"), wxNOT_FOUND);
    EXPECT_FALSE(dialog.m_channelBCtrl->IsShown());
    options->SetUserLevel(level);
}

} // namespace
