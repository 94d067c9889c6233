#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// What an emulated logger tells a schedule test about its readings: each
// reading it gives takes the next number (its mark, from 1 over the logger's
// life), each start of a run it is asked for is noted with the period or
// set-up it was given, and a reply may be held back first, as long as the
// test's hook says. A reading the host polled for, and a start, are noted
// with the run the test's run hook says the host was in when it reached the
// logger; a streamed reading belongs to the start before it. Safe from any
// thread.
class CemuMarks
{
public:
    struct Start
    {
        int64_t firstMark; // the mark the next reading takes
        double period;     // seconds, as the logger was told; 0 unknown
        int setup;         // the logger's own code of what was asked
        int64_t run;       // the run hook's answer when it reached the logger
    };

    // Milliseconds to hold a reply back; none: replies go at once.
    void SetDelay(std::function<int()> delay);
    // Sleeps what the hook says, in short sleeps, at most a second.
    void Delay();

    // The 16-bit raw reading that carries a mark: its ten lowest bits, spread
    // as a serial logger's streamed frame holds them, so that any logger can
    // carry it and a calibration tells neighbours apart.
    static int Raw(int64_t mark) { return int((mark >> 2) & 0xFF) * 256 + int(mark & 3) * 64; }
    // The mark a raw reading carries that lies nearest to near (at most 512
    // before it or 511 after); -1 none.
    static int64_t MarkOf(int raw, int64_t near);

    // The test's number of the run the host is in now, 0 for none; with no
    // hook, 0.
    // Called on the thread that reaches the logger, outside this lock.
    void SetRunHook(std::function<int64_t()> run);
    int64_t RunNow();

    // A reading the logger makes in its own stream.
    int64_t NextMark();
    // A reading the host polls for, noted with the run it came in.
    int64_t NextPolledMark();
    // The run a polled mark came in; -1 for a mark that was not polled.
    int64_t PolledRun(int64_t mark) const;
    int64_t LastMark() const;
    void NoteStart(double period, int setup);
    // A start the logger takes up later than it reached it, with the run
    // it came in.
    void NoteStartIn(double period, int setup, int64_t run);
    std::vector<Start> Starts() const;

    // Called, on the thread that reaches the logger and outside this lock,
    // as each request for a reading the host polls for comes: answered, as
    // the reading takes its mark (before the reply goes), or left
    // unanswered by a logger that has stopped answering.
    void SetPollHook(std::function<void(bool answered)> hook);
    void NoteUnanswered();

private:
    void NotePoll(bool answered);

    mutable std::mutex m_lock;
    std::function<int()> m_delay;
    std::function<int64_t()> m_run;
    std::function<void(bool)> m_poll;
    int64_t m_mark = 0;
    std::vector<Start> m_starts;
    std::map<int64_t, int64_t> m_polled; // mark to run
};
