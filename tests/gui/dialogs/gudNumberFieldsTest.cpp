// A number typed with real keys into every dialog's number field, in the C
// locale and a comma-decimal one, on a US and a French keyboard: the decimal
// mark the program shows there and "." are both taken and stored as the
// number typed (rounded where the field keeps whole numbers); a text that is not wholly a number is refused with the
// field's message, or read as its dialog says (kept, or no value), never as
// another number; a dialog takes the texts it filled in itself; and keys
// typed with AltGr over them on a German or French keyboard leave them as
// they were.
#include "app/gumDocManager.h"
#include "app/gumPageMargins.h"
#include "common/gumHelpers.h"
#include "common/gumIds.h"
#include "devices/identity/xhwBoxTypes.h"
#include "dialogs/gudControl.h"
#include "dialogs/gudCustomScale.h"
#include "dialogs/gudFieldDetails.h"
#include "dialogs/gudTare.h"
#include "dialogs/gudUnitConversions.h"
#include "docview/gumDoc.h"
#include "gui/docview/docCommandFixture.h"
#include "support/guiSupport.h"
#include "support/testEnvironment.h"
#include "wizard/gudSetupWizard.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <wx/textctrl.h>
#include <wx/valtext.h>
#include <wx/wizard.h>

namespace {

using qvtest::DialogDriver;

class NumberFields;

// What a field does with a text that is not a number.
enum Refusal
{
    KEEPS,   // the value stays as it was, without a word
    EMPTIES, // the value becomes no value
    MESSAGE, // the message is shown and the dialog stays open
};

struct FieldCase
{
    const char* name;
    // Sets the document up and runs the dialog, calling act while it is
    // shown; returns once the dialog has ended.
    std::function<void(NumberFields&, const std::function<void(wxDialog&)>& act)> run;
    std::function<wxTextCtrl*(wxDialog&)> field;
    // The value the field's number ended up as (DOC_NO_VALUE for none).
    std::function<double(NumberFields&)> stored;
    double before; // what stored gives when the field's text is not taken
    Refusal refusal;
    const char* message;
    // What confirms the dialog: its affirmative button by default.
    int button = wxID_OK;
    bool whole = false; // the number is stored rounded to a whole one
};

class NumberFields : public qvtest::DocCommandTableTest
{
public:
    // A new document for each typed text.
    void Fresh()
    {
        if (m_wizard) {
            EXPECT_TRUE(qvtest::DestroyWindow(m_wizard));
            m_wizard = nullptr;
        }
        m_manager.reset();
        NewDocument();
        m_boxes.m_calls.clear();
        m_key = CdocFieldKey();
    }

    // Runs the command, calling act while the dialog it opens is shown.
    static void Run(const std::function<void(wxDialog&)>& act, const std::function<void()>& command)
    {
        DialogDriver<wxDialog> driver(act);
        command();
        EXPECT_TRUE(driver.m_done);
    }

    // The channel details of a channel whose range is 100 to -10.
    void RunRange(const std::function<void(wxDialog&)>& act)
    {
        Make("TM");
        At(1)->m_def = CxhwMinMax(100.0f, -10.0f);
        m_key = KeyOf(At(1));
        Run(act, [this] { gudEditChannelDetails(&Doc(), m_key, false, DETAILS_MODE_PLAIN); });
    }

    // The channel details of a new manual channel (Add Channel) or formula
    // channel (Calculate) whose value is 7.
    void RunValue(int mode, const std::function<void(wxDialog&)>& act)
    {
        Make("TM");
        CdocData& data = Doc().m_data;
        ASSERT_TRUE(mode == DETAILS_MODE_NEW ? data.AddManualField(&m_key) : data.AddFormulaField(&m_key));
        Value().m_manualS = "7";
        Value().m_manual = 7.0f;
        Run(act, [this, mode] { gudEditChannelDetails(&Doc(), m_key, false, mode); });
    }

    CdocField& Value() { return *Fields().Find(m_key); }

    // Runs the set-up wizard for timing from the page over a logger with
    // three gates.
    void RunWizard(const std::function<wxWizardPage*(CgudSetupWizard&)>& page, int measurement, int sensors,
                   const std::function<void(wxDialog&)>& act)
    {
        Doc().m_setup.m_measurement = measurement;
        Doc().m_setup.m_timingSensor = sensors;
        CxutBoxPublicInfo& box = Doc().m_boxInfo;
        box.m_info.m_hardware = BOX_TYPE_SIMULATED;
        box.m_info.m_maxSensors = xutGetMaxSensors(BOX_TYPE_SIMULATED);
        for (int i = 0; i < 3; ++i) {
            box.m_sensors[i].m_idCode = 1;
            box.m_sensors[i].m_idType = 7;
            box.m_sensors[i].m_calType = 7;
        }
        box.m_boxTimingIdentify = 7;
        Doc().m_setup.m_setup = SETUP_LOG_TIMING;
        m_wizard = new CgudSetupWizard;
        m_wizard->m_doc = &Doc();
        m_wizard->m_setup = Doc().m_setup;
        ASSERT_TRUE(m_wizard->Create(nullptr, ID_SETUP_WIZARD));
        Run(act, [this, &page] { m_wizard->RunWizard(page(*m_wizard)); });
    }

    CxhwSetup& Work() { return m_wizard->m_setup; }

    // What keeps a dialog from taking the field's text on OK: the refusal
    // of a validator of its fields, as the toolkit's validation would show
    // it in a box of its own.
    static wxString ValidatorRefusal(wxWindow& window)
    {
        for (wxWindow* child : window.GetChildren()) {
            auto* validator = dynamic_cast<wxTextValidator*>(child->GetValidator());
            auto* text = dynamic_cast<wxTextCtrl*>(child);
            if (validator && text && text->IsEnabled()) {
                const wxString refusal = validator->IsValid(text->GetValue());
                if (!refusal.empty())
                    return wxString::Format(refusal, text->GetValue());
            }
            const wxString inner = ValidatorRefusal(*child);
            if (!inner.empty())
                return inner;
        }
        return {};
    }

    // Page Margins as the File menu runs it, on a manager of its own.
    void RunMargins(const std::function<void(wxDialog&)>& act)
    {
        m_manager = std::make_unique<CgumDocManager>(0, false);
        ASSERT_TRUE(m_manager->CreatePrintData());
        Run(act, [this] {
            wxCommandEvent command(wxEVT_MENU, ID_PAGE_MARGINS);
            m_manager->ProcessEvent(command);
        });
    }

    CdocFieldKey m_key;
    CgudSetupWizard* m_wizard = nullptr;
    std::unique_ptr<CgumDocManager> m_manager;
    float m_sample = 0.0f; // a sample before the dialog changed it
};

std::function<wxTextCtrl*(wxDialog&)> ById(int id)
{
    return [id](wxDialog& dialog) { return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id)); };
}

double Sample(NumberFields& t, int field, int i)
{
    return double(t.At(field)->m_samples[size_t(i)]);
}

const FieldCase kFields[] = {
    {"Channel Details, Maximum", [](NumberFields& t, const auto& act) { t.RunRange(act); },
     ById(ID_FIELD_DETAILS_MAX), [](NumberFields& t) { return double(t.At(1)->m_def.m_max); }, 100.0, KEEPS,
     nullptr},
    {"Channel Details, Minimum", [](NumberFields& t, const auto& act) { t.RunRange(act); },
     ById(ID_FIELD_DETAILS_MIN), [](NumberFields& t) { return double(t.At(1)->m_def.m_min); }, -10.0, KEEPS,
     nullptr},
    {"Add Channel, Value", [](NumberFields& t, const auto& act) { t.RunValue(DETAILS_MODE_NEW, act); },
     ById(ID_FIELD_DETAILS_VALUE), [](NumberFields& t) { return double(t.Value().m_manual); }, 7.0, EMPTIES,
     nullptr},
    {"Calculate, initial value", [](NumberFields& t, const auto& act) { t.RunValue(DETAILS_MODE_CALC, act); },
     ById(ID_FIELD_DETAILS_VALUE), [](NumberFields& t) { return double(t.Value().m_manual); }, 7.0, EMPTIES,
     nullptr},
    // Point 1 (10.0 becomes 10.0) and point 2 (0.0 becomes 0.0) as the dialog
    // fills them: point 1 becoming x scales every value by x / 10.
    {"Custom Scale, Point 1 becomes",
     [](NumberFields& t, const auto& act) {
         t.Make("TM");
         t.At(1)->m_places = 1;
         t.At(1)->m_cal = CxhwMinMax(10.0f, 0.0f);
         t.m_sample = t.At(1)->m_samples[3];
         NumberFields::Run(act, [&t] { t.m_gumDoc->CustomScaleChannel(); });
     },
     ById(ID_CUSTOM_SCALE_NEW_1), [](NumberFields& t) { return Sample(t, 1, 3) / double(t.m_sample) * 10.0; }, 10.0,
     MESSAGE, "Point 1 new value is not valid"},
    {"Unit Conversions, Gain",
     [](NumberFields& t, const auto& act) {
         t.Make("TM");
         t.m_sample = t.At(1)->m_samples[2];
         NumberFields::Run(act, [&t] { t.m_gumDoc->ConvertChannelUnits(); });
     },
     ById(ID_UNIT_CONVERSIONS_GAIN), [](NumberFields& t) { return Sample(t, 1, 2) / double(t.m_sample); }, 1.0,
     MESSAGE, "Gain in not valid"},
    {"Control Output, threshold",
     [](NumberFields& t, const auto& act) {
         t.Make("TM");
         CdocControlItem& rule = t.Doc().m_control.m_rules[0];
         rule.m_field = NumberFields::KeyOf(t.At(1));
         rule.m_threshold = 3.0f;
         rule.m_thresholdText = "3";
         NumberFields::Run(act, [&t] { t.m_gumDoc->EditControlOutputs(0); });
     },
     ById(ID_CONTROL_THRESHOLD), [](NumberFields& t) { return double(t.Doc().m_control.m_rules[0].m_threshold); },
     3.0, KEEPS, nullptr},
    // "Tare from" as the dialog fills it, 0 with the channel's places.
    {"Tare, Tare to",
     [](NumberFields& t, const auto& act) {
         t.Make("TM");
         t.At(1)->m_places = 1;
         t.m_sample = t.At(1)->m_samples[2];
         CdocFieldKey key = NumberFields::KeyOf(t.At(1));
         NumberFields::Run(act, [&t, &key] { gudTareChannel(&t.Doc(), key, true); });
     },
     ById(ID_TARE_TO), [](NumberFields& t) { return Sample(t, 1, 2) - double(t.m_sample); }, 0.0, KEEPS, nullptr},
    {"Wizard, distance between sensors",
     [](NumberFields& t, const auto& act) {
         t.RunWizard(&CgudSetupWizard::m_pageTimingSensors, MEASUREMENT_SPEED, TIMING_SENSOR_FROM_TO, act);
     },
     ById(ID_SETUP_SENSORS_DISTANCE), [](NumberFields& t) { return double(t.Work().m_sensorGap); }, 100.0, KEEPS,
     nullptr, wxID_FORWARD},
    {"Wizard, width of a bar",
     [](NumberFields& t, const auto& act) {
         t.RunWizard(&CgudSetupWizard::m_pageTimingObject, MEASUREMENT_SPEED, TIMING_SENSOR_ANY, act);
     },
     ById(ID_SETUP_OBJECT_BAR_WIDTH), [](NumberFields& t) { return double(t.Work().m_barWidth); }, 5.0, KEEPS,
     nullptr, wxID_FORWARD},
    {"Wizard, mass at sensor 1",
     [](NumberFields& t, const auto& act) {
         t.RunWizard(&CgudSetupWizard::m_pageTimingMass, MEASUREMENT_KINETIC_ENERGY, TIMING_SENSOR_ANY, act);
     },
     ById(ID_SETUP_MASS_1), [](NumberFields& t) { return double(t.Work().m_mass1); }, 1.0, KEEPS, nullptr,
     wxID_FORWARD},
    {"Page Margins, Left", [](NumberFields& t, const auto& act) { t.RunMargins(act); },
     [](wxDialog& dialog) { return dynamic_cast<CgumPageMargins&>(dialog).m_left; },
     [](NumberFields& t) { return double(t.m_manager->m_pageSetupData->GetMarginTopLeft().x); }, 10.0, MESSAGE,
     "Left margin is not valid", wxID_OK, true},
};

struct Typed
{
    const char* locale;
    const char* layout;    // the keyboard's
    const char* text;      // none: the field is left as the dialog filled it
    std::optional<double> number; // none: not a number
    bool selected = false; // typed over the text the dialog filled in, selected
};

// On a French or Belgian keyboard the digits and "." are shifted keys; on a
// US one "+" is. AltGr types the characters of a key's third level, which
// are refused as any other, whatever the toolkit reports of the modifiers.
const Typed kTyped[] = {
    {"C", "us", "2.5", 2.5},
    {"C", "us", "2,5", std::nullopt},
    {"C", "us", "", std::nullopt},
    {"C", "us", nullptr, std::nullopt},
    {"C", "us", "1e+1", 10.0},
    {"C", "fr", "12.5", 12.5},
    {"C", "be", "0.75", 0.75},
    {"de_DE.UTF-8", "us", "2,5", 2.5},
    {"de_DE.UTF-8", "us", "2.5", 2.5},
    {"de_DE.UTF-8", "us", "1.234,5", std::nullopt},
    {"de_DE.UTF-8", "us", nullptr, std::nullopt},
    {"de_DE.UTF-8", "fr", "12,5", 12.5},
    {"de_DE.UTF-8", "de", "@\xe2\x82\xac\xc2\xb2{[", std::nullopt, true},
    {"C", "fr", "@\xe2\x82\xac#{[", std::nullopt, true},
};

TEST_F(NumberFields, EachFieldTakesTheShownDecimalMarkAndPointAndNothingElse)
{
    for (const Typed& typed : kTyped) {
        qvtest::ScopedLocale locale(typed.locale);
        ASSERT_TRUE(locale.Ok()) << "the test command installs " << typed.locale;
        qvtest::ScopedKeyboardLayout layout(typed.layout);
        ASSERT_TRUE(layout.Ok()) << "setxkbmap sets the " << typed.layout << " layout";
        for (const FieldCase& c : kFields) {
            const wxString name =
                wxString::Format("%s: %s, %s keys, %s%s", c.name, typed.locale, typed.layout,
                                 typed.text ? wxString("\"") + wxString::FromUTF8(typed.text) + "\"" : "as filled",
                                 typed.selected ? " over its text" : "");
            SCOPED_TRACE(name.utf8_string());
            Fresh();
            wxString filled;
            wxString shown;
            wxString refusal;
            bool stayed = false;
            c.run(*this, [&](wxDialog& dialog) {
                wxTextCtrl* field = c.field(dialog);
                ASSERT_NE(field, nullptr);
                // Update events enable the field.
                EXPECT_TRUE(qvtest::PumpUntil([&] { return field->IsEnabled(); }));
                filled = field->GetValue();
                if (typed.text) {
                    if (typed.selected)
                        field->SelectAll();
                    else
                        field->Clear();
                    EXPECT_TRUE(qvtest::TypeKeys(field, wxString::FromUTF8(typed.text)));
                }
                shown = field->GetValue();
                refusal = ValidatorRefusal(dialog);
                if (refusal.empty())
                    Press(dialog, c.button);
                stayed = dialog.IsModal();
                if (stayed)
                    dialog.EndModal(wxID_CANCEL);
            });
            if (typed.selected) {
                EXPECT_EQ(shown, filled) << "every key refused";
            } else if (typed.text) {
                EXPECT_EQ(shown.utf8_string(), typed.text) << "every key taken";
            }
            EXPECT_EQ(refusal.utf8_string(), "") << "the dialog takes the text";
            const double stored = c.stored(*this);
            const bool wizard = c.button == wxID_FORWARD;
            if (typed.number) {
                EXPECT_NEAR(stored, c.whole ? std::round(*typed.number) : *typed.number, 1e-5) << shown;
                EXPECT_TRUE(m_boxes.m_calls.empty());
                EXPECT_EQ(stayed, wizard) << "OK ends the dialog";
            } else if (!typed.text || typed.selected) {
                EXPECT_NEAR(stored, c.before, 1e-5) << shown;
                EXPECT_TRUE(m_boxes.m_calls.empty());
                EXPECT_EQ(stayed, wizard) << "OK ends the dialog";
            } else if (c.refusal == EMPTIES) {
                EXPECT_EQ(stored, DOC_NO_VALUE) << shown;
            } else {
                EXPECT_NEAR(stored, c.before, 1e-5) << shown;
                if (c.refusal == MESSAGE) {
                    EXPECT_EQ(m_boxes.m_calls.size(), 1u);
                    if (!m_boxes.m_calls.empty()) {
                        EXPECT_EQ(m_boxes.m_calls[0].text, c.message);
                    }
                    EXPECT_TRUE(stayed);
                } else {
                    EXPECT_TRUE(m_boxes.m_calls.empty());
                }
            }
        }
    }
    Fresh();
}

// The shortcuts of a number field still reach it on each keyboard, typed
// with real keys: Ctrl+A selects its text, Ctrl+C copies it, Ctrl+V pastes
// it over another field's and Ctrl+X cuts it.
TEST_F(NumberFields, ShortcutsStillSelectCopyPasteAndCut)
{
    for (const char* layout : {"us", "de", "fr"}) {
        SCOPED_TRACE(layout);
        qvtest::ScopedKeyboardLayout keys(layout);
        ASSERT_TRUE(keys.Ok()) << "setxkbmap sets the " << layout << " layout";
        Fresh();
        RunRange([](wxDialog& dialog) {
            wxTextCtrl* maximum = ById(ID_FIELD_DETAILS_MAX)(dialog);
            wxTextCtrl* minimum = ById(ID_FIELD_DETAILS_MIN)(dialog);
            ASSERT_NE(maximum, nullptr);
            ASSERT_NE(minimum, nullptr);
            ASSERT_EQ(maximum->GetValue(), "100");
            // A field selects its text as it takes the focus: nothing is
            // selected once it has it.
            EXPECT_TRUE(qvtest::TypeKeys(maximum, ""));
            maximum->SetInsertionPointEnd();
            EXPECT_TRUE(qvtest::TypeKeys(maximum, "a", wxMOD_CONTROL));
            EXPECT_EQ(maximum->GetStringSelection(), "100");
            EXPECT_TRUE(qvtest::TypeKeys(maximum, "c", wxMOD_CONTROL));
            EXPECT_TRUE(qvtest::TypeKeys(minimum, "av", wxMOD_CONTROL));
            // The clipboard hands its text over in turns of the main loop.
            EXPECT_TRUE(qvtest::PumpUntil([&] { return minimum->GetValue() == "100"; })) << minimum->GetValue();
            EXPECT_TRUE(qvtest::TypeKeys(maximum, "ax", wxMOD_CONTROL));
            EXPECT_EQ(maximum->GetValue(), "");
            dialog.EndModal(wxID_CANCEL);
        });
    }
    Fresh();
}

} // namespace
