// Plays a logger's replies to the serial family's stored-file readers as the
// box thread meets them: the list request, and the download of box type 2
// (header and records through its echoed text command), of types 4, 5 and 8
// (16-byte slot headers and 8-byte records) and of type 6 (a memory image
// read forward in 7-byte blocks: header, readings, events and notes).
//
// Input: byte 0 picks the box type, the request and the slot; the rest are
// the replies as chunks (qvtest::ChunkLink). What a download hands on must
// agree with its header: no more rows than readings (all of them when the
// download succeeds), and every marked reading one of them.
#include "serialFuzzSetup.h"
#include "devices/box/xhwBox.h"
#include "devices/box/xhwStoredFileList.h"
#include "devices/box/xutFetchHeader.h"
#include "devices/identity/xhwBoxTypes.h"
#include "support/testComLink.h"
#include "devices/manager/xhwDriverChoice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int kTypes[] = {BOX_TYPE_2, BOX_TYPE_PARDOVINE, BOX_TYPE_TUNDRANE, BOX_TYPE_LUMIVASTA,
                          BOX_TYPE_ZEMBROW};
constexpr int kRow = CxhwSensorV::kCount;

void CheckList(CxhwBox& box)
{
    const int count = box.m_fetch.GetCount();
    qvfuzz::Expect(count >= 0 && count <= CxutFetch::kMaxFiles);
    for (int i = 0; i < count; ++i) {
        CxutFetchFile file;
        qvfuzz::Expect(box.m_fetch.GetFile(i, file));
    }
}

void CheckDownload(CxhwBox& box, int type, int result)
{
    CxutFetchHeader header;
    const bool given = box.m_fetch.TakeHeader(header);
    const uint32_t values = box.m_stored.GetCount();
    qvfuzz::Expect(values % kRow == 0);
    const int64_t rows = values / kRow;
    if (!given) {
        qvfuzz::Expect(rows == 0 && box.GetSampleCount() == 0);
        return;
    }
    const int readings = header.m_readings;
    qvfuzz::Expect(readings >= 0 && readings <= 20001);
    qvfuzz::Expect(rows <= readings);
    // Type 6 may hold no readings section; the others send each reading.
    if (result == 0)
        qvfuzz::Expect(rows == readings || (type == BOX_TYPE_LUMIVASTA && rows == 0));
    std::vector<int> marks(size_t(box.GetSampleCount()));
    if (!marks.empty())
        qvfuzz::Expect(box.GetSamples(marks.data(), uint32_t(marks.size())));
    for (int mark : marks)
        qvfuzz::Expect(mark >= 0 && mark < readings);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvfuzz::SetUpSerial();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int type = kTypes[(data[0] & 7) % 5];
    const bool list = (data[0] & 0x08) != 0;
    const int slot = (data[0] >> 4) & 7;
    qvtest::ChunkLink link(qvtest::ChunkLink::Split(data + 1, size - 1));

    CxhwBox box{xhwGetFamilies()};
    box.m_info.m_hardware = type;
    box.m_info.m_firmware = 2.99f; // every feature the type has
    box.m_com.SetLink(&link);
    if (list) {
        box.SetState(BOX_STATE_CONNECT);
        CxutBoxRequest request;
        request.m_code = BOX_REQUEST_LIST_FILES;
        box.SetRequest(request);
        zxBoxFetchFileList(box);
        CheckList(box);
    } else {
        box.SetState(BOX_STATE_FETCH);
        CheckDownload(box, type, box.FetchFile(slot));
    }
    box.m_com.SetLink(nullptr);
    return 0;
}
