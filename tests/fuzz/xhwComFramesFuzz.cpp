// Plays what a serial-family logger streams to the readers of the box
// thread's sampling loops: the 5-byte frames of fast polling, the word
// replies of polled inputs, the 2-byte timing records, box type 6's timing
// state replies, and the bytes of an oscilloscope trace or a triggered
// capture.
//
// Input: byte 0 picks the stream, byte 1 a setting of it (timing mask, last
// input, readings to take, capture input) and a second cutting; the rest is
// the stream as chunks (qvtest::ChunkLink), arriving between the loop's
// calls. Frames give three 10-bit readings left-aligned in 16 bits; trace and
// capture bytes are the high bytes of readings; and timing records give the
// same events however the line cuts them.
#include "serialFuzzSetup.h"
#include "devices/box/xhwBox.h"
#include "devices/buffers/xutTimerFIFO.h"
#include "devices/identity/xhwBoxTypes.h"
#include "support/testComLink.h"
#include "devices/manager/xhwDriverChoice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Calls of the loop that a stream of this many chunks may need.
size_t Bound(const qvtest::ChunkLink::Chunks& chunks)
{
    size_t bytes = 0;
    for (const auto& c : chunks)
        bytes += c.size();
    return 2 * (chunks.size() + bytes) + 4;
}

void Frames(const qvtest::ChunkLink::Chunks& chunks, bool fast, int lastInput)
{
    qvtest::ChunkLink link(chunks);
    CxhwBox box{xhwGetFamilies()};
    box.m_info.m_hardware = BOX_TYPE_ZEMBROW;
    box.m_info.m_firmware = 1.5f;
    box.m_com.SetLink(&link);
    box.m_run.m_fastPolling = fast;
    box.m_run.m_multiInput = !fast;
    box.m_run.m_lastInput = lastInput;
    for (size_t guard = Bound(chunks); guard > 0 && !(link.AtEnd() && link.GetRXCount() == 0); --guard) {
        int values[CxhwBox::kInputs] = {};
        if (!box.Poll(values)) {
            if (link.AtEnd())
                break;
            continue;
        }
        for (int v : values)
            qvfuzz::Expect(v >= 0 && v <= 0xFFFF);
        if (fast)
            for (int i = 0; i < 3; ++i)
                qvfuzz::Expect((values[i] & 0x3F) == 0);
    }
    box.m_com.SetLink(nullptr);
}

struct Timing
{
    std::vector<uint64_t> ticks;
    std::vector<int32_t> states;
    CxutTimerStatus last;
};

Timing TimingEvents(const qvtest::ChunkLink::Chunks& chunks, int type, int mask)
{
    qvtest::ChunkLink link(chunks);
    CxhwBox box{xhwGetFamilies()};
    box.m_info.m_hardware = type;
    box.m_info.m_firmware = 1.5f;
    box.m_timingMask = mask;
    box.m_com.SetLink(&link);
    Timing got;
    const size_t record = type == BOX_TYPE_LUMIVASTA ? 6 : 2;
    for (size_t guard = Bound(chunks); guard > 0 && !(link.AtEnd() && link.GetRXCount() < record); --guard) {
        const bool read = box.ReadTiming();
        CxutTimerEvent events[256];
        uint32_t n = 0;
        while ((n = box.GetTimingEvents(got.last, events, 256)) > 0)
            for (uint32_t i = 0; i < n; ++i) {
                got.ticks.push_back(events[i].Ticks);
                got.states.push_back(events[i].States);
            }
        // Records that came are always read; a state reply may be cut short.
        qvfuzz::Expect(read || type == BOX_TYPE_LUMIVASTA);
        if (!read && link.AtEnd())
            break;
    }
    box.m_com.SetLink(nullptr);
    return got;
}

// The same stream without its pauses, cut every n bytes.
qvtest::ChunkLink::Chunks Recut(const qvtest::ChunkLink::Chunks& chunks, size_t n)
{
    std::vector<uint8_t> stream;
    for (const auto& c : chunks)
        stream.insert(stream.end(), c.begin(), c.end());
    qvtest::ChunkLink::Chunks cut;
    for (size_t at = 0; at < stream.size(); at += n)
        cut.emplace_back(stream.begin() + long(at), stream.begin() + long(std::min(at + n, stream.size())));
    return cut;
}

void TimingRecords(const qvtest::ChunkLink::Chunks& chunks, int setting)
{
    const int mask = setting & 7;
    const Timing plain = TimingEvents(chunks, BOX_TYPE_TUNDRANE, mask);
    const Timing recut = TimingEvents(Recut(chunks, 1 + size_t(setting >> 3)), BOX_TYPE_TUNDRANE, mask);
    qvfuzz::Expect(plain.ticks == recut.ticks && plain.states == recut.states);
    qvfuzz::Expect(plain.last.Ticks == recut.last.Ticks && plain.last.States == recut.last.States);
    // Inputs outside the mask read as set.
    const int unused = ~mask & 7;
    for (int32_t s : plain.states)
        qvfuzz::Expect(s >= 0 && s <= 7 && (s & unused) == unused);
}

void TimingStates(const qvtest::ChunkLink::Chunks& chunks)
{
    const Timing got = TimingEvents(chunks, BOX_TYPE_LUMIVASTA, 0);
    for (int32_t s : got.states)
        qvfuzz::Expect(s >= 0 && s <= 0x3F);
}

void TraceAndCapture(const qvtest::ChunkLink::Chunks& chunks, bool scope, int setting)
{
    qvtest::ChunkLink link(chunks);
    CxhwBox box{xhwGetFamilies()};
    box.m_info.m_hardware = BOX_TYPE_CINDRALLY;
    box.m_info.m_firmware = 1.5f;
    box.m_com.SetLink(&link);
    box.m_run.m_readingsToTake = 1 + 5 * setting;
    box.m_run.m_scopeInput = setting % CxhwBox::kInputs;
    static int values[CxhwBox::kScopeValues];
    for (size_t guard = Bound(chunks); guard > 0 && (link.Arrive() || link.GetRXCount() > 0); --guard) {
        int count = 0;
        bool read = false;
        if (scope) {
            read = box.ReadScope(values, count);
            qvfuzz::Expect(count >= 0 && count <= CxhwBox::kScopeValues && count <= box.m_run.m_readingsToTake);
        } else {
            int six[CxhwBox::kInputs] = {};
            bool got = false;
            read = box.ReadSetupLogging(six, got);
            count = got ? 1 : 0;
            values[0] = six[box.m_run.m_scopeInput];
        }
        qvfuzz::Expect(read);
        for (int i = 0; i < count; ++i)
            qvfuzz::Expect(values[i] >= 0 && values[i] <= 0xFF00 && (values[i] & 0xFF) == 0);
    }
    box.m_com.SetLink(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvfuzz::SetUpSerial();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int setting = data[1];
    const auto chunks = qvtest::ChunkLink::Split(data + 2, size - 2);
    switch (data[0] % 6) {
    case 0: Frames(chunks, true, 0); break;
    case 1: Frames(chunks, false, setting % CxhwBox::kInputs); break;
    case 2: TimingRecords(chunks, setting); break;
    case 3: TimingStates(chunks); break;
    case 4: TraceAndCapture(chunks, true, setting); break;
    default: TraceAndCapture(chunks, false, setting); break;
    }
    return 0;
}
