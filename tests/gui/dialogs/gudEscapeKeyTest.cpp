// Escape pressed as soon as a dialog is open cancels it: a control of the
// dialog has the keyboard from the start, before the user has pressed Tab.
// Real key presses on the test's own display.
#include "app/gumPageMargins.h"
#include "dialogs/gudCalc.h"
#include "dialogs/gudFieldDetails.h"
#include "dialogs/gudFunction.h"
#include "dialogs/gudInformation.h"
#include "dialogs/gudTare.h"
#include "dialogs/gudTechnicalSupport.h"
#include "gui/docview/docCommandFixture.h"

#include <functional>
#include <wx/cmndata.h>
#include <wx/uiaction.h>

namespace {

using qvtest::DialogDriver;

class EscapeKey : public qvtest::DocCommandTest
{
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

} // namespace
