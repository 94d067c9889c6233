// Test label: threads
#include "devices/buffers/xhwSampleFIFO.h"
#include "devices/buffers/xhwStoredFIFO.h"
#include "devices/buffers/xutTimerFIFO.h"

#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {
// Makes n consecutive values from first, so Values(5, 1) is 1 to 5 and a lost, repeated or
// misplaced value shows up in a comparison.
std::vector<int32_t> Values(size_t n, int32_t first = 0)
{
    std::vector<int32_t> values(n);
    std::iota(values.begin(), values.end(), first);
    return values;
}
} // namespace

TEST(SampleQueue, GrowsInWholeSteps)
{
    struct Case
    {
        uint32_t put;
        uint32_t capacity;
    } cases[] = {{1, 1024}, {1024, 1024}, {1025, 2048}, {3000, 3072}};
    for (const Case& c : cases) {
        CxhwSampleFIFO fifo;
        EXPECT_EQ(fifo.GetCapacity(), 0u);
        // The vector is a temporary, but it lives until the whole statement ends, so the pointer
        // stays valid while Put runs.
        ASSERT_TRUE(fifo.Put(Values(c.put).data(), c.put));
        EXPECT_EQ(fifo.GetCapacity(), c.capacity) << c.put;
        EXPECT_EQ(fifo.GetCount(), c.put);
    }
}

TEST(SampleQueue, KeepsOrderAcrossWrapAndGrowth)
{
    CxhwSampleFIFO fifo;
    std::vector<int32_t> sink(1024);
    ASSERT_TRUE(fifo.Put(Values(900).data(), 900));
    ASSERT_TRUE(fifo.Get(sink.data(), 900)); // the oldest value now sits at 900
    const std::vector<int32_t> expected = Values(1100, 5000);
    ASSERT_TRUE(fifo.Put(expected.data(), 1000)); // wraps inside 1024
    EXPECT_EQ(fifo.GetCapacity(), 1024u);
    // The 1000 waiting values and these 100 no longer fit in 1024, so the move to larger storage
    // has to join both ends of the ring in order.
    ASSERT_TRUE(fifo.Put(expected.data() + 1000, 100)); // grows while wrapped
    EXPECT_EQ(fifo.GetCapacity(), 2048u);
    std::vector<int32_t> got(1100);
    ASSERT_TRUE(fifo.Get(got.data(), 1100));
    EXPECT_EQ(got, expected);
}

TEST(SampleQueue, TakesWholeReadingsOrNothing)
{
    CxhwSampleFIFO fifo;
    fifo.Put(Values(5, 1).data(), 5);
    int32_t reading[6] = {};
    // Six values are asked for while five wait, so Get refuses and removes nothing. GetUpTo
    // accepts the shorter supply.
    EXPECT_FALSE(fifo.Get(reading, 6));
    EXPECT_EQ(fifo.GetCount(), 5u);
    EXPECT_EQ(fifo.GetUpTo(reading, 6), 5u);
    EXPECT_EQ(reading[4], 5);
}

TEST(SampleQueue, ClearKeepsCapacity)
{
    CxhwSampleFIFO fifo;
    fifo.Put(Values(1500).data(), 1500);
    fifo.Clear();
    EXPECT_EQ(fifo.GetCapacity(), 2048u);
    int32_t value = 0;
    EXPECT_FALSE(fifo.Get(&value, 1));
    // Capacity was 2048 after 1500 values, so exactly 2048 fit without another step.
    fifo.Put(Values(2048).data(), 2048);
    EXPECT_EQ(fifo.GetCapacity(), 2048u);
}

TEST(StoredQueue, CarriesFloatRowsUnchanged)
{
    CxhwStoredFIFO fifo;
    // 0.1f and 3e30f would not survive a conversion to integer, and -0.0f equals 0.0f under ==,
    // which is why the rows are compared byte by byte.
    const float row[6] = {12.5f, -987654.0f, -987654.0f, 0.1f, 3e30f, -0.0f};
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(fifo.Put(row, 6));
    EXPECT_EQ(fifo.GetCapacity(), 2048u);
    float out[6] = {};
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(fifo.Get(out, 6));
        EXPECT_EQ(0, std::memcmp(out, row, sizeof row));
    }
    EXPECT_FALSE(fifo.Get(out, 1));
}

TEST(TimingQueue, StatusTravelsWithTheEvents)
{
    CxutTimerFIFO fifo;
    // Non-default numbers go in first, so the reset values checked below must have been written by
    // Take.
    CxutTimerStatus status{99, 7};
    CxutTimerEvent events[4];
    EXPECT_EQ(fifo.Take(status, events, 4), 0u); // empty: still copies the status
    EXPECT_EQ(status.Ticks, 0u);
    EXPECT_EQ(status.States, INT32_MIN);

    ASSERT_TRUE(fifo.Put({5, 1}, nullptr, 0)); // status only
    EXPECT_EQ(fifo.GetCount(), 0u);
    fifo.Take(status, events, 4);
    EXPECT_EQ(status.Ticks, 5u);
    EXPECT_EQ(status.States, 1);

    // One event more than a step of 1000, to show that full storage stays at 1000 and the next
    // event adds a second step.
    std::vector<CxutTimerEvent> many(1001);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = {i + 1, int32_t(i & 7)};
    ASSERT_TRUE(fifo.Put({0, 3}, many.data(), 1000));
    EXPECT_EQ(fifo.GetCapacity(), 1000u);
    ASSERT_TRUE(fifo.Put({0, 3}, many.data() + 1000, 1));
    EXPECT_EQ(fifo.GetCapacity(), 2000u);
    std::vector<CxutTimerEvent> got(1001);
    EXPECT_EQ(fifo.Take(status, got.data(), 2000), 1001u);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].Ticks, i + 1);

    // Clear has to drop both the waiting events and the status stored with them, while the storage
    // stays.
    fifo.Put({8, 2}, many.data(), 3);
    fifo.Clear();
    EXPECT_EQ(fifo.GetStatus().States, INT32_MIN);
    EXPECT_EQ(fifo.GetCount(), 0u);
    EXPECT_EQ(fifo.GetCapacity(), 2000u);
}
