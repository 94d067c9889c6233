#include "transport/zxDeadline.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The waiter not run for a while, as a loaded machine or a stop leaves it.
void Held()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

} // namespace

// Looked at as the waits allow, a wait ends once its time has passed.
TEST(Deadline, EndsWhenItsTimeHasPassed)
{
    const auto start = Clock::now();
    CzxDeadline deadline(120);
    for (long left = deadline.Left(); left > 0; left = deadline.Left()) {
        EXPECT_LE(left, 120);
        std::this_thread::sleep_for(std::chrono::milliseconds(left));
    }
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(120));
    EXPECT_EQ(CzxDeadline(0).Left(), 0);
}

// A waiter held past the end has not seen what came meanwhile: it looks again
// after a moment, before the wait counts as run out. Held at every look, the
// wait still ends.
TEST(Deadline, AWaiterHeldPastTheEndLooksAgain)
{
    CzxDeadline deadline(50);
    ASSERT_GT(deadline.Left(), 0);
    Held();
    EXPECT_GT(deadline.Left(), 0);

    CzxDeadline always(50);
    int looks = 0;
    while (always.Left() > 0 && looks < 100) {
        ++looks;
        Held();
    }
    EXPECT_LT(looks, 10);
}
