// Escape pressed as soon as a dialog is open cancels it: a control of the
// dialog has the keyboard from the start, before the user has pressed Tab.
// With a drop-down's list open, Escape closes only the list.
// Real key presses and clicks on the test's own display.
#include "app/gumApp.h"
#include "app/gumPageMargins.h"
#include "dialogs/gucListChannel.h"
#include "dialogs/gudCalc.h"
#include "dialogs/gudFieldDetails.h"
#include "dialogs/gudFunction.h"
#include "dialogs/gudInformation.h"
#include "dialogs/gudTare.h"
#include "dialogs/gudTechnicalSupport.h"
#include "dialogs/gudUnitConversions.h"
#include "devices/sensors/xhwSenFile.h"
#include "gui/docview/docCommandFixture.h"
#include "views/gucChannel.h"

#include <functional>
#include <vector>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/cmndata.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/vlbox.h>

namespace {

using qvtest::DialogDriver;

class EscapeKey : public qvtest::DocCommandTest
{
protected:
    // The drop-downs of the dialog the user can open, in the order of its controls.
    static void FindPickers(wxWindow& parent, std::vector<CgucCutPicker*>& pickers)
    {
        for (wxWindow* child : parent.GetChildren()) {
            // A drop-down's list is a window of its own.
            if (child->IsTopLevel())
                continue;
            if (auto* picker = dynamic_cast<CgucCutPicker*>(child)) {
                if (picker->IsShown() && picker->IsEnabled())
                    pickers.push_back(picker);
            } else {
                FindPickers(*child, pickers);
            }
        }
    }

    // What the dialog holds: each field's text, each choice and each box.
    static wxString Contents(wxWindow& parent)
    {
        wxString all;
        for (wxWindow* child : parent.GetChildren()) {
            if (child->IsTopLevel())
                continue;
            all << child->GetId() << ':';
            if (auto* entry = dynamic_cast<wxTextEntry*>(child))
                all << entry->GetValue();
            if (auto* items = dynamic_cast<wxItemContainerImmutable*>(child))
                all << '#' << items->GetSelection();
            if (auto* box = dynamic_cast<wxCheckBox*>(child))
                all << box->GetValue();
            all << '\n';
            if (!dynamic_cast<CgucCutPicker*>(child))
                all << Contents(*child);
        }
        return all;
    }

    // Clicks the picker's arrow as the user does and waits until its list is
    // on the display; whether it is.
    static bool OpenList(CgucCutPicker& picker)
    {
        // For a moment after its list closes the toolkit drops a press on the
        // picker, lest the press that closed the list open it again; a user's
        // next click comes later, and so does this one.
        if (!qvtest::PumpUntil([&] { return TakesClicks(picker); }))
            return false;
        const wxSize face = picker.GetClientSize();
        const wxSize arrow = picker.GetButtonSize();
        wxUIActionSimulator user;
        user.MouseMove(picker.ClientToScreen(wxPoint(face.x - arrow.x / 2, face.y / 2)));
        user.MouseClick();
        return qvtest::PumpUntil(
            [&] { return picker.IsPopupShown() && qvtest::IsOnDisplay(picker.GetPopupWindow()); });
    }

    // Whether the toolkit takes a press on the picker now, as the time it
    // keeps for that tells.
    static bool TakesClicks(CgucCutPicker& picker)
    {
        struct Guard : CgucCutPicker
        {
            using wxComboCtrlBase::m_timeCanAcceptClick;
        };
        return ::wxGetLocalTimeMillis() >= picker.*&Guard::m_timeCanAcceptClick;
    }

    // The formula channel the next Calculate opens on, its formula empty.
    CdocFieldKey AddFormulaChannel()
    {
        CdocFieldKey key;
        EXPECT_TRUE(Doc().m_data.AddFormulaField(&key));
        return key;
    }
};

TEST_F(EscapeKey, CancelsEveryDialogAsSoonAsItIsOpen)
{
    Make("TMM");
    Doc().m_graph.SetAxes(At(0), At(1), nullptr);
    wxPageSetupDialogData page;
    struct Case
    {
        const char* name;
        std::function<void()> open; // shows the dialog modally, as its command does
    };
    const Case cases[] = {
        {"function",
         [&] {
             CdocFieldKey key = KeyOf(At(1));
             gudFunctionPlot(&Doc(), key);
         }},
        {"calculate",
         [&] {
             CdocFieldKey key;
             gudCalculate(&Doc(), key);
         }},
        {"channel-details",
         [&] {
             CdocFieldKey key = KeyOf(At(1));
             gudEditChannelDetails(&Doc(), key, true, DETAILS_MODE_PLAIN);
         }},
        {"tare",
         [&] {
             CdocFieldKey key = KeyOf(At(1));
             gudTareChannel(&Doc(), key, true);
         }},
        {"smooth", [&] { m_gumDoc->SmoothChannel(); }},
        {"unit-conversions", [&] { m_gumDoc->ConvertChannelUnits(); }},
        {"custom-scale", [&] { m_gumDoc->CustomScaleChannel(); }},
        {"invert", [&] { m_gumDoc->InvertChannel(); }},
        {"control", [&] { m_gumDoc->EditControlOutputs(0); }},
        {"annotate", [&] { m_gumDoc->Annotate(); }},
        {"title", [&] { m_gumDoc->EditTitle(false); }},
        {"notes", [&] { m_gumDoc->EditNotes(); }},
        {"information", [&] { gudShowInformation(&Doc()); }},
        {"technical-support", [] { gudShowTechnicalSupport(); }},
        {"page-margins",
         [&] {
             CgumPageMargins dialog(nullptr, page);
             dialog.ShowModal();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool cancelled = false;
        DialogDriver<wxDialog> driver([&](wxDialog& dialog) {
            // The window manager gives a new dialog the keyboard, which
            // reaches the dialog's handling of Escape only through the
            // control that has the focus.
            EXPECT_TRUE(qvtest::PumpUntil([&] { return dialog.IsActive(); }));
            wxUIActionSimulator().Char(WXK_ESCAPE);
            // A dialog with a Cancel button ends as that button does; one
            // with a single button to close it, through that button.
            cancelled = qvtest::PumpUntil([&] { return !dialog.IsModal(); }) &&
                        (dialog.GetReturnCode() == wxID_CANCEL || !dialog.FindWindow(wxID_CANCEL));
            if (dialog.IsModal())
                dialog.EndModal(wxID_CANCEL);
        });
        c.open();
        EXPECT_TRUE(driver.m_done);
        EXPECT_TRUE(cancelled);
    }
}

// Escape with a drop-down's list open closes the list alone: the dialog
// stays with what was typed or built; the next Escape cancels it. Every
// dialog with a channel or conversion picker, each of its pickers in turn.
TEST_F(EscapeKey, ClosesAnOpenListAloneAndThenTheDialog)
{
    Make("TSM");
    Doc().m_graph.SetAxes(At(0), At(1), nullptr);
    CdocFieldKey formula = AddFormulaChannel();
    CdocField* a = At(2);
    const wxString builtFormula = "2*sqrt(" + a->GetLetter(Fields().GetLetterNumber(a)) + ")+1.5";
    struct Case
    {
        const char* name;
        std::function<void()> open; // shows the dialog modally, as its command does
        // What the user types or builds before opening a list; none: nothing.
        std::function<void(wxDialog&)> fill;
    };
    const Case cases[] = {
        {"channel-details",
         [&] {
             CdocFieldKey key = KeyOf(At(1));
             gudEditChannelDetails(&Doc(), key, true, DETAILS_MODE_PLAIN);
         },
         [](wxDialog& dialog) {
             static_cast<wxTextCtrl*>(dialog.FindWindow(ID_FIELD_DETAILS_NAME))->SetValue("Height of the ball");
         }},
        {"calculate", [&] { gudCalculate(&Doc(), formula); },
         [&](wxDialog& dialog) {
             auto* calc = dynamic_cast<CgudCalc*>(&dialog);
             ASSERT_NE(calc, nullptr);
             for (int id : {ID_CALC_KEY_2, ID_CALC_KEY_MULTIPLY, ID_CALC_KEY_SQRT})
                 Press(dialog, id);
             // The channel's row of the list, picked as a click does.
             ASSERT_GE(calc->m_list->SelectChannel(a), 0);
             wxListEvent picked(wxEVT_LIST_ITEM_SELECTED, ID_CALC_LIST);
             picked.SetEventObject(calc->m_list);
             calc->m_list->GetEventHandler()->ProcessEvent(picked);
             for (int id : {ID_CALC_KEY_CLOSE, ID_CALC_KEY_ADD, ID_CALC_KEY_1, ID_CALC_KEY_POINT, ID_CALC_KEY_5})
                 Press(dialog, id);
             calc->TransferDataToWindow();
             EXPECT_EQ(static_cast<wxTextCtrl*>(dialog.FindWindow(ID_CALC_FORMULA))->GetValue(), builtFormula);
         }},
        {"function",
         [&] {
             CdocFieldKey key = KeyOf(At(1));
             gudFunctionPlot(&Doc(), key);
         },
         [](wxDialog& dialog) {
             // A function of two channels shows both pickers.
             auto* function = dynamic_cast<CgudFunction*>(&dialog);
             ASSERT_NE(function, nullptr);
             function->m_functionCtrl->SetStringSelection("Difference (a - b)");
             wxCommandEvent chosen(wxEVT_CHOICE, ID_FUNCTION_CHOICE);
             chosen.SetEventObject(function->m_functionCtrl);
             dialog.GetEventHandler()->ProcessEvent(chosen);
             EXPECT_TRUE(function->m_channelBCtrl->IsShown());
         }},
        {"tare",
         [&] {
             CdocFieldKey key = KeyOf(At(1));
             gudTareChannel(&Doc(), key, true);
         },
         nullptr},
        {"smooth", [&] { m_gumDoc->SmoothChannel(); }, nullptr},
        {"unit-conversions", [&] { m_gumDoc->ConvertChannelUnits(); }, nullptr},
        {"custom-scale", [&] { m_gumDoc->CustomScaleChannel(); }, nullptr},
        {"control", [&] { m_gumDoc->EditControlOutputs(0); }, nullptr},
        {"annotate", [&] { m_gumDoc->Annotate(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool cancelled = false;
        DialogDriver<wxDialog> driver([&](wxDialog& dialog) {
            EXPECT_TRUE(qvtest::PumpUntil([&] { return dialog.IsActive(); }));
            if (c.fill) {
                c.fill(dialog);
                // Laid out anew where the fill changed what it shows.
                EXPECT_TRUE(qvtest::WaitForFrame(&dialog));
            }
            std::vector<CgucCutPicker*> pickers;
            FindPickers(dialog, pickers);
            EXPECT_FALSE(pickers.empty());
            const wxString before = Contents(dialog);
            for (size_t i = 0; i < pickers.size() && dialog.IsModal(); ++i) {
                SCOPED_TRACE(i);
                CgucCutPicker& picker = *pickers[i];
                if (!OpenList(picker)) {
                    ADD_FAILURE() << "the list did not open";
                    continue;
                }
                const std::string shot = std::string("escape-") + c.name + "-" + std::to_string(i);
                if (i == 0)
                    qvtest::SaveDisplayScreenshot(&dialog, shot + "-list-open");
                wxUIActionSimulator().Char(WXK_ESCAPE);
                // The dialog ends at once when the key reaches it.
                EXPECT_TRUE(qvtest::PumpUntil([&] { return !picker.IsPopupShown() || !dialog.IsModal(); }));
                qvtest::HandlePending();
                EXPECT_TRUE(dialog.IsModal());
                if (!dialog.IsModal())
                    break;
                EXPECT_FALSE(picker.IsPopupShown());
                EXPECT_EQ(Contents(dialog), before);
                if (i == 0)
                    qvtest::SaveDisplayScreenshot(&dialog, shot + "-escaped");
            }
            if (dialog.IsModal()) {
                wxUIActionSimulator().Char(WXK_ESCAPE);
                cancelled = qvtest::PumpUntil([&] { return !dialog.IsModal(); }) &&
                            dialog.GetReturnCode() == wxID_CANCEL;
            }
            if (dialog.IsModal())
                dialog.EndModal(wxID_CANCEL);
        });
        c.open();
        EXPECT_TRUE(driver.m_done);
        EXPECT_TRUE(cancelled);
    }
}

// Beside Escape, an open list still chooses: Return its highlighted entry,
// a click the entry clicked; the dialog hears of the choice and stays open.
// With no list open Escape then cancels the dialog at once.
TEST_F(EscapeKey, LeavesAnOpenListChoosingWithReturnOrAClick)
{
    Make("TSM"); // the manual channel in cm
    // The formula the dialog shows names the gain and offset from the
    // application's string table.
    wxGetApp().m_res.LoadStrings();
    // Two conversions from centimetres, after "None".
    CxhwSenFile& database = *xhwGetSenFile();
    const char* const toUnits[] = {"mm", "m"};
    database.m_conversionCount = 0;
    for (const char* to : toUnits) {
        CxhwSenConvert& conversion = database.m_conversions[size_t(database.m_conversionCount++)];
        conversion.m_fromUnits = "cm";
        conversion.m_toUnits = to;
        conversion.m_factor = 1.0f;
        conversion.m_description = wxString("cm to ") + to;
    }
    struct Case
    {
        const char* name;
        std::function<void()> open;
        int picker;
    };
    const Case cases[] = {
        {"channel-details",
         [&] {
             CdocFieldKey key = KeyOf(At(1));
             gudEditChannelDetails(&Doc(), key, true, DETAILS_MODE_PLAIN);
         },
         ID_FIELD_DETAILS_CHANNEL},
        {"unit-conversions", [&] { m_gumDoc->ConvertChannelUnits(); }, ID_UNIT_CONVERSIONS_CONVERSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool cancelled = false;
        auto choose = [&](wxDialog& dialog) {
            EXPECT_TRUE(qvtest::PumpUntil([&] { return dialog.IsActive(); }));
            auto* picker = dynamic_cast<CgucCutPicker*>(dialog.FindWindow(c.picker));
            ASSERT_NE(picker, nullptr);
            ASSERT_GE(picker->GetCount(), 3u);
            int heard = 0;
            dialog.Bind(wxEVT_COMBOBOX, [&](wxCommandEvent& event) {
                heard += event.GetEventObject() == picker;
                event.Skip();
            });
            auto expectChosen = [&](int item, int times, const char* how) {
                EXPECT_TRUE(qvtest::PumpUntil([&] { return !picker->IsPopupShown() || !dialog.IsModal(); }))
                    << how;
                qvtest::HandlePending();
                EXPECT_TRUE(dialog.IsModal()) << how;
                EXPECT_EQ(picker->GetSelection(), item) << how;
                EXPECT_EQ(heard, times) << how;
            };

            // Return chooses the entry below the selection, highlighted with Down.
            picker->SetSelection(0);
            ASSERT_TRUE(OpenList(*picker));
            wxUIActionSimulator user;
            user.Char(WXK_DOWN);
            user.Char(WXK_RETURN);
            expectChosen(1, 1, "Return");

            // A click on the last entry chooses it.
            ASSERT_TRUE(dialog.IsModal());
            ASSERT_TRUE(OpenList(*picker));
            auto* list = dynamic_cast<wxVListBox*>(picker->GetPopupControl()->GetControl());
            ASSERT_NE(list, nullptr);
            const int last = int(picker->GetCount()) - 1;
            qvtest::SaveDisplayScreenshot(&dialog, std::string("choose-") + c.name + "-list-open");
            user.MouseMove(list->ClientToScreen(list->GetItemRect(size_t(last)).GetPosition() + wxPoint(8, 4)));
            user.MouseClick();
            expectChosen(last, 2, "click");
            qvtest::SaveDisplayScreenshot(&dialog, std::string("choose-") + c.name + "-clicked");

            user.Char(WXK_ESCAPE);
            cancelled =
                qvtest::PumpUntil([&] { return !dialog.IsModal(); }) && dialog.GetReturnCode() == wxID_CANCEL;
        };
        DialogDriver<wxDialog> driver([&](wxDialog& dialog) {
            choose(dialog);
            if (dialog.IsModal())
                dialog.EndModal(wxID_CANCEL);
        });
        c.open();
        EXPECT_TRUE(driver.m_done);
        EXPECT_TRUE(cancelled);
    }
}

} // namespace
