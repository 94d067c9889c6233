// Each reading's time in school-lab runs, against the time worked out
// exactly here: the time column's texts at the places it shows, the table's
// time of day, and both again after the file is saved and opened; a second
// save writes every byte as the first.
#include "common/gumResCore.h"
#include "core/data/dataTestSupport.h"
#include "core/files/docFileMemory.h"
#include "support/testBoxRun.h"
#include "support/testRunDoc.h"

#include <cmath>
#include <gtest/gtest.h>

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

    void Import(const TimesCase& c)
    {
        std::string file = "%%Identifier,SID\r\n%%DataSize," + std::to_string(c.rows) +
                           ",1\r\n%%FieldName,1,Pressure\r\n%%FieldUnits,1,kPa\r\n%%StartTime,221000\r\n"
                           "%%StartDate,20240305\r\n%%Interval," + wxString::Format("%.10g", c.interval).ToStdString() +
                           "\r\n";
        for (int r = 0; r < c.rows; ++r)
            file += std::to_string(101300 + r % 7) + ".000\r\n";
        ASSERT_TRUE(qvtest::ReadDocBytes(m_doc, file));
    }

    CdocField* Time() { return Channel(CONTENT_ELAPSED_TIME); }
};

// The time of day of the reading that many seconds after the start, as the
// table shows it.
wxString TimeOfDay(const CdocData& data, double seconds)
{
    const wxDateTime moment = data.m_startMoment + wxTimeSpan::Seconds(wxLongLong(int64_t(std::floor(seconds))));
    const int date = moment.GetYear() * 10000 + (int(moment.GetMonth()) + 1) * 100 + moment.GetDay();
    const int time = moment.GetHour() * 10000 + moment.GetMinute() * 100 + moment.GetSecond();
    return docFormatDateWithDay(date) + " " + docFormatTime(time);
}

// The rows of a saved file: its lines after the last header line.
std::string Rows(const std::string& file)
{
    const size_t header = file.rfind("\n%%");
    return header == std::string::npos ? file : file.substr(file.find('\n', header + 1));
}

} // namespace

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
