// Runs on stopped readings, in the whole program with a serial-family logger
// on a pseudo-terminal (pH on input 1, voltage on input 2): a run records the
// sensors connected when it starts, whatever was plugged in when the readings
// were taken.
#include "app/barActivity.h"
#include "app/barSide.h"
#include "app/gumDocManager.h"
#include "app/gumWaitPresenter.h"
#include "app/gumWin.h"
#include "common/gumIds.h"
#include "core/document/testLoggers.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "docview/gumFileDialogs.h"
#include "emulators/emuSerialPty.h"
#include "support/appTest.h"
#include "support/dialogDriver.h"
#include "support/testEnvironment.h"
#include "support/testLivingProcess.h"
#include "support/testPointer.h"
#include "support/testPresses.h"
#include "support/testWait.h"
#include "support/testWaitTap.h"
#include "transport/zxSerialLock.h"
#include "views/guvBoxesPanel.h"
#include "wizard/gudMatch.h"
#include "wizard/gudSetupPages.h"
#include "wizard/gudSetupWizard.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <vector>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <csignal>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

using qvtest::DialogDriver;

// The first port the automatic search tries.
constexpr int kPort = 1;
// Sensor idents of the database.
constexpr uint8_t kPh = 11;
constexpr uint8_t kVoltage = 5;
constexpr uint8_t kPressure = 12;
constexpr uint8_t kUnplugged = 0;
// The emulated logger's reading on input 1.
constexpr int kRaw = 0x1000;

// A case of a table is named by its name.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

class FileRun : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_emu->IsOpen());
        Configure(*m_emu, kRaw);
        m_dir = qvtest::MakeTempDir("file-run");
        ASSERT_EQ(::symlink(m_emu->SlavePath().c_str(), PortPath(kPort).c_str()), 0);
        ::setenv("QUORVANTI_SERIAL_PREFIX", (m_dir + "/tty").c_str(), 1);
        gumSetSaveFileHook([this](const wxString&, const wxString&, const wxString&) { return m_choice; });
        CappTest::SetUp();
        if (HasFatalFailure())
            return;
        m_app->m_options.SetUserLevel(4);
        ASSERT_TRUE(qvtest::PumpUntil([this] {
            CdocDoc* doc = m_app->GetCurrentDocDoc();
            return doc && !doc->m_waitingForFind
                   && doc->m_boxInfo.m_info.m_hardware == BOX_TYPE_ZEMBROW;
        }));
    }

    void TearDown() override
    {
        CappTest::TearDown();
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
        gumSetSaveFileHook(nullptr);
    }

    CdocDoc& Run() { return *m_app->GetCurrentDocDoc(); }

    static void Configure(CemuSerialPty& emu, int raw)
    {
        emu.With([raw](CemuSerialLogger& l) {
            qvtest::SerialIdentity(l);
            l.Memory()[0xA6] = 26; // a year the clock check accepts
            l.Identity().sensorCode[0] = kPh;
            l.Identity().sensorCode[1] = kVoltage;
            l.Identity().sensorType[1] = 2;
            l.Config().reading[0] = raw;
        });
    }

    std::string PortPath(int port) const { return m_dir + "/tty" + std::to_string(port); }

    void SetAnswering(bool answering)
    {
        m_emu->With([answering](CemuSerialLogger& l) { l.Identity().answering = answering; });
    }

    // The logger pulled out: its port is gone, and what the program still
    // holds open of it says nothing more.
    void Unplug()
    {
        SetAnswering(false);
        ::unlink(PortPath(kPort).c_str());
    }

    // Plugged back in: the system makes the port anew, with the logger on
    // it, reading raw on input 1; held, it answers only once let go.
    void PlugInto(int port, int raw, bool held = false)
    {
        m_replugged = std::make_unique<CemuSerialPty>();
        ASSERT_TRUE(m_replugged->IsOpen());
        Configure(*m_replugged, raw);
        m_replugged->Hold(held);
        ASSERT_EQ(::symlink(m_replugged->SlavePath().c_str(), PortPath(port).c_str()), 0);
    }

    // What the program has said or asked, in turn.
    std::vector<std::string> Said() const
    {
        std::vector<std::string> texts;
        for (const CzxBoxCall& call : m_boxes->m_calls)
            texts.push_back(call.text.ToStdString());
        return texts;
    }

    static CxutBoxPublicInfo Published()
    {
        CxutBoxPublicInfo info;
        xhwGetBoxes()->GetPublicInfo(info);
        return info;
    }

    // The sensor on input 1 changed, as the user plugs it. The logger tells
    // of it only when asked: the run's start must ask.
    void PlugInput1(uint8_t code)
    {
        m_emu->With([code](CemuSerialLogger& l) { l.Identity().sensorCode[0] = code; });
    }

    // A new document that has found the logger with its sensors.
    void NewDocument()
    {
        Command(wxID_NEW);
        ASSERT_TRUE(qvtest::PumpUntil([this] {
            CdocFieldKey key;
            return !Run().m_waitingForFind && Run().m_boxInfo.m_info.m_hardware == BOX_TYPE_ZEMBROW
                   && Run().m_data.m_fields.FindSensor(key, 0) && Run().m_data.m_fields.FindSensor(key, 1);
        }));
    }

    wxString SaveAs(const std::string& name)
    {
        m_choice = m_dir + "/" + name;
        Command(wxID_SAVEAS);
        return m_choice + ".qvd";
    }

    // Opened from a new document that has found the logger.
    void Open(const wxString& path)
    {
        NewDocument();
        const wxDocument* opened = m_app->m_docManager->CreateDocument(path, wxDOC_SILENT);
        ASSERT_NE(opened, nullptr);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return m_app->GetCurrentDocument() == opened; }));
        ASSERT_EQ(Run().m_data.m_dataSource, DATA_SOURCE_FILE);
        ASSERT_EQ(Run().m_state, DOC_STATE_STOPPED);
    }

    // The run the document started takes some readings, and is stopped.
    void TakeReadingsAndStop()
    {
        std::string asked;
        for (const CzxBoxCall& call : m_boxes->m_calls)
            asked += " \"" + call.text + "\"";
        ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING) << "asked:" << asked;
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_logNext >= 3; }));
        Command(ID_STOP);
        ASSERT_EQ(Run().m_state, DOC_STATE_STOPPED);
    }

    // Every row of the run records input 1's reading, raw as the logger
    // gave it, through the sensor's calibration.
    void ExpectInput1Reads(int raw)
    {
        CdocFieldKey key;
        ASSERT_TRUE(Run().m_data.m_fields.FindSensor(key, 0));
        const float expected = Published().m_sensors[0].Convert(raw);
        for (int row = 0; row < Run().m_data.m_logNext; ++row)
            EXPECT_FLOAT_EQ(key.m_field->m_samples[row], expected) << row;
    }

    // Set up, with what the user does while the wizard is open, then the
    // wizard's Start.
    void StartFromWizard(const std::function<void()>& meanwhile)
    {
        bool shown = false;
        DialogDriver<CgudSetupWizard> driver([&](CgudSetupWizard& wizard) {
            shown = true;
            meanwhile();
            if (wizard.GetCurrentPage() != wizard.m_pageDuration)
                wizard.ShowPage(wizard.m_pageDuration, true);
            wxWindow* start = wizard.m_pageDuration->FindWindow(ID_SETUP_START);
            ASSERT_NE(start, nullptr);
            wxCommandEvent click(wxEVT_BUTTON, ID_SETUP_START);
            click.SetEventObject(start);
            start->GetEventHandler()->ProcessEvent(click);
        });
        Command(ID_SETUP);
        ASSERT_TRUE(shown);
    }

    // The match dialog goes on once it offers OK: the logger it asked for
    // has answered.
    static void PressOkWhenOffered(CgudMatch& dialog)
    {
        ASSERT_TRUE(qvtest::PumpUntil([&] {
            dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
            return dialog.FindWindow(wxID_OK)->IsEnabled();
        }));
        Press(dialog, wxID_OK);
    }

    // A run of the logger in a new document, periodic unless said, saved.
    wxString RecordAndSave(const std::string& name, int activity = ACTIVITY_PERIODIC)
    {
        Run().SetActivity(activity);
        Run().m_setup.m_setup = SETUP_LOG_PERIODIC;
        Command(ID_START);
        TakeReadingsAndStop();
        return SaveAs(name);
    }

    // The connected-sensor channels by name.
    std::vector<std::string> SensorChannels()
    {
        std::vector<std::string> names;
        const CdocFieldV& fields = Run().m_data.m_fields;
        for (int i = 0; i < fields.GetCount(); ++i)
            if (fields.GetAt(i)->m_content == CONTENT_SENSOR)
                names.push_back(fields.GetAt(i)->m_name.ToStdString());
        return names;
    }

    // Input 1 is recorded as what is plugged into it: by its own name, units
    // and readings, or not at all when it is empty.
    void ExpectInput1RecordedAs(uint8_t code)
    {
        CdocFieldKey key;
        const bool found = Run().m_data.m_fields.FindSensor(key, 0);
        const std::vector<std::string> names = SensorChannels();
        EXPECT_EQ(std::count(names.begin(), names.end(), "pH"), 0) << "no channel records input 1 as pH";
        EXPECT_EQ(std::count(names.begin(), names.end(), "Voltage"), 1);
        if (code == kUnplugged) {
            EXPECT_FALSE(found) << "an empty input has no channel";
            return;
        }
        ASSERT_TRUE(found);
        const CdocField& field = *key.m_field;
        const CxhwSensor sensor = Published().m_sensors[0];
        EXPECT_EQ(field.m_name.ToStdString(), "Pressure");
        EXPECT_EQ(field.m_unit.ToStdString(), "kPa");
        const float expected = sensor.Convert(kRaw);
        for (int row = 0; row < Run().m_data.m_logNext; ++row)
            EXPECT_FLOAT_EQ(field.m_samples[row], expected) << row;
    }

    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_scope{m_noUsb};
    std::unique_ptr<CemuSerialPty> m_emu = std::make_unique<CemuSerialPty>();
    std::unique_ptr<CemuSerialPty> m_replugged;
    std::string m_dir;
    wxString m_choice;
};

// How the run on the readings begins, and whether they were opened from the
// file or are the run's that saved them.
enum Way
{
    START_ON_FILE,
    SETUP_ON_FILE, // the sensor changes while the wizard is open
    START_AFTER_RUN,
};

struct Change
{
    const char* name;
    Way way;
    uint8_t code;
    bool overlay;
};

void PrintTo(const Change& change, std::ostream* out)
{
    *out << change.name;
}

class FileRunAfterChange : public FileRun, public testing::WithParamInterface<Change>
{
};

// A sensor unplugged or swapped since the readings were taken is never
// recorded under the old sensor's name and calibration: an empty input has
// no channel, another sensor is recorded as itself.
TEST_P(FileRunAfterChange, RecordsTheSensorsConnectedAtTheStart)
{
    const Change& c = GetParam();
    NewDocument();
    const wxString saved = RecordAndSave("run");
    if (c.way != START_AFTER_RUN)
        Open(saved);
    Run().m_overlay = c.overlay;
    // A match dialog, when one comes, goes on; so does its question.
    DialogDriver<CgudMatch> match(PressOkWhenOffered);
    m_boxes->AnswerYes();

    if (c.way == SETUP_ON_FILE) {
        StartFromWizard([&] { PlugInput1(c.code); });
    } else {
        PlugInput1(c.code);
        Command(ID_START);
    }
    TakeReadingsAndStop();
    ExpectInput1RecordedAs(c.code);
    // With Overlay on the old readings stay, as a stored copy under the
    // name they were taken with.
    const CdocFieldV& fields = Run().m_data.m_fields;
    int copies = 0;
    for (int i = 0; i < fields.GetCount(); ++i)
        copies += fields.GetAt(i)->m_content == CONTENT_STORED_SENSOR && fields.GetAt(i)->m_name == "pH";
    EXPECT_EQ(copies, c.overlay ? 1 : 0);
}

// A run on a file's readings records the logger and sensors it used, as a
// new experiment's run does: the file saved after it tells of them, and
// opened again with the same logger, a start asks nothing.
TEST_F(FileRun, ASavedRunOnAFileTellsOfTheLoggerItUsed)
{
    NewDocument();
    const wxString recorded = RecordAndSave("recorded");
    PlugInput1(kPressure);
    for (const Way way : {START_ON_FILE, SETUP_ON_FILE}) {
        SCOPED_TRACE(way);
        Open(recorded);
        {
            DialogDriver<CgudMatch> match(PressOkWhenOffered);
            m_boxes->AnswerYes();
            if (way == SETUP_ON_FILE)
                StartFromWizard([] {});
            else
                Command(ID_START);
            ASSERT_TRUE(match.m_done) << "the swapped sensor is asked about";
            TakeReadingsAndStop();
        }
        Open(SaveAs(way == SETUP_ON_FILE ? "set-up" : "started"));
        const CxutBoxPublicInfo& stored = Run().m_fileBoxInfo;
        EXPECT_EQ(stored.m_info.m_hardware, BOX_TYPE_ZEMBROW);
        EXPECT_EQ(stored.m_sensors[0].m_idCode, kPressure);
        EXPECT_EQ(stored.m_sensors[1].m_idCode, kVoltage);
        DialogDriver<CgudMatch> match([](CgudMatch& dialog) { dialog.EndModal(wxID_CANCEL); });
        Command(ID_START);
        EXPECT_FALSE(match.m_done) << "every sensor is matched";
        TakeReadingsAndStop();
    }
}

// When the logger went away, and where it comes back.
enum Moment
{
    AFTER_FAILED_START, // a file's readings were started without it
    MID_RUN,
    OPENED_SILENT, // a file was opened while it did not answer
};

struct Replug
{
    const char* name;
    Moment moment;
    int port;
};

void PrintTo(const Replug& replug, std::ostream* out)
{
    *out << replug.name;
}

class LoggerReplugged : public FileRun, public testing::WithParamInterface<Replug>
{
};

// A logger that comes back, on its port or another, is found again by the
// search the program goes on with: the next Start records its readings,
// with no New and no reopening.
TEST_P(LoggerReplugged, TheNextStartRecordsItsReadings)
{
    constexpr int kRawAgain = 0x1400;
    const Replug& c = GetParam();
    NewDocument();
    const wxString saved = RecordAndSave("run");
    Run().m_overlay = true;
    m_boxes->m_calls.clear();
    switch (c.moment) {
    case AFTER_FAILED_START: {
        Open(saved);
        const int rows = Run().m_data.m_records;
        Unplug();
        Command(ID_START);
        EXPECT_EQ(Said(), std::vector<std::string>{"No logger found"});
        EXPECT_EQ(Run().m_state, DOC_STATE_STOPPED);
        EXPECT_EQ(Run().m_data.m_records, rows);
        EXPECT_FALSE(m_app->GetCurrentDocument()->IsModified());
        PlugInto(c.port, kRawAgain);
        break;
    }
    case MID_RUN:
        Command(ID_START);
        ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_logNext >= 6; }));
        Unplug();
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));
        EXPECT_EQ(Said(), std::vector<std::string>{"Link to logger broken"});
        PlugInto(c.port, kRawAgain);
        break;
    case OPENED_SILENT: {
        SetAnswering(false);
        ASSERT_TRUE(qvtest::PumpUntil([] { return Published().m_info.m_hardware == BOX_TYPE_NONE; }));
        Command(wxID_NEW);
        const wxDocument* opened = m_app->m_docManager->CreateDocument(saved, wxDOC_SILENT);
        ASSERT_NE(opened, nullptr);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return m_app->GetCurrentDocument() == opened; }));
        EXPECT_FALSE(Run().CanStart()) << "no logger answers";
        if (c.port == kPort) {
            SetAnswering(true);
        } else {
            Unplug();
            PlugInto(c.port, kRawAgain);
        }
        break;
    }
    }
    const int raw = m_replugged ? kRawAgain : kRaw;
    // Found by the search, the logger is offered: Start is, once it is there.
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().CanStart() && Published().m_info.m_hardware == BOX_TYPE_ZEMBROW; }));
    m_boxes->m_calls.clear();
    Run().m_overlay = true;
    Command(ID_START);
    TakeReadingsAndStop();
    EXPECT_TRUE(Said().empty()) << "nothing asked or told";
    ExpectInput1Reads(raw);
}

// How the logger the meters show is late when Start is pressed.
enum Lateness
{
    REPLUGGED, // pulled out, plugged back on the other port, being identified
    LAGGING,   // it answers 400 ms late
    SILENT,    // it answers nothing
};

struct LateStart
{
    const char* name;
    Lateness lateness;
    // Whether the meters have lost the logger before Start, else they still
    // show it and its readings.
    bool seen;
    // The user gives the wait up with Escape.
    bool cancelled;
};

void PrintTo(const LateStart& start, std::ostream* out)
{
    *out << start.name;
}

class LateLogger : public FileRun, public testing::WithParamInterface<LateStart>
{
};

// A Start on a new document waits for the logger: a logger plugged back
// records; one still on its link but late or silent, whether the meters
// have seen it go or still show it, is told of as such, not as none found
// nor as a broken link, and no run is shown or left: the document stays as
// it was. A wait given up says nothing. Answering again, the logger is
// found, and Start records.
TEST_P(LateLogger, AStartWaitsForTheSearchThenRecordsOrSaysWhyNot)
{
    constexpr int kRawAgain = 0x1400;
    const LateStart& c = GetParam();
    NewDocument();
    if (c.cancelled) {
        ASSERT_TRUE(qvtest::PumpUntil([this] {
            if (m_frame->IsActive())
                return true;
            m_frame->Raise();
            return false;
        }));
    }
    switch (c.lateness) {
    case REPLUGGED:
        Unplug();
        ASSERT_NO_FATAL_FAILURE(PlugInto(kPort + 1, kRawAgain, true));
        break;
    case LAGGING:
        m_emu->SetLag(400);
        break;
    case SILENT:
        SetAnswering(false);
        break;
    }
    // The meters' logger is lost: the search for it is under way.
    if (c.seen) {
        ASSERT_TRUE(qvtest::PumpUntil([] { return Published().m_info.m_hardware == BOX_TYPE_NONE; }));
    }
    const int activity = Run().m_activity;
    m_boxes->m_calls.clear();
    bool runShown = false;
    {
        bool escaped = false;
        // The logger plugged back answers once the start waits for it.
        qvtest::CtestWaitTap tap([&] {
            runShown = runShown || Run().m_state == DOC_STATE_RUNNING || Run().m_data.m_startTime != 0;
            if (m_replugged)
                m_replugged->Hold(false);
            if (c.cancelled && !escaped) {
                escaped = true;
                wxUIActionSimulator().Char(WXK_ESCAPE);
            }
        });
        Command(ID_START);
        EXPECT_GE(tap.Waits(), 1) << "the start waits for the logger";
    }
    if (c.lateness != REPLUGGED) {
        std::vector<std::string> told;
        if (!c.cancelled)
            told.push_back("The logger did not answer in time. Check that the logger is connected and try again.");
        const auto expectAsItWas = [&] {
            EXPECT_EQ(Said(), told);
            EXPECT_EQ(Run().m_state, DOC_STATE_READY);
            EXPECT_EQ(Run().m_activity, activity);
            EXPECT_EQ(Run().m_data.m_records, 0);
            EXPECT_EQ(Run().m_data.m_startTime, 0);
            EXPECT_EQ(Run().m_data.m_startDate, 0);
            EXPECT_FALSE(m_app->GetCurrentDocument()->IsModified());
        };
        expectAsItWas();
        EXPECT_FALSE(runShown) << "no run shown while the start waited";
        m_emu->SetLag(0);
        SetAnswering(true);
        ASSERT_TRUE(qvtest::PumpUntil(
            [this] { return !Run().m_waitingForFind && Run().m_boxInfo.m_info.m_hardware == BOX_TYPE_ZEMBROW; }));
        // Nothing more was told meanwhile, nor left behind.
        expectAsItWas();
        m_boxes->m_calls.clear();
        Command(ID_START);
    }
    TakeReadingsAndStop();
    EXPECT_TRUE(Said().empty()) << "nothing told";
    ExpectInput1Reads(c.lateness == REPLUGGED ? kRawAgain : kRaw);
}

INSTANTIATE_TEST_SUITE_P(Timings, LateLogger,
                         testing::Values(LateStart{"PluggedBackOnTheOtherPort", REPLUGGED, true, false},
                                         LateStart{"Answering400msLate", LAGGING, true, false},
                                         LateStart{"Silent", SILENT, true, false},
                                         LateStart{"Answering400msLateWhileTheMetersRun", LAGGING, false, false},
                                         LateStart{"SilentWhileTheMetersRun", SILENT, false, false},
                                         LateStart{"SilentAndTheWaitGivenUp", SILENT, true, true},
                                         LateStart{"SilentWhileTheMetersRunAndTheWaitGivenUp", SILENT, false, true}),
                         CaseName<LateStart>);


// How a Start finds the logger gone from the meters.
enum Gone
{
    PLUGGED_BACK,      // pulled out, every port tried in vain, then plugged back held
    SILENT_AFTER_RUN,  // silent on its port, Start on the run's readings
    HELD_BY_A_LOCK,    // its port named by a terminal program's lock file
    FOUND_AS_WAIT_ENDS, // another logger is being identified as the wait ends
};

struct GoneStart
{
    const char* name;
    Gone gone;
    // What the start tells, {} where it records.
    std::vector<std::string> told;
};

void PrintTo(const GoneStart& start, std::ostream* out)
{
    *out << start.name;
}

class LoggerGone : public FileRun, public testing::WithParamInterface<GoneStart>
{
};

// A Start after the logger left the meters: on a new document it waits for
// a whole round of the links begun after it, so a logger plugged back just
// before is found and records; a start on a run's readings whose logger is
// silent on its port finds none; a port held by another program is named
// with its process; and the message is the start's own wait's, whatever the
// search has moved on to since.
TEST_P(LoggerGone, AStartSaysWhatItsOwnWaitFound)
{
    constexpr int kRawAgain = 0x1400;
    const GoneStart& c = GetParam();
    CxhwBoxes& boxes = *xhwGetBoxes();
    NewDocument();
    const auto unplugged = [&] {
        Unplug();
        ASSERT_TRUE(qvtest::PumpUntil(
            [&] { return Published().m_info.m_hardware == BOX_TYPE_NONE && boxes.IsConnectAnswered(); }));
    };
    std::vector<std::string> told = c.told;
    std::function<void()> step;
    std::function<void()> end;
    std::unique_ptr<CtestLivingProcess> holder;
    const std::string locks = m_dir + "/locks";
    std::vector<std::string> isolated = zxSerialLockFolders();
    switch (c.gone) {
    case PLUGGED_BACK:
        ASSERT_NO_FATAL_FAILURE(unplugged());
        ASSERT_NO_FATAL_FAILURE(PlugInto(kPort, kRawAgain, true));
        // It answers once the start waits for it.
        step = [this] { m_replugged->Hold(false); };
        break;
    case SILENT_AFTER_RUN:
        Command(ID_START);
        TakeReadingsAndStop();
        Run().m_overlay = true;
        SetAnswering(false);
        break;
    case HELD_BY_A_LOCK: {
        holder = std::make_unique<CtestLivingProcess>();
        ASSERT_GT(holder->Pid(), 0);
        ASSERT_TRUE(wxFileName::Mkdir(locks));
        std::ofstream(locks + "/LCK..tty" + std::to_string(kPort)) << holder->Pid() << "\n";
        zxSetSerialLockFolders({locks});
        // Lost, the logger is sought on its port again, which the lock holds.
        SetAnswering(false);
        ASSERT_TRUE(qvtest::PumpUntil([&] {
            int port = 0;
            wxString path;
            long pid = 0;
            wxString lock;
            return boxes.GetHeldPort(port, path, pid, lock) && boxes.IsConnectAnswered();
        }));
        SetAnswering(true);
        for (std::string& text : told) {
            const std::string user = ::getpwuid(::geteuid())->pw_name;
            text = wxString::Format(wxString(text), wxString(PortPath(kPort)), user, long(holder->Pid()),
                                    locks + "/LCK..tty" + std::to_string(kPort))
                       .ToStdString();
        }
        break;
    }
    case FOUND_AS_WAIT_ENDS:
        ASSERT_NO_FATAL_FAILURE(unplugged());
        // Once the wait has found nothing, a logger plugged into the other
        // port is being identified before the start says what it found.
        end = [&] {
            if (m_replugged)
                return;
            PlugInto(kPort + 1, kRawAgain, true);
            EXPECT_TRUE(qvtest::WaitUntil([&] { return boxes.IsLoggerUnanswered(); }));
        };
        break;
    }
    m_boxes->m_calls.clear();
    {
        qvtest::CtestWaitTap tap(step, end);
        Command(ID_START);
        EXPECT_GE(tap.Waits(), 1) << "the start waits for the logger";
    }
    zxSetSerialLockFolders(isolated);
    if (m_replugged)
        m_replugged->Hold(false);
    if (!told.empty()) {
        EXPECT_EQ(Said(), told);
        EXPECT_NE(Run().m_state, DOC_STATE_RUNNING);
        return;
    }
    TakeReadingsAndStop();
    EXPECT_TRUE(Said().empty()) << "nothing told";
    ExpectInput1Reads(kRawAgain);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LoggerGone,
    testing::Values(GoneStart{"PluggedBackJustBeforeTheStart", PLUGGED_BACK, {}},
                    GoneStart{"SilentOnItsPortAfterARun", SILENT_AFTER_RUN, {"No logger found"}},
                    GoneStart{"ItsPortHeldByALock",
                              HELD_BY_A_LOCK,
                              {"Serial port 1 (%s) is in use by minicom of %s, process %ld, as its lock file %s says.\n"
                               "Close minicom to use the port.\nNo logger found"}},
                    GoneStart{"AnotherBeingIdentifiedAsTheWaitEnds", FOUND_AS_WAIT_ENDS, {"No logger found"}}),
    CaseName<GoneStart>);

// OK in "Match sensors", pressed while the logger pulled out and plugged back
// on another port is being identified, waits for it and pairs with what it
// tells, not with an empty Sensors column: its sensors are the file's, and
// nothing is asked.
TEST_F(FileRun, MatchOkWaitsForTheLoggerPluggedBack)
{
    NewDocument();
    const wxString saved = RecordAndSave("run");
    PlugInput1(kPressure);
    Open(saved);
    Run().m_overlay = true;
    m_boxes->m_calls.clear();
    // A question, should one come, goes on.
    m_boxes->AnswerYes();
    DialogDriver<CgudMatch> match([&](CgudMatch& dialog) {
        ASSERT_TRUE(qvtest::PumpUntil([&] {
            dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
            return dialog.FindWindow(wxID_OK)->IsEnabled();
        }));
        Unplug();
        ASSERT_NO_FATAL_FAILURE(PlugInto(kPort + 1, kRaw, true));
        ASSERT_TRUE(qvtest::PumpUntil([] { return Published().m_info.m_hardware == BOX_TYPE_NONE; }));
        qvtest::CtestWaitTap tap([&] { m_replugged->Hold(false); });
        Press(dialog, wxID_OK);
    });
    Command(ID_START);
    ASSERT_TRUE(match.m_done);
    EXPECT_TRUE(Said().empty()) << "the sensors match";
    TakeReadingsAndStop();
    CdocFieldKey key;
    ASSERT_TRUE(Run().m_data.m_fields.FindSensor(key, 0));
    EXPECT_EQ(key.m_field->m_name.ToStdString(), "pH");
}

// File, Open of a saved file, a logger attached whose sensor on input 1 was
// swapped: Start shows the file's sensors against the logger's, and OK asks
// before it records over the file. No keeps the dialog; Cancel then starts
// nothing and the file's readings stay as they were.
TEST_F(FileRun, MatchShowsTheFilesSensorsAndAsksBeforeRecording)
{
    NewDocument();
    const wxString saved = RecordAndSave("run");
    PlugInput1(kPressure);
    NewDocument();
    gumSetFileChooser([&](const wxString&) { return saved; });
    Command(wxID_OPEN);
    gumSetFileChooser(nullptr);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_dataSource == DATA_SOURCE_FILE; }))
        << "said: " << ::testing::PrintToString(Said());
    ASSERT_EQ(Run().m_state, DOC_STATE_STOPPED);
    const int rows = Run().m_data.m_records;
    m_boxes->m_calls.clear();
    std::vector<std::string> stored;
    std::vector<std::string> connected;
    bool stayed = false;
    DialogDriver<CgudMatch> match([&](CgudMatch& dialog) {
        ASSERT_NO_FATAL_FAILURE(PressOkWhenOffered(dialog));
        stayed = dialog.IsModal();
        for (int r = 0; r < CgudMatch::kRows; ++r) {
            const wxWindow* name = dialog.FindWindow(CgudMatch::StoredNameId(r));
            const wxWindow* text = dialog.FindWindow(CgudMatch::ConnectedTextId(r));
            if (name && name->IsShown())
                stored.push_back(name->GetLabel().ToStdString());
            if (text && text->IsShown())
                connected.push_back(text->GetLabel().ToStdString());
        }
        dialog.EndModal(wxID_CANCEL);
    });
    Command(ID_START);
    ASSERT_TRUE(match.m_done);
    EXPECT_EQ(stored, (std::vector<std::string>{"pH", "Voltage"}));
    ASSERT_EQ(connected.size(), 2u);
    EXPECT_NE(connected[0].find("kPa"), std::string::npos) << connected[0];
    EXPECT_EQ(Said(), std::vector<std::string>{"The connected sensors do not match the template.\n"
                                               "Would you like to continue anyway?"});
    EXPECT_TRUE(stayed) << "No keeps the dialog";
    EXPECT_EQ(Run().m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(Run().m_data.m_records, rows);
    EXPECT_FALSE(m_app->GetCurrentDocument()->IsModified());
}

struct NoLoggerStart
{
    const char* name;
    // Of a file recorded in this activity, else (0) of a new document.
    int fileActivity;
    int command;
};

void PrintTo(const NoLoggerStart& start, std::ostream* out)
{
    *out << start.name;
}

class NoLoggerStarts : public FileRun, public testing::WithParamInterface<NoLoggerStart>
{
};

// With no logger, a start says so once and asks nothing of sensors; the
// document stays as it was. A periodic file's Start is not offered, and Set
// up on it shows the set-up, whose Start is not offered either.
TEST_P(NoLoggerStarts, SayOneTrueThingAndLeaveTheDocumentAsItWas)
{
    const NoLoggerStart& c = GetParam();
    const bool onFile = c.fileActivity != 0;
    NewDocument();
    const wxString saved = RecordAndSave("run", onFile ? c.fileActivity : ACTIVITY_PERIODIC);
    SetAnswering(false);
    ::unlink(PortPath(kPort).c_str());
    ASSERT_TRUE(qvtest::PumpUntil([] { return Published().m_info.m_hardware == BOX_TYPE_NONE; }));
    Command(wxID_NEW);
    if (onFile) {
        ASSERT_NE(m_app->m_docManager->CreateDocument(saved, wxDOC_SILENT), nullptr);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_dataSource == DATA_SOURCE_FILE; }));
    } else {
        ASSERT_TRUE(qvtest::PumpUntil([this] { return !Run().m_waitingForFind; }));
    }
    const int state = Run().m_state;
    const int activity = Run().m_activity;
    const int rows = Run().m_data.m_records;
    const int startTime = Run().m_data.m_startTime;
    const int startDate = Run().m_data.m_startDate;
    const bool modified = m_app->GetCurrentDocument()->IsModified();
    m_boxes->m_calls.clear();

    DialogDriver<CgudMatch> match([](CgudMatch& dialog) { dialog.EndModal(wxID_CANCEL); });
    bool startOffered = true;
    DialogDriver<CgudSetupWizard> wizard([&](CgudSetupWizard& w) {
        w.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        const wxWindow* start = w.GetCurrentPage()->FindWindow(ID_SETUP_START);
        startOffered = start && start->IsEnabled();
        w.EndModal(wxID_CANCEL);
    });
    Command(c.command);

    std::vector<std::string> said;
    for (const CzxBoxCall& call : m_boxes->m_calls)
        said.push_back(call.text.ToStdString());
    if (c.command == ID_SETUP) {
        EXPECT_FALSE(Run().CanStart());
        EXPECT_TRUE(said.empty());
        EXPECT_TRUE(wizard.m_done);
        EXPECT_FALSE(startOffered);
    } else {
        EXPECT_EQ(said, std::vector<std::string>{"No logger found"});
    }
    EXPECT_FALSE(match.m_done) << "nothing is asked of sensors";
    EXPECT_EQ(Run().m_state, state);
    EXPECT_EQ(Run().m_activity, activity);
    EXPECT_EQ(Run().m_data.m_records, rows);
    EXPECT_EQ(Run().m_data.m_startTime, startTime);
    EXPECT_EQ(Run().m_data.m_startDate, startDate);
    EXPECT_EQ(m_app->GetCurrentDocument()->IsModified(), modified);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NoLoggerStarts,
    testing::Values(NoLoggerStart{"NewStart", 0, ID_START},
                    NoLoggerStart{"NewAutoLog", 0, ID_MODE_AUTOLOG},
                    NoLoggerStart{"NewSnapshot", 0, ID_MODE_SNAPSHOT},
                    NoLoggerStart{"AutoLogFileStart", ACTIVITY_AUTOLOG, ID_START},
                    NoLoggerStart{"PeriodicFileSetup", ACTIVITY_PERIODIC, ID_SETUP}),
    CaseName<NoLoggerStart>);

INSTANTIATE_TEST_SUITE_P(
    Cases, LoggerReplugged,
    testing::Values(Replug{"SamePortAfterAFailedStart", AFTER_FAILED_START, kPort},
                    Replug{"OtherPortAfterAFailedStart", AFTER_FAILED_START, kPort + 1},
                    Replug{"SamePortMidRun", MID_RUN, kPort},
                    Replug{"OtherPortMidRun", MID_RUN, kPort + 1},
                    Replug{"SamePortOpenedSilent", OPENED_SILENT, kPort},
                    Replug{"OtherPortOpenedSilent", OPENED_SILENT, kPort + 1}),
    CaseName<Replug>);

// The logger's button pressed while "Match sensors" asks, after Start on a
// file whose sensor was swapped, starts nothing more: no second dialog on
// the first, and the one run the user goes on with.
TEST_F(FileRun, TheLoggersButtonWhileTheMatchAsksStartsNothingMore)
{
    NewDocument();
    const wxString saved = RecordAndSave("button");
    Open(saved);
    PlugInput1(kPressure);
    // A second dialog, shown while the first asks, is counted and cancelled.
    class Stacked : public wxTimer
    {
    public:
        void Notify() override
        {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<CgudMatch*>(window);
                if (dialog && dialog != m_first && dialog->IsModal()) {
                    ++m_count;
                    dialog->EndModal(wxID_CANCEL);
                }
            }
        }
        const CgudMatch* m_first = nullptr;
        int m_count = 0;
    } stacked;
    DialogDriver<CgudMatch> match([&](CgudMatch& dialog) {
        stacked.m_first = &dialog;
        stacked.Start(50);
        qvtest::PostCommandAndWait(ID_EVT_BUTTON_CLICK, 0);
        stacked.Stop();
        PressOkWhenOffered(dialog);
    });
    m_boxes->AnswerYes();
    const uint32_t runs = xhwGetBoxes()->GetRequestedRun();
    Command(ID_START);
    ASSERT_TRUE(match.m_done);
    EXPECT_EQ(stacked.m_count, 0);
    EXPECT_EQ(xhwGetBoxes()->GetRequestedRun(), runs + 1) << "one run asked for";
    TakeReadingsAndStop();
    ExpectInput1RecordedAs(kPressure);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FileRunAfterChange,
    testing::Values(Change{"StartSwapped", START_ON_FILE, kPressure, false},
                    Change{"StartSwappedOverlaid", START_ON_FILE, kPressure, true},
                    Change{"StartUnplugged", START_ON_FILE, kUnplugged, false},
                    Change{"StartUnpluggedOverlaid", START_ON_FILE, kUnplugged, true},
                    Change{"SetupSwapped", SETUP_ON_FILE, kPressure, false},
                    Change{"SetupUnplugged", SETUP_ON_FILE, kUnplugged, false},
                    Change{"StartAfterRunSwappedOverlaid", START_AFTER_RUN, kPressure, true}),
    CaseName<Change>);

} // namespace

// Snapshot from the ready window on the serial pH logger: Store on the side
// bar, which shows it at once, and F9 typed while the start waits for the
// logger, F9 and F12 typed while the run waits for its first reading, are
// taken once it comes, in that order: three rows of that reading, then the
// run ends. With the logger gone, a Snapshot's message says that the F9
// typed during its wait was not taken.
TEST_F(FileRun, PressesWhileASnapshotWaitsAreTakenOrToldOf)
{
    NewDocument();
    ASSERT_TRUE(qvtest::Activate(*m_frame));
    CbarActivity& activityBar = *m_frame->m_content->m_boxesPanel->m_activityBar;
    CbarSide& side = *m_frame->m_content->m_sideBar;
    qvtest::CtestCommandCount stores(ID_STORE);
    qvtest::CtestCommandCount stops(ID_STOP);
    m_boxes->m_calls.clear();
    // The run's readings are held back until let go. Shared with the hook:
    // the sampling thread may still be in it after it is taken away.
    const auto held = std::make_shared<std::atomic<bool>>(true);
    xhwGetBoxes()->SetSamplingHook([held] { qvtest::WaitUntil([held] { return !*held; }); });
    {
        // The logger answers the start only once both presses have come.
        m_emu->Hold(true);
        qvtest::CtestWaitTap tap([&] {
            if (stores.m_count == 0) {
                EXPECT_NE(side.FindById(ID_STORE), nullptr) << "Store shows where Start was";
                EXPECT_TRUE(qvtest::ClickTool(side, ID_STORE, 0));
                qvtest::TypeKey(WXK_F9);
                EXPECT_TRUE(qvtest::PumpUntil([&] { return stores.m_count > 1; }));
            }
            m_emu->Hold(false);
        });
        ASSERT_TRUE(qvtest::ClickTool(activityBar, ID_MODE_SNAPSHOT, 0));
        EXPECT_GE(tap.Waits(), 1);
    }
    m_emu->Hold(false);
    ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
    qvtest::TypeKey(WXK_F9);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return stores.m_count > 2; }));
    qvtest::TypeKey(WXK_F12);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return stops.m_count > 0; }));
    EXPECT_EQ(Run().m_state, DOC_STATE_RUNNING);
    EXPECT_EQ(Run().m_data.m_logNext, 0);
    *held = false;
    xhwGetBoxes()->SetSamplingHook(nullptr);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));
    EXPECT_EQ(Run().m_data.m_records, 3);
    ExpectInput1Reads(kRaw);
    EXPECT_TRUE(Said().empty());

    Unplug();
    ASSERT_TRUE(qvtest::PumpUntil([] { return Published().m_info.m_hardware == BOX_TYPE_NONE; }));
    {
        const int before = stores.m_count;
        qvtest::CtestWaitTap tap([&] {
            if (stores.m_count == before) {
                qvtest::TypeKey(WXK_F9);
                EXPECT_TRUE(qvtest::PumpUntil([&] { return stores.m_count > before; }));
            }
        });
        ASSERT_TRUE(qvtest::ClickTool(activityBar, ID_MODE_SNAPSHOT, 0));
        EXPECT_GE(tap.Waits(), 1);
    }
    EXPECT_EQ(Said(), std::vector<std::string>{"No logger found\nPressed while waiting and not taken: Store."});
    EXPECT_EQ(Run().m_data.m_records, 3);
}

// Snapshot on the serial pH logger answering 250 ms late: once "Waiting
// for the logger..." shows, over the side bar, a double click on
// its Store and then a click on its Stop are held for the run as F9 and F12
// are, the double click's second press taking nothing. The run stores its
// first reading once and ends; nothing is said. Real clicks.
TEST_F(FileRun, ClicksOnTheWaitsWindowAreHeldForTheRun)
{
    NewDocument();
    ASSERT_TRUE(qvtest::Activate(*m_frame));
    CbarActivity& activityBar = *m_frame->m_content->m_boxesPanel->m_activityBar;
    CgumWaitPresenter& wait = *m_app->m_waitPresenter;
    qvtest::CtestCommandCount stores(ID_STORE);
    qvtest::CtestCommandCount stops(ID_STOP);
    m_boxes->m_calls.clear();
    {
        m_emu->SetLag(250);
        bool clicked = false;
        qvtest::CtestWaitTap tap([&] {
            wxDialog* window = wait.GetWindow();
            if (clicked || !window || !window->IsActive())
                return;
            clicked = true;
            for (const int id : {ID_STORE, ID_STOP}) {
                wxWindow* button = window->FindWindow(id);
                ASSERT_NE(button, nullptr) << id;
                const wxRect rect = button->GetScreenRect();
                // Store double clicked, hurriedly: one press.
                qvtest::CtestPointer pointer;
                pointer.MoveTo(rect.GetPosition() + rect.GetSize() / 2);
                pointer.Clicks(id == ID_STORE ? 2 : 1, qvtest::CtestPointer::INSIDE, 30);
                EXPECT_TRUE(qvtest::PumpUntil(
                    [&] { return pointer.Arrived() && (id == ID_STORE ? stores : stops).m_count > 0; }));
                qvtest::HandlePending();
            }
            m_emu->SetLag(0);
        });
        ASSERT_TRUE(qvtest::ClickTool(activityBar, ID_MODE_SNAPSHOT, 0));
        EXPECT_GE(tap.Waits(), 1);
        EXPECT_TRUE(clicked) << "the wait showed its window";
    }
    m_emu->SetLag(0);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }))
        << Run().m_state << " " << Run().m_heldPresses.size() << " " << Run().m_data.m_records << " "
        << testing::PrintToString(Said()) << stores.m_count << stops.m_count;
    EXPECT_EQ(Run().m_data.m_records, 1);
    ExpectInput1Reads(kRaw);
    EXPECT_TRUE(Said().empty());
}
