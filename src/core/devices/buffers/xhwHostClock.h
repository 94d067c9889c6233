#pragma once
#include <cstdint>

// The host sample clock of loggers that the host polls: how many readings are
// due at a time (milliseconds modulo ten days), so that the readings stay on
// the exact period grid however late the clock is asked.
class CxhwHostClock
{
public:
    // The reading pushed at the start counts as taken at nowMs.
    void Start(int64_t nowMs);
    // The whole periods passed since the last reading; the last reading's
    // time advances by that many periods. 0 for a period that is not positive.
    int Due(int64_t nowMs, double period);
    // Milliseconds until the next reading is due, 0 when one is due now; -1
    // for a period that is not positive.
    int64_t UntilDue(int64_t nowMs, double period) const;
    int64_t GetLast() const { return m_last; }

    // Paced by the logger's answers: a time on the grid gets a reading only
    // once the logger has answered at or after it, so that none is made up
    // after its last answer. The grid starts at nowMs, its first reading not
    // yet taken.
    void StartAnswered(int64_t nowMs);
    // The logger answered a poll at ms.
    void NoteAnswer(int64_t ms);
    // The readings due by the latest answer: first tells whether the
    // start's is among them; the whole periods after it begun by then are
    // counted as Due counts them.
    int DueByAnswer(double period, bool& first);
    // Milliseconds until the next reading is due, 0 while one waits for the
    // logger's answer; -1 for a period that is not positive.
    int64_t UntilAnsweredDue(int64_t nowMs, double period) const;
    // Milliseconds until the first time on the grid that the latest answer
    // does not cover, 0 once it has come: a poll asked then is the one whose
    // answer the next reading waits for. -1 for a period that is not
    // positive.
    int64_t UntilUncovered(int64_t nowMs, double period) const;

private:
    int64_t m_last = 0;
    bool m_startDue = false;
    bool m_answered = false;
    int64_t m_answer = 0;
};
