// Timing runs in the running program with a three-gate serial logger on a
// pseudo-terminal, driven with known gate times: what the table and the
// digits show of the results, and what a saved file gives back once opened.
#include "app/gumDocManager.h"
#include "app/gumWin.h"
#include "common/gumIds.h"
#include "core/document/testLoggers.h"
#include "docview/gumFileDialogs.h"
#include "emulators/emuSerialPty.h"
#include "gui/views/testImageDC.h"
#include "support/appTest.h"
#include "support/testEnvironment.h"
#include "views/guvDigitsPanel.h"
#include "views/guvDigitsView.h"
#include "views/guvDigitsWin.h"
#include "views/guvTablePanel.h"
#include "views/guvTableView.h"
#include "views/guvTableWin.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/filename.h>

namespace {

// The first port the automatic search tries.
constexpr int kPort = 1;
// Box type 8 counts its gate times in ticks of 32 microseconds.
constexpr double kTicksPerSecond = 1000000.0 / 32.0;
constexpr float kBarWidth = 2.5f; // centimetres

// The logger's timing records: each tells the ticks since the one before
// (an even number, at most 8190) and the gates' state after them.
class CgateRecords
{
public:
    // The gates change to state, ticks after their last change.
    CgateRecords& Change(int state, int ticks)
    {
        for (; ticks > kLongest; ticks -= kLongest)
            Put(m_state, kLongest);
        Put(state, ticks);
        m_state = state;
        return *this;
    }

    // The gate of an input blocked for ticks, a while after the last change.
    CgateRecords& Pass(int input, int ticks) { return Change(1 << input, 1000).Change(0, ticks); }

    std::vector<uint8_t> m_bytes;

private:
    static constexpr int kLongest = 8190;

    void Put(int state, int ticks)
    {
        m_bytes.push_back(uint8_t(((ticks % 32) / 2) << 4 | state));
        m_bytes.push_back(uint8_t(ticks / 32));
    }

    int m_state = 0;
};

float Speed(int ticks)
{
    return float(double(kBarWidth) / (ticks / kTicksPerSecond) / 100.0);
}

class TimingApp : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_emu.IsOpen());
        m_emu.With([](CemuSerialLogger& l) {
            qvtest::SerialIdentity(l);
            l.Identity().version = "1.05"; // the system carried: no update offered
            l.Memory()[0xA6] = 26; // a year the clock check accepts
            for (int i = 0; i < 3; ++i) {
                l.Identity().sensorCode[i] = 2;
                l.Identity().sensorType[i] = 2;
            }
            l.Config().timingMask = 7;
        });
        m_dir = qvtest::MakeTempDir("timing");
        ASSERT_EQ(::symlink(m_emu.SlavePath().c_str(), (m_dir + "/tty" + std::to_string(kPort)).c_str()), 0);
        ::setenv("QUORVANTI_SERIAL_PREFIX", (m_dir + "/tty").c_str(), 1);
        CappTest::SetUp();
        gumSetSaveFileHook([this](const wxString&, const wxString&, const wxString&) { return m_choice; });
        m_app->m_options.SetUserLevel(4);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_boxInfo.m_boxTimingIdentify == 7; }));
        ASSERT_EQ(Run().m_boxInfo.m_info.m_hardware, BOX_TYPE_ZEMBROW);
    }

    void TearDown() override
    {
        gumSetSaveFileHook(nullptr);
        CappTest::TearDown();
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    }

    CdocDoc& Run() { return m_app->GetCurrentDocument()->m_doc; }

    // A speed run over one bar as the set-up wizard's Start gives it, until
    // the results of the passes are stored; then Stop.
    void SpeedRun(int sensors, bool manual, const CgateRecords& gates, int rows)
    {
        m_emu.With([&](CemuSerialLogger& l) { l.Config().timingRecords = gates.m_bytes; });
        CdocDoc& doc = Run();
        CxhwSetup& setup = doc.m_setup;
        setup.SetLogType(doc, SETUP_LOG_TIMING);
        setup.SetMeasurement(doc, MEASUREMENT_SPEED);
        setup.SetManualCalculation(doc, manual);
        setup.SetBars(doc, 1);
        setup.m_barWidth = kBarWidth;
        setup.SetTimingSensor(doc, sensors);
        ASSERT_EQ(setup.m_timingSensor, sensors);
        ASSERT_EQ(doc.ApplySetup(), DOC_RESULT_DONE);
        ASSERT_EQ(doc.m_state, DOC_STATE_RUNNING);
        // An overlaid run starts again from the first row with the rows of
        // the earlier one still there: its own rows are those it has stored.
        // Whatever more might come in is given the time to.
        ASSERT_TRUE(qvtest::PumpUntil([&] { return doc.m_data.m_logNext >= rows; }));
        ASSERT_TRUE(qvtest::WaitForTicks(*m_app->GetCurrentDocument(), 5));
        Command(ID_STOP);
        ASSERT_EQ(doc.m_state, DOC_STATE_STOPPED);
    }

    // Saved with Save As and opened again from the file: after New, so that
    // the file is read, not the document that saved it shown again.
    void SaveAndOpen(const std::string& name)
    {
        m_choice = m_dir + "/" + name;
        Command(wxID_SAVEAS);
        const wxString path = m_choice + ".qvd";
        ASSERT_TRUE(wxFileName::FileExists(path));
        Command(wxID_NEW);
        ASSERT_NE(m_app->m_docManager->CreateDocument(path, wxDOC_SILENT), nullptr);
        ASSERT_EQ(Run().m_data.m_dataSource, DATA_SOURCE_FILE);
        ASSERT_EQ(Run().m_state, DOC_STATE_STOPPED);
        qvtest::HandlePending();
    }

    CguvTableWin* Grid() { return m_frame->m_content->m_tablePanel->m_window; }

    // Every cell of the table as it shows it, row by row, the titles first.
    std::vector<std::vector<std::string>> TableTexts()
    {
        CguvTableWin* grid = Grid();
        wxGridTableBase* table = grid->GetTable();
        std::vector<std::vector<std::string>> texts;
        std::vector<std::string> titles;
        for (int col = 0; col < table->GetNumberCols(); ++col)
            titles.push_back(table->GetColLabelValue(col).utf8_string());
        texts.push_back(titles);
        for (int row = 0; row < table->GetNumberRows(); ++row) {
            std::vector<std::string> cells;
            for (int col = 0; col < table->GetNumberCols(); ++col)
                cells.push_back(grid->GetCellValue(row, col).utf8_string());
            texts.push_back(cells);
        }
        return texts;
    }

    // The column of a channel in the table, -1 when it has none.
    int ColumnOf(const CdocField* field)
    {
        CguvTableView* view = Grid()->m_view;
        if (!view || !field)
            return -1;
        view->m_table.RefreshColumns();
        for (int col = 0; col < view->m_table.m_count; ++col)
            if (view->m_table.GetColumnField(col) == field)
                return col;
        return -1;
    }

    // The digits view as it draws the document now.
    wxImage Digits()
    {
        auto* view = dynamic_cast<CguvDigitsView*>(m_frame->m_content->m_digitsPanel->m_window->m_view);
        wxImage image = qvtest::MakeWhiteImage(900, 500);
        if (!view) {
            ADD_FAILURE() << "no digits";
            return image;
        }
        qvtest::CtestPixels::On(image, [&](wxDC& dc) { view->m_renderer.Draw(dc, wxRect(0, 0, 900, 500)); });
        return image;
    }

    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_scope{m_noUsb};
    CemuSerialPty m_emu;
    std::string m_dir;
    wxString m_choice;
};

bool SameImage(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * size_t(a.GetHeight()) * 3, b.GetData());
}

} // namespace

// Gate A's passes give speeds of 5 places, the largest of them the top of
// each channel's range. A run with manual calculation, then two overlaid
// runs: the raw times, the results and the kept copies of both. Opened
// again, the file's table and digits show what the runs showed, and no
// reading as over range.
TEST_F(TimingApp, AnOpenedRunShowsWhatTheRunShowed)
{
    const int blocked[] = {3124, 1562, 600, 40000, 1062};
    CgateRecords gates;
    gates.Change(0, 100);
    for (int ticks : blocked)
        gates.Pass(0, ticks);
    const int rows = int(std::size(blocked));
    ASSERT_NO_FATAL_FAILURE(SpeedRun(TIMING_SENSOR_ANY, true, gates, rows));
    Run().m_overlay = true;
    ASSERT_NO_FATAL_FAILURE(SpeedRun(TIMING_SENSOR_ANY, false, gates, rows));
    ASSERT_NO_FATAL_FAILURE(SpeedRun(TIMING_SENSOR_ANY, false, gates, rows));
    ASSERT_EQ(Run().m_data.m_records, rows);
    Run().m_viewTable = true;
    Run().m_viewDigits = true;
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Grid() && Grid()->IsShownOnScreen(); }));

    CdocFieldKey key;
    ASSERT_TRUE(Run().m_data.m_fields.FindSensor(key, 0));
    const int col = ColumnOf(key.m_field);
    ASSERT_GE(col, 0);
    EXPECT_EQ(Grid()->GetCellValue(0, col), "0.25008");
    EXPECT_EQ(Grid()->GetCellValue(2, col), wxString::Format("%.5f", Speed(600)));
    EXPECT_EQ(key.m_field->m_cal.m_max, Speed(600));
    const std::vector<std::vector<std::string>> before = TableTexts();
    const wxImage digits = Digits();

    ASSERT_NO_FATAL_FAILURE(SaveAndOpen("speeds"));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Grid() && Grid()->IsShownOnScreen(); }));
    const std::vector<std::vector<std::string>> after = TableTexts();
    EXPECT_EQ(after, before);
    int results = 0;
    for (size_t row = 1; row < after.size(); ++row)
        for (const std::string& cell : after[row]) {
            EXPECT_TRUE(cell.empty() || (cell[0] != '>' && cell[0] != '<')) << cell;
            results += cell == "0.25008" ? 1 : 0;
        }
    EXPECT_EQ(results, 2); // the live results and their copy
    EXPECT_TRUE(SameImage(Digits(), digits));
    EXPECT_TRUE(m_boxes->m_calls.empty());
}

// Three gates found, the card passes only the first two, again and again:
// each pass's results make a row, and the third gate's cells stay empty.
TEST_F(TimingApp, AtEachSensorAGateThatNeverReportsHoldsBackNoRow)
{
    const int first[] = {3124, 1562, 600, 2000};
    const int second[] = {3000, 1500, 640, 1980};
    const int passes = int(std::size(first));
    CgateRecords gates;
    gates.Change(0, 100);
    for (int p = 0; p < passes; ++p)
        gates.Pass(0, first[p]).Pass(1, second[p]);
    ASSERT_NO_FATAL_FAILURE(SpeedRun(TIMING_SENSOR_EACH, false, gates, passes));
    Run().m_viewTable = true;
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Grid() && Grid()->IsShownOnScreen(); }));

    auto expectRows = [&](const char* when) {
        SCOPED_TRACE(when);
        CdocData& data = Run().m_data;
        ASSERT_EQ(data.m_records, passes);
        CdocFieldKey keys[3];
        int cols[3] = {};
        for (int input = 0; input < 3; ++input) {
            ASSERT_TRUE(data.m_fields.FindSensor(keys[input], input)) << input;
            cols[input] = ColumnOf(keys[input].m_field);
            ASSERT_GE(cols[input], 0) << input;
        }
        // A file holds each result with a decimal more than it shows.
        for (int p = 0; p < passes; ++p) {
            EXPECT_NEAR(keys[0].m_field->m_samples[p], Speed(first[p]), 1e-6) << p;
            EXPECT_NEAR(keys[1].m_field->m_samples[p], Speed(second[p]), 1e-6) << p;
            EXPECT_EQ(keys[2].m_field->m_samples[p], DOC_NO_VALUE) << p;
            EXPECT_EQ(Grid()->GetCellValue(p, cols[0]), wxString::Format("%.5f", Speed(first[p]))) << p;
            EXPECT_EQ(Grid()->GetCellValue(p, cols[1]), wxString::Format("%.5f", Speed(second[p]))) << p;
            EXPECT_EQ(Grid()->GetCellValue(p, cols[2]), "") << p;
        }
    };
    expectRows("after the run");
    ASSERT_NO_FATAL_FAILURE(SaveAndOpen("each"));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Grid() && Grid()->IsShownOnScreen(); }));
    expectRows("opened from the file");
    EXPECT_TRUE(m_boxes->m_calls.empty());
}

// Four results at each sensor, saved and opened. With Overlay off, a Start
// stopped before any gate is passed keeps the file's results: the table
// shows them, the document is not marked modified, and a save writes them.
TEST_F(TimingApp, AStartStoppedBeforeAGateIsPassedKeepsTheOpenedResults)
{
    const int passes = 4;
    CgateRecords gates;
    gates.Change(0, 100);
    for (int p = 0; p < passes; ++p)
        gates.Pass(0, 3000 + 100 * p).Pass(1, 1500 + 100 * p);
    ASSERT_NO_FATAL_FAILURE(SpeedRun(TIMING_SENSOR_EACH, false, gates, passes));
    Run().m_viewTable = true;
    ASSERT_NO_FATAL_FAILURE(SaveAndOpen("each"));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Grid() && Grid()->IsShownOnScreen(); }));
    ASSERT_EQ(Run().m_data.m_records, passes);
    const std::vector<std::vector<std::string>> opened = TableTexts();
    const std::string file = qvtest::ReadFile(m_choice.ToStdString() + ".qvd");
    const std::string rows = file.substr(file.find("\r\n", file.rfind("%%")) + 2);

    m_emu.With([](CemuSerialLogger& l) { l.Config().timingRecords.clear(); });
    Run().m_overlay = false;
    Command(ID_START);
    ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
    ASSERT_TRUE(qvtest::WaitForTicks(*m_app->GetCurrentDocument(), 5));
    Command(ID_STOP);
    ASSERT_EQ(Run().m_state, DOC_STATE_STOPPED);
    EXPECT_FALSE(m_app->GetCurrentDocument()->IsModified());
    EXPECT_EQ(TableTexts(), opened);
    m_choice = m_dir + "/stopped";
    Command(wxID_SAVEAS);
    const std::string written = qvtest::ReadFile(m_choice.ToStdString() + ".qvd");
    EXPECT_EQ(written.substr(written.find("\r\n", written.rfind("%%")) + 2), rows);
    EXPECT_TRUE(m_boxes->m_calls.empty());
}
