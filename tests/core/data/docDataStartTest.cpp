// The start time and date of the stored data and their texts.
#include "core/data/dataTestSupport.h"
#include "support/testEnvironment.h"

#include <gtest/gtest.h>

using qvtest::DataTest;

namespace {

class StartTexts : public DataTest
{
protected:
    void Start(int date, int time)
    {
        // The two packed numbers are set directly, so UpdateStartDateTime has to follow to bring
        // the start moment into step with them.
        Data().m_startDate = date;
        Data().m_startTime = time;
        Data().UpdateStartDateTime();
    }
};

TEST_F(StartTexts, TimeAndDateTexts)
{
    // Times are packed as hhmmss in an integer, so 09:30:05 is 93005 without its leading zero. A
    // packed 0 counts as no time and gives an empty text, not midnight.
    EXPECT_EQ(docFormatTime(93005), "09:30:05");
    EXPECT_EQ(docFormatTime(235959), "23:59:59");
    EXPECT_EQ(docFormatTime(0), "");
    const struct
    {
        int date;
        const char* text;
        const char* withDay;
    } cases[] = {
        {20090305, "Mar  5, 2009", "Mar  5, 2009, Thu"}, // a day below 10 takes two places
        {20241231, "Dec 31, 2024", "Dec 31, 2024, Tue"},
        {20091305, "Jan  5, 2009", "Jan  5, 2009"}, // month 13: the first name, no valid date
        {20090005, "  5, 2009", "  5, 2009"},      // month 0: no name
        {20090230, "Feb 30, 2009", "Feb 30, 2009"},
        {0, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(docFormatDate(c.date), c.text) << c.date;
        EXPECT_EQ(docFormatDateWithDay(c.date), c.withDay) << c.date;
    }
}

// The date reads in the program's own words in every locale: the weekday's
// name as well as the month's.
TEST_F(StartTexts, OneLanguageInEveryLocale)
{
    for (const char* name : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(name);
        qvtest::ScopedLocale locale(name);
        ASSERT_TRUE(locale.Ok()) << "the test command installs de_DE.UTF-8";
        const struct
        {
            int date;
            const char* withDay;
        } week[] = {
            {20261213, "Dec 13, 2026, Sun"}, {20261214, "Dec 14, 2026, Mon"}, {20261215, "Dec 15, 2026, Tue"},
            {20261216, "Dec 16, 2026, Wed"}, {20261217, "Dec 17, 2026, Thu"}, {20261218, "Dec 18, 2026, Fri"},
            {20261219, "Dec 19, 2026, Sat"},
        };
        for (const auto& day : week)
            EXPECT_EQ(docFormatDateWithDay(day.date), day.withDay) << day.date;
        Start(20261213, 200548);
        EXPECT_EQ(Data().GetStartText(), "Dec 13, 2026, Sun 20:05:48");
        wxString time, date;
        // 14400 seconds are four hours, which carry 20:05:48 past midnight: both the clock and the
        // weekday have to move on.
        Data().GetSampleTimeTexts(14400.0f, time, date);
        EXPECT_EQ(date + " " + time, "Dec 14, 2026, Mon 00:05:48");
    }
}

// Dates read as text: two-digit years 00 to 80 are this century's, the rest
// of the short forms the last one's.
TEST_F(StartTexts, StartDateAndTimeFromText)
{
    // Short dates get a century added: up to 800000 it is 20000000, above that 19000000, so 800000
    // becomes 20800000 and 800001 becomes 19800001. A plain 0 stays 0, and text that is not a
    // whole number, or is too large a one, gives 0.
    const struct
    {
        const char* text;
        int date;
    } cases[] = {
        {"990102", 19990102}, {"050102", 20050102}, {"19990102", 19990102}, {"800000", 20800000},
        {"800001", 19800001}, {"1", 20000001},       {"0", 0},              {"9.9", 0},
        {"today", 0},         {"99999999999", 0},
    };
    for (const auto& c : cases) {
        // A planted value shows that unreadable text clears the date to 0 and does not leave the
        // old one.
        Data().m_startDate = 12345;
        Data().SetStartDateText(c.text);
        EXPECT_EQ(Data().m_startDate, c.date) << c.text;
    }
    Data().SetStartTimeText("093005");
    EXPECT_EQ(Data().m_startTime, 93005);
    Data().SetStartTimeText("half past nine");
    EXPECT_EQ(Data().m_startTime, 0);
}

// A logger's start before 2006 is a clock that was never set: the start
// stays as it was.
TEST_F(StartTexts, StartFromALogger)
{
    Start(20240305, 93000);
    const wxDateTime before = Data().m_startMoment;
    Data().SetStartDateTime(20051231, 120000);
    EXPECT_EQ(Data().m_startDate, 20240305);
    EXPECT_EQ(Data().m_startTime, 93000);
    EXPECT_EQ(Data().m_startMoment, before);

    Data().SetStartDateTime(20240401, 153045);
    EXPECT_EQ(Data().m_startDate, 20240401);
    EXPECT_EQ(Data().m_startTime, 153045);
    ASSERT_TRUE(Data().m_startMoment.IsValid());
    EXPECT_EQ(Data().m_startMoment.Format("%Y-%m-%d %H:%M:%S"), "2024-04-01 15:30:45");
    // April has 30 days, so 20240431 passes the year check but gives no valid moment.
    Data().SetStartDateTime(20240431, 153045);
    EXPECT_FALSE(Data().m_startMoment.IsValid());
}

TEST_F(StartTexts, StartAndSampleTexts)
{
    Start(20240305, 93000);
    EXPECT_EQ(Data().GetStartText(), "Mar  5, 2024, Tue 09:30:00");
    wxString time, date;
    Data().GetSampleTimeTexts(59.9f, time, date); // whole seconds only
    EXPECT_EQ(time, "09:30:59");
    EXPECT_EQ(date, "Mar  5, 2024, Tue");

    // 23:59:30 plus 45 seconds is 00:00:15 on the next day, so the date has to come from the sum
    // and not from the start.
    Start(20240305, 235930);
    Data().GetSampleTimeTexts(45.0f, time, date);
    EXPECT_EQ(time, "00:00:15");
    EXPECT_EQ(date, "Mar  6, 2024, Wed");
    // A reading at midnight has a time like any other.
    Data().GetSampleTimeTexts(30.0f, time, date);
    EXPECT_EQ(time, "00:00:00");
    EXPECT_EQ(date, "Mar  6, 2024, Wed");
    Data().GetSampleTimeTexts(DOC_NO_VALUE, time, date);
    EXPECT_EQ(time + date, "");

    // Without a date there is no moment to add seconds to, so the sample texts are empty, while
    // the start text still shows the time.
    Start(0, 93000);
    EXPECT_EQ(Data().GetStartText(), "09:30:00");
    Data().GetSampleTimeTexts(1.0f, time, date);
    EXPECT_EQ(time + date, "");
    // The other way round, a time of 0 leaves only the date in the start text.
    Start(20240305, 0);
    EXPECT_EQ(Data().GetStartText(), "Mar  5, 2024, Tue");
}

TEST_F(StartTexts, StartNowOnlyBeforeTheFirstReading)
{
    Start(20240305, 93000);
    // Readings are already stored, so the start must stay where they were counted from.
    Data().m_logNext = 3;
    Data().SetStartNow();
    EXPECT_EQ(Data().m_startDate, 20240305);
    EXPECT_EQ(Data().m_startTime, 93000);

    Data().m_logNext = 0;
    // Read before the call, so the new start can be later only by the time the call takes; 5
    // seconds leave room for a slow run.
    const wxDateTime now = wxDateTime::Now();
    Data().SetStartNow();
    const wxDateTime& start = Data().m_startMoment;
    EXPECT_LE((start - now).GetSeconds().ToLong(), 5);
    // wxDateTime counts months from 0, so 1 is added before the date is packed as yyyymmdd.
    EXPECT_EQ(Data().m_startDate, start.GetYear() * 10000 + (int(start.GetMonth()) + 1) * 100 + start.GetDay());
    EXPECT_EQ(Data().m_startTime, start.GetHour() * 10000 + start.GetMinute() * 100 + start.GetSecond());
}

} // namespace
