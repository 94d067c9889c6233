// The unit conversions dialog and its conversion picker: the conversions
// offered, the formula, the fields and the checks of OK.
#include "app/gumApp.h"
#include "core/files/docFileMemory.h"
#include "dialogs/gucConversion.h"
#include "dialogs/gudFieldDetails.h"
#include "dialogs/gudTare.h"
#include "dialogs/gudUnitConversions.h"
#include "gui/docview/docCommandFixture.h"
#include "support/simAppTest.h"
#include "devices/sensors/xhwSenFile.h"
#include "views/gucChannel.h"

#include <cmath>
#include <set>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

class UnitConversions : public qvtest::DocCommandTest
{
protected:
    UnitConversions()
    {
        // The application's string table is the current one: the formula
        // names the gain and the offset from it.
        wxGetApp().m_res.LoadStrings();
        CxhwSenFile& database = *xhwGetSenFile();
        const struct
        {
            const char* from;
            const char* to;
            float factor;
            float offset;
        } rows[] = {{"'C", "'F", 1.8f, 32.0f}, {"cm", "mm", 10.0f, 0.0f}, {"cm", "m", 0.01f, 0.0f}};
        int n = 0;
        for (const auto& row : rows) {
            CxhwSenConvert& conversion = database.m_conversions[size_t(n++)];
            conversion.m_fromUnits = row.from;
            conversion.m_toUnits = row.to;
            conversion.m_factor = row.factor;
            conversion.m_offset = row.offset;
            conversion.m_description = wxString(row.from) + " to " + row.to;
        }
        database.m_conversionCount = n;
        Make("TM"); // the manual channel is in cm
        m_dialog = std::make_unique<CgudUnitConversions>(nullptr, ID_UNIT_CONVERSIONS_DIALOG, "Unit Conversions");
        m_dialog->m_channelCtrl->AddChannels(&Doc());
        m_dialog->SetChannel(At(1));
        m_dialog->SelectConversion(nullptr);
        m_dialog->TransferDataToWindow();
    }

    ~UnitConversions() override { m_dialog.reset(); }

    std::vector<wxString> Offered() const
    {
        std::vector<wxString> items;
        for (unsigned i = 0; i < m_dialog->m_conversionCtrl->GetCount(); ++i)
            items.push_back(m_dialog->m_conversionCtrl->GetString(i));
        return items;
    }

    void ShowAll(bool on)
    {
        auto* box = static_cast<wxCheckBox*>(m_dialog->FindWindow(ID_UNIT_CONVERSIONS_SHOW_ALL));
        box->SetValue(on);
        wxCommandEvent toggled(wxEVT_CHECKBOX, ID_UNIT_CONVERSIONS_SHOW_ALL);
        toggled.SetEventObject(box);
        toggled.SetInt(on);
        m_dialog->GetEventHandler()->ProcessEvent(toggled);
    }

    void Pick(int item)
    {
        m_dialog->m_conversionCtrl->SetSelection(item);
        wxCommandEvent picked(wxEVT_COMBOBOX, ID_UNIT_CONVERSIONS_CONVERSION);
        picked.SetEventObject(m_dialog->m_conversionCtrl);
        m_dialog->GetEventHandler()->ProcessEvent(picked);
    }

    // The unit table's kPa and mmHg pair; with exact, the ratios it stands
    // for, 760/101.325 and its inverse.
    void AddPressurePair(bool exact)
    {
        CxhwSenFile& database = *xhwGetSenFile();
        const struct
        {
            const char* from;
            const char* to;
            float factor;
            double exact;
        } rows[] = {{"kPa", "mmHg", 7.50062f, 760 / 101.325}, {"mmHg", "kPa", 0.133322f, 101.325 / 760}};
        for (const auto& row : rows) {
            CxhwSenConvert& conversion = database.m_conversions[size_t(database.m_conversionCount++)];
            conversion.m_fromUnits = row.from;
            conversion.m_toUnits = row.to;
            conversion.m_factor = row.factor;
            conversion.m_offset = 0.0f;
            if (exact) {
                conversion.m_exactFactor = row.exact;
                conversion.m_exactOffset = 0.0;
            }
            conversion.m_description = wxString(row.from) + " to " + row.to;
        }
    }

    // A line of the unit table, with the exact factor and offset it stands
    // for where given.
    void AddConversion(const char* from, const char* to, float factor, float offset)
    {
        CxhwSenFile& database = *xhwGetSenFile();
        CxhwSenConvert& conversion = database.m_conversions[size_t(database.m_conversionCount++)];
        conversion.m_fromUnits = from;
        conversion.m_toUnits = to;
        conversion.m_factor = factor;
        conversion.m_offset = offset;
        conversion.m_description = wxString(from) + " to " + to;
    }

    // Converts channel 1 through Convert Units with the table's conversion
    // from one unit to the other (none: None, to the same unit), or the gain
    // and offset typed where given.
    void ConvertThrough(const char* from, const char* to, const char* typed = nullptr,
                        const char* typedOffset = nullptr)
    {
        DialogDriver<CgudUnitConversions> driver([&](CgudUnitConversions& dialog) {
            const int item = from ? dialog.m_conversionCtrl->FindString(wxString(from) + " to " + to) : 0;
            ASSERT_NE(item, wxNOT_FOUND);
            dialog.m_conversionCtrl->SetSelection(item);
            wxCommandEvent picked(wxEVT_COMBOBOX, ID_UNIT_CONVERSIONS_CONVERSION);
            picked.SetEventObject(dialog.m_conversionCtrl);
            dialog.GetEventHandler()->ProcessEvent(picked);
            if (typed)
                dialog.m_gainCtrl->SetValue(typed);
            if (typedOffset)
                dialog.m_offsetCtrl->SetValue(typedOffset);
            Press(dialog, wxID_OK);
        });
        m_gumDoc->ConvertChannelUnits();
        ASSERT_TRUE(driver.m_done);
        ASSERT_EQ(At(1)->m_unit, to);
    }

    // Channel 1's decimal places picked in Edit Details.
    void PlacesThrough(int places)
    {
        DialogDriver<CgudFieldDetails> driver([&](CgudFieldDetails& dialog) {
            auto* box = static_cast<wxRadioBox*>(dialog.FindWindow(ID_FIELD_DETAILS_PLACES));
            box->SetSelection(places);
            wxCommandEvent picked(wxEVT_RADIOBOX, ID_FIELD_DETAILS_PLACES);
            picked.SetEventObject(box);
            picked.SetInt(places);
            box->GetEventHandler()->ProcessEvent(picked);
            Press(dialog, wxID_OK);
        });
        CdocFieldKey key = KeyOf(At(1));
        ASSERT_TRUE(gudEditChannelDetails(&Doc(), key, true, DETAILS_MODE_PLAIN));
        ASSERT_TRUE(driver.m_done);
        ASSERT_EQ(At(1)->m_places, places);
    }

    // Channel 1 tared through Tare from one value to another.
    void TareThrough(const char* from, const char* to)
    {
        DialogDriver<CgudTare> driver([&](CgudTare& dialog) {
            dialog.m_fromCtrl->SetValue(from);
            dialog.m_toCtrl->SetValue(to);
            Press(dialog, wxID_OK);
        });
        CdocFieldKey key = KeyOf(At(1));
        ASSERT_TRUE(gudTareChannel(&Doc(), key, true));
        ASSERT_TRUE(driver.m_done);
    }

    wxString Gain() const { return m_dialog->m_gainCtrl->GetValue(); }
    wxString Offset() const { return m_dialog->m_offsetCtrl->GetValue(); }

    std::unique_ptr<CgudUnitConversions> m_dialog;
};

TEST_F(UnitConversions, OffersTheConversionsFromTheChannelsUnitsOrAll)
{
    using Items = std::vector<wxString>;
    EXPECT_EQ(Offered(), (Items{"None", "cm to mm", "cm to m"}));
    const wxString none = "cm = cm x gain + offset";
    EXPECT_EQ(m_dialog->m_formula, none);
    EXPECT_EQ(Gain(), "1");
    EXPECT_EQ(Offset(), "0");

    Pick(2);
    EXPECT_EQ(m_dialog->m_formula, "m = cm x gain + offset");
    EXPECT_EQ(Gain(), "0.01");

    // Show all lists the database in its order; the choice survives while
    // offered.
    ShowAll(true);
    EXPECT_EQ(Offered(), (Items{"None", "'C to 'F", "cm to mm", "cm to m"}));
    EXPECT_EQ(m_dialog->m_conversionCtrl->GetSelection(), 3);
    Pick(1);
    EXPECT_EQ(Gain(), "1.8");
    EXPECT_EQ(Offset(), "32");
    ShowAll(false);
    EXPECT_EQ(Offered(), (Items{"None", "cm to mm", "cm to m"}));
    EXPECT_EQ(m_dialog->m_conversionCtrl->GetSelectedConversion(), nullptr);
    EXPECT_EQ(m_dialog->m_formula, none);
    EXPECT_EQ(Gain(), "1");
    EXPECT_EQ(Offset(), "0");
}

// A refill refits the dialog to the widest conversion, which shows whole.
TEST_F(UnitConversions, TheDialogWidensToTheLongestConversion)
{
    const wxString longest = "'C (degrees Celsius) to 'F (degrees Fahrenheit)";
    xhwGetSenFile()->m_conversions[0].m_description = longest;
    ShowAll(true);
    Pick(1);
    CgucConversion* picker = m_dialog->m_conversionCtrl;
    EXPECT_GT(picker->GetBestSize().x, picker->GetTextExtent(longest).x);
    EXPECT_GE(picker->GetSize().x, picker->GetBestSize().x);
}

TEST_F(UnitConversions, ToggleReplacesATypedGain)
{
    Pick(1);
    m_dialog->m_gainCtrl->SetValue("7");
    ShowAll(true);
    EXPECT_EQ(Gain(), "10");
}

TEST_F(UnitConversions, OkChecksGainAndOffset)
{
    struct Case
    {
        const char* gain;
        const char* offset;
        const char* message; // none: accepted
    };
    const Case cases[] = {
        {"", "", "Gain in not valid"},
        {"2", "+", "Offset is not valid"},
        {"0", "1", "Gain cannot be zero"},
        {"-0", "1", "Gain cannot be zero"},
        {"1e-50", "1", "Gain cannot be zero"}, // 0 in single precision
        {"1e42", "0", "Gain in not valid"},    // beyond single precision
        {"2", "-1e42", "Offset is not valid"},
        {"1e38", "0", "Gain in not valid"},    // the channel's 6 beyond single precision
        {"1e37", "3e38", "Offset is not valid"}, // 6e37 holds, 6e37 + 3e38 not
        {"-2.5", "0.5", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        m_boxes.m_calls.clear();
        m_dialog->m_gain = c.gain;
        m_dialog->m_offset = c.offset;
        double gain = 0.0;
        double offset = 0.0;
        EXPECT_EQ(m_dialog->GetGainOffset(gain, offset), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(m_boxes.m_calls.size(), 1u);
            EXPECT_EQ(m_boxes.m_calls[0].text, c.message);
        } else {
            EXPECT_TRUE(m_boxes.m_calls.empty());
            EXPECT_EQ(gain, -2.5f);
            EXPECT_EQ(offset, 0.5f);
        }
    }
}

// Through the command: the conversion's factor and offset, overwritten by
// the user, with its to-units; Cancel leaves the channel.
TEST_F(UnitConversions, TheCommandConvertsOnOkOnly)
{
    const float before = At(1)->m_samples[2];
    for (int answer : {wxID_CANCEL, wxID_OK}) {
        SCOPED_TRACE(answer);
        DialogDriver<CgudUnitConversions> driver([&](CgudUnitConversions& dialog) {
            EXPECT_TRUE(dialog.m_channelCtrl->IsEnabled());
            dialog.m_conversionCtrl->SetSelection(1);
            wxCommandEvent picked(wxEVT_COMBOBOX, ID_UNIT_CONVERSIONS_CONVERSION);
            picked.SetEventObject(dialog.m_conversionCtrl);
            dialog.GetEventHandler()->ProcessEvent(picked);
            EXPECT_EQ(dialog.m_gainCtrl->GetValue(), "10");
            dialog.m_offsetCtrl->SetValue("-1");
            qvtest::SaveScreenshot(&dialog, "UnitConversions");
            if (answer == wxID_OK)
                Press(dialog, wxID_OK);
            else
                dialog.EndModal(wxID_CANCEL);
        });
        m_gumDoc->ConvertChannelUnits();
        ASSERT_TRUE(driver.m_done);
        EXPECT_EQ(At(1)->m_samples[2], answer == wxID_OK ? before * 10.0f - 1.0f : before);
        EXPECT_EQ(At(1)->m_unit, answer == wxID_OK ? "mm" : "cm");
        EXPECT_EQ(At(1)->m_name, "Manual2");
    }
    EXPECT_TRUE(m_boxes.m_calls.empty());
}

// A fast run's time at 25 us, shown in seconds, converted to ms through the
// dialog: every reading's time to the microsecond it was taken at, told
// apart from the next.
TEST_F(UnitConversions, ARunsTimeInSecondsBecomesMillisecondsToTheMicrosecond)
{
    CxhwSenFile& database = *xhwGetSenFile();
    CxhwSenConvert& toMs = database.m_conversions[size_t(database.m_conversionCount++)];
    toMs.m_fromUnits = "s";
    toMs.m_toUnits = "ms";
    toMs.m_factor = 1000.0f;
    toMs.m_offset = 0.0f;
    toMs.m_description = "s to ms";
    constexpr int kRows = 201;
    CdocData& data = Doc().m_data;
    data.m_interval = 0.000025;
    data.SetRecords(kRows);
    data.m_logNext = kRows;
    CdocField* time = At(0);
    time->SetTimeAxis(data.m_interval, 10.0);
    ASSERT_EQ(time->m_unit, "s");
    DialogDriver<CgudUnitConversions> driver([&](CgudUnitConversions& dialog) {
        dialog.m_channelCtrl->SelectChannel(time);
        wxCommandEvent chosen(wxEVT_COMBOBOX, ID_UNIT_CONVERSIONS_CHANNEL);
        chosen.SetEventObject(dialog.m_channelCtrl);
        dialog.GetEventHandler()->ProcessEvent(chosen);
        dialog.m_conversionCtrl->SetSelection(1);
        wxCommandEvent picked(wxEVT_COMBOBOX, ID_UNIT_CONVERSIONS_CONVERSION);
        picked.SetEventObject(dialog.m_conversionCtrl);
        dialog.GetEventHandler()->ProcessEvent(picked);
        EXPECT_EQ(dialog.m_gainCtrl->GetValue(), "1000");
        Press(dialog, wxID_OK);
    });
    m_gumDoc->ConvertChannelUnits();
    ASSERT_TRUE(driver.m_done);
    EXPECT_EQ(time->m_unit, "ms");
    EXPECT_EQ(time->m_places, 3);
    int wrong = 0;
    for (int r = 0; r < kRows; ++r) {
        const int us = 25 * r;
        const wxString exact = wxString::Format("%d.%03d", us / 1000, us % 1000);
        const wxString shown = time->GetDisplayText(-1, time->m_samples[r]);
        if (shown != exact && ++wrong == 1)
            ADD_FAILURE() << "row " << r << ": " << shown << " for " << exact;
    }
    EXPECT_EQ(wrong, 0);
}

// Air pressure at 3 places converted to mmHg and back through the dialog,
// with the database's factors: the saved file is as it was, byte for byte.
TEST_F(UnitConversions, ToMillimetresOfMercuryAndBackSavesTheReadingsAsTheyWere)
{
    AddPressurePair(false);
    constexpr int kRows = 601;
    Doc().m_data.SetRecords(kRows);
    Doc().m_data.m_logNext = kRows;
    CdocField* pressure = At(1);
    pressure->m_unit = "kPa";
    pressure->m_places = 3;
    for (int i = 0; i < kRows; ++i) {
        At(0)->SetSample(i, float(i));
        pressure->SetSample(i, float(std::round(101261.0 + 100.0 * i / (kRows - 1)) / 1000.0));
    }
    const std::string before = qvtest::WriteDocBytes(Doc());
    ConvertThrough("kPa", "mmHg");
    ConvertThrough("mmHg", "kPa");
    EXPECT_TRUE(qvtest::WriteDocBytes(Doc()) == before);
    EXPECT_TRUE(m_boxes.m_calls.empty());
}

// Air pressure through the dialog with the table's kPa and mmHg pair, which
// stands for 760/101.325 and its inverse: a reading Deleted Last between
// takes nothing from the others, which come back as they were; a factor
// typed by hand is taken as typed.
TEST_F(UnitConversions, TheTablesPairIsExactAndATypedFactorIsTakenAsTyped)
{
    AddPressurePair(true);
    constexpr int kRows = 20;
    Doc().m_data.SetRecords(kRows);
    Doc().m_data.m_logNext = kRows;
    Doc().m_state = DOC_STATE_STOPPED;
    CdocField* pressure = At(1);
    pressure->m_unit = "kPa";
    pressure->m_places = 3;
    for (int i = 0; i < kRows; ++i) {
        At(0)->SetSample(i, float(i));
        pressure->SetSample(i, float((101261 + i) / 1000.0));
    }
    const auto shown = [&](int row) { return pressure->GetDisplayText(-1, pressure->m_samples[row]); };
    ConvertThrough("kPa", "mmHg");
    // 101.261 x 760 / 101.325 is 759.5199..., at the places that keep
    // every reading apart.
    EXPECT_EQ(shown(0), "759.520");
    EXPECT_EQ(shown(1), "759.527");
    Doc().DeleteLast();
    ASSERT_EQ(Doc().m_data.m_records, kRows - 1);
    ConvertThrough("mmHg", "kPa");
    int moved = 0;
    for (int i = 0; i < kRows - 1; ++i)
        if ((shown(i) != wxString::Format("%.3f", (101261 + i) / 1000.0) ||
             pressure->m_samples[i] != float((101261 + i) / 1000.0)) &&
            ++moved <= 3)
            ADD_FAILURE() << "row " << i << ": " << shown(i) << " (" << pressure->m_samples[i] << ")";
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(pressure->m_gain, 1.0f);
    const std::string file = qvtest::WriteDocBytes(Doc());
    EXPECT_NE(file.find("101.261"), std::string::npos);
    EXPECT_EQ(file.find("101.26076"), std::string::npos);
    // 7.5 typed one way, 0.134 the other: the readings times both, where
    // the remembered conversions took them back.
    ConvertThrough("kPa", "mmHg", "7.5");
    EXPECT_EQ(shown(0), "759.4575"); // every result a decimal at 4 places
    ConvertThrough("mmHg", "kPa", "0.134");
    EXPECT_EQ(shown(0), "101.767"); // 101.261 x 1.005
    // The table's 7.50062 one way and 0.133323 typed back: the typed factor
    // is taken, where the remembered conversion undid both.
    ConvertThrough("kPa", "mmHg");
    ConvertThrough("mmHg", "kPa", "0.133323");
    EXPECT_EQ(shown(0), "101.768"); // 101.261 x 1.005 x 760/101.325 x 0.133323
    EXPECT_TRUE(m_boxes.m_calls.empty());
}

// What a user does to channel 1: a conversion by the unit table's line from
// one unit to another (no line: None), the gain and offset typed where given;
// the places picked in Edit Details; a tare; a save and reopen. The rows
// shown after it.
struct Step
{
    enum Kind
    {
        Convert,
        Places,
        Tare,
        SaveAndReopen,
    } kind;
    const char* from;
    const char* to;
    const char* gain;
    const char* offset;
    int places;
    std::vector<const char*> shown;
};

Step ConvertStep(const char* from, const char* to, std::vector<const char*> shown = {})
{
    return {Step::Convert, from, to, nullptr, nullptr, 0, std::move(shown)};
}

Step TypedStep(const char* from, const char* to, const char* gain, const char* offset,
               std::vector<const char*> shown)
{
    return {Step::Convert, from, to, gain, offset, 0, std::move(shown)};
}

Step PlacesStep(int places, std::vector<const char*> shown)
{
    return {Step::Places, nullptr, nullptr, nullptr, nullptr, places, std::move(shown)};
}

Step TareStep(const char* from, const char* to)
{
    return {Step::Tare, from, to, nullptr, nullptr, 0, {}};
}

Step ReopenStep(std::vector<const char*> shown)
{
    return {Step::SaveAndReopen, nullptr, nullptr, nullptr, nullptr, 0, std::move(shown)};
}

// A sensor's readings, finer than the places shown: 12-bit counts over the
// span, as single floats.
std::vector<double> SensorReadings(int first, double span, double bottom)
{
    std::vector<double> readings;
    for (int count = first; count < first + 60; count += 1 + count % 3)
        readings.push_back(float(bottom + count * span / 4095.0));
    return readings;
}

// The rows of a saved file, after its state lines.
std::string Cells(const std::string& file)
{
    const size_t last = file.rfind("%%");
    const size_t end = last == std::string::npos ? std::string::npos : file.find('\n', last);
    return end == std::string::npos ? std::string() : file.substr(end + 1);
}

// Readings through conversions and what is done between, each step checked
// as shown: a conversion shows apart the readings shown apart, and where the steps end
// in the unit they began in, the channel holds the very floats it was given
// (and, with nothing saved or edited between, saves the same rows).
TEST_F(UnitConversions, TheReadingsStayWhateverIsDoneBetween)
{
    m_dialog.reset();
    AddPressurePair(true);
    AddConversion("'F", "'C", 0.555556f, -17.7778f);
    AddConversion("uA", "mA", 0.001f, 0.0f);
    AddConversion("mA", "A", 0.001f, 0.0f);
    AddConversion("A", "mA", 1000.0f, 0.0f);
    AddConversion("mA", "uA", 1000.0f, 0.0f);
    const struct
    {
        const char* what;
        const char* unit;
        int places;
        std::vector<double> readings;
        std::vector<Step> steps;
        bool back;     // the very floats given at the end
        bool sameFile; // and the same rows in the saved file
    } cases[] = {
        {"blood pressure: places raised between",
         "mmHg",
         0,
         {79, 109, 121, 113},
         {ConvertStep("mmHg", "kPa", {"10.5", "14.5", "16.1", "15.1"}),
          PlacesStep(2, {"10.53", "14.53", "16.13", "15.07"}),
          ConvertStep("kPa", "mmHg", {"79", "109", "121", "113"})},
         true,
         false},
        {"air pressure: places lowered between",
         "kPa",
         3,
         {101.365, 101.261, 101.262, 99.999},
         {ConvertStep("kPa", "mmHg", {"760.300", "759.520", "759.527", "750.054"}),
          PlacesStep(1, {"760.3", "759.5", "759.5", "750.1"}),
          ConvertStep("mmHg", "kPa", {"101.365", "101.261", "101.262", "99.999"}),
          PlacesStep(3, {"101.365", "101.261", "101.262", "99.999"})},
         true,
         false},
        {"microamps to amps and back",
         "uA",
         2,
         {12.34, 12.35, 12.36, 12.37, 12.38},
         {ConvertStep("uA", "mA", {"0.01234", "0.01235", "0.01236", "0.01237", "0.01238"}),
          ConvertStep("mA", "A", {"0.00001234", "0.00001235", "0.00001236", "0.00001237", "0.00001238"}),
          ConvertStep("A", "mA", {"0.01234", "0.01235"}), ConvertStep("mA", "uA", {"12.34", "12.35", "12.36", "12.37", "12.38"})},
         true,
         true},
        // Eight places come back from the file, and the way back is exact.
        {"microamps to amps saved and reopened",
         "uA",
         2,
         {12.34, 12.35, 12.36, 12.37, 0.01, -12.35},
         {ConvertStep("uA", "mA"),
          ConvertStep("mA", "A", {"0.00001234", "0.00001235", "0.00001236", "0.00001237", "0.00000001", "-0.00001235"}),
          ReopenStep({"0.00001234", "0.00001235", "0.00001236", "0.00001237", "0.00000001", "-0.00001235"}),
          ConvertStep("A", "mA"), ConvertStep("mA", "uA", {"12.34", "12.35", "12.36", "12.37", "0.01", "-12.35"})},
         true,
         true},
        {"a factor of a hundred thousandth typed",
         "kPa",
         3,
         {101.365, 101.366, 101.367},
         {TypedStep("kPa", "mmHg", "0.00001", nullptr, {"0.00101365", "0.00101366", "0.00101367"}),
          TypedStep("mmHg", "kPa", "100000", nullptr, {"101.365", "101.366", "101.367"})},
         true,
         true},
        {"light tared to 0.005 and back", "lx", 0, SensorReadings(2200, 1000.0, 0.0),
         {TareStep("0", "0.005"), TareStep("0.005", "0")}, true, true},
        {"temperature to Fahrenheit and back", "'C", 1, SensorReadings(1300, 150.0, -20.0),
         {ConvertStep("'C", "'F"), ConvertStep("'F", "'C")}, true, true},
        // Typed by hand, 0.555556 is no 5/9, before new places and after.
        {"a factor typed by hand",
         "'F",
         1,
         {90000, 90001},
         {TypedStep(nullptr, "'F", "0.555556", "0", {"50000.04", "50000.60"}),
          PlacesStep(1, {"50000.0", "50000.6"}), TypedStep(nullptr, "'F", "10", "0", {"500000.4", "500006.0"})},
         false,
         false},
        // The file keeps the exact map: 20.1 C comes back at its own place.
        {"Fahrenheit saved and reopened",
         "'C",
         1,
         {20.1, 20.2, -40.0},
         {ConvertStep("'C", "'F", {"68.18", "68.36", "-40.00"}), ReopenStep({"68.18", "68.36", "-40.00"}),
          ConvertStep("'F", "'C", {"20.1", "20.2", "-40.0"})},
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewDocument();
        const int rows = int(c.readings.size());
        Make("TM", rows);
        Doc().m_state = DOC_STATE_STOPPED;
        At(1)->m_unit = c.unit;
        At(1)->m_places = c.places;
        for (int i = 0; i < rows; ++i)
            At(1)->SetSample(i, float(c.readings[size_t(i)]));
        At(1)->SaveUnprocessed();
        const std::vector<float> before(At(1)->m_samples, At(1)->m_samples + rows);
        const std::string file = qvtest::WriteDocBytes(Doc());
        const auto shownApart = [&] {
            std::set<wxString> texts;
            for (int i = 0; i < rows; ++i)
                texts.insert(At(1)->GetDisplayText(-1, At(1)->m_samples[i]));
            return int(texts.size());
        };
        const int apart = shownApart();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << step.kind << " " << (step.to ? step.to : "") << step.places);
            switch (step.kind) {
            case Step::Convert: ConvertThrough(step.from, step.to, step.gain, step.offset); break;
            case Step::Places: PlacesThrough(step.places); break;
            case Step::Tare: TareThrough(step.from, step.to); break;
            case Step::SaveAndReopen:
                ASSERT_TRUE(qvtest::ReadDocBytes(Doc(), qvtest::WriteDocBytes(Doc())));
                break;
            }
            if (HasFatalFailure())
                return;
            const CdocField* field = At(1);
            if (step.kind == Step::Convert) {
                EXPECT_GE(shownApart(), apart) << "readings shown alike";
            }
            for (size_t i = 0; i < step.shown.size(); ++i)
                EXPECT_EQ(field->GetDisplayText(-1, field->m_samples[i]), step.shown[i]) << "row " << i;
        }
        if (!c.back)
            continue;
        int moved = 0;
        for (int i = 0; i < rows; ++i)
            if (At(1)->m_samples[i] != before[size_t(i)] && ++moved <= 3)
                ADD_FAILURE() << "row " << i << ": " << At(1)->m_samples[i] << " for " << before[size_t(i)];
        EXPECT_EQ(moved, 0);
        if (c.sameFile) {
            EXPECT_EQ(Cells(qvtest::WriteDocBytes(Doc())), Cells(file));
        }
    }
    EXPECT_TRUE(m_boxes.m_calls.empty());
}

// The simulated logger's own readings, finer than the places they show.
class SimulatedReadings : public qvtest::CsimAppTest
{
protected:
    static void Press(wxDialog& dialog, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.GetEventHandler()->ProcessEvent(click);
    }

    CdocField* Named(const char* name)
    {
        CdocFieldV& fields = Run().m_data.m_fields;
        for (int i = 0; i < fields.GetCount(); ++i)
            if (fields.GetAt(i)->m_name == name)
                return fields.GetAt(i);
        return nullptr;
    }

    void Tare(CdocField* field, const char* from, const char* to)
    {
        DialogDriver<CgudTare> driver([&](CgudTare& dialog) {
            dialog.m_fromCtrl->SetValue(from);
            dialog.m_toCtrl->SetValue(to);
            Press(dialog, wxID_OK);
        });
        CdocFieldKey key(field->m_key, -1, nullptr);
        ASSERT_TRUE(gudTareChannel(&Run(), key, true));
        ASSERT_TRUE(driver.m_done);
    }

    // The unit table's conversion of the channel to the unit.
    void Convert(CdocField* field, const wxString& to)
    {
        DialogDriver<CgudUnitConversions> driver([&](CgudUnitConversions& dialog) {
            dialog.m_channelCtrl->SelectChannel(field);
            wxCommandEvent chosen(wxEVT_COMBOBOX, ID_UNIT_CONVERSIONS_CHANNEL);
            chosen.SetEventObject(dialog.m_channelCtrl);
            dialog.GetEventHandler()->ProcessEvent(chosen);
            for (unsigned i = 0; i < dialog.m_conversionCtrl->GetCount(); ++i) {
                dialog.m_conversionCtrl->SetSelection(int(i));
                const CxhwSenConvert* conversion = dialog.m_conversionCtrl->GetSelectedConversion();
                if (conversion && conversion->m_toUnits == to)
                    break;
            }
            wxCommandEvent picked(wxEVT_COMBOBOX, ID_UNIT_CONVERSIONS_CONVERSION);
            picked.SetEventObject(dialog.m_conversionCtrl);
            dialog.GetEventHandler()->ProcessEvent(picked);
            Press(dialog, wxID_OK);
        });
        Doc()->ConvertChannelUnits();
        ASSERT_TRUE(driver.m_done);
        ASSERT_EQ(field->m_unit, to);
    }
};

// Light tared from 0 to 0.005 and back, temperature to Fahrenheit and back,
// through the dialogs: every reading is the float the saved file held.
TEST_F(SimulatedReadings, ATareAndAConversionThereAndBackLeaveEveryReading)
{
    RecordAndStop(100);
    CdocField* light = Named("Light");
    CdocField* temperature = Named("Temperature");
    ASSERT_TRUE(light && temperature);
    const wxString celsius = temperature->m_unit;
    const int records = Run().m_data.m_records;
    const std::vector<float> lightBefore(light->m_samples, light->m_samples + records);
    const std::vector<float> temperatureBefore(temperature->m_samples, temperature->m_samples + records);
    const std::string file = qvtest::WriteDocBytes(Run());
    Tare(light, "0", "0.005");
    Tare(light, "0.005", "0");
    Convert(temperature, wxString::FromUTF8("\xc2\xb0" "F"));
    Convert(temperature, celsius);
    int moved = 0;
    for (int i = 0; i < records; ++i)
        if ((light->m_samples[i] != lightBefore[size_t(i)] ||
             temperature->m_samples[i] != temperatureBefore[size_t(i)]) &&
            ++moved <= 3)
            ADD_FAILURE() << "row " << i << ": " << light->m_samples[i] << " for " << lightBefore[size_t(i)] << ", "
                          << temperature->m_samples[i] << " for " << temperatureBefore[size_t(i)];
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(Cells(qvtest::WriteDocBytes(Run())), Cells(file));
}

} // namespace
