// The set-up wizard in the whole program on the simulated logger: each kind
// of run walked from the first page to Start, and every page pictured; the
// pages walked with the pointer on a small screen; and what the pages say
// where Start is greyed, also where a logger's device may not be opened.
#include "app/gumDocManager.h"
#include "app/gumFrame.h"
#include "common/gumIds.h"
#include "common/gumResCore.h"
#include "docview/gumFileDialogs.h"
#include "document/docDoc.h"
#include "devices/identity/xhwBoxTypes.h"
#include "support/appTest.h"
#include "support/dialogDriver.h"
#include "support/testDisplay.h"
#include "support/testEnvironment.h"
#include "support/testLivingProcess.h"
#include "support/testPointer.h"
#include "support/testPresses.h"
#include "emulators/emuPty.h"
#include "transport/zxRefusals.h"
#include "transport/zxSerialLock.h"
#include "transport/zxUSBSimDevice.h"
#include "transport/zxUSBSimHost.h"
#include "wizard/gudSetupDuration.h"
#include "wizard/gudSetupPages.h"
#include "wizard/gudSetupRange.h"
#include "wizard/gudSetupReadings.h"
#include "wizard/gudSetupReady.h"
#include "wizard/gudSetupTimingMass.h"
#include "wizard/gudSetupTimingMeasurement.h"
#include "wizard/gudSetupTimingObject.h"
#include "wizard/gudSetupTimingSensors.h"
#include "wizard/gudSetupType.h"
#include "wizard/gudSetupWizard.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

namespace {

using qvtest::DialogDriver;

class SetupWizardApp : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        ::setenv("QUORVANTI_SIMULATE", "1", 1);
        qvtest::CappTest::SetUp();
        ASSERT_TRUE(qvtest::PumpUntil([this] {
            CdocDoc* doc = m_app->GetCurrentDocDoc();
            return doc && doc->m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED && doc->m_boxInfo.HasSensors()
                   && doc->m_boxInfo.CanUseTimingInputs();
        }));
        m_doc = m_app->GetCurrentDocDoc();
    }

    void TearDown() override
    {
        if (m_doc && m_doc->m_state == DOC_STATE_RUNNING)
            Command(ID_STOP);
        qvtest::CappTest::TearDown();
        ::unsetenv("QUORVANTI_SIMULATE");
    }

    // The page's name, for the walk's record and the pictures.
    static std::string Name(CgudSetupWizard& wizard)
    {
        const wxWizardPage* page = wizard.GetCurrentPage();
        const std::pair<const wxWizardPage*, const char*> names[] = {
            {wizard.m_pageType, "type"},           {wizard.m_pageTimingMeasurement, "measurement"},
            {wizard.m_pageTimingSensors, "sensors"}, {wizard.m_pageTimingObject, "object"},
            {wizard.m_pageTimingMass, "mass"},     {wizard.m_pageRange, "range"},
            {wizard.m_pageReadings, "readings"},   {wizard.m_pageDuration, "duration"},
            {wizard.m_pageReady, "ready"}};
        for (const auto& n : names)
            if (n.first == page)
                return n.second;
        return "none";
    }

    // Records the page shown and pictures it.
    void Visit(CgudSetupWizard& wizard)
    {
        const std::string name = Name(wizard);
        m_walk.push_back(name);
        EXPECT_FALSE(qvtest::SaveScreenshot(&wizard, "setup-wizard-" + name).empty());
    }

    static bool Checked(CgudSetupWizard& wizard, int id)
    {
        auto* button = dynamic_cast<wxRadioButton*>(wizard.GetCurrentPage()->FindWindow(id));
        return button && button->GetValue();
    }

    static void Click(CgudSetupWizard& wizard, int id)
    {
        wxWindow* page = wizard.GetCurrentPage();
        auto* button = dynamic_cast<wxRadioButton*>(page->FindWindow(id));
        ASSERT_NE(button, nullptr) << id;
        button->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, id);
        event.SetEventObject(button);
        event.SetInt(1);
        button->GetEventHandler()->ProcessEvent(event);
    }

    // The toolkit's Next (or Finish) button, as the user presses it.
    static void Forward(CgudSetupWizard& wizard)
    {
        wxWindow* button = wizard.FindWindow(wxID_FORWARD);
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, wxID_FORWARD);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    static void Start(CgudSetupWizard& wizard)
    {
        wxWindow* button = wizard.GetCurrentPage()->FindWindow(ID_SETUP_START);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsEnabled());
        wxCommandEvent click(wxEVT_BUTTON, ID_SETUP_START);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    // Runs the set-up command with the walk done inside its wizard.
    void RunWizard(const std::function<void(CgudSetupWizard&)>& walk)
    {
        bool walked = false;
        DialogDriver<CgudSetupWizard> driver([&](CgudSetupWizard& wizard) {
            walked = true;
            walk(wizard);
        });
        Command(ID_SETUP);
        ASSERT_TRUE(walked);
        EXPECT_FALSE(wxWindow::FindWindowById(ID_SETUP_WIZARD)) << "the wizard is gone";
    }

    CdocDoc* m_doc = nullptr;
    std::vector<std::string> m_walk;
};

// A small screen; on the smallest the wizard's pages scroll. A window
// manager that ignores the wizard's minimum size may give it less room still.
struct SmallScreen
{
    int width;
    int height;
    bool scrolls;
    wxSize given; // the client area so given, when not empty
};

void PrintTo(const SmallScreen& screen, std::ostream* out)
{
    *out << screen.width << "x" << screen.height;
    if (!screen.given.IsFullySpecified())
        return;
    *out << "-given-" << screen.given.x << "x" << screen.given.y;
}

// The wizard at the highest user level, whose pages are the tallest, on a
// small screen; the test runs in a process of its own with a screen that size.
class SetupWizardSmallScreen : public SetupWizardApp, public testing::WithParamInterface<SmallScreen>
{
protected:
    void SetUp() override
    {
        m_here = qvtest::ScreenOfSize(GetParam().width, GetParam().height);
        if (!m_here)
            return;
        SetupWizardApp::SetUp();
        m_app->m_options.SetUserLevel(4);
    }

    void TearDown() override
    {
        if (m_here)
            SetupWizardApp::TearDown();
    }

    // The window's rectangle on the screen clipped by its parents' client
    // areas up to its top-level window: what of it the user sees.
    wxRect Seen(wxWindow* window) const
    {
        wxRect seen = window->GetScreenRect();
        for (wxWindow* parent = window->GetParent(); parent; parent = parent->GetParent()) {
            seen.Intersect(wxRect(parent->ClientToScreen(wxPoint()), parent->GetClientSize()));
            if (parent->IsTopLevel())
                break;
        }
        return seen.Intersect(wxRect(0, 0, GetParam().width, GetParam().height));
    }

    // The window that holds the page's layout: the page, or one that
    // scrolls inside it.
    static const wxWindow* Contents(const wxWindow* page)
    {
        for (const wxWindow* child : page->GetChildren())
            if (dynamic_cast<const wxScrolledWindow*>(child))
                return child;
        return page;
    }

    // Waits until the toolkit has the wizard where the server has it, laid
    // out and painted, at the size given, if any; then every button and the
    // page are seen whole, and so is the page's Start, at once or, where the
    // page scrolls, once it has the focus.
    void ExpectButtonsSeen(CgudSetupWizard& wizard)
    {
        const auto settled = [&] {
            return qvtest::ServerRect(&wizard) == wxRect(wizard.ClientToScreen(wxPoint()), wizard.GetClientSize());
        };
        // Once the window manager's frame is known, the wizard fits itself
        // within the screen.
        EXPECT_TRUE(qvtest::PumpUntil(
            [&] { return settled() && wxDisplay(&wizard).GetClientArea().Contains(wizard.GetRect()); }))
            << "the server has the wizard at " << testing::PrintToString(qvtest::ServerRect(&wizard));
        EXPECT_TRUE(qvtest::WaitForFrame(&wizard));
        const wxSize given = GetParam().given;
        if (given.IsFullySpecified()) {
            // Each page shown fits the wizard again: it is given its room again.
            ASSERT_LT(given.x, wizard.GetMinClientSize().x);
            ASSERT_LT(given.y, wizard.GetMinClientSize().y);
            EXPECT_TRUE(qvtest::SizeIgnoringMinimum(&wizard, given));
            EXPECT_TRUE(qvtest::PumpUntil([&] { return wizard.GetClientSize() == given && settled(); }))
                << "the wizard has " << testing::PrintToString(qvtest::ServerRect(&wizard));
            EXPECT_TRUE(qvtest::WaitForFrame(&wizard));
        }
        const std::string page = Name(wizard);
        const std::string shot = "setup-wizard-" + testing::PrintToString(GetParam()) + "-" + page;
        EXPECT_FALSE(qvtest::SaveDisplayScreenshot(&wizard, shot).empty());
        for (int id : {int(wxID_HELP), int(wxID_BACKWARD), int(wxID_FORWARD), int(wxID_CANCEL)}) {
            wxWindow* button = wizard.FindWindow(id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(Seen(button), button->GetScreenRect()) << page << " " << button->GetLabel();
        }
        EXPECT_EQ(Seen(wizard.GetCurrentPage()), wizard.GetCurrentPage()->GetScreenRect()) << page;
        wxWindow* start = wizard.GetCurrentPage()->FindWindow(ID_SETUP_START);
        ASSERT_NE(start, nullptr);
        const wxWindow* contents = Contents(wizard.GetCurrentPage());
        const wxSize whole = contents->GetSizer()->GetMinSize();
        const wxSize shown = contents->GetClientSize();
        if (whole.x > shown.x || whole.y > shown.y) {
            EXPECT_TRUE(GetParam().scrolls) << page << " shows " << shown.y << " of " << whole.y;
            m_scrolled = true;
            Reach(wizard, start);
        }
        EXPECT_EQ(Seen(start), start->GetScreenRect()) << page << " Start";
    }

    // Gives the page's control the focus, which scrolls the page to it. One
    // that had it before the page shrank gets it back.
    static void Reach(CgudSetupWizard& wizard, wxWindow* control)
    {
        if (wxWindow::FindFocus() == control)
            wizard.FindWindow(wxID_CANCEL)->SetFocus();
        control->SetFocus();
        EXPECT_TRUE(qvtest::WaitForFrame(&wizard));
    }

    // A click with the pointer in the middle of the window.
    static void ClickOn(wxWindow* window)
    {
        ASSERT_NE(window, nullptr);
        const wxRect rect = window->GetScreenRect();
        wxUIActionSimulator user;
        user.MouseMove(rect.GetPosition() + rect.GetSize() / 2);
        user.MouseClick();
    }

    // Clicks the wizard's button; whether it moved to the page.
    bool Move(CgudSetupWizard& wizard, int id, const std::string& page)
    {
        const std::string from = Name(wizard);
        ClickOn(wizard.FindWindow(id));
        const bool moved = qvtest::PumpUntil([&] { return Name(wizard) == page; });
        EXPECT_TRUE(moved) << (id == wxID_FORWARD ? "Next" : "Back") << " from " << from << " stays on "
                           << Name(wizard);
        ExpectButtonsSeen(wizard);
        return moved && !HasFailure();
    }

    // A radio button clicked, scrolled into sight first where the page
    // scrolls; whether it is now chosen.
    bool Choose(CgudSetupWizard& wizard, int id)
    {
        wxWindow* button = wizard.GetCurrentPage()->FindWindow(id);
        EXPECT_NE(button, nullptr) << id;
        if (!button)
            return false;
        if (Seen(button) != button->GetScreenRect()) {
            Reach(wizard, button);
            EXPECT_EQ(Seen(button), button->GetScreenRect()) << id;
        }
        ClickOn(button);
        const bool chosen = qvtest::PumpUntil([&] { return Checked(wizard, id); });
        EXPECT_TRUE(chosen) << id;
        return chosen;
    }

    bool m_here = false;
    bool m_scrolled = false;
};

TEST_F(SetupWizardApp, PeriodicLoggingWalksToStartAndRunsAtTheChosenPeriod)
{
    double chosen = 0.0;
    wxString startLabel;
    RunWizard([&](CgudSetupWizard& wizard) {
        Visit(wizard);
        Click(wizard, ID_SETUP_TYPE_PERIODIC);
        Forward(wizard);
        Visit(wizard);
        // One step shorter than the shortest run.
        CgudSetupDuration* page = wizard.m_pageDuration;
        ASSERT_GT(page->m_periodCount, 3);
        page->m_durationCombo->SetSelection(page->m_periodCount - 3);
        wxCommandEvent picked(wxEVT_COMBOBOX, ID_SETUP_DURATION_COMBO);
        picked.SetEventObject(page->m_durationCombo);
        page->GetEventHandler()->ProcessEvent(picked);
        chosen = page->m_periods[page->m_periodCount - 3];
        Forward(wizard);
        Visit(wizard);
        startLabel = wizard.FindWindow(wxID_FORWARD)->GetLabel();
        EXPECT_FALSE(wizard.m_pageReady->GetPrev() == nullptr);
        Forward(wizard);
    });
    EXPECT_EQ(m_walk, (std::vector<std::string>{"type", "duration", "ready"}));
    EXPECT_EQ(startLabel, "&Start");
    EXPECT_EQ(m_doc->m_setup.m_setup, SETUP_LOG_PERIODIC);
    EXPECT_EQ(m_doc->m_setup.m_period, chosen);
    EXPECT_TRUE(m_app->m_options.m_setup.IsSame(m_doc->m_setup));
    EXPECT_EQ(m_doc->m_activity, ACTIVITY_PERIODIC);
    EXPECT_EQ(m_doc->m_state, DOC_STATE_RUNNING);
    EXPECT_EQ(m_doc->m_data.m_interval, chosen);
}

TEST_F(SetupWizardApp, AdvancedPeriodicLoggingStartsFromTheDurationPage)
{
    RunWizard([&](CgudSetupWizard& wizard) {
        Visit(wizard);
        Click(wizard, ID_SETUP_TYPE_ADVANCED);
        Forward(wizard);
        Visit(wizard);
        Click(wizard, ID_SETUP_READINGS_200);
        EXPECT_EQ(wizard.m_setup.m_readings, 201);
        Forward(wizard);
        Visit(wizard);
        // Back keeps the choice; the Start button on the page finishes.
        EXPECT_EQ(wizard.m_pageDuration->GetPrev(), wizard.m_pageReadings);
        Start(wizard);
    });
    EXPECT_EQ(m_walk, (std::vector<std::string>{"type", "readings", "duration"}));
    EXPECT_EQ(m_doc->m_setup.m_setup, SETUP_LOG_PERIODIC_ADVANCED);
    EXPECT_EQ(m_doc->m_setup.m_readings, 201);
    EXPECT_EQ(m_doc->m_activity, ACTIVITY_PERIODIC);
    EXPECT_EQ(m_doc->m_state, DOC_STATE_RUNNING);
    EXPECT_EQ(m_doc->m_data.m_maxRecords, 201);
}

TEST_F(SetupWizardApp, TimingWalksEveryTimingPageAndStartsTheTimingRun)
{
    RunWizard([&](CgudSetupWizard& wizard) {
        Visit(wizard);
        Click(wizard, ID_SETUP_TYPE_TIMING);
        Forward(wizard);
        Visit(wizard);
        Click(wizard, ID_SETUP_MEASURE_KINETIC_ENERGY);
        Forward(wizard);
        Visit(wizard);
        Click(wizard, ID_SETUP_SENSORS_FROM_TO);
        Forward(wizard);
        Visit(wizard);
        Click(wizard, ID_SETUP_OBJECT_TWO_BARS);
        Forward(wizard);
        Visit(wizard);
        wizard.m_pageTimingMass->m_mass1Ctrl->ChangeValue("0.25");
        Forward(wizard);
        Visit(wizard);
        Forward(wizard);
    });
    EXPECT_EQ(m_walk, (std::vector<std::string>{"type", "measurement", "sensors", "object", "mass", "ready"}));
    const CxhwSetup& setup = m_doc->m_setup;
    EXPECT_EQ(setup.m_setup, SETUP_LOG_TIMING);
    EXPECT_EQ(setup.m_measurement, MEASUREMENT_KINETIC_ENERGY);
    EXPECT_EQ(setup.m_timingSensor, TIMING_SENSOR_FROM_TO);
    EXPECT_EQ(setup.m_bars, 2);
    EXPECT_EQ(setup.m_mass1, 0.25f);
    EXPECT_EQ(m_doc->m_activity, ACTIVITY_TIMING);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_doc->m_state == DOC_STATE_RUNNING; }));
    EXPECT_TRUE(m_boxes->m_calls.empty());
}

TEST_F(SetupWizardApp, PendulumAndRangePagesAsShown)
{
    RunWizard([&](CgudSetupWizard& wizard) {
        Click(wizard, ID_SETUP_TYPE_TIMING);
        Forward(wizard);
        Click(wizard, ID_SETUP_MEASURE_SHM_PERIOD);
        Forward(wizard);
        EXPECT_EQ(Name(wizard), "ready");
        EXPECT_EQ(wizard.m_setup.m_bars, 1);
        wizard.ShowPage(wizard.m_pageRange, true);
        Visit(wizard);
        wizard.EndModal(wxID_CANCEL);
    });
    // Cancelled: nothing written, nothing started.
    EXPECT_EQ(m_doc->m_state, DOC_STATE_READY);
    EXPECT_NE(m_doc->m_setup.m_setup, SETUP_LOG_TIMING);
}

TEST_F(SetupWizardApp, ThePageShownFollowsTheLoggersSensors)
{
    RunWizard([&](CgudSetupWizard& wizard) {
        wxWindow* periodic = wizard.m_pageType->FindWindow(ID_SETUP_TYPE_PERIODIC);
        ASSERT_TRUE(periodic->IsEnabled());
        // Every input switched off: nothing left to log periodically. The
        // wizard's timer may fire before the document has heard of it.
        for (int i = 0; i < CxhwSensorV::kCount; ++i)
            m_app->m_boxes->SetSensorEnable(i, false);
        wizard.RefreshFromLogger();
        EXPECT_TRUE(qvtest::PumpUntil([&] { return !periodic->IsEnabled(); }));
        for (int i = 0; i < CxhwSensorV::kCount; ++i)
            m_app->m_boxes->SetSensorEnable(i, true);
        wizard.RefreshFromLogger();
        EXPECT_TRUE(qvtest::PumpUntil([&] { return periodic->IsEnabled(); }));
        wizard.EndModal(wxID_CANCEL);
    });
}

// Next and Back clicked through every page of a walk and back again, each
// click moving the page, with every button on the screen; the walk ends
// with a click on Cancel or on the page's Start.
TEST_P(SetupWizardSmallScreen, EveryPageWorksWithThePointer)
{
    if (!m_here)
        return;
    // Each page read before the next click: a click of its own, where two
    // on Next within the double-click time would be a double click's.
    qvtest::ScopedDoubleClickTime apart(1);
    struct Case
    {
        int type;
        int choice; // on the second page
        std::vector<std::string> pages;
        int end; // on the second page
    };
    const Case cases[] = {
        {ID_SETUP_TYPE_TIMING, ID_SETUP_MEASURE_KINETIC_ENERGY, {"measurement", "sensors", "object", "mass", "ready"},
         wxID_CANCEL},
        {ID_SETUP_TYPE_ADVANCED, ID_SETUP_READINGS_200, {"readings", "duration", "ready"}, ID_SETUP_START},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages.front());
        const auto walk = [&](CgudSetupWizard& wizard) {
            ExpectButtonsSeen(wizard);
            if (HasFailure() || !Choose(wizard, c.type))
                return false;
            for (const std::string& page : c.pages)
                if (!Move(wizard, wxID_FORWARD, page) || (page == c.pages.front() && !Choose(wizard, c.choice)))
                    return false;
            for (size_t i = c.pages.size() - 1; i > 0; --i)
                if (!Move(wizard, wxID_BACKWARD, c.pages[i - 1]))
                    return false;
            if (!Move(wizard, wxID_BACKWARD, "type") || !Move(wizard, wxID_FORWARD, c.pages.front()))
                return false;
            ClickOn(c.end == ID_SETUP_START ? wizard.GetCurrentPage()->FindWindow(c.end) : wizard.FindWindow(c.end));
            return qvtest::PumpUntil([&] { return !wizard.IsModal(); });
        };
        RunWizard([&](CgudSetupWizard& wizard) {
            if (!walk(wizard) && wizard.IsModal()) {
                ADD_FAILURE() << "the walk ended on " << Name(wizard);
                wizard.EndModal(wxID_CANCEL);
            }
        });
        if (HasFailure())
            return;
        if (c.end == wxID_CANCEL) {
            EXPECT_NE(m_doc->m_setup.m_setup, SETUP_LOG_TIMING);
            EXPECT_EQ(m_doc->m_state, DOC_STATE_READY);
        }
    }
    // Cancelled, then started.
    EXPECT_EQ(m_doc->m_setup.m_setup, SETUP_LOG_PERIODIC_ADVANCED);
    EXPECT_EQ(m_doc->m_setup.m_readings, 201);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_doc->m_state == DOC_STATE_RUNNING; }));
    EXPECT_EQ(m_scrolled, GetParam().scrolls);
}

// A netbook's screen, a small touch screen, and part of it.
INSTANTIATE_TEST_SUITE_P(Screens, SetupWizardSmallScreen,
                         testing::Values(SmallScreen{1024, 600, false, wxDefaultSize},
                                         SmallScreen{800, 480, true, wxDefaultSize},
                                         SmallScreen{800, 480, true, wxSize(500, 320)}));

struct StartCase
{
    const char* what;
    bool logger; // the simulated logger, else none anywhere
    bool file;   // readings opened from a file
    int level;
    const char* says; // beside Start
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.what;
}

const char kSelectStart[] = "Select Start to begin logging.";
const char kReady[] = "You are now ready to begin logging.";

class SetupWizardStart : public SetupWizardApp, public testing::WithParamInterface<StartCase>
{
protected:
    void SetUp() override
    {
        m_dir = qvtest::MakeTempDir("wizard-start");
        if (GetParam().logger) {
            SetupWizardApp::SetUp();
            return;
        }
        // Nothing at the serial ports, no USB device.
        ::setenv("QUORVANTI_SERIAL_PREFIX", (m_dir + "/tty").c_str(), 1);
        qvtest::CappTest::SetUp();
        if (!HasFatalFailure())
            m_doc = m_app->GetCurrentDocDoc();
    }

    void TearDown() override
    {
        SetupWizardApp::TearDown();
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    }

    // The page's texts that show.
    static void Shown(const wxWindow* window, std::vector<wxString>& texts)
    {
        for (const wxWindow* child : window->GetChildren()) {
            if (!child->IsShown())
                continue;
            if (const auto* text = dynamic_cast<const wxStaticText*>(child))
                texts.push_back(text->GetLabel());
            Shown(child, texts);
        }
    }

    std::string m_dir;
    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_scope{m_noUsb};
};

bool Has(const std::vector<wxString>& texts, const wxString& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Where Start is greyed every page says why in place of the invitation to
// select it, and the last page does not say all is ready.
TEST_P(SetupWizardStart, PagesSayWhyStartIsGreyed)
{
    const StartCase& c = GetParam();
    ASSERT_NE(m_doc, nullptr);
    ASSERT_EQ(m_doc->m_boxInfo.m_info.m_hardware != BOX_TYPE_NONE, c.logger);
    if (c.file) {
        // Readings of a periodic run, saved and opened again.
        m_doc->SetActivity(ACTIVITY_PERIODIC);
        m_doc->m_setup.m_setup = SETUP_LOG_PERIODIC;
        Command(ID_START);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return m_doc->m_data.m_logNext >= 3; }));
        Command(ID_STOP);
        const wxString path = m_dir + "/readings";
        gumSetSaveFileHook([&](const wxString&, const wxString&, const wxString&) { return path; });
        Command(wxID_SAVEAS);
        gumSetSaveFileHook(nullptr);
        Command(wxID_NEW);
        ASSERT_NE(m_app->m_docManager->CreateDocument(path + ".qvd", wxDOC_SILENT), nullptr);
        m_doc = m_app->GetCurrentDocDoc();
        ASSERT_EQ(m_doc->m_data.m_dataSource, DATA_SOURCE_FILE);
        ASSERT_EQ(m_doc->m_state, DOC_STATE_STOPPED);
        ASSERT_EQ(m_doc->m_activity, ACTIVITY_PERIODIC);
    }
    m_app->m_options.SetUserLevel(c.level);
    const bool offered = wxString(c.says) == kSelectStart;
    RunWizard([&](CgudSetupWizard& wizard) {
        for (int step = 0; step < 10; ++step) {
            wxWizardPage* page = wizard.GetCurrentPage();
            const std::string name = Name(wizard);
            page->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            EXPECT_EQ(page->FindWindow(ID_SETUP_START)->IsEnabled(), offered) << name;
            std::vector<wxString> texts;
            Shown(page, texts);
            EXPECT_TRUE(Has(texts, c.says)) << name;
            EXPECT_EQ(Has(texts, kSelectStart), offered) << name;
            EXPECT_EQ(Has(texts, kReady), offered && page == wizard.m_pageReady) << name;
            EXPECT_FALSE(qvtest::SaveScreenshot(&wizard, std::string("setup-wizard-start-") + c.what + "-" + name)
                             .empty());
            // With no logger no page leads on, and Next says why.
            if (!c.logger) {
                Forward(wizard);
                EXPECT_EQ(wizard.GetCurrentPage(), page) << name;
                break;
            }
            if (page == wizard.m_pageReady)
                break;
            Forward(wizard);
            ASSERT_NE(wizard.GetCurrentPage(), page) << name;
        }
        wizard.EndModal(wxID_CANCEL);
    });
    std::vector<wxString> said;
    for (const CzxBoxCall& call : m_boxes->m_calls)
        said.push_back(call.text);
    EXPECT_EQ(said, c.logger ? std::vector<wxString>{} : std::vector<wxString>{c.says});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupWizardStart,
    testing::Values(StartCase{"NoLogger", false, false, 4, "No logger found. Connect a logger to begin logging."},
                    StartCase{"FileAtLevel2", true, true, 2, "At this user level a file's readings cannot be continued."},
                    StartCase{"FileAtLevel3", true, true, 3, kSelectStart},
                    StartCase{"Logger", true, false, 4, kSelectStart}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.what); });

// A double click on Start: the first click closes the wizard and starts the
// run; the second lands on the window the wizard covered and is dropped, so
// nothing opens over the run and Stop, typed next, stops it. Real clicks.
TEST_F(SetupWizardApp, TheSecondClickOfADoubleClickOnStartOpensNothing)
{
    qvtest::ScopedDoubleClickTime longer(600000);
    wxPoint start;
    wxUIActionSimulator mouse;
    RunWizard([&](CgudSetupWizard& wizard) {
        Click(wizard, ID_SETUP_TYPE_PERIODIC);
        Forward(wizard);
        Forward(wizard);
        ASSERT_EQ(wizard.GetCurrentPage(), wizard.m_pageReady);
        wxWindow* button = wizard.FindWindow(wxID_FORWARD);
        ASSERT_TRUE(qvtest::WaitForFrame(&wizard));
        const wxRect rect = button->GetScreenRect();
        start = rect.GetPosition() + rect.GetSize() / 2;
        mouse.MouseMove(start);
        mouse.MouseClick();
    });
    ASSERT_EQ(m_doc->m_state, DOC_STATE_RUNNING);
    wxWindow* under = nullptr;
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        under = wxFindWindowAtPoint(start);
        return under && qvtest::IsOnDisplay(under);
    }));
    ASSERT_TRUE(qvtest::WaitForFrame(m_app->m_frame));
    qvtest::CtestDialogsShown dialogs;
    qvtest::CtestLeftReleases releases;
    {
        qvtest::CtestPressesReaching presses(*under);
        mouse.MouseClick();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return releases.m_count > 0; }));
        qvtest::HandlePending();
        EXPECT_EQ(presses.m_count, 0) << "the second click reaches nothing";
        EXPECT_TRUE(dialogs.m_titles.empty()) << dialogs.m_titles.front();
    }
    ASSERT_TRUE(qvtest::Activate(*m_app->m_frame));
    qvtest::TypeKey(WXK_F12);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_doc->m_state == DOC_STATE_STOPPED; }));
}

// A hurried double click on Next on the page before the last, and a triple
// click on the first page's Next, through the display server: the presses
// after the first, within the double-click time, turn no further page, and
// the last page's Start, in Next's place, starts nothing.
TEST_F(SetupWizardApp, TheSecondAndThirdPressOnNextTurnNoPage)
{
    using qvtest::CtestPointer;
    for (const auto& [before, clicks] : {std::pair{1, 2}, std::pair{0, 3}}) {
        for (const int gap : {30, 250}) {
            SCOPED_TRACE(testing::Message() << clicks << " clicks after " << before << " pages, " << gap << " ms");
            wxWizardPage* turned = nullptr;
            RunWizard([&](CgudSetupWizard& wizard) {
                Click(wizard, ID_SETUP_TYPE_PERIODIC);
                for (int i = 0; i < before; ++i)
                    Forward(wizard);
                wxWizardPage* page = wizard.GetCurrentPage();
                ASSERT_TRUE(qvtest::WaitForFrame(&wizard));
                const wxRect next = wizard.FindWindow(wxID_FORWARD)->GetScreenRect();
                CtestPointer pointer;
                pointer.MoveTo(next.GetPosition() + next.GetSize() / 2);
                pointer.Clicks(1, CtestPointer::INSIDE, gap);
                ASSERT_TRUE(qvtest::PumpUntil([&] { return pointer.Arrived() && wizard.GetCurrentPage() != page; }));
                turned = wizard.GetCurrentPage();
                ASSERT_TRUE(qvtest::WaitForFrame(&wizard));
                pointer.Clicks(clicks - 1, CtestPointer::INSIDE, gap, false);
                ASSERT_TRUE(qvtest::PumpUntil([&] { return pointer.Arrived(); }));
                qvtest::HandlePending();
                EXPECT_EQ(wizard.GetCurrentPage(), turned);
                EXPECT_TRUE(wizard.IsModal()) << "the wizard is open";
                if (wizard.IsModal())
                    wizard.EndModal(wxID_CANCEL);
            });
            EXPECT_NE(m_doc->m_state, DOC_STATE_RUNNING);
            if (m_doc->m_state == DOC_STATE_RUNNING)
                Command(ID_STOP);
        }
    }
}

// No serial port, and a USB logger plugged in that the system does not let
// this user open (no device rule).
class SetupWizardRefusedUsb : public SetupWizardApp
{
protected:
    void SetUp() override
    {
        m_logger->RefuseOpen(EACCES);
        m_path = m_bus.Add(m_logger);
        m_dir = qvtest::MakeTempDir("wizard-refused-usb");
        ::setenv("QUORVANTI_SERIAL_PREFIX", (m_dir + "/tty").c_str(), 1);
        qvtest::CappTest::SetUp();
        if (!HasFatalFailure())
            m_doc = m_app->GetCurrentDocDoc();
    }

    void TearDown() override
    {
        SetupWizardApp::TearDown();
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    }

    // The text beside the page's Start, its lines as wrapped joined by
    // spaces.
    static wxString BesideStart(CgudSetupWizard& wizard)
    {
        wxWindow* start = wizard.GetCurrentPage()->FindWindow(ID_SETUP_START);
        wxSizer* row = start ? start->GetContainingSizer() : nullptr;
        wxWindow* text = row ? row->GetItem(size_t(0))->GetWindow() : nullptr;
        return text ? Joined(text->GetLabel()) : wxString();
    }

    static wxString Joined(wxString text)
    {
        text.Replace("\n", " ");
        return text;
    }

    std::shared_ptr<CzxUSBSimDevice> m_logger = std::make_shared<CzxUSBSimDevice>(0x3A7C, 0x0010);
    CzxUSBSimHost m_bus;
    CzxUSBHostScope m_scope{m_bus};
    wxString m_path;
    std::string m_dir;
};

// Beside the greyed Start and on Next the wizard names the USB logger this
// user may not open, why, and what to ask the administrator for, in the
// words a Start uses, wrapped within the page; once the device may be opened
// it says only that there is no logger.
TEST_F(SetupWizardRefusedUsb, PagesNameTheRefusedDeviceAndWhatToAsk)
{
    ASSERT_NE(m_doc, nullptr);
    const wxString plain = "No logger found. Connect a logger to begin logging.";
    const wxString refused = plain + "\nThe USB logger " + m_path + " may not be opened by " + zxUserName()
                             + ": Permission denied.\n"
                               "Ask the administrator to install the program's device rule for USB loggers, as root:\n"
                             + CgumResCore::GetResourcesDir() + "/install-device-rule.sh";
    RunWizard([&](CgudSetupWizard& wizard) {
        EXPECT_TRUE(qvtest::PumpUntil([&] { return BesideStart(wizard) == Joined(refused); }))
            << BesideStart(wizard);
        // Wrapped: the page is no wider than the screen and shows the text
        // whole.
        wxWindow* start = wizard.GetCurrentPage()->FindWindow(ID_SETUP_START);
        wxWindow* text = start->GetContainingSizer()->GetItem(size_t(0))->GetWindow();
        EXPECT_GT(text->GetLabel().Freq('\n'), refused.Freq('\n'));
        EXPECT_LE(wizard.GetSize().x, wxDisplay(0u).GetClientArea().width);
        EXPECT_LE(text->GetScreenRect().GetRight(), start->GetScreenRect().GetLeft());
        EXPECT_FALSE(qvtest::SaveScreenshot(&wizard, "setup-wizard-refused-usb").empty());

        m_boxes->m_calls.clear();
        const wxWizardPage* page = wizard.GetCurrentPage();
        Forward(wizard);
        EXPECT_EQ(wizard.GetCurrentPage(), page);
        ASSERT_EQ(m_boxes->m_calls.size(), 1u);
        EXPECT_EQ(m_boxes->m_calls[0].text, refused);

        // The device rule installed: the device opens, holding no logger.
        m_logger->RefuseOpen(0);
        const int opened = m_logger->GetOpenCount();
        EXPECT_TRUE(qvtest::PumpUntil(
            [&] { return m_logger->GetOpenCount() > opened && BesideStart(wizard) == plain; }))
            << BesideStart(wizard);
        wizard.EndModal(wxID_CANCEL);
    });
}

// The logger's serial port held by a terminal program under its lock file
// as well: the wizard names the holder first, with what to do, then that no
// logger was found and the refused device, as a Start does.
TEST_F(SetupWizardRefusedUsb, PagesNameAHeldPortFirst)
{
    ASSERT_NE(m_doc, nullptr);
    CemuPty pty;
    ASSERT_TRUE(pty.IsOpen());
    const std::string port = m_dir + "/tty1";
    ASSERT_EQ(::symlink(pty.SlavePath().c_str(), port.c_str()), 0);
    const CtestLivingProcess holder;
    const pid_t minicom = holder.Pid();
    ASSERT_GT(minicom, 0);
    const std::string lock = m_dir + "/LCK..tty1";
    std::ofstream(lock) << minicom << "\n";
    const std::vector<std::string> isolated = zxSerialLockFolders();
    zxSetSerialLockFolders({m_dir});
    const wxString user = ::getpwuid(::geteuid())->pw_name;
    const wxString expected = wxString::Format("Serial port 1 (%s) is in use by minicom of %s, process %ld, as its "
                                               "lock file %s says.\nClose minicom to use the port.\n",
                                               port, user, long(minicom), lock)
                              + "No logger found. Connect a logger to begin logging.\nThe USB logger " + m_path
                              + " may not be opened by " + zxUserName() + ": Permission denied.\n"
                              + "Ask the administrator to install the program's device rule for USB loggers, as "
                                "root:\n"
                              + CgumResCore::GetResourcesDir() + "/install-device-rule.sh";
    RunWizard([&](CgudSetupWizard& wizard) {
        EXPECT_TRUE(qvtest::PumpUntil([&] { return BesideStart(wizard) == Joined(expected); }))
            << BesideStart(wizard);
        m_boxes->m_calls.clear();
        Forward(wizard);
        ASSERT_EQ(m_boxes->m_calls.size(), 1u);
        EXPECT_EQ(m_boxes->m_calls[0].text, expected);
        wizard.EndModal(wxID_CANCEL);
    });
    zxSetSerialLockFolders(isolated);
    ::unlink(lock.c_str());
    ::unlink(port.c_str());
}

} // namespace
