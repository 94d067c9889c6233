// The channel pickers of the dialogs with a long channel name: each shows
// its whole selection (a list its whole rows), the labels beside it their
// whole texts, within the display, and no text field narrower than with a
// short name; a name too long for the display is cut in the middle and read
// whole from the tool tip.
#include "dialogs/gucListChannel.h"
#include "dialogs/gudAnnotate.h"
#include "dialogs/gudCalc.h"
#include "dialogs/gudChannel.h"
#include "dialogs/gudControl.h"
#include "dialogs/gudCustomScale.h"
#include "dialogs/gudFieldDetails.h"
#include "dialogs/gudFunction.h"
#include "dialogs/gudSmooth.h"
#include "dialogs/gudTare.h"
#include "dialogs/gudUnitConversions.h"
#include "app/gumApp.h"
#include "app/gumWindowHelpers.h"
#include "gui/docview/docCommandFixture.h"
#include "views/gucChannel.h"

#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

const wxString kName = "Water temperature in the large beaker";
const wxString kShortName = "Water";
const wxString kUnits = "degrees Celsius";

void Descendants(wxWindow& parent, std::vector<wxWindow*>& out)
{
    for (wxWindow* child : parent.GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        out.push_back(child);
        Descendants(*child, out);
    }
}

// The width a closed picker shows its text in: from the margin where the
// text starts to the inner edge of the background, 2 pixels in from the right.
int ShownWidth(const wxOwnerDrawnComboBox& picker)
{
    return picker.GetTextRect().width - picker.GetMargins().x - 2;
}

class FitPickers : public qvtest::DocCommandTest
{
protected:
    // The unit conversions' formula names the gain and the offset from the
    // application's string table.
    FitPickers() { wxGetApp().m_res.LoadStrings(); }

    // Time, then a manual channel and a formula channel named after it.
    void MakeChannels(const wxString& name)
    {
        Make("TM");
        m_long = At(1);
        m_long->m_unit = kUnits;
        CdocFieldKey key;
        ASSERT_TRUE(Doc().m_data.AddFormulaField(&key));
        m_formula = Fields().Find(key);
        m_formula->m_unit = kUnits;
        Name(name);
        Doc().m_graph.SetAxes(At(0), m_long, nullptr);
    }

    // Renames both channels; the screenshots say which name they show.
    void Name(const wxString& name)
    {
        m_long->m_name = name;
        m_formula->m_name = "Twice the " + name;
        m_shot = (name == kShortName ? "short-name-" : "long-name-");
    }

    // What one opening of a dialog showed.
    struct Seen
    {
        int longShown = 0; // pickers (or list rows) showing the long name
        std::vector<int> textWidths; // in the order of the dialog's windows
        int width = 0; // the dialog's, inside its frame
        int roomWidth = -1; // of the window that is to take the room, if any
    };

    // Checks what the dialog shows against what it has to show.
    Seen ExpectWhole(wxDialog& dialog, int room)
    {
        Seen seen;
        std::vector<wxWindow*> windows;
        Descendants(dialog, windows);
        for (wxWindow* window : windows) {
            if (auto* picker = dynamic_cast<wxOwnerDrawnComboBox*>(window)) {
                const int item = picker->GetSelection();
                if (item < 0)
                    continue;
                const wxString text = picker->GetString(unsigned(item));
                EXPECT_LE(picker->GetTextExtent(text).x, ShownWidth(*picker)) << text;
                seen.longShown += text.Contains(kName) ? 1 : 0;
            } else if (auto* list = dynamic_cast<wxListCtrl*>(window)) {
                if (list->GetItemCount() == 0)
                    continue;
                EXPECT_LE(list->GetColumnWidth(0), list->GetClientSize().x);
                for (int row = 0; row < list->GetItemCount(); ++row) {
                    const wxString text = list->GetItemText(row);
                    EXPECT_LE(list->GetTextExtent(text).x, list->GetColumnWidth(0)) << text;
                    seen.longShown += text.Contains(kName) ? 1 : 0;
                }
            } else if (dynamic_cast<wxTextCtrl*>(window)) {
                seen.textWidths.push_back(window->GetSize().x);
            } else if (auto* label = dynamic_cast<wxStaticText*>(window)) {
                const wxString text = label->GetLabel();
                if (text.Contains("\n"))
                    continue;
                EXPECT_LE(label->GetPosition().x + label->GetTextExtent(text).x, label->GetParent()->GetClientSize().x)
                    << text;
            }
        }
        wxRect area;
        gumGetDisplayArea(&dialog, area);
        EXPECT_LE(dialog.GetSize().x, area.width);
        // The window manager's frame may be known for one and not the other.
        seen.width = dialog.GetClientSize().x;
        if (room != wxID_ANY) {
            wxWindow* window = dialog.FindWindow(room);
            EXPECT_NE(window, nullptr);
            seen.roomWidth = window ? window->GetSize().x : 0;
        }
        return seen;
    }

    // Opens the dialog T through its runner, checks it, and cancels it.
    template <class T>
    Seen Check(const std::string& name, const std::function<void()>& run,
               const std::function<void(T&)>& before = nullptr, int room = wxID_ANY)
    {
        Seen seen;
        DialogDriver<T> driver([&](T& dialog) {
            if (before)
                before(dialog);
            seen = ExpectWhole(dialog, room);
            EXPECT_FALSE(qvtest::SaveScreenshot(&dialog, m_shot + name).empty());
            dialog.EndModal(wxID_CANCEL);
        });
        run();
        EXPECT_TRUE(driver.m_done);
        return seen;
    }

    static void Choose(wxDialog& dialog, CgucChannel* picker, CdocField* field)
    {
        ASSERT_GE(picker->SelectChannel(field), 0);
        wxCommandEvent chosen(wxEVT_COMBOBOX, picker->GetId());
        chosen.SetEventObject(picker);
        dialog.GetEventHandler()->ProcessEvent(chosen);
    }

    CdocFieldKey LongKey() const { return KeyOf(m_long); }

    CdocField* m_long = nullptr;
    CdocField* m_formula = nullptr;
    std::string m_shot = "long-name-";
};

// Each dialog opened with a short name and then with the long one: the long
// name is shown whole, no text field narrows for it, and the room the dialog
// gains goes whole to the window named in the case.
TEST_F(FitPickers, EveryDialogShowsTheWholeChannelName)
{
    MakeChannels(kShortName);
    Doc().m_control.m_rules[0].m_field = LongKey();
    struct Case
    {
        std::string name;
        std::function<Seen()> open;
        int longShown; // pickers (or list rows) showing the long name
    };
    const Case cases[] = {
        {"channel-details",
         [&] {
             CdocFieldKey key = LongKey();
             return Check<CgudFieldDetails>(
                 "channel-details", [&] { gudEditChannelDetails(&Doc(), key, true, DETAILS_MODE_PLAIN); }, nullptr,
                 ID_FIELD_DETAILS_NAME);
         },
         1},
        {"custom-scale",
         [&] { return Check<CgudCustomScale>("custom-scale", [&] { m_gumDoc->CustomScaleChannel(); }); }, 1},
        {"unit-conversions",
         [&] { return Check<CgudUnitConversions>("unit-conversions", [&] { m_gumDoc->ConvertChannelUnits(); }); }, 1},
        {"unit-conversions-chosen-again",
         [&] {
             return Check<CgudUnitConversions>(
                 "unit-conversions-chosen-again", [&] { m_gumDoc->ConvertChannelUnits(); },
                 [&](CgudUnitConversions& dialog) {
                     Choose(dialog, dialog.m_channelCtrl, At(0));
                     Choose(dialog, dialog.m_channelCtrl, m_long);
                 });
         },
         1},
        // The list's rows of both long-named channels and the chooser's
        // formula channel.
        {"calculate",
         [&] {
             CdocFieldKey key = KeyOf(m_formula);
             return Check<CgudCalc>("calculate", [&] { gudCalculate(&Doc(), key); }, nullptr, ID_CALC_LIST);
         },
         3},
        // Channel a and, for a product, channel b.
        {"function",
         [&] {
             CdocFieldKey key = LongKey();
             return Check<CgudFunction>(
                 "function", [&] { gudFunctionPlot(&Doc(), key); },
                 [&](CgudFunction& dialog) {
                     dialog.m_function = FUNCTION_PRODUCT;
                     dialog.m_fieldB = m_formula;
                     dialog.TransferDataToWindow();
                 });
         },
         2},
        {"smooth", [&] { return Check<CgudSmooth>("smooth", [&] { m_gumDoc->SmoothChannel(); }); }, 1},
        {"tare",
         [&] {
             CdocFieldKey key = LongKey();
             return Check<CgudTare>("tare", [&] { gudTareChannel(&Doc(), key, true); });
         },
         1},
        {"annotate", [&] { return Check<CgudAnnotate>("annotate", [&] { m_gumDoc->Annotate(); }); }, 1},
        {"control", [&] { return Check<CgudControl>("control", [&] { m_gumDoc->EditControlOutputs(0); }); }, 1},
        {"invert", [&] { return Check<CgudChannel>("invert", [&] { m_gumDoc->InvertChannel(); }); }, 2},
    };
    std::vector<Seen> shortSeen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shortSeen.push_back(c.open());
    }
    Name(kName);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const Seen seen = c.open();
        EXPECT_EQ(seen.longShown, c.longShown);
        const Seen& before = shortSeen[i];
        ASSERT_EQ(seen.textWidths.size(), before.textWidths.size());
        for (size_t field = 0; field < seen.textWidths.size(); ++field)
            EXPECT_GE(seen.textWidths[field], before.textWidths[field]) << "text field " << field;
        if (seen.roomWidth >= 0) {
            EXPECT_EQ(seen.roomWidth - before.roomWidth, seen.width - before.width);
        }
    }
}

TEST_F(FitPickers, ANameWiderThanTheDisplayIsCutInTheMiddle)
{
    wxString name;
    for (int i = 0; i < 40; ++i)
        name += kName + " ";
    MakeChannels(name);
    const wxString title = gucChannelTitle(Doc(), *m_long);
    struct Case
    {
        std::string name;
        std::function<void(const std::function<void(wxDialog&, wxOwnerDrawnComboBox&)>&)> open;
    };
    const Case cases[] = {
        {"channel-details",
         [&](const auto& check) {
             DialogDriver<CgudFieldDetails> driver([&](CgudFieldDetails& dialog) {
                 check(dialog, *dialog.m_channelCtrl);
                 dialog.EndModal(wxID_CANCEL);
             });
             CdocFieldKey key = LongKey();
             gudEditChannelDetails(&Doc(), key, true, DETAILS_MODE_PLAIN);
             EXPECT_TRUE(driver.m_done);
         }},
        {"custom-scale",
         [&](const auto& check) {
             DialogDriver<CgudCustomScale> driver([&](CgudCustomScale& dialog) {
                 check(dialog, *dialog.m_channelCtrl);
                 dialog.EndModal(wxID_CANCEL);
             });
             m_gumDoc->CustomScaleChannel();
             EXPECT_TRUE(driver.m_done);
         }},
        {"unit-conversions",
         [&](const auto& check) {
             DialogDriver<CgudUnitConversions> driver([&](CgudUnitConversions& dialog) {
                 check(dialog, *dialog.m_channelCtrl);
                 dialog.EndModal(wxID_CANCEL);
             });
             m_gumDoc->ConvertChannelUnits();
             EXPECT_TRUE(driver.m_done);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open([&](wxDialog& dialog, wxOwnerDrawnComboBox& picker) {
            wxRect area;
            gumGetDisplayArea(&dialog, area);
            EXPECT_LE(dialog.GetSize().x, area.width);
            // The picker still ends inside the dialog, its button with it.
            EXPECT_LE(picker.GetPosition().x + picker.GetSize().x, dialog.GetClientSize().x);
            ASSERT_GE(picker.GetSelection(), 0);
            ASSERT_EQ(picker.GetString(unsigned(picker.GetSelection())), title);

            // Drawn as the closed picker draws it: both ends, the middle left out.
            const wxRect rect = picker.GetTextRect();
            wxBitmap bitmap(rect.width, rect.height, 24);
            wxMemoryDC dc(bitmap);
            dc.SetFont(picker.GetFont());
            const wxString shown = gucPickerShownText(picker, dc, title, rect.width);
            EXPECT_LE(dc.GetTextExtent(shown).x, ShownWidth(picker));
            const size_t cut = shown.find("...");
            ASSERT_NE(cut, wxString::npos) << shown;
            const wxString head = shown.substr(0, cut);
            const wxString tail = shown.substr(cut + 3);
            EXPECT_TRUE(title.StartsWith(head)) << shown;
            EXPECT_TRUE(title.EndsWith(tail)) << shown;
            EXPECT_TRUE(tail.EndsWith("(" + kUnits + ")")) << shown;
            EXPECT_GT(head.length(), tail.length() / 2) << shown;
            EXPECT_GT(tail.length(), head.length() / 2) << shown;
            // The whole name is the tool tip once the picker has been drawn.
            EXPECT_TRUE(qvtest::PumpUntil([&] { return picker.GetToolTipText() == title; }));
            EXPECT_FALSE(qvtest::SaveScreenshot(&dialog, "cut-name-" + c.name).empty());
        });
    }

    // A name that fits again takes the tool tip away.
    DialogDriver<CgudCustomScale> driver([&](CgudCustomScale& dialog) {
        EXPECT_TRUE(qvtest::PumpUntil([&] { return dialog.m_channelCtrl->GetToolTipText() == title; }));
        Choose(dialog, dialog.m_channelCtrl, At(0));
        EXPECT_TRUE(qvtest::PumpUntil([&] { return dialog.m_channelCtrl->GetToolTipText().empty(); }));
        dialog.EndModal(wxID_CANCEL);
    });
    m_gumDoc->CustomScaleChannel();
    EXPECT_TRUE(driver.m_done);
}

} // namespace
