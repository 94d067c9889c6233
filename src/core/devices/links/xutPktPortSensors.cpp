/*
 * Fills sensor records from what the device has reported, takes requests back from them, and loads
 * the definition block with its calibration. A load runs as a chain of replies:
 * StartDefinitionRead asks for the first chunk, OnDefinitionChunk appends it and asks for the
 * next, and once the block is complete the range codes are chosen, the block is published and the
 * calibration is requested. OnCalibrationReply then stores gains and offsets, publishes again and
 * sends frame 1. WriteCalibration lets go of m_mutex while it waits for its reply.
 */
#include "devices/links/xutPktPort.h"

#include "devices/sensors/xhwSensor.h"
#include "devices/sensors/xutSmartIdent.h"
#include "devices/sensors/xutSmartSenDef.h"
#include "transport/zxDeadline.h"

#include <algorithm>
#include <wx/utils.h>

namespace {

// The change flag is only raised here, so setting the same identity again does not wipe a change
// that was noted earlier.
void SetId(CxhwSensor& record, int code, int type)
{
    if (record.m_idCode != code || record.m_idType != type)
        record.m_changedId = true;
    record.m_idCode = code;
    record.m_idType = type;
}

void SetEnable(CxhwSensor& record, bool enable)
{
    if (record.m_enable != enable)
        record.m_changedEnable = true;
    record.m_enable = enable;
}

void Tail(CxhwSensor& record, bool packet)
{
    record.m_triggerAndScope = packet;
    record.m_product = -1;
    record.m_brand = -1;
    record.m_lang = 0;
    record.m_ledMain = 0;
    record.m_warmUp = 0;
    record.m_sensorCurrent = 0;
}

// The code is the high half of byte 3: a byte of 0x2F gives 2. A null range gives 0.
int DecimalCode(const unsigned char* range) { return range ? range[3] >> 4 : 0; }

constexpr int kDefinitionRestarts = 3;

// Zero is outside the span, so a range for which no code was received falls back to the plain
// calibration in OnCalibrationReply.
bool ValidGain(int code) { return code >= 0x4001 && code <= 0xC000; }
// Read as signed 16-bit numbers, the accepted codes run from -16384 (0xC000) to 16384 (0x4000),
// the same span that WriteCalibration allows.
bool ValidOffset(int code) { return code <= 0x4000 || code >= 0xC000; }

} // namespace

// Null unless the port has a store and an index inside it, so callers have to test the result
// before use.
CxutSmartSenDef* CxutPktPort::GetDefinition() const
{
    return m_definitions && m_index >= 0 && m_index < CxutSmartSenDefs::kCount ? m_definition.get()
                                                                              : nullptr;
}

// Sensor records are converted through the store, so a change to the port's own block has to be
// followed by this call to take effect there.
void CxutPktPort::PublishDefinition()
{
    if (const CxutSmartSenDef* def = GetDefinition())
        m_definitions->Publish(m_index, *def);
}

// GetSlotCount calls this with the lock already held, so m_mutex has to be one that the same
// thread can take twice.
bool CxutPktPort::HasCompleteDefinition() const
{
    Lock lock(m_mutex);
    const CxutSmartSenDef* def = GetDefinition();
    return def && def->IsComplete();
}

int CxutPktPort::GetDefinitionByte(int at) const
{
    Lock lock(m_mutex);
    const CxutSmartSenDef* def = GetDefinition();
    if (!def || !def->IsComplete() || at < 0 || at >= CxutSmartSenDef::kHeaderLength)
        return -1;
    return def->GetHeaderByte(at);
}

int CxutPktPort::GetSlotKind(int slot) const
{
    Lock lock(m_mutex);
    const CxutSmartSenDef* def = GetDefinition();
    const unsigned char* sub = def ? def->GetSubRecord(slot) : nullptr;
    return sub ? sub[0] : -1;
}

// Without a complete definition the count is 1, so UpdateSensors still fills one record while the
// block is being read.
int CxutPktPort::GetSlotCount()
{
    Lock lock(m_mutex);
    if (!IsPacket() || !HasCompleteDefinition())
        return 1;
    return std::min(GetDefinition()->GetHeaderByte(4), kSlots);
}

// The array needs room for the count returned, which GetSlotCount holds to kSlots. The lock is not
// held across the loop, so a definition that arrives midway may show in the later records only.
int CxutPktPort::UpdateSensors(CxhwSensor* records)
{
    const int n = GetSlotCount();
    for (int s = 0; s < n; ++s)
        UpdateSensor(s, records[s]);
    return n;
}

// Returns false, with the record untouched, only when the port is neither in short report nor in
// packet mode.
bool CxutPktPort::UpdateSensor(int slot, CxhwSensor& record)
{
    Lock lock(m_mutex);
    const bool open = m_device && m_device->IsOpen();
    if (IsShortReport()) {
        // A report carries three identity pairs; the other slots have none.
        if (open && slot >= 0 && slot < 3)
            SetId(record, m_idPairs[slot][0], m_idPairs[slot][1]);
        else
            SetId(record, 0, 0);
        SetEnable(record, true);
        record.UseDefaultCalibration();
        Tail(record, false);
        return true;
    }
    if (!IsPacket())
        return false;
    const CxutSmartSenDef* def = GetDefinition();
    const bool known = open && slot >= 0 && slot < kSlots && def && def->IsComplete();
    // Here the definition is complete and does not offer the slot, so the record is disabled.
    if (known && (!def->GetSubRecord(slot) || slot >= def->GetHeaderByte(4))) {
        SetId(record, 0, 0);
        SetEnable(record, false);
        record.UseDefaultCalibration();
        Tail(record, true);
        return true;
    }
    // The slot may still get a sensor: the definition is not there yet or no range was found. The
    // record stays enabled with identity 0, which ApplySensor passes over.
    if (!known || m_rangeCode[slot] == 0) {
        SetId(record, 0, 0);
        SetEnable(record, true);
        record.UseDefaultCalibration();
        Tail(record, true);
        return true;
    }
    const int range = m_rangeCode[slot];
    SetId(record, xutMakeSmartIdent(m_index, slot, def->GetHeaderByte(23), def->GetHeaderByte(22)),
          def->GetRangeCalType(range));
    // The published copy, the same as the port's under its lock: the
    // calibration converts through the store.
    m_definitions->AssignSensor(record, xutMakeSmartIdentBank(m_index, slot, 0, range));
    return true;
}

// A record with identity 0 or one that is disabled leaves the last request for its slot as it was.
void CxutPktPort::ApplySensor(int slot, const CxhwSensor& record)
{
    Lock lock(m_mutex);
    if (record.m_idCode == 0 || !record.m_enable || slot < 0 || slot >= kSlots)
        return;
    // A record that still carries a change flag counts as changed even when its request equals the
    // last one. The flags are read here, not cleared.
    const bool flagged = record.m_changedId || record.m_changedCal;
    if (IsShortReport()) {
        if (flagged || m_requestedCodes[slot] != record.m_calType)
            m_changed = true;
        m_requestedCodes[slot] = record.m_calType;
    } else if (IsPacket()) {
        if (flagged || m_requestedIdents[slot] != record.m_calib.m_index)
            m_sensorChanged = true;
        m_requestedIdents[slot] = record.m_calib.m_index;
    }
}

// Keeps m_changed raised while a newly identified sensor settles. Settling ends when readings have
// stayed valid for more than 100 ms, or when more than 3000 ms have passed since the identity
// changed.
void CxutPktPort::CheckSettling(int, CxhwSensor& record, const int* raw)
{
    Lock lock(m_mutex);
    if (!IsShortReport() || record.m_idCode == 0 || !record.m_enable)
        return;
    if (!record.m_changedId && !m_settling)
        return;
    // Only the low five bits choose the kind: type 34 counts as 2 and goes on, while 130 also has
    // 2 there but is turned away for being 128 or more.
    const int type = record.m_idType;
    const int low = type & 0x1F;
    if (type >= 128 || !(low == 2 || low == 4 || low == 23 || low == 24))
        return;
    // As long as m_changedId stays set, each call starts the 3000 ms afresh, so the time runs only
    // once the flag is cleared.
    if (record.m_changedId) {
        m_settleWatch.Start(0);
        m_settling = true;
        m_validReading = false;
    }
    if (m_settleWatch.Time() > 3000) {
        m_settling = false;
        return;
    }
    if (raw) {
        // Either of these two values breaks the valid stretch, and the 100 ms start again at the
        // next other value.
        if (*raw == 0xFFF0 || *raw == 0x40) {
            m_validReading = false;
        } else if (!m_validReading) {
            m_validReading = true;
            m_validWatch.Start(0);
        } else if (m_validWatch.Time() > 100) {
            m_settling = false;
        }
    }
    if (m_settling)
        m_changed = true;
}

int CxutPktPort::SetCalibration(int slot, CxhwSensor& record, float gain, float offset)
{
    if (!IsPacket())
        return 2;
    return WriteCalibration(slot, record, gain, offset);
}

// Returns 0 when the device has answered the write, 1 when it could not be sent or got no answer
// in 200 ms, 2 when the range is not available, 14 for a gain and 15 for an offset out of bounds.
int CxutPktPort::WriteCalibration(int slot, CxhwSensor& record, float gain, float offset)
{
    CxutSmartSenDef* def = GetDefinition();
    const int index = record.m_calib.m_index;
    const int range = xutGetSmartIdentRange(index);
    const int bank = xutGetSmartIdentBank(index);
    int decimal = 0;
    {
        Lock lock(m_mutex);
        if (!IsPacket() || range < 1 || range > 15 || !def || !def->IsComplete() ||
            !def->SubOffersRange(slot, range, bank) || !def->GetRange(range))
            return 2;
        decimal = DecimalCode(def->GetRange(range));
        if (gain < 0.5f || gain > 1.5f)
            return 14;
        if (offset < xutApplyDecimalCode(-16384, decimal) ||
            offset > xutApplyDecimalCode(16384, decimal))
            return 15;
        // Both codes go low byte first, the order in which OnCalibrationReply reads them back.
        const int g = xutGainToCode(gain);
        const int o = xutOffsetToCode(decimal, offset);
        const uint8_t data[4] = {uint8_t(g & 0xFF), uint8_t((g >> 8) & 0xFF), uint8_t(o & 0xFF),
                                 uint8_t((o >> 8) & 0xFF)};
        // Set before the frame goes out, so that OnCalibrationReply takes the reply as the answer
        // to this write and not as calibration data to load.
        m_calWritePending = true;
        // Ranges count from 1 and take four bytes each, so range 3 is written at address 8.
        if (!SendMemoryCommand((range - 1) * 4, 4, data)) {
            m_calWritePending = false;
            return 1;
        }
    }
    CzxDeadline deadline(200);
    for (;;) {
        {
            Lock lock(m_mutex);
            if (!m_calWritePending)
                break;
            if (deadline.Left() <= 0) {
                m_calWritePending = false;
                return 1;
            }
        }
        wxMilliSleep(1);
    }
    // The block and the record change only after the device has answered; a failed write leaves
    // the old gain and offset in both.
    Lock lock(m_mutex);
    def->SetRangeGain(range, gain);
    def->SetRangeOffset(range, offset);
    PublishDefinition();
    record.m_calib.m_gain = gain;
    record.m_calib.m_offset = offset;
    record.m_changedCal = true;
    return 0;
}

// Null data makes this a read of length bytes, otherwise that many bytes are written. The address
// goes low byte first, 300 as 0x2C 0x01, and the length has to fit in one byte.
bool CxutPktPort::SendMemoryCommand(int address, int length, const uint8_t* data)
{
    Lock lock(m_mutex);
    const uint8_t params[4] = {uint8_t(address & 0xFF), uint8_t((address >> 8) & 0xFF),
                               uint8_t(length), uint8_t(data ? 0xA9 : 0)};
    return SendFrame(10, params, 4, data, data ? length : 0);
}

void CxutPktPort::StartDefinitionRead()
{
    CxutSmartSenDef* def = GetDefinition();
    if (!def) {
        // No block to fill: straight on to the current values.
        PrepareSettings(true);
        SendFrame(1);
        return;
    }
    // The empty block is published too, so the store does not go on offering the former definition
    // during the read.
    def->Clear();
    PublishDefinition();
    m_settings.m_definitionOffset = 0;
    const uint8_t params[2] = {0, 0};
    SendFrame(8, params, 2);
    m_settings.m_chunkPending = true;
    m_sent.m_chunkPending = true;
}

// The reply must hold at least 64 bytes: two that are skipped and 62 of the block.
void CxutPktPort::OnDefinitionChunk(const uint8_t* p)
{
    CxutSmartSenDef* def = GetDefinition();
    if (!def || !m_sent.m_chunkPending)
        return;
    // Cleared before the append, so a repeated reply to the same request is not added twice.
    m_sent.m_chunkPending = false;
    def->Append(p + 2, 62);
    // A block shorter than its own header is no definition: the answer to a
    // frame of an earlier opening that the device still held, of the same
    // sequence. Kept, no sensor would ever show; the read starts again.
    if (def->IsComplete() && def->GetDeclaredLength() < CxutSmartSenDef::kHeaderLength
        && m_definitionRestarts < kDefinitionRestarts) {
        ++m_definitionRestarts;
        StartDefinitionRead();
        return;
    }
    // This either asks for the next chunk or, with the block complete, sets the range codes. The
    // step after it does nothing until the block is complete.
    RequestDefinitionChunk();
    OnDefinitionStep();
}

void CxutPktPort::RequestDefinitionChunk()
{
    CxutSmartSenDef* def = GetDefinition();
    if (!def)
        return;
    if (!def->IsComplete()) {
        const int offset = def->GetLength();
        m_settings.m_definitionOffset = offset;
        const uint8_t params[2] = {uint8_t(offset & 0xFF), uint8_t((offset >> 8) & 0xFF)};
        SendFrame(8, params, 2);
        m_settings.m_chunkPending = true;
        m_sent.m_chunkPending = true;
        return;
    }
    const int slots = std::min(def->GetHeaderByte(4), kSlots);
    for (int s = 0; s < kSlots; ++s) {
        // A slot past the declared count, or one for which FindRange gives a negative result, gets
        // code 0, which UpdateSensor treats as no range.
        const int range = s < slots ? std::max(def->FindRange(s), 0) : 0;
        m_settings.m_rangeCodes[s] = uint8_t(range);
        m_rangeCode[s] = uint8_t(range);
    }
}

void CxutPktPort::OnDefinitionStep()
{
    if (!HasCompleteDefinition())
        return;
    PublishDefinition();
    PrepareSettings(true);
    ReadCalibration();
}

// Needs a complete definition, which OnDefinitionStep has checked. One reply has room for (64 - 8)
// / 4 = 14 ranges, so with 15 declared 56 bytes are requested.
void CxutPktPort::ReadCalibration()
{
    const CxutSmartSenDef* def = GetDefinition();
    // Four bytes per range, as many as one reply can carry.
    const int ranges = std::min(def->GetHeaderByte(8), (64 - 8) / 4);
    SendMemoryCommand(0, 4 * ranges, nullptr);
}

void CxutPktPort::OnCalibrationReply(const uint8_t* p)
{
    if (m_calWritePending) {
        m_calWritePending = false;
        return;
    }
    CxutSmartSenDef* def = GetDefinition();
    if (m_state == 0 || !def || !def->IsComplete())
        return;
    const int ranges = def->GetHeaderByte(8);
    for (int j = 1; j <= ranges; ++j) {
        const unsigned char* range = def->GetRange(j);
        if (!range)
            continue;
        // Range 1 starts at byte 8 and range 14 at byte 60, ending at 63; range 15 would start at
        // 64, past the reply.
        const int at = 8 + 4 * (j - 1);
        // Ranges beyond what one reply carries keep the plain calibration.
        const int g = at + 3 < 64 ? p[at] | (p[at + 1] << 8) : 0;
        const int o = at + 3 < 64 ? p[at + 2] | (p[at + 3] << 8) : 0;
        // Gain and offset stand or fall together: one bad code gives the range gain 1 and offset
        // 0.
        if (ValidGain(g) && ValidOffset(o)) {
            def->SetRangeGain(j, xutCodeToGain(g));
            def->SetRangeOffset(j, xutCodeToOffset(o, DecimalCode(range)));
        } else {
            def->SetRangeGain(j, 1.0f);
            def->SetRangeOffset(j, 0.0f);
        }
    }
    PublishDefinition();
    PrepareSettings(true);
    TakeRangeParameters();
    SendFrame(1);
}

void CxutPktPort::TakeRangeParameters()
{
    const CxutSmartSenDef* def = GetDefinition();
    if (!def || !def->IsComplete())
        return;
    for (int s = 0; s < kSlots; ++s) {
        // A slot without a range keeps the word and flag it had.
        const unsigned char* range = def->GetRange(m_settings.m_rangeCodes[s]);
        if (!range)
            continue;
        m_settings.m_rangeWords[s] = range[16] | (range[17] << 8);
        m_settings.m_rangeFlags[s] = uint8_t((range[26] >> 6) & 1);
    }
    // Slot 0 alone decides here: without bit 4 in byte 26 of its range the trigger setting is
    // dropped.
    const unsigned char* first = def->GetRange(m_settings.m_rangeCodes[0]);
    if (!first || !(first[26] & 0x10))
        m_settings.m_trigger = 0;
}
