// Return typed in a dialog's one-line field presses its affirmative button
// through the dialog's own checks; a multi-line field keeps Return for a new
// line. Real key presses on the test's own display.
#include "app/gumPageMargins.h"
#include "dialogs/gudAboutDlg.h"
#include "dialogs/gudCalc.h"
#include "dialogs/gudChannel.h"
#include "dialogs/gudClock.h"
#include "dialogs/gudControl.h"
#include "dialogs/gudCustomScale.h"
#include "dialogs/gudFetch.h"
#include "dialogs/gudFieldDetails.h"
#include "dialogs/gudFunction.h"
#include "dialogs/gudNotes.h"
#include "dialogs/gudSensorPH.h"
#include "dialogs/gudSmooth.h"
#include "dialogs/gudStamp.h"
#include "dialogs/gudSystem.h"
#include "dialogs/gudTare.h"
#include "dialogs/gudTitle.h"
#include "dialogs/gudUnitConversions.h"
#include "docview/gumDoc.h"
#include "wizard/gudMatch.h"
#include "devices/identity/xhwBoxTypes.h"
#include "gui/dialogs/fakeLogger.h"
#include "gui/docview/docCommandFixture.h"

#include <functional>
#include <memory>
#include <wx/cmndata.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

using qvtest::DialogDriver;

// Declared ahead because the callbacks in ReturnCase take the fixture by reference, while the
// fixture's own base is a template on ReturnCase.
class ReturnKey;

// What must follow the Return key. The driver callback in the test switches on this value, so a
// new outcome needs its own branch there.
enum ReturnOutcome
{
    ENDS_WITH_OK,   // the affirmative button ended the dialog
    STAYS_WITH_BOX, // the dialog's checks raised the message and kept it open
    ADDS_A_LINE,    // a multi-line field took Return as a new line
};

// One row of kCases. `open` and `field` are called for each row and must be set. `ready` may be
// null, `message` is read only for STAYS_WITH_BOX and `check` is called only for ENDS_WITH_OK, so
// rows with another outcome leave these two null.
struct ReturnCase
{
    const char* name;
    // Shows the dialog modally, as its command does, and returns once it ended.
    std::function<void(ReturnKey&)> open;
    // Called while the dialog is shown and after `ready` has passed; a null result fails the case
    // and cancels the dialog.
    std::function<wxWindow*(wxDialog&)> field; // the field typed in
    // Whether the dialog has shown what it fills in once shown; none: at once.
    std::function<bool(wxDialog&)> ready;
    const char* text;     // what is typed there before Return
    ReturnOutcome outcome;
    const char* message;  // STAYS_WITH_BOX: the message's text
    // What the dialog's affirmative button did.
    std::function<void(ReturnKey&)> check;
};

// GoogleTest finds this operator by argument-dependent lookup and prints a failing row by its name
// rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const ReturnCase& c)
{
    return out << c.name;
}

// Builds the lookup for a field whose id is unique in its dialog. FindWindow gives a single match,
// so a dialog that uses one id twice needs its own lambda, as StampLine has.
std::function<wxWindow*(wxDialog&)> ById(int id)
{
    return [id](wxDialog& dialog) { return dialog.FindWindow(id); };
}

// The fixture is handed to the callbacks of each row, so whatever a row must keep between `open`
// and `check` lives in its members. They are public because the callbacks are free lambdas.
// GoogleTest makes a new fixture for each row, so nothing carries over.
class ReturnKey : public qvtest::DocCommandTableTest, public testing::WithParamInterface<ReturnCase>
{
public:
    // Gives the field the keyboard focus and types the text into it, as the
    // user does; whether the field took it.
    static bool Type(wxDialog& dialog, wxWindow* field, const wxString& text)
    {
        // The window manager may give the dialog the focus late.
        const bool focused = qvtest::PumpUntil([&] {
            // Both conditions count: simulated keys go to whichever window has the focus, not to a
            // control named by the test.
            if (dialog.IsActive() && wxWindow::FindFocus() == field)
                return true;
            if (!dialog.IsActive())
                dialog.Raise();
            field->SetFocus();
            return false;
        });
        EXPECT_TRUE(focused);
        // The old content has to go first, since the wait below compares the whole value: a preset
        // 1 with 3 typed behind it would read 13 and never match.
        if (auto* entry = dynamic_cast<wxTextCtrl*>(field))
            entry->Clear();
        else if (auto* spin = dynamic_cast<wxSpinCtrl*>(field))
            spin->SetValue(wxString());
        wxUIActionSimulator().Text(text.utf8_str());
        // The keys arrive through the event loop, so the text is not in the field yet when Text
        // returns. Waiting here also keeps the later Return from overtaking it.
        const bool typed = qvtest::PumpUntil([&] { return Value(field) == text; });
        EXPECT_TRUE(typed);
        return focused && typed;
    }

    // Reads the text as shown, for the two control types that Type can fill. Another kind of
    // window gives an empty string, so Type would time out on it.
    static wxString Value(wxWindow* field)
    {
        if (auto* entry = dynamic_cast<wxTextCtrl*>(field))
            return entry->GetValue();
        if (auto* spin = dynamic_cast<wxSpinCtrl*>(field))
            return spin->GetTextValue();
        return {};
    }

    wxPageSetupDialogData m_page;
    // Made only by StampLine. It has to outlive `open`, because `check` reads the requests it
    // received.
    std::unique_ptr<qvtest::CfakeLogger> m_logger;
    bool m_accepted = false;
};

// The driver is built before `open` is called, because `open` blocks in the modal loop. The
// driver's callback works on the dialog from inside that loop and must leave it ended on each
// path, or `open` would not return.
TEST_P(ReturnKey, InAOneLineFieldPressesTheAffirmativeButtonThroughTheChecks)
{
    const ReturnCase& c = GetParam();
    // Set only when the dialog ended in answer to Return, before the closing cancel below, so a
    // forced close does not pass for success.
    bool ended = false;
    DialogDriver<wxDialog> driver([&](wxDialog& dialog) {
        // A dialog that fills its field late could otherwise overwrite the typed text.
        if (c.ready) {
            EXPECT_TRUE(qvtest::PumpUntil([&] { return c.ready(dialog); }));
        }
        wxWindow* field = c.field(dialog);
        EXPECT_NE(field, nullptr);
        if (!field || !Type(dialog, field, c.text)) {
            // The text is not confirmed, so no Return is sent. The cancel lets `open` come back,
            // and `ended` stays false.
            dialog.EndModal(wxID_CANCEL);
            return;
        }
        wxUIActionSimulator().Char(WXK_RETURN);
        switch (c.outcome) {
        case ENDS_WITH_OK: ended = qvtest::PumpUntil([&] { return !dialog.IsModal(); }); break;
        case STAYS_WITH_BOX:
            EXPECT_TRUE(qvtest::PumpUntil([&] { return !m_boxes.m_calls.empty(); }));
            // The expectation above does not stop the callback, so the index needs its own guard.
            if (!m_boxes.m_calls.empty()) {
                EXPECT_EQ(m_boxes.m_calls[0].text, c.message);
            }
            EXPECT_TRUE(dialog.IsModal());
            break;
        case ADDS_A_LINE:
            // Type has already seen the bare text, so the step from "first" to "first" plus a line
            // break comes from the Return.
            EXPECT_TRUE(qvtest::PumpUntil([&] { return Value(field) == wxString(c.text) + "\n"; }));
            EXPECT_TRUE(dialog.IsModal());
            break;
        }
        // Closes the dialog for the two outcomes that leave it open, and for an OK that did not
        // come in time.
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    c.open(*this);
    ASSERT_TRUE(driver.m_done);
    if (c.outcome == ENDS_WITH_OK) {
        EXPECT_TRUE(ended);
        // Run only after `open` has returned, because code behind ShowModal, such as the copy of
        // the margins in PageMargins, has to run first.
        c.check(*this);
    }
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation. The values are positional, in the order of the members of ReturnCase.
const ReturnCase kCases[] = {
    {"AddChannelValue",
     [](ReturnKey& t) {
         t.Make("T");
         t.m_accepted = t.Doc().m_data.NewManualField(nullptr);
     },
     ById(ID_FIELD_DETAILS_VALUE), nullptr, "42", ENDS_WITH_OK, nullptr,
     [](ReturnKey& t) {
         EXPECT_TRUE(t.m_accepted);
         // One field from Make and the one just added; the count also guards At(1) below.
         ASSERT_EQ(t.Fields().GetCount(), 2);
         EXPECT_EQ(t.At(1)->m_manualS, "42");
     }},
    {"AddChannelName",
     [](ReturnKey& t) {
         t.Make("T");
         t.m_accepted = t.Doc().m_data.NewManualField(nullptr);
     },
     ById(ID_FIELD_DETAILS_NAME), nullptr, "Height", ENDS_WITH_OK, nullptr,
     [](ReturnKey& t) {
         EXPECT_TRUE(t.m_accepted);
         ASSERT_EQ(t.Fields().GetCount(), 2);
         EXPECT_EQ(t.At(1)->m_name, "Height");
     }},
    {"UnitConversionsGain",
     [](ReturnKey& t) {
         t.Make("TM");
         // Sample 2 is 4 beforehand, as the zero-gain row shows, so an accepted gain of 3 makes it
         // 12.
         t.m_gumDoc->ConvertChannelUnits();
     },
     ById(ID_UNIT_CONVERSIONS_GAIN), nullptr, "3", ENDS_WITH_OK, nullptr,
     [](ReturnKey& t) { EXPECT_FLOAT_EQ(t.At(1)->m_samples[2], 3.0f * 4.0f); }},
    {"UnitConversionsZeroGain",
     [](ReturnKey& t) {
         t.Make("TM");
         t.m_gumDoc->ConvertChannelUnits();
         // Placed here because `check` is skipped for STAYS_WITH_BOX: after the refused 0 and the
         // cancel, the sample still has to be 4.
         EXPECT_FLOAT_EQ(t.At(1)->m_samples[2], 4.0f);
     },
     ById(ID_UNIT_CONVERSIONS_GAIN), nullptr, "0", STAYS_WITH_BOX, "Gain cannot be zero", nullptr},
    {"CustomScaleName",
     [](ReturnKey& t) {
         t.Make("TM");
         t.m_gumDoc->CustomScaleChannel();
     },
     ById(ID_CUSTOM_SCALE_NAME), nullptr, "Depth", ENDS_WITH_OK, nullptr,
     [](ReturnKey& t) { EXPECT_EQ(t.At(1)->m_name, "Depth"); }},
    {"TareTo",
     [](ReturnKey& t) {
         t.Make("TM");
         CdocFieldKey key = ReturnKey::KeyOf(t.At(1));
         t.m_accepted = gudTareChannel(&t.Doc(), key, true);
     },
     ById(ID_TARE_TO), nullptr, "10", ENDS_WITH_OK, nullptr,
     [](ReturnKey& t) {
         EXPECT_TRUE(t.m_accepted);
         EXPECT_FLOAT_EQ(t.At(1)->m_samples[2], 14.0f);
     }},
    {"ControlThreshold",
     [](ReturnKey& t) {
         t.Make("TM");
         // The rule is compared by its text, so 2.5 must be stored just as it was typed.
         t.m_gumDoc->EditControlOutputs(0);
     },
     ById(ID_CONTROL_THRESHOLD), nullptr, "2.5", ENDS_WITH_OK, nullptr,
     [](ReturnKey& t) { EXPECT_EQ(t.Doc().m_control.m_rules[0].m_thresholdText, "2.5"); }},
    {"StampLine",
     [](ReturnKey& t) {
         t.m_logger = std::make_unique<qvtest::CfakeLogger>();
         // Both stamp lines travel in one string, each padded with spaces.
         t.m_logger->Connect(BOX_TYPE_TUNDRANE, 1.0f, "ABC             DEF             ");
         t.m_gumDoc->SetLoggerStamp();
     },
     // The line shares its id with a status label.
     [](wxDialog& dialog) { return static_cast<CgudStamp&>(dialog).m_line1Ctrl; },
     [](wxDialog& dialog) {
         auto& stamp = static_cast<CgudStamp&>(dialog);
         return stamp.m_ready && stamp.m_line1Ctrl->GetValue() == "ABC";
     },
     "XYZ", ENDS_WITH_OK, nullptr,
     [](ReturnKey& t) {
         const auto requests = t.m_logger->Requests();
         // A single write is expected, with the second line carried over and XYZ padded to the
         // width that ABC had.
         ASSERT_EQ(requests.size(), 1u);
         EXPECT_EQ(requests[0].m_text, "XYZ             DEF             ");
     }},
    {"TitleText", [](ReturnKey& t) { t.m_gumDoc->EditTitle(false); }, ById(ID_TITLE_TEXT), nullptr, "Cooling",
     ENDS_WITH_OK, nullptr, [](ReturnKey& t) { EXPECT_EQ(t.Doc().m_title, "Cooling"); }},
    {"PageMargins",
     [](ReturnKey& t) {
         CgumPageMargins dialog(nullptr, t.m_page);
         t.m_accepted = dialog.ShowModal() == wxID_OK;
         // This copy runs after a cancel too, so `check` looks at m_accepted as well as at the
         // margin.
         t.m_page = dialog.m_data;
     },
     [](wxDialog& dialog) { return static_cast<CgumPageMargins&>(dialog).m_left; }, nullptr, "25", ENDS_WITH_OK,
     nullptr,
     [](ReturnKey& t) {
         EXPECT_TRUE(t.m_accepted);
         EXPECT_EQ(t.m_page.GetMarginTopLeft().x, 25);
     }},
    {"NotesKeepReturnForANewLine", [](ReturnKey& t) { t.m_gumDoc->EditNotes(); }, ById(ID_NOTES_TEXT), nullptr,
     "first", ADDS_A_LINE, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, ReturnKey, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReturnCase>& info) { return info.param.name; });

// The dialogs with no one-line field: Return reaches their affirmative
// button from the controls that do not take it for themselves.
TEST(ButtonRow, TheAffirmativeButtonIsTheDefaultOne)
{
    // wxWidgets needs an application object before a window can be made, and this plain TEST has
    // no fixture to provide one.
    qvtest::CreateApp();
    // Factories rather than finished dialogs, so each one is made on its turn and destroyed before
    // the next.
    const std::pair<const char*, std::function<wxDialog*()>> dialogs[] = {
        {"About", [] { return new AboutDlg(nullptr, wxID_ANY, "About"); }},
        {"Calc", [] { return new CgudCalc(nullptr, ID_CALC_DIALOG, "Calc"); }},
        {"Channel", [] { return new CgudChannel(nullptr, ID_CHANNEL_DIALOG, "Channel"); }},
        {"Clock", [] { return new CgudClock(nullptr, ID_CLOCK_DIALOG, "Clock"); }},
        {"Fetch", [] { return new CgudFetch(nullptr, ID_FETCH_DIALOG, "Fetch"); }},
        {"Function", [] { return new CgudFunction(nullptr, ID_FUNCTION_DIALOG, "Function"); }},
        {"Match", [] { return new CgudMatch(nullptr, ID_MATCH_DIALOG, "Match"); }},
        {"SensorPH", [] { return new CgudSensorPH(nullptr, ID_SENSOR_PH_DIALOG, "pH"); }},
        {"Smooth", [] { return new CgudSmooth(nullptr, ID_SMOOTH_DIALOG, "Smooth"); }},
        {"System", [] { return new CgudSystem(nullptr, wxID_ANY, "System"); }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        std::unique_ptr<wxDialog> dialog(make());
        wxWindow* affirmative = dialog->FindWindow(wxID_OK);
        // An ASSERT leaves the whole test, so a dialog without an OK button also keeps the later
        // ones from being checked.
        ASSERT_NE(affirmative, nullptr);
        EXPECT_EQ(dialog->GetDefaultItem(), affirmative);
    }
}

} // namespace
