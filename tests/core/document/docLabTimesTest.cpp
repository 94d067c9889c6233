// Each reading's time in school-lab runs, against the time worked out
// exactly here: the time column's texts at the places it shows, the table's
// time of day, and both again after the file is saved and opened; a second
// save writes every byte as the first.
#include "common/gumResCore.h"
#include "core/data/dataTestSupport.h"
#include "core/files/docFileMemory.h"
#include "support/testBoxRun.h"
#include "support/testRunDoc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum
{
    PERIODIC_RUN,
    AUTOLOG_RUN,
    IMPORT_WITHOUT_TIMES,
};

struct TimesCase
{
    const char* what;
    int source;
    // Periodic: the set-up's period and readings. Import: the file's interval
    // and rows. AutoLog: the interval it has halved down to and the rows it
    // holds then.
    double interval;
    int rows;
    int unitEntry; // the time unit's string-table entry
    int places;
};

void PrintTo(const TimesCase& c, std::ostream* os)
{
    *os << c.what;
}

// Seconds in one unit of the time column.
double UnitSeconds(int unitEntry)
{
    switch (unitEntry) {
    case 1241: return 0.001;
    case 1357: return 60.0;
    case 1354: return 3600.0;
    default: return 1.0;
    }
}

// A file of pressures without a time column, which opens with one made from
// its interval.
void ImportWithoutTimes(CdocDoc& doc, double interval, int rows)
{
    std::string file = "%%Identifier,SID\r\n%%DataSize," + std::to_string(rows) +
                       ",1\r\n%%FieldName,1,Pressure\r\n%%FieldUnits,1,kPa\r\n%%StartTime,221000\r\n"
                       "%%StartDate,20240305\r\n%%Interval," + wxString::Format("%.10g", interval).ToStdString() +
                       "\r\n";
    for (int r = 0; r < rows; ++r)
        file += std::to_string(101300 + r % 7) + ".000\r\n";
    ASSERT_TRUE(qvtest::ReadDocBytes(doc, file));
}

class LabTimes : public qvtest::CtestRunDoc, public testing::WithParamInterface<TimesCase>
{
protected:
    LabTimes() { OpenNew({qvtest::MakeSensor(9, 7, 70000.0f)}); }

    // Readings of the simulated logger's first input, as the box thread puts them.
    void Queue(int n)
    {
        qvtest::BeginBoxRun(m_boxes);
        for (int i = 0; i < n; ++i) {
            const int raw[6] = {i % 1000, 0x20000, 0x20000, 0x20000, 0x20000, 0x20000};
            m_boxes.m_box.PutSamples(raw, 6);
        }
    }

    void RunPeriodic(const TimesCase& c)
    {
        m_doc.SetActivity(ACTIVITY_PERIODIC);
        m_doc.m_setup.m_setup = SETUP_LOG_PERIODIC_ADVANCED;
        m_doc.m_setup.m_readings = c.rows;
        m_doc.m_setup.m_period = c.interval;
        ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
        const int skip = m_doc.m_data.m_logSkip;
        while (m_doc.m_state == DOC_STATE_RUNNING) {
            Queue(1000 * skip);
            m_doc.TickPeriodic();
        }
        ASSERT_EQ(m_doc.m_data.m_records, c.rows);
    }

    // AutoLog halves its full store and goes on; the readings come until it
    // holds the rows at the interval.
    void RunAutoLog(const TimesCase& c)
    {
        ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
        const CdocData& data = m_doc.m_data;
        while (data.m_interval < c.interval * 0.999 || data.m_records < c.rows) {
            ASSERT_LT(data.m_interval, c.interval * 1.001);
            Queue(int(data.m_logSkip));
            m_doc.TickAutoLog();
        }
        m_doc.Stop();
        ASSERT_EQ(data.m_records, c.rows);
    }

    void Import(const TimesCase& c) { ImportWithoutTimes(m_doc, c.interval, c.rows); }

    CdocField* Time() { return Channel(CONTENT_ELAPSED_TIME); }
};

// The time of day of the reading that many seconds after the start, as the
// table shows it.
wxString TimeOfDay(const CdocData& data, double seconds)
{
    const wxDateTime moment = data.m_startMoment + wxTimeSpan::Seconds(wxLongLong(int64_t(std::floor(seconds))));
    const int date = moment.GetYear() * 10000 + (int(moment.GetMonth()) + 1) * 100 + moment.GetDay();
    return docFormatDateWithDay(date) + " " + moment.Format("%H:%M:%S");
}

// The rows of a saved file: its lines after the last header line.
std::string Rows(const std::string& file)
{
    const size_t header = file.rfind("\n%%");
    return header == std::string::npos ? file : file.substr(file.find('\n', header + 1));
}

TEST_P(LabTimes, EveryReadingsTimeAsItWasTaken)
{
    const TimesCase& c = GetParam();
    SCOPED_TRACE(c.what);
    if (c.source == PERIODIC_RUN)
        RunPeriodic(c);
    else if (c.source == AUTOLOG_RUN)
        RunAutoLog(c);
    else
        Import(c);
    if (HasFatalFailure())
        return;
    // Runs begin at a fixed moment, not the clock's, and the longer ones
    // go on past midnight.
    if (c.source != IMPORT_WITHOUT_TIMES)
        m_doc.m_data.SetStartDateTime(20240305, 233000);
    m_doc.m_viewTimeAndDate = true;
    const CdocData& data = m_doc.m_data;
    const CdocField* time = Time();
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->m_unit, gumGetString(c.unitEntry));
    EXPECT_EQ(time->m_places, c.places);
    ASSERT_TRUE(data.m_startMoment.IsValid());

    const std::string saved = qvtest::WriteDocBytes(m_doc);
    CdocDoc opened;
    ASSERT_TRUE(qvtest::ReadDocBytes(opened, saved));
    opened.m_viewTimeAndDate = true;
    CdocFieldKey key;
    ASSERT_TRUE(opened.m_data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME));
    const CdocField& reopened = *key.m_field;
    EXPECT_EQ(reopened.m_places, c.places);

    int wrongTimes = 0, sameAsBefore = 0, wrongClock = 0, changedBySave = 0;
    wxString before;
    for (int r = 0; r < c.rows; ++r) {
        // The exact time: r intervals of whole decimal seconds.
        const long double seconds = (long double)r * (long double)c.interval;
        const wxString exact = wxString::Format("%.*Lf", c.places, seconds / (long double)UnitSeconds(c.unitEntry));
        const wxString shown = time->GetDisplayText(-1, time->m_samples[r]);
        wrongTimes += shown != exact;
        sameAsBefore += r > 0 && shown == before;
        before = shown;
        wxString clock, clockOpened;
        m_doc.GetSampleTimeAndDate(clock, r);
        opened.GetSampleTimeAndDate(clockOpened, r);
        const wxString exactClock = TimeOfDay(data, double(seconds));
        wrongClock += clock != exactClock || clockOpened != exactClock;
        changedBySave += reopened.m_samples[r] != time->m_samples[r];
        if (wrongTimes + wrongClock + changedBySave == 1 && (shown != exact || clock != exactClock))
            ADD_FAILURE() << "row " << r << ": " << shown << " for " << exact << ", " << clock << " for "
                          << exactClock;
    }
    EXPECT_EQ(wrongTimes, 0);
    EXPECT_EQ(sameAsBefore, 0);
    EXPECT_EQ(wrongClock, 0);
    EXPECT_EQ(changedBySave, 0);
    // Opened and saved again, every cell is written as it was.
    const std::string again = qvtest::WriteDocBytes(opened);
    EXPECT_TRUE(Rows(again) == Rows(saved));
}

INSTANTIATE_TEST_SUITE_P(
    Lab, LabTimes,
    testing::Values(TimesCase{"1 s run of 1201 readings, in minutes", PERIODIC_RUN, 1.0, 1201, 1357, 2},
                    TimesCase{"cooling curve, 1 s x 3601, in minutes", PERIODIC_RUN, 1.0, 3601, 1357, 2},
                    TimesCase{"0.01 s run of 20001 readings, in seconds", PERIODIC_RUN, 0.01, 20001, 1249, 2},
                    TimesCase{"1 ms import without a time column, in seconds", IMPORT_WITHOUT_TIMES, 0.001, 20001, 1249, 3},
                    TimesCase{"0.1 s import without a time column, in minutes", IMPORT_WITHOUT_TIMES, 0.1, 20001, 1357, 3},
                    TimesCase{"25 us import without a time column, in ms", IMPORT_WITHOUT_TIMES, 0.000025, 201, 1241, 3},
                    TimesCase{"AutoLog halved to 1.6 s, in minutes", AUTOLOG_RUN, 1.6, 625, 1357, 2},
                    TimesCase{"AutoLog after 15 h, in hours", AUTOLOG_RUN, 102.4, 538, 1354, 2}),
    [](const testing::TestParamInfo<TimesCase>& info) { return std::to_string(info.index); });

class LabTimeColumn : public qvtest::CtestRunDoc
{
protected:
    LabTimeColumn() { OpenNew({qvtest::MakeSensor(9, 7, 70000.0f)}); }
};

// A conversion of the time column as the Unit Conversions dialog gives it:
// the database's units and the exact factor its line stands for.
struct TimeConversion
{
    const char* units;
    double factor;
    double unitSeconds; // seconds in one of the new units
    int places;         // the places the column then shows
};

struct ConvertedCase
{
    const char* what;
    double interval; // the file's interval, from which its time column is made
    int rows;
    double unitSeconds; // the made column's unit
    // Conversions one after another; the last brings the column back to its
    // made unit.
    std::vector<TimeConversion> steps;
};

void PrintTo(const ConvertedCase& c, std::ostream* os)
{
    *os << c.what;
}

// The cells of the named column in a saved file's rows.
std::vector<std::string> ColumnCells(const std::string& file, const wxString& name)
{
    int column = -1;
    for (int n = 1; column < 0 && n <= DOC_MAX_FIELDS; ++n)
        if (file.find("%%FieldName," + std::to_string(n) + "," + name.ToStdString() + "\r\n") != std::string::npos)
            column = n - 1;
    std::vector<std::string> cells;
    std::istringstream rows(Rows(file));
    std::string line;
    while (std::getline(rows, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::istringstream row(line);
        std::string cell;
        for (int i = 0; i <= column; ++i)
            std::getline(row, cell, ',');
        cells.push_back(column >= 0 ? cell : std::string());
    }
    return cells;
}

class ConvertedTimes : public LabTimeColumn, public testing::WithParamInterface<ConvertedCase>
{
protected:
    CdocField* Time(CdocDoc& doc)
    {
        CdocFieldKey key;
        return doc.m_data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME) ? key.m_field : nullptr;
    }

    // Every row's time at the places shown, its float and its saved cell
    // against the exact time in the column's unit; the file reopened shows
    // the same.
    void Check(const ConvertedCase& c, double unitSeconds, int places)
    {
        const CdocField* time = Time(m_doc);
        ASSERT_NE(time, nullptr);
        EXPECT_EQ(time->m_places, places);
        const std::string saved = qvtest::WriteDocBytes(m_doc);
        const std::vector<std::string> cells = ColumnCells(saved, time->m_name);
        ASSERT_EQ(cells.size(), size_t(c.rows));
        CdocDoc opened;
        ASSERT_TRUE(qvtest::ReadDocBytes(opened, saved));
        const CdocField* reopened = Time(opened);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->m_places, places);
        EXPECT_EQ(reopened->m_unit, time->m_unit);
        int wrong = 0, sameAsBefore = 0;
        wxString before;
        for (int r = 0; r < c.rows; ++r) {
            const long double exact = (long double)r * (long double)c.interval / (long double)unitSeconds;
            wxString expected = wxString::Format("%.*Lf", places, exact);
            const wxString shown = time->GetDisplayText(-1, time->m_samples[r]);
            // A time half way between two shown values (25 us at 5 places
            // of a second) shows as either.
            const long double units = exact * powl(10.0L, places);
            if (fabsl(units - floorl(units) - 0.5L) < 1e-6L && shown != expected)
                expected = wxString::Format("%.*Lf", places, floorl(units) / powl(10.0L, places));
            const float cell = std::strtof(cells[size_t(r)].c_str(), nullptr);
            const bool right = shown == expected && time->m_samples[r] == float(exact) && cell == float(exact) &&
                               reopened->m_samples[r] == float(exact);
            if (!right && ++wrong == 1)
                ADD_FAILURE() << "row " << r << ": shown " << shown << " for " << expected << ", saved "
                              << cells[size_t(r)] << ", reopened "
                              << reopened->GetDisplayText(-1, reopened->m_samples[r]);
            sameAsBefore += r > 0 && shown == before;
            before = shown;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(sameAsBefore, 0);
    }
};

// A run's own time converted to other units through the command the Unit
// Conversions dialog gives its choice to, and back.
TEST_P(ConvertedTimes, EachConversionKeepsEveryReadingsExactTime)
{
    const ConvertedCase& c = GetParam();
    ImportWithoutTimes(m_doc, c.interval, c.rows);
    if (HasFatalFailure())
        return;
    CdocField* time = Time(m_doc);
    ASSERT_NE(time, nullptr);
    const std::vector<float> made(time->m_samples, time->m_samples + c.rows);
    const int madePlaces = time->m_places;
    for (const TimeConversion& step : c.steps) {
        SCOPED_TRACE(step.units);
        ASSERT_TRUE(m_doc.m_data.ConvertField(CdocFieldKey(time->m_key, -1, time), time->m_name, step.units,
                                              step.factor, 0.0));
        EXPECT_EQ(time->m_unit, step.units);
        Check(c, step.unitSeconds, step.places);
    }
    // Back in the unit it was made in, every time is as it was.
    EXPECT_EQ(time->m_places, madePlaces);
    EXPECT_TRUE(std::equal(made.begin(), made.end(), time->m_samples));
}

INSTANTIATE_TEST_SUITE_P(
    Lab, ConvertedTimes,
    testing::Values(
        ConvertedCase{"25 us in ms, to s, ms, us and back",
                      0.000025,
                      201,
                      0.001,
                      {{"s", 0.001, 1.0, 5}, {"ms", 1000.0, 0.001, 3}, {"us", 1000.0, 0.000001, 0},
                       {"ms", 0.001, 0.001, 3}}},
        ConvertedCase{"1 ms in s, to ms and back",
                      0.001,
                      20001,
                      1.0,
                      {{"ms", 1000.0, 0.001, 0}, {"s", 0.001, 1.0, 3}}},
        ConvertedCase{"0.1 s in s, to min, h, min and back",
                      0.1,
                      1001,
                      1.0,
                      {{"min", 1.0 / 60, 60.0, 3}, {"h", 1.0 / 60, 3600.0, 5}, {"min", 60.0, 60.0, 3},
                       {"s", 60.0, 1.0, 2}}},
        ConvertedCase{"1 s in min, to s and back",
                      1.0,
                      1201,
                      60.0,
                      {{"s", 60.0, 1.0, 2}, {"min", 1.0 / 60, 60.0, 2}}}),
    [](const testing::TestParamInfo<ConvertedCase>& info) { return std::to_string(info.index); });

// A time column read from a file that is not the run's own clock, though the
// file gives an interval, has each of its values converted.
TEST_F(LabTimeColumn, AnIrregularTimeColumnHasEachValueConverted)
{
    const double times[] = {0.0, 0.13, 0.29, 0.4, 0.52};
    std::string file = "%%Identifier,SID\r\n%%DataSize,5,2\r\n%%FieldName,1,Time\r\n%%FieldUnits,1,s\r\n"
                       "%%FieldName,2,Pressure\r\n%%FieldUnits,2,kPa\r\n%%StartTime,093000\r\n"
                       "%%StartDate,20240305\r\n%%Interval,0.10000\r\n";
    for (const double t : times)
        file += wxString::Format("%.2f,101.3\r\n", t).ToStdString();
    ASSERT_TRUE(qvtest::ReadDocBytes(m_doc, file));
    CdocField* time = Channel(CONTENT_ELAPSED_TIME);
    ASSERT_NE(time, nullptr);
    ASSERT_EQ(time->m_places, 2);
    ASSERT_TRUE(m_doc.m_data.ConvertField(CdocFieldKey(time->m_key, -1, time), time->m_name, "ms", 1000.0f, 0.0f));
    EXPECT_EQ(time->m_places, 0);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(time->m_samples[r], float(std::lround(times[r] * 1000.0))) << "row " << r;
}

} // namespace
