// The resampling queue: spreading and drift correction of the stamped
// times, sample and hold, summed counts, growth, the ten-day wrap, and a long
// random stream against a plain model of the same rules.
#include "devices/buffers/xutRawFIFO.h"
#include "transport/zxTime.h"

#include <gtest/gtest.h>
#include <deque>
#include <random>
#include <vector>

namespace {

// Stamps run from 0 to P - 1 and then start again at 0. P is 864000000, ten days in milliseconds.
constexpr uint64_t P = uint64_t(kZxTimePeriodMs);

// Sets the time and value 0 and leaves the other seven values as the entry's own construction left
// them.
CxutRawEntry Entry(uint64_t time, int32_t v0 = 0)
{
    CxutRawEntry e;
    e.m_time = time;
    e.m_values[0] = v0;
    return e;
}

// Reads up to n times, at from, from + step and so on, and shortens the list to the number given,
// so its length also shows where the queue stopped. The times listed are those of the entries
// handed out, not the times asked for.
std::vector<uint64_t> Times(CxutRawFIFO& q, uint64_t from, int64_t step, uint32_t n)
{
    std::vector<CxutRawEntry> out(n);
    out.resize(q.ReadResampled(out.data(), n, from, step));
    std::vector<uint64_t> times;
    for (const auto& e : out)
        times.push_back(e.m_time);
    return times;
}

TEST(RawFIFO, RepeatedTimesAreSpreadEvenly)
{
    CxutRawFIFO q;
    for (uint64_t t : {1000, 1000, 1000, 1060})
        ASSERT_TRUE(q.Push(Entry(t)));
    // The fourth entry lies three places after the first and 60 ms later, so the ones between move
    // to 1000 + 60 / 3 and 1000 + 2 * 60 / 3. Ten readings are asked for, but none is due past
    // 1060.
    EXPECT_EQ(Times(q, 1000, 20, 10), (std::vector<uint64_t>{1000, 1020, 1040, 1060}));
}

TEST(RawFIFO, DriftIsCorrectedOneMillisecondAtATime)
{
    struct Case
    {
        uint64_t second;
        uint64_t stored;
    };
    // With a step of 10 the second entry is predicted at 1010. A stamp 2 ms or more away moves 1
    // ms towards it, so 1050 becomes 1049, 1005 becomes 1006 and 1012 becomes 1011. 1009 and 1011
    // are within 1 ms and stay.
    for (const Case c : {Case{1050, 1049}, Case{1011, 1011}, Case{1009, 1009},
                         Case{1005, 1006}, Case{1012, 1011}}) {
        CxutRawFIFO q;
        q.SetStep(10);
        q.Push(Entry(1000));
        q.Push(Entry(c.second));
        // The read step equals the expected distance between the entries, so the second reading
        // falls exactly on the second entry.
        EXPECT_EQ(Times(q, 1000, int64_t(c.stored) - 1000, 5),
                  (std::vector<uint64_t>{1000, c.stored}))
            << c.second;
    }
}

TEST(RawFIFO, OlderTimeIsRaisedToTheNewest)
{
    CxutRawFIFO q;
    q.Push(Entry(1000, 1));
    q.Push(Entry(1100, 2));
    q.Push(Entry(900, 3));
    q.Push(Entry(1200, 4));
    // The raised entry shares 1100 and is then spread half way to 1200.
    std::vector<CxutRawEntry> out(5);
    ASSERT_EQ(q.ReadResampled(out.data(), 5, 1000, 50), 5u);
    // No entry has the time 1050, so that reading repeats the entry at 1000 with its own time and
    // value.
    const uint64_t times[] = {1000, 1000, 1100, 1150, 1200};
    const int32_t values[] = {1, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i].m_time, times[i]) << i;
        EXPECT_EQ(out[i].m_values[0], values[i]) << i;
    }
}

TEST(RawFIFO, SampleAndHold)
{
    CxutRawFIFO q;
    q.SetStep(100);
    for (uint64_t t : {0, 100, 200})
        q.Push(Entry(t, int32_t(t)));
    // Both ends count: readings at 50, 100, 150 and 200 give (200 - 50) / 50 + 1 = 4. A start past
    // the newest entry, or a step of zero, gives none.
    EXPECT_EQ(q.CountDue(50, 50), 4u);
    EXPECT_EQ(q.CountDue(201, 50), 0u);
    EXPECT_EQ(q.CountDue(50, 0), 0u);
    // 50 falls back on the entry at 0 and 150 on the entry at 100.
    EXPECT_EQ(Times(q, 50, 50, 20), (std::vector<uint64_t>{0, 100, 100, 200}));
    EXPECT_EQ(Times(q, 250, 50, 20), std::vector<uint64_t>{});
    // Held: the newest stays for a reading at its own time.
    EXPECT_EQ(Times(q, 200, 50, 20), (std::vector<uint64_t>{200}));
    EXPECT_EQ(q.GetCount(), 1u);
}

TEST(RawFIFO, CountsAreSummedAndZeroedOnceTaken)
{
    CxutRawFIFO q;
    q.SetAccumulate(0, true);
    q.Push(Entry(0, 1));
    q.Push(Entry(100, 2));
    q.Push(Entry(200, 3));
    q.Push(Entry(300, 4));
    std::vector<CxutRawEntry> out(2);
    // The reading at 250 passes the entries at 0 and 100 and rests on 200, so their counts add up
    // to 1 + 2 + 3 = 6.
    ASSERT_EQ(q.ReadResampled(out.data(), 1, 250, 50), 1u);
    EXPECT_EQ(out[0].m_values[0], 6);
    // Value 1 was neither set nor summed, so it keeps the mark for no value.
    EXPECT_EQ(out[0].m_values[1], kXutRawNoValue);
    // Asking for 250 again finds the same held entry, its count now zero, so nothing is counted
    // twice. The next reading, at 300, brings the 4 alone.
    ASSERT_EQ(q.ReadResampled(out.data(), 2, 250, 50), 2u);
    EXPECT_EQ(out[0].m_values[0], 0);
    EXPECT_EQ(out[1].m_values[0], 4);
}

TEST(RawFIFO, GrowsInThousandsKeepingOrder)
{
    CxutRawFIFO q;
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_TRUE(q.Push(Entry(i * 10, int32_t(i))));
    EXPECT_EQ(q.GetCapacity(), 1000u);
    // Wrap the ring first so the copy has to unroll it.
    std::vector<CxutRawEntry> out(500);
    // The last reading, at 4990, leaves entry 499 held, so 501 entries remain. The 501 pushed next
    // make 1002, which is more than 1000.
    ASSERT_EQ(q.ReadResampled(out.data(), 500, 0, 10), 500u);
    for (uint32_t i = 1000; i < 1501; ++i)
        ASSERT_TRUE(q.Push(Entry(i * 10, int32_t(i))));
    EXPECT_EQ(q.GetCapacity(), 2000u);
    out.resize(1002);
    ASSERT_EQ(q.ReadResampled(out.data(), 1002, 4990, 10), 1002u);
    for (uint32_t i = 0; i < 1002; ++i) {
        ASSERT_EQ(out[i].m_time, (499 + i) * 10u);
        ASSERT_EQ(out[i].m_values[0], int32_t(499 + i));
    }
}

TEST(RawFIFO, TimesWrapAfterTenDays)
{
    CxutRawFIFO q;
    q.SetStep(10);
    q.Push(Entry(863999990, 1));
    q.Push(Entry(863999990, 2));
    // This stamp is 20 ms after the two before it, across the wrap. The repeated entry is spread
    // half way, to 864000000, which is stored as 0.
    q.Push(Entry(10, 3));
    // The newest entry is 15 ms ahead of 863999995 once the wrap is counted, which gives 15 / 5 +
    // 1 = 4 readings.
    EXPECT_EQ(q.CountDue(863999995, 5), 4u);
    EXPECT_EQ(Times(q, 863999990, 10, 5), (std::vector<uint64_t>{863999990, 0, 10}));
}

TEST(RawFIFO, ClearKeepsStepAndStorage)
{
    CxutRawFIFO q;
    q.SetStep(10);
    q.Push(Entry(5000));
    q.Clear();
    EXPECT_EQ(q.CountDue(0, 10), 0u);
    EXPECT_EQ(q.ReadResampled(nullptr, 5, 0, 10), 0u);
    // 20 is older than the 5000 pushed before Clear. It keeps its own time because the cleared
    // queue no longer compares with the earlier newest time.
    q.Push(Entry(20));
    EXPECT_EQ(Times(q, 20, 10, 5), (std::vector<uint64_t>{20}));
    EXPECT_EQ(q.GetStep(), 10u);
    EXPECT_EQ(q.GetCapacity(), 1000u);
}

// The rules once more, on unbounded storage and unwrapped times.
class Model
{
public:
    // The time is signed and goes on past the ten-day period. The test takes it modulo P when it
    // compares.
    struct Item
    {
        int64_t time;
        int32_t values[8];
    };

    // Zero switches the drift correction off, while repeated times are still spread.
    int64_t step = 0;
    bool accumulate[8] = {};

    // Adds an entry and settles the times of those since the anchor, the last entry that came with
    // a later time of its own. Repeated and older stamps wait behind the anchor until the next
    // later stamp fixes the span they share.
    void Push(int64_t t, const int32_t* values)
    {
        Item item{t, {}};
        std::copy(values, values + 8, item.values);
        all.push_back(item);
        const size_t at = all.size() - 1;
        // Take leaves read on an existing entry, so this is true for the first push alone. That
        // entry has nothing to be corrected against.
        if (at == read) {
            anchor = at;
            newest = t;
            return;
        }
        if (t < newest) {
            all[at].time = newest;
        } else if (t > newest) {
            // f is the number of places since the anchor. With the newest time 1000, a step of 10
            // and f = 3, the prediction is 1030.
            const int64_t f = int64_t(at - anchor);
            if (step > 0) {
                const int64_t predicted = newest + step * f;
                if (t - predicted >= 2)
                    t -= 1;
                else if (t - predicted <= -2)
                    t += 1;
                all[at].time = t;
            }
            // Entries before read have been handed out and keep their times, while the held one
            // may still move. The division drops the fraction, so a span of 10 over f = 3 gives 3
            // and 6.
            for (int64_t k = 1; k < f; ++k)
                if (anchor + size_t(k) >= read)
                    all[anchor + size_t(k)].time = newest + k * (t - newest) / f;
            anchor = at;
            newest = t;
        }
    }

    // Counts the readings from t to the newest time, both included. The step s must be above zero.
    uint32_t Due(int64_t t, int64_t s) const
    {
        if (read == all.size() || newest < t)
            return 0;
        return uint32_t((newest - t) / s + 1);
    }

    // Returns the reading at t.
    Item Take(int64_t t)
    {
        // Moves on while the next entry is not later than t, and stops at the first one stamped
        // exactly t, so entries sharing a stamp are not skipped. Some entry must be present, which
        // holds for readings that Due has counted.
        size_t e = read;
        while (all[read].time < t && e + 1 < all.size() && all[e + 1].time <= t) {
            ++e;
            if (all[e].time == t)
                break;
        }
        // The entry taken already has its own count, so the counts of those passed over are added
        // to it.
        for (int v = 0; v < 8; ++v)
            if (accumulate[v])
                for (size_t i = read; i < e; ++i)
                    all[e].values[v] += all[i].values[v];
        read = e;
        // Copied before the zeroing, so the caller gets the sum and a repeated reading of this
        // entry gets 0.
        Item out = all[read];
        for (int v = 0; v < 8; ++v)
            if (accumulate[v])
                all[read].values[v] = 0;
        return out;
    }

private:
    // Entries are not removed, so the indexes read and anchor stay valid as the stream grows.
    std::deque<Item> all;
    size_t read = 0;
    size_t anchor = 0;
    int64_t newest = 0;
};

TEST(RawFIFO, LongRandomStreamMatchesTheModel)
{
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const int64_t step = seed == 4 ? 0 : 10;
        // The read steps equal the push step, skip over entries, fall between them, and run with
        // the correction off (seed 4).
        const int64_t s = std::vector<int64_t>{10, 100, 7, 25}[seed - 1];
        CxutRawFIFO q;
        Model m;
        q.SetStep(uint64_t(step));
        m.step = step;
        q.SetAccumulate(1, true);
        m.accumulate[1] = true;
        // Starts just before the ten-day wrap so the stream crosses it.
        int64_t clock = int64_t(P) - 30000;
        int64_t t = clock + 1;
        uint32_t maxCapacity = 0;
        for (int round = 0; round < 6000; ++round) {
            // The last 599 rounds of every 2000 push without reading. At three entries a round on
            // average that leaves about 1800 waiting, more than the first 1000 places hold.
            const bool stall = round % 2000 > 1400;
            for (int n = pick(0, 6); n > 0; --n) {
                const int kind = pick(0, 99);
                // About 70 in 100 stamps follow the step with a jitter of up to 3 ms, 15 repeat,
                // 10 go back and 5 jump ahead.
                if (kind < 70)
                    clock += 10 + pick(-3, 3);
                else if (kind < 85)
                    ; // same stamp again
                else if (kind < 95)
                    clock -= pick(1, 30);
                else
                    clock += pick(50, 700);
                int32_t values[8];
                for (int32_t& v : values)
                    v = pick(0, 4095);
                CxutRawEntry e;
                // The queue gets the wrapped stamp and the model the running clock, so the model
                // needs no wrap rule of its own.
                e.m_time = uint64_t(clock) % P;
                std::copy(values, values + 8, e.m_values);
                ASSERT_TRUE(q.Push(e));
                m.Push(clock, values);
            }
            maxCapacity = std::max(maxCapacity, q.GetCapacity());
            if (stall)
                continue;
            const uint64_t wrapped = uint64_t(t) % P;
            const uint32_t due = m.Due(t, s);
            ASSERT_EQ(q.CountDue(wrapped, s), due) << "seed " << seed << " round " << round;
            const uint32_t n = uint32_t(pick(1, 20));
            std::vector<CxutRawEntry> out(n);
            const uint32_t got = q.ReadResampled(out.data(), n, wrapped, s);
            ASSERT_EQ(got, std::min(n, due));
            for (uint32_t i = 0; i < got; ++i) {
                // Take changes the model's place and counts, so it is called once for each reading
                // given, in the same order.
                const Model::Item want = m.Take(t + int64_t(i) * s);
                ASSERT_EQ(out[i].m_time, uint64_t(want.time) % P) << "seed " << seed << " round " << round;
                for (int v = 0; v < 8; ++v)
                    ASSERT_EQ(out[i].m_values[v], want.values[v]) << "seed " << seed << " round " << round;
            }
            // Moves on by the readings received, so any still due are asked for in the next round.
            t += int64_t(got) * s;
        }
        EXPECT_GE(maxCapacity, 2000u) << "the stalls must make the storage grow";
        EXPECT_GT(clock, int64_t(P)) << "the stream must cross the wrap";
    }
}

} // namespace
