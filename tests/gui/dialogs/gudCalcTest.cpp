// The formula dialog driven through its keys, list and chooser: what reaches
// the document's formulas and formula channels, and what does not.
#include "dialogs/gucListChannel.h"
#include "dialogs/gudCalc.h"
#include "dialogs/gudFieldDetails.h"
#include "app/gumWindowHelpers.h"
#include "gui/docview/docCommandFixture.h"
#include "views/gucChannel.h"

#include <vector>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

// Runs the formula dialog modally and checks what it leaves behind. A test builds a document, sets
// up a DialogDriver whose lambda acts inside the open dialog, and only then makes the call that
// opens it, because that call does not return until the dialog has closed. The helpers imitate the
// user's key presses, list clicks and typing. What the lambda sees is handed out through captured
// locals, and the document, the recorded message boxes and m_done are checked afterwards.
class CalcDialog : public qvtest::DocCommandTest
{
protected:
    // Runs the update handlers at once. wxWidgets otherwise runs them when idle, so without this a
    // key would still show the state it had before the last press.
    static bool Enabled(CgudCalc& dialog, int id)
    {
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog.FindWindow(id)->IsEnabled();
    }

    // Presses the keys in the order given; the order matters, since a key can be disabled by what
    // was entered before it.
    static void Keys(CgudCalc& dialog, const std::vector<int>& ids)
    {
        for (int id : ids)
            Press(dialog, id);
    }

    // Picks the channel's row in the list as a click does.
    static void Pick(CgudCalc& dialog, CdocField* field)
    {
        // A row of -1 means the channel is not listed. The assertion then leaves only this helper,
        // not the calling lambda, which carries on with its next step.
        ASSERT_GE(dialog.m_list->SelectChannel(field), 0);
        // The event is built and sent by hand, so the dialog's own handler appends the channel. As
        // a command event it travels up from the list to the dialog.
        wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, ID_CALC_LIST);
        selected.SetEventObject(dialog.m_list);
        dialog.m_list->GetEventHandler()->ProcessEvent(selected);
        // Copies the dialog's members into its controls, so that Shown, which reads the text
        // control and not the formula, sees the new text.
        dialog.TransferDataToWindow();
    }

    static void Type(wxDialog& dialog, int id, const wxString& text)
    {
        // The cast is unchecked, so the id must belong to a text control. SetValue also sends the
        // text event, as typing would.
        static_cast<wxTextCtrl*>(dialog.FindWindow(id))->SetValue(text);
    }

    static wxString Shown(CgudCalc& dialog)
    {
        return static_cast<wxTextCtrl*>(dialog.FindWindow(ID_CALC_FORMULA))->GetValue();
    }

    // A formula channel of the document whose formula is still empty.
    CdocField* AddFormulaChannel(const wxString& name)
    {
        // AddFormulaField hands back a key, which Find turns into the channel. It also makes the
        // channel's entry in m_calcs, which other tests look up with FindByChannel straight after
        // this call.
        CdocFieldKey key;
        EXPECT_TRUE(Doc().m_data.AddFormulaField(&key));
        CdocField* field = Fields().Find(key);
        field->m_name = name;
        return field;
    }
};

// With no formula channel in the document, the command first asks for the details of a new one and
// then opens the formula dialog. Both drivers must therefore exist before CalculateChannel is
// called.
TEST_F(CalcDialog, AFormulaTypedOnTheKeysFillsANewFormulaChannel)
{
    Make("TMM");
    CdocField* b = At(2);
    bool nextShown = false;
    DialogDriver<CgudFieldDetails> details([&](CgudFieldDetails& dialog) {
        // The button with the OK id must read "Next" here, because the formula dialog follows.
        nextShown = dialog.FindWindow(wxID_OK)->GetLabel() == "Next";
        Type(dialog, ID_FIELD_DETAILS_NAME, "Twice");
        Press(dialog, wxID_OK);
    });
    wxString shown;
    DialogDriver<CgudCalc> driver([&](CgudCalc& dialog) {
        Pick(dialog, b);
        Keys(dialog, {ID_CALC_KEY_MULTIPLY, ID_CALC_KEY_2, ID_CALC_KEY_ADD, ID_CALC_KEY_1, ID_CALC_KEY_POINT,
                      ID_CALC_KEY_5});
        shown = Shown(dialog);
        qvtest::SaveScreenshot(&dialog, "calc-formula");
        Press(dialog, wxID_OK);
    });
    m_gumDoc->CalculateChannel();
    ASSERT_TRUE(details.m_done);
    ASSERT_TRUE(driver.m_done);
    EXPECT_TRUE(nextShown);
    ASSERT_EQ(Fields().GetCount(), 4);
    CdocField* result = At(3);
    EXPECT_EQ(result->m_content, CONTENT_FORMULA);
    EXPECT_EQ(result->m_name, "Twice");
    const wxString letter = b->GetLetter(Fields().GetLetterNumber(b));
    EXPECT_EQ(shown, letter + "*2+1.5");
    // The keys 1, point and 5 make one number, and the product comes before the sum: a sample of 3
    // gives 3 * 2 + 1.5 = 7.5.
    for (int i = 0; i < Doc().m_data.m_records; ++i)
        EXPECT_FLOAT_EQ(result->m_samples[i], b->m_samples[i] * 2.0f + 1.5f) << i;
    ASSERT_NE(Doc().m_calcs.FindByChannel(result), nullptr);
    EXPECT_TRUE(m_gumDoc->IsModified());
}

// Millilitres over a thousand, at a new formula channel's one place, would
// read 0.0 in every row: the channel takes the places that show them. Whole
// microsiemens over a thousand, which show two figures at one place, take
// the places that keep them apart.
TEST_F(CalcDialog, AFormulaOfSmallValuesShowsTheirFigures)
{
    const struct
    {
        // The first of eleven whole values. From 10 they run to 20 and give 0.010 to 0.020; from
        // 18650 they run to 18660 and give 18.650 to 18.660.
        int first;
        const char* shown;
    } cases[] = {{10, "0.0%d"}, {18650, "18.%d"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The second case needs a document without the first one's formula channel, or the result
        // would not be the fourth channel.
        NewDocument();
        Make("TMM", 11);
        CdocField* volume = At(2);
        for (int i = 0; i < 11; ++i)
            volume->SetSample(i, float(c.first + i));
        DialogDriver<CgudFieldDetails> details([&](CgudFieldDetails& dialog) { Press(dialog, wxID_OK); });
        DialogDriver<CgudCalc> driver([&](CgudCalc& dialog) {
            Pick(dialog, volume);
            Keys(dialog, {ID_CALC_KEY_DIVIDE, ID_CALC_KEY_1, ID_CALC_KEY_0, ID_CALC_KEY_0, ID_CALC_KEY_0});
            Press(dialog, wxID_OK);
        });
        m_gumDoc->CalculateChannel();
        ASSERT_TRUE(driver.m_done);
        ASSERT_EQ(Fields().GetCount(), 4);
        const CdocField* result = At(3);
        // The remainder by 1000 gives the decimals: 18653 leaves 653, shown as "18.653". The
        // formats do not pad, so they rely on remainders of two digits in the first case and three
        // in the second.
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(result->GetDisplayText(-1, result->m_samples[i]), wxString::Format(c.shown, (c.first + i) % 1000))
                << i;
    }
}

TEST_F(CalcDialog, TheKeysFollowTheFormulaSoFar)
{
    Make("TM");
    CdocField* c = AddFormulaChannel("Sum");
    CdocField* a = At(1);
    DialogDriver<CgudCalc> driver([&](CgudCalc& dialog) {
        // Empty: operands only.
        struct Case
        {
            int id;
            bool enabled;
        };
        // Where an operand is due, minus is allowed as a sign, while the other operators, the
        // closing bracket and delete have nothing to act on.
        for (const Case& k : {Case{ID_CALC_KEY_7, true}, Case{ID_CALC_KEY_POINT, true},
                              Case{ID_CALC_KEY_SUBTRACT, true}, Case{ID_CALC_KEY_OPEN, true},
                              Case{ID_CALC_KEY_SQRT, true}, Case{ID_CALC_KEY_ADD, false},
                              Case{ID_CALC_KEY_MULTIPLY, false}, Case{ID_CALC_KEY_DIVIDE, false},
                              Case{ID_CALC_KEY_POWER, false}, Case{ID_CALC_KEY_CLOSE, false},
                              Case{ID_CALC_KEY_DELETE, false}})
            EXPECT_EQ(Enabled(dialog, k.id), k.enabled) << k.id;
        // The list holds channels just while one may come next, so its item count tells whether
        // the formula accepts an operand.
        EXPECT_GT(dialog.m_list->GetItemCount(), 0);
        qvtest::SaveScreenshot(&dialog, "calc-empty");

        // A point starts "0.", a digit extends it, a second point may not.
        Keys(dialog, {ID_CALC_KEY_POINT, ID_CALC_KEY_5});
        EXPECT_EQ(Shown(dialog), "0.5");
        EXPECT_FALSE(Enabled(dialog, ID_CALC_KEY_POINT));
        EXPECT_EQ(dialog.m_list->GetItemCount(), 0);

        // Delete takes the whole number.
        Keys(dialog, {ID_CALC_KEY_DELETE, ID_CALC_KEY_1, ID_CALC_KEY_2, ID_CALC_KEY_3, ID_CALC_KEY_DELETE});
        // The first delete removes 0.5 and the last removes 123, each in one press. Had delete
        // taken single digits, "12" would be left.
        EXPECT_EQ(Shown(dialog), "");

        // sqrt( channel ) with no spaces; the list empties after a channel.
        Press(dialog, ID_CALC_KEY_SQRT);
        EXPECT_GT(dialog.m_list->GetItemCount(), 0);
        Pick(dialog, a);
        EXPECT_EQ(dialog.m_list->GetItemCount(), 0);
        // Closing needs an open bracket with a complete operand inside. Once it is closed, no
        // bracket is left open and the key goes off again.
        EXPECT_TRUE(Enabled(dialog, ID_CALC_KEY_CLOSE));
        Press(dialog, ID_CALC_KEY_CLOSE);
        EXPECT_FALSE(Enabled(dialog, ID_CALC_KEY_CLOSE));
        EXPECT_EQ(Shown(dialog), "sqrt(" + a->GetLetter(Fields().GetLetterNumber(a)) + ")");
        dialog.EndModal(wxID_CANCEL);
    });
    CdocFieldKey key = KeyOf(c);
    // The dialog was cancelled, so the call reports false whatever was keyed in.
    EXPECT_FALSE(gudCalculate(&Doc(), key));
    ASSERT_TRUE(driver.m_done);
}

TEST_F(CalcDialog, AnIncompleteFormulaKeepsTheDialogOpenAndCancelKeepsTheStoredOne)
{
    Make("TM");
    CdocField* c = AddFormulaChannel("Sum");
    CdocCalc* stored = Doc().m_calcs.FindByChannel(c);
    ASSERT_NE(stored, nullptr);
    stored->AppendDigit(4);
    // The digit above is setup, not an edit, so its mark is cleared before the dialog opens on the
    // formula.
    stored->m_modified = false;
    bool stillOpen = false;
    wxString shown;
    DialogDriver<CgudCalc> driver([&](CgudCalc& dialog) {
        shown = Shown(dialog);
        Press(dialog, ID_CALC_KEY_ADD);
        Press(dialog, wxID_OK);
        // A dialog that had accepted OK would no longer be modal. The lambda must then end it
        // itself, or gudCalculate would never return.
        stillOpen = dialog.IsModal();
        dialog.EndModal(wxID_CANCEL);
    });
    CdocFieldKey key = KeyOf(c);
    EXPECT_FALSE(gudCalculate(&Doc(), key));
    ASSERT_TRUE(driver.m_done);
    EXPECT_EQ(shown, "4");
    EXPECT_TRUE(stillOpen);
    // The plus made the formula "4+", which lacks its second operand. OK answers with exactly one
    // message, and the stored formula stays "4".
    ASSERT_EQ(m_boxes.m_calls.size(), 1u);
    EXPECT_EQ(m_boxes.m_calls[0].text, "Invalid formula");
    wxString text;
    Doc().m_calcs.FindByChannel(c)->GetFormulaText(text);
    EXPECT_EQ(text, "4");
    EXPECT_FALSE(m_gumDoc->IsModified());
}

TEST_F(CalcDialog, TheTwentyFirstFormulaFindsNoSpace)
{
    Make("TM");
    CdocField* c = AddFormulaChannel("Extra");
    CdocCalcs& calcs = Doc().m_calcs;
    // The channel's own entry is removed first and the table then filled to its limit, so the
    // table is full and none of its entries belongs to this channel.
    calcs.RemoveAt(calcs.IndexOf(calcs.FindByChannel(c)));
    ASSERT_GE(calcs.Add(DOC_MAX_CALCS - calcs.m_count), 0);
    ASSERT_EQ(calcs.m_count, DOC_MAX_CALCS);
    bool stillOpen = false;
    DialogDriver<CgudCalc> driver([&](CgudCalc& dialog) {
        // A lone 1 is a complete formula, so the lack of space is the only reason left for OK to
        // fail.
        Press(dialog, ID_CALC_KEY_1);
        Press(dialog, wxID_OK);
        stillOpen = dialog.IsModal();
        dialog.EndModal(wxID_CANCEL);
    });
    CdocFieldKey key = KeyOf(c);
    EXPECT_FALSE(gudCalculate(&Doc(), key));
    ASSERT_TRUE(driver.m_done);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(m_boxes.m_calls.size(), 1u);
    EXPECT_EQ(m_boxes.m_calls[0].text, "No free space for more formulae");
    EXPECT_EQ(calcs.FindByChannel(c), nullptr);
}

TEST_F(CalcDialog, ChoosingAnotherFormulaAsksToSaveTheEdits)
{
    Make("TM");
    CdocField* first = AddFormulaChannel("First");
    CdocField* second = AddFormulaChannel("Second");
    // Built before the dialog runs: the question must name the channel being left, not the one
    // chosen.
    const wxString question =
        "Do you want to save the formula to channel " + first->GetTitle(Fields().GetLetterNumber(first));
    struct Case
    {
        const char* name;
        bool yes;
        std::vector<int> keys;
        CdocField* loaded; // the channel current after the choice
        wxString stored;   // the first channel's formula afterwards
        const char* box;   // the message after the question, if any
    };
    const Case cases[] = {
        {"no drops the edits", false, {ID_CALC_KEY_7}, second, "", nullptr},
        {"yes stores them", true, {ID_CALC_KEY_7}, second, "7", nullptr},
        {"yes with an incomplete formula stays", true, {ID_CALC_KEY_7, ID_CALC_KEY_ADD}, first, "",
         "Invalid formula"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "yes" case stores "7" in this channel. Without the reset the next case would open on
        // "7" and its expected empty formula would fail.
        Doc().m_calcs.FindByChannel(first)->Clear();
        m_boxes.m_calls.clear();
        // The answer has to be set before the dialog runs, because the question comes up while the
        // lambda is still processing the choice.
        if (c.yes)
            m_boxes.AnswerYes();
        else
            m_boxes.AnswerNo();
        CdocField* current = nullptr;
        DialogDriver<CgudCalc> driver([&](CgudCalc& dialog) {
            Keys(dialog, c.keys);
            dialog.m_channelCtrl->SelectChannel(second);
            // Selecting in code sends no event, so the choice is announced by hand as the combo
            // box would do it.
            wxCommandEvent chosen(wxEVT_COMBOBOX, ID_CALC_CHANNEL);
            chosen.SetEventObject(dialog.m_channelCtrl);
            dialog.GetEventHandler()->ProcessEvent(chosen);
            current = dialog.m_field;
            // In the case that stays, the chooser already stands on the second channel when the
            // save fails. It has to be put back to the first, or it would name a channel other
            // than the one being edited.
            EXPECT_EQ(dialog.m_channelCtrl->GetSelectedChannel(), current);
            dialog.EndModal(wxID_CANCEL);
        });
        CdocFieldKey key = KeyOf(first);
        gudCalculate(&Doc(), key);
        ASSERT_TRUE(driver.m_done);
        EXPECT_EQ(current, c.loaded);
        ASSERT_GE(m_boxes.m_calls.size(), 1u);
        EXPECT_EQ(m_boxes.m_calls[0].text, question);
        // One box is the question alone. The second appears only where yes meets the incomplete
        // "7+".
        ASSERT_EQ(m_boxes.m_calls.size(), c.box ? 2u : 1u);
        if (c.box) {
            EXPECT_EQ(m_boxes.m_calls[1].text, c.box);
        }
        wxString text;
        Doc().m_calcs.FindByChannel(first)->GetFormulaText(text);
        EXPECT_EQ(text, c.stored);
    }
}

TEST_F(CalcDialog, OkWithoutEditsRecalculatesEveryFormula)
{
    Make("TM");
    CdocField* c = AddFormulaChannel("Copy");
    CdocField* a = At(1);
    CdocCalc* calc = Doc().m_calcs.FindByChannel(c);
    calc->AppendChannel(a);
    ASSERT_TRUE(calc->Parse());
    // Overwrites the results with zeros, so matching samples afterwards can only come from a fresh
    // calculation.
    c->FillAllSamples(0.0f);
    // Setting up has changed the document. The flag is cleared so that the last check shows that
    // OK itself marks it modified.
    m_gumDoc->Modify(false);
    DialogDriver<CgudCalc> driver([&](CgudCalc& dialog) { Press(dialog, wxID_OK); });
    CdocFieldKey key = KeyOf(c);
    EXPECT_TRUE(gudCalculate(&Doc(), key));
    ASSERT_TRUE(driver.m_done);
    EXPECT_TRUE(m_boxes.m_calls.empty());
    for (int i = 0; i < Doc().m_data.m_records; ++i)
        EXPECT_FLOAT_EQ(c->m_samples[i], a->m_samples[i]) << i;
    EXPECT_TRUE(m_gumDoc->IsModified());
}

TEST_F(CalcDialog, CancellingTheFirstDetailsOpensNothing)
{
    Make("TS");
    DialogDriver<CgudFieldDetails> details([&](CgudFieldDetails& dialog) { dialog.EndModal(wxID_CANCEL); });
    // This driver waits for a dialog that must not appear. If it did, the lambda would close it
    // and m_done would betray it.
    DialogDriver<CgudCalc> driver([&](CgudCalc& dialog) { dialog.EndModal(wxID_CANCEL); });
    CdocFieldKey key = KeyOf(At(1));
    EXPECT_FALSE(gudCalculate(&Doc(), key));
    EXPECT_TRUE(details.m_done);
    // Ends the wait for the formula dialog before m_done is read.
    driver.Stop();
    EXPECT_FALSE(driver.m_done);
    // The count is still the two channels made above, so the cancelled details leave no new
    // channel behind.
    EXPECT_EQ(Fields().GetCount(), 2);
    EXPECT_EQ(Doc().m_calcs.m_count, 0);
}

// Opened on a formula that takes no channel next (the list empty), with long
// channel names, the dialog is as wide as when the list shows them, and keeps
// that width, on the display, while the formula is built.
TEST_F(CalcDialog, TheDialogKeepsItsWidthWhileAFormulaIsBuilt)
{
    Make("TM");
    CdocField* a = At(1);
    a->m_name = "Water temperature in the large beaker";
    CdocField* c = AddFormulaChannel("Twice the water temperature in the large beaker");
    Doc().m_calcs.FindByChannel(c)->AppendChannel(a);
    DialogDriver<CgudCalc> driver([&](CgudCalc& dialog) {
        EXPECT_EQ(dialog.m_list->GetItemCount(), 0);
        // The width at opening, with the list empty, is the reference for the steps that follow.
        const int width = dialog.GetSize().x;
        wxRect area;
        gumGetDisplayArea(&dialog, area);
        auto expectKept = [&](const char* step) {
            EXPECT_EQ(dialog.GetSize().x, width) << step;
            EXPECT_TRUE(area.Contains(dialog.GetRect())) << step;
        };
        // Removing the channel makes an operand due again, so the list fills with the long names.
        // This is the step most likely to change the width.
        Press(dialog, ID_CALC_KEY_DELETE);
        expectKept("delete");
        Keys(dialog, {ID_CALC_KEY_2, ID_CALC_KEY_MULTIPLY, ID_CALC_KEY_SQRT});
        expectKept("2*sqrt(");
        Pick(dialog, a);
        expectKept("2*sqrt(A");
        Keys(dialog, {ID_CALC_KEY_CLOSE, ID_CALC_KEY_ADD, ID_CALC_KEY_1, ID_CALC_KEY_POINT, ID_CALC_KEY_5});
        expectKept("2*sqrt(A)+1.5");
        EXPECT_EQ(Shown(dialog), "2*sqrt(" + a->GetLetter(Fields().GetLetterNumber(a)) + ")+1.5");
        // One delete takes the number 1.5 and the next the plus, which leaves 2*sqrt(A).
        Keys(dialog, {ID_CALC_KEY_DELETE, ID_CALC_KEY_DELETE});
        expectKept("2*sqrt(A)");
        qvtest::SaveScreenshot(&dialog, "calc-long-names");

        // A new channel with a longer name may widen it, on the display.
        m_boxes.AnswerNo();
        // Declared inside the running lambda because the New button opens the details on top of
        // the formula dialog. Press returns once they are closed, so m_done can be read right
        // after it.
        DialogDriver<CgudFieldDetails> details([&](CgudFieldDetails& page) {
            Type(page, ID_FIELD_DETAILS_NAME, wxString('W', 50));
            Press(page, wxID_OK);
        });
        Press(dialog, ID_CALC_NEW);
        EXPECT_TRUE(details.m_done);
        EXPECT_GE(dialog.GetSize().x, width);
        EXPECT_TRUE(area.Contains(dialog.GetRect()));
        qvtest::SaveScreenshot(&dialog, "calc-long-names-new");
        dialog.EndModal(wxID_CANCEL);
    });
    CdocFieldKey key = KeyOf(c);
    EXPECT_FALSE(gudCalculate(&Doc(), key));
    ASSERT_TRUE(driver.m_done);
}

} // namespace
