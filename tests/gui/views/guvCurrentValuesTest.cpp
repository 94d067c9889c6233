// The current values a stopped document shows side by side in the digits
// and the meters, and saves, after an overlaid run shorter than the run it is
// drawn over: in the running program with the simulated logger.
#include "app/gumDocManager.h"
#include "common/gumIds.h"
#include "core/document/testLoggers.h"
#include "dialogs/gucListChannel.h"
#include "dialogs/gudCalc.h"
#include "dialogs/gudFieldDetails.h"
#include "docview/gumFileDialogs.h"
#include "gui/views/testImageDC.h"
#include "support/dialogDriver.h"
#include "support/simAppTest.h"
#include "support/testEnvironment.h"
#include "views/grnDigits.h"
#include "views/grnMeter.h"
#include "views/guvTableView.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

constexpr int kWidth = 1200;
constexpr int kHeight = 700;

class CurrentValues : public qvtest::CsimAppTest
{
protected:
    void SetUp() override
    {
        CsimAppTest::SetUp();
        if (HasFatalFailure())
            return;
        m_app->m_options.SetUserLevel(4);
        m_dir = qvtest::MakeTempDir("current-values");
        gumSetSaveFileHook([this](const wxString&, const wxString&, const wxString&) { return m_choice; });
    }

    void TearDown() override
    {
        gumSetSaveFileHook(nullptr);
        CsimAppTest::TearDown();
    }

    // As the menu gives the command.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_app->m_frame);
        m_app->m_frame->GetEventHandler()->ProcessEvent(event);
        qvtest::HandlePending();
    }

    static void Press(wxDialog& dialog, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.GetEventHandler()->ProcessEvent(click);
    }

    // A new channel named in its details dialog.
    static void Name(CgudFieldDetails& dialog, const wxString& name, const wxString& units)
    {
        static_cast<wxTextCtrl*>(dialog.FindWindow(ID_FIELD_DETAILS_NAME))->SetValue(name);
        static_cast<wxTextCtrl*>(dialog.FindWindow(ID_FIELD_DETAILS_UNITS))->SetValue(units);
        Press(dialog, wxID_OK);
    }

    CdocField* Channel(const wxString& name)
    {
        const CdocFieldV& fields = Run().m_data.m_fields;
        for (int i = 0; i < fields.GetCount(); ++i)
            if (fields.GetAt(i)->m_name == name)
                return fields.GetAt(i);
        return nullptr;
    }

    // The value text each digits cell draws, by channel.
    std::map<const CdocField*, wxString> Digits()
    {
        CgrnDigits digits;
        digits.SetDoc(&Run());
        wxImage image = qvtest::MakeWhiteImage(kWidth, kHeight);
        qvtest::CtestPixels::On(image, [&](wxDC& dc) { digits.Draw(dc, wxRect(0, 0, kWidth, kHeight)); });
        std::map<const CdocField*, wxString> texts;
        for (int i = 0; i < digits.m_count; ++i)
            if (const CdocField* field = Run().m_data.m_fields.Find(digits.m_keys[size_t(i)]))
                texts[field] = digits.m_texts[size_t(i)];
        return texts;
    }

    // The value text each meter box draws on its value line, by channel.
    std::map<const CdocField*, wxString> Meters()
    {
        CgrnMeter meter;
        meter.SetDoc(&Run());
        wxImage image = qvtest::MakeWhiteImage(kWidth, kHeight);
        std::vector<qvtest::CtestTextDC::Text> drawn;
        {
            qvtest::CtestTextDC dc(image, drawn);
            EXPECT_TRUE(meter.Draw(dc, wxRect(0, 0, kWidth, kHeight)));
        }
        std::map<const CdocField*, wxString> texts;
        for (const qvtest::CtestTextDC::Text& text : drawn) {
            if (text.y != meter.m_valueLine || meter.m_boxWidth <= 0)
                continue;
            const int box = (text.x - meter.m_ix) / meter.m_boxWidth;
            CdocFieldKey key;
            const CdocField* field = nullptr;
            if (box >= meter.m_inputBoxes)
                field = meter.GetExtraChannel(box - meter.m_inputBoxes, &key);
            else if (Run().m_data.m_fields.FindSensor(key, box))
                field = key.m_field;
            if (field)
                texts[field] = text.text;
        }
        return texts;
    }

    std::string m_dir;
    wxString m_choice;
};

// An AutoLog run, a shorter one overlaid on it, then a formula channel C*9/5+32
// of the first sensor, a manual channel with values typed into its first rows
// only and a new empty one: every channel's current value is its value in
// the overlaid run's last row, none where it has none there; the digits and
// the meters show those side by side, and the file saved gives them back.
TEST_F(CurrentValues, AfterAShorterOverlaidRunAllComeFromItsLastRow)
{
    // Long enough that the overlaid run's first tick, however late on a busy
    // machine, cannot bring it as many readings.
    RecordAndStop(100);
    Run().m_overlay = true;
    StartRun(1);
    {
        // Held from its eighth reading, the logger gives the overlaid run no
        // more however late the stop comes on a busy machine.
        std::optional<qvtest::CheldSimulatedLogger> held;
        ASSERT_TRUE(qvtest::PumpUntil([&] {
            if (Run().m_data.m_logNext < 8)
                return false;
            held.emplace();
            return true;
        }));
        Stop();
    }
    const CdocData& data = Run().m_data;
    const int row = data.m_logNext - 1;
    ASSERT_LT(data.m_logNext, data.m_records) << "the overlaid run is the shorter";

    CdocFieldKey key;
    ASSERT_TRUE(data.m_fields.FindSensor(key, 0));
    CdocField* celsius = key.m_field;
    {
        DialogDriver<CgudFieldDetails> details([](CgudFieldDetails& dialog) { Name(dialog, "Fahrenheit", "F"); });
        DialogDriver<CgudCalc> formula([&](CgudCalc& dialog) {
            ASSERT_GE(dialog.m_list->SelectChannel(celsius), 0);
            wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, ID_CALC_LIST);
            selected.SetEventObject(dialog.m_list);
            dialog.m_list->GetEventHandler()->ProcessEvent(selected);
            dialog.TransferDataToWindow();
            for (int id : {ID_CALC_KEY_MULTIPLY, ID_CALC_KEY_9, ID_CALC_KEY_DIVIDE, ID_CALC_KEY_5, ID_CALC_KEY_ADD,
                           ID_CALC_KEY_3, ID_CALC_KEY_2})
                Press(dialog, id);
            Press(dialog, wxID_OK);
        });
        Command(ID_CHANNEL_CALCULATE);
        ASSERT_TRUE(formula.m_done);
    }
    for (const char* name : {"Mass", "Volume"}) {
        DialogDriver<CgudFieldDetails> details([name](CgudFieldDetails& dialog) { Name(dialog, name, "g"); });
        Command(ID_CHANNEL_ADD);
        ASSERT_TRUE(details.m_done);
    }
    const CdocField* fahrenheit = Channel("Fahrenheit");
    const CdocField* mass = Channel("Mass");
    ASSERT_NE(fahrenheit, nullptr);
    ASSERT_NE(mass, nullptr);
    ASSERT_NE(Channel("Volume"), nullptr);
    auto* table = FindView<CguvTableView>();
    ASSERT_NE(table, nullptr);
    for (int typed = 0; typed < 3; ++typed)
        table->m_table.SetChannelValue(CdocFieldKey(mass->m_key, -1, nullptr), typed, "12.5");
    ASSERT_EQ(mass->m_samples[0], 12.5f);

    EXPECT_NEAR(fahrenheit->m_current, celsius->m_current * 9.0f / 5.0f + 32.0f, 1e-3f);
    EXPECT_TRUE(docIsNoValue(mass->m_current));
    EXPECT_TRUE(docIsNoValue(Channel("Volume")->m_current));
    // Each channel in order: its current value, and what the digits draw of
    // it ("-" where they list none), each as the row's value shows; the same
    // of the meters when asked.
    const auto shown = [&](const char* when, bool withMeters) {
        SCOPED_TRACE(when);
        std::vector<wxString> texts;
        const CdocFieldV& fields = Run().m_data.m_fields;
        EXPECT_EQ(Run().m_data.m_logNext - 1, row);
        const std::map<const CdocField*, wxString> digits = Digits();
        const std::map<const CdocField*, wxString> meters = withMeters ? Meters() : digits;
        if (withMeters) {
            EXPECT_EQ(meters.size(), 7u); // four inputs, the formula and the two manual channels
        }
        for (int i = 0; i < fields.GetCount(); ++i) {
            const CdocField* field = fields.GetAt(i);
            const float value = field->m_samples[row];
            const wxString name = field->m_name;
            EXPECT_EQ(field->GetValueText(field->m_places, field->m_current), field->GetValueText(field->m_places, value))
                << name;
            const auto digit = digits.find(field);
            if (digit != digits.end()) {
                EXPECT_EQ(digit->second, field->GetValueText(field->m_places, value)) << name;
            }
            const auto meter = meters.find(field);
            if (withMeters && meter != meters.end()) {
                EXPECT_EQ(meter->second, field->GetDisplayText(-1, value)) << name;
            }
            texts.push_back(name + ": " + (digit != digits.end() ? digit->second : "-"));
        }
        return texts;
    };
    const std::vector<wxString> stopped = shown("stopped", true);
    EXPECT_NE(std::find(stopped.begin(), stopped.end(), "Mass: "), stopped.end());
    EXPECT_NE(std::find(stopped.begin(), stopped.end(), "Volume: "), stopped.end());
    const std::map<const CdocField*, wxString> meters = Meters();
    EXPECT_EQ(meters.at(mass), "");
    EXPECT_EQ(meters.at(Channel("Volume")), "");

    m_choice = m_dir + "/overlaid";
    Command(wxID_SAVEAS);
    Command(wxID_NEW);
    const wxDocument* opened = m_app->m_docManager->CreateDocument(m_choice + ".qvd", wxDOC_SILENT);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Doc() == opened && Run().m_boxInfo.HasSensors(); }));
    ASSERT_EQ(Run().m_data.m_dataSource, DATA_SOURCE_FILE);
    // Opened, the meters show the wait for the logger rather than boxes.
    EXPECT_EQ(shown("opened from the file", false), stopped);
}

} // namespace
