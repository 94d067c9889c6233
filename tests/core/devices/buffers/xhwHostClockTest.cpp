// Test label: threads
#include "devices/buffers/xhwHostClock.h"
#include "transport/zxTime.h"

#include <gtest/gtest.h>

// Readings are due by whole periods since the last one, and the last one's
// time advances by those periods, never to the time of the check.
TEST(HostClock, CountsWholePeriodsOnTheGrid)
{
    CxhwHostClock clock;
    clock.Start(0);
    int pushed = 0;
    for (int64_t t = 5; t <= 1000; t += 5)
        pushed += clock.Due(t, 0.1);
    EXPECT_EQ(pushed, 10); // besides the one pushed at the start
    EXPECT_EQ(clock.GetLast(), 1000);

    // A late check: two periods at once, and the grid is kept.
    clock.Start(0);
    EXPECT_EQ(clock.Due(230, 0.1), 2);
    EXPECT_EQ(clock.GetLast(), 200);
    EXPECT_EQ(clock.Due(299, 0.1), 0);
    EXPECT_EQ(clock.Due(300, 0.1), 1);
    EXPECT_EQ(clock.GetLast(), 300);
}

TEST(HostClock, GoesOnAcrossTheTenDayWrap)
{
    const struct
    {
        int64_t start;
        int64_t now;
        double period;
        int due;
        int64_t last;
    } cases[] = {
        {kZxTimePeriodMs - 50, 30, 0.05, 1, 0},
        {kZxTimePeriodMs - 50, 130, 0.05, 3, 100},
        {kZxTimePeriodMs - 1, 0, 0.001, 1, 0},
        {kZxTimePeriodMs - 250, kZxTimePeriodMs + 260, 0.1, 5, 250},
    };
    for (const auto& c : cases) {
        CxhwHostClock clock;
        clock.Start(c.start);
        EXPECT_EQ(clock.Due(c.now, c.period), c.due) << c.start << " " << c.now;
        EXPECT_EQ(clock.GetLast(), c.last) << c.start << " " << c.now;
    }
}

TEST(HostClock, PeriodsThatDoNotFitTheMillisecondGrid)
{
    // 1/30 s: each batch advances by its own rounded span.
    CxhwHostClock clock;
    clock.Start(0);
    int pushed = 0;
    for (int64_t t = 5; t <= 3000; t += 5)
        pushed += clock.Due(t, 1.0 / 30.0);
    EXPECT_NEAR(pushed, 90, 2);

    // A period that is not positive never pushes.
    clock.Start(0);
    EXPECT_EQ(clock.Due(5000, 0.0), 0);
    EXPECT_EQ(clock.Due(5000, -1.0), 0);
    EXPECT_EQ(clock.GetLast(), 0);
}

// The time left until the next reading is due, from the last one's time on
// the grid, not from the time of the check.
TEST(HostClock, TellsWhenTheNextReadingIsDue)
{
    CxhwHostClock clock;
    clock.Start(0);
    EXPECT_EQ(clock.UntilDue(0, 0.05), 50);
    EXPECT_EQ(clock.UntilDue(37, 0.05), 13);
    EXPECT_EQ(clock.UntilDue(50, 0.05), 0);
    EXPECT_EQ(clock.UntilDue(75, 0.05), 0);
    EXPECT_EQ(clock.Due(75, 0.05), 1);
    EXPECT_EQ(clock.UntilDue(75, 0.05), 25);
    clock.Start(0);
    EXPECT_EQ(clock.UntilDue(3, 1.0 / 30.0), 31); // 33.3 ms, rounded up
    EXPECT_EQ(clock.UntilDue(10, 0.0), -1);
    clock.Start(kZxTimePeriodMs - 4);
    EXPECT_EQ(clock.UntilDue(1, 0.01), 5);
}

// Paced by the logger's answers: a time on the grid gets its reading once the
// logger has answered at or after it, and none after its latest answer
// however late the clock is asked.
TEST(HostClock, ReadingsWaitForTheLoggersAnswer)
{
    CxhwHostClock clock;
    clock.StartAnswered(1000);
    bool first = true;
    EXPECT_EQ(clock.DueByAnswer(0.05, first), 0);
    EXPECT_FALSE(first);
    EXPECT_EQ(clock.UntilAnsweredDue(1000, 0.05), 0); // the start's waits
    clock.NoteAnswer(990); // before the grid began
    EXPECT_EQ(clock.DueByAnswer(0.05, first), 0);
    EXPECT_FALSE(first);

    // A slow poll's answer covers the start and the periods begun by then.
    clock.NoteAnswer(1120);
    EXPECT_EQ(clock.DueByAnswer(0.05, first), 2);
    EXPECT_TRUE(first);
    EXPECT_EQ(clock.GetLast(), 1100);
    EXPECT_EQ(clock.DueByAnswer(0.05, first), 0); // nothing twice
    EXPECT_FALSE(first);
    EXPECT_EQ(clock.UntilAnsweredDue(1130, 0.05), 20);

    // No answer after 1149: the grid stops at 1100 for good.
    clock.NoteAnswer(1149);
    EXPECT_EQ(clock.DueByAnswer(0.05, first), 0);
    EXPECT_EQ(clock.UntilAnsweredDue(5000, 0.05), 0);
    clock.NoteAnswer(1150);
    EXPECT_EQ(clock.DueByAnswer(0.05, first), 1);
    EXPECT_FALSE(first);
}

// The box polls when the next time on the grid is one its latest answer does
// not cover: the start's own time first, then the time after the answer,
// however many periods a slow answer spans.
TEST(HostClock, NextPollFollowsTheLatestAnswer)
{
    const struct
    {
        const char* name;
        int64_t answer; // -1: none yet
        bool taken;     // the readings due by the answer taken
        int64_t now;
        int64_t left;
    } cases[] = {{"the start's, before any answer", -1, false, 1000, 0},
                 {"an answer before the grid began", 990, false, 1000, 0},
                 {"the start's answered", 1003, false, 1005, 45},
                 {"the start's answered and taken", 1003, true, 1005, 45},
                 {"a slow answer spans two periods", 1120, true, 1121, 29},
                 {"its time come", 1120, true, 1150, 0},
                 {"its time passed", 1120, true, 1190, 0},
                 {"an answer on a grid time covers it", 1100, true, 1101, 49}};
    for (const auto& c : cases) {
        CxhwHostClock clock;
        clock.StartAnswered(1000);
        if (c.answer >= 0)
            clock.NoteAnswer(c.answer);
        bool first = false;
        if (c.taken)
            clock.DueByAnswer(0.05, first);
        EXPECT_EQ(clock.UntilUncovered(c.now, 0.05), c.left) << c.name;
    }
    CxhwHostClock clock;
    EXPECT_EQ(clock.UntilUncovered(0, 0.0), -1);
    // Across the clock's wrap.
    clock.StartAnswered(kZxTimePeriodMs - 10);
    clock.NoteAnswer(kZxTimePeriodMs - 5);
    EXPECT_EQ(clock.UntilUncovered(2, 0.05), 38);
}
