// Plays a logger's replies to the byte protocol's identification, as the
// serial family's connect step meets them: the status reply in its three
// framings, the ID byte and version text (or the bootstrap ID), the output
// accessory probe, the busy and ready flags, the sensor identities, and the
// display stamp. What comes out is published as the logger's description and
// asked what the program asks of it.
//
// Input: byte 0 picks the drain flags, the output mask and whether the stamp
// is read; the rest are the replies as chunks (qvtest::ChunkLink). A logger
// identified must be described as the tables say: its inputs from its type,
// a bootstrap loader with no version, model or compatibility, and no input
// beyond its count with a sensor.
#include "serialFuzzSetup.h"
#include "devices/box/xhwBox.h"
#include "devices/box/xutBoxPublicInfo.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/identity/xutBoxInfo.h"
#include "devices/identity/xutRateTable.h"
#include "devices/links/xutCom.h"
#include "support/testComLink.h"
#include "devices/manager/xhwDriverChoice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <wx/utils.h>

namespace {

void CheckIdentity(const CxutBoxInfo& info)
{
    qvfuzz::Expect(info.m_maxSensors == xutGetMaxSensors(info.m_hardware));
    qvfuzz::Expect(info.m_bootstrapFamily >= 0 && info.m_bootstrapFamily < 32);
    qvfuzz::Expect(info.m_bootstrapRevision >= 0 && info.m_bootstrapRevision < 8);
    if (info.m_bootstrapFlag) {
        qvfuzz::Expect(info.m_firmware == 0.0f && !info.m_compatible && info.m_model.empty());
        return;
    }
    qvfuzz::Expect(info.m_hardware != BOX_TYPE_UNKNOWN);
    qvfuzz::Expect(info.m_firmware >= 0.0f && info.m_firmware < 10.0f);
}

void UseDescription(CxhwBox& box)
{
    box.Publish();
    CxutBoxPublicInfo pub;
    box.GetPublicInfo(pub);
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        (void)pub.IsTimingInput(i, true);
        (void)pub.IsOutputAvailable(i);
    }
    qvfuzz::Expect(pub.CountTimingInputs() <= CxhwSensorV::kCount);
    for (int choice = 0; choice <= 1; ++choice) {
        const int scope = pub.FindScopeInput(true, choice);
        const int trigger = pub.FindTriggerInput(true, choice);
        qvfuzz::Expect(scope >= -1 && scope < CxhwSensorV::kCount);
        qvfuzz::Expect(trigger >= -1 && trigger < CxhwSensorV::kCount);
    }
    bool onlyFirst = false;
    (void)pub.CheckCalibrations(onlyFirst, true, 0);
    CxutRateTable table;
    pub.GetScopeRates(table);
    qvfuzz::Expect(table.m_count >= 0 && table.m_count <= 20);
    pub.GetFastRates(table, -1, nullptr);
    qvfuzz::Expect(table.m_count >= 0 && table.m_count <= 20);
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
    const bool drain = (data[0] & 1) != 0;
    const bool slowDrain = (data[0] & 2) != 0;
    const int mask = ((data[0] >> 2) & 0x0F) - 1; // -1: nothing sent yet
    const bool stamp = (data[0] & 0x40) != 0;
    qvtest::ChunkLink link(qvtest::ChunkLink::Split(data + 1, size - 1));

    CxhwBox box{xhwGetFamilies()};
    box.m_com.SetLink(&link);
    CxutBoxInfo info;
    if (box.m_com.ReadBoxInfo(info, drain, slowDrain, mask)) {
        CheckIdentity(info);
        box.SetIdentity(info);
        if (!info.m_bootstrapFlag && !info.m_loggerBusy) {
            const int count = std::min(box.GetInputCount(), int(CxhwSensorV::kCount));
            int32_t codes[6];
            int32_t types[6];
            const bool read = box.m_com.ReadSensorIds(count, codes, types);
            CxhwSensorV ids;
            for (int i = 0; i < CxhwSensorV::kCount; ++i) {
                qvfuzz::Expect(codes[i] >= 0 && codes[i] <= 255 && types[i] >= 0 && types[i] <= 255);
                qvfuzz::Expect(i < count || (codes[i] == 0 && types[i] == 0));
                ids[i].m_idCode = codes[i];
                ids[i].m_idType = types[i];
            }
            if (read)
                box.m_sensors.UpdateIds(ids);
            if (stamp) {
                wxString text;
                int kind = 0;
                box.ReadName(text, kind);
                qvfuzz::Expect(text.length() <= 32 && kind >= 0 && kind <= 255);
            }
        }
        UseDescription(box);
    }
    box.m_com.SetLink(nullptr);
    return 0;
}
