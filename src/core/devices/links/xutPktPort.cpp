/*
 * Carries the traffic of one USB HID logger device: builds the frames sent to it, parses what
 * comes back and keeps the results for the box thread. After Open the device's thread calls
 * PutRXReport, which parses under the port mutex and leaves the latest values in m_high and m_low,
 * streamed readings in m_queue, and captured samples or timing records in m_rx, where the Read
 * methods fetch them. Changes gather in m_settings; SendFrame copies them to m_sent, and incoming
 * packets are decoded by that copy. The device is closed with the mutex free, because its thread
 * needs it too.
 */
#include "devices/links/xutPktPort.h"

#include "common/gumCommands.h"
#include "devices/sensors/xutSmartIdent.h"
#include "devices/sensors/xutSmartSenDef.h"
#include "devices/links/xutPktCombo.h"
#include "transport/zxTime.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPressed = 6154;
constexpr int kClicked = 6153;
constexpr int kHeld = 6152;
// Fills the frame bytes of settings the device is to keep as they are.
constexpr uint8_t kUnchanged = 0x80;
constexpr int kPacketPayload = 64;
constexpr int kShortPayload = 8;

// Low byte first: 1000 (0x03E8) is stored as 0xE8, 0x03. Bits above the sixteenth are dropped.
void Put16(uint8_t* at, int v)
{
    at[0] = uint8_t(v & 0xFF);
    at[1] = uint8_t((v >> 8) & 0xFF);
}

// Gives 0 to 65535; a signed word needs a cast to int16_t, which turns 0xFFFE into -2.
int Get16(const uint8_t* at) { return at[0] | (at[1] << 8); }

} // namespace

CxutPktPort::CxutPktPort() : m_definition(std::make_unique<CxutSmartSenDef>())
{
    ResetProtocol();
}

// Stops the device's thread while the members it writes still exist. No farewell goes out from
// here; Close sends one.
CxutPktPort::~CxutPktPort()
{
    if (CxutPktDevice* device = GetDevice())
        device->Close();
}

CxutPktDevice* CxutPktPort::GetDevice() const
{
    Lock lock(m_mutex);
    return m_device.get();
}

bool CxutPktPort::HasDevice() const
{
    return GetDevice() != nullptr;
}

bool CxutPktPort::IsReady() const
{
    Lock lock(m_mutex);
    return m_device && m_device->IsReady();
}

bool CxutPktPort::IsShortReport() const
{
    Lock lock(m_mutex);
    return m_device && m_device->IsShortReport();
}

bool CxutPktPort::IsPacket() const
{
    Lock lock(m_mutex);
    return m_device && m_device->IsPacket();
}

int CxutPktPort::GetReleaseNumber() const
{
    Lock lock(m_mutex);
    return m_device ? m_device->GetReleaseNumber() : 0;
}

void CxutPktPort::Attach(CxutPktCombo* combo, int index, CxutSmartSenDefs* definitions)
{
    Lock lock(m_mutex);
    m_combo = combo;
    m_index = index;
    m_definitions = definitions;
}

// Requested sensors, slot families and the channel mask are forgotten too, so they have to be set
// again afterwards. Bytes waiting in m_rx are not touched here; Open clears them.
void CxutPktPort::ResetProtocol()
{
    Lock lock(m_mutex);
    m_dataCounter = 0;
    m_definitionRestarts = 0;
    m_rememberedCounter = 0;
    m_eventCounter = 0;
    // No id byte equals -1, so the first timing event counts as new even when its id is 0.
    m_lastEventId = -1;
    m_firstReport = true;
    std::memset(m_lastPayload, 0xFF, sizeof m_lastPayload);
    m_state = 0;
    m_replyPending = 0;
    std::memset(m_lastFrame, 0, sizeof m_lastFrame);
    m_streaming = false;
    m_entry.Reset();
    std::fill(std::begin(m_counterBase), std::end(m_counterBase), 0);
    m_shortMode = 0;
    m_holdCounter = 0;
    m_buttonDown = false;
    std::memset(m_idPairs, 0, sizeof m_idPairs);
    std::memset(m_high, 0, sizeof m_high);
    std::memset(m_low, 0, sizeof m_low);
    std::fill(std::begin(m_shortBase), std::end(m_shortBase), 0);
    std::fill(std::begin(m_accumulated), std::end(m_accumulated), 0);
    std::fill(std::begin(m_requestedCodes), std::end(m_requestedCodes), 0);
    std::memset(m_shortCodes, 0, sizeof m_shortCodes);
    std::memset(m_sentShortCodes, 0, sizeof m_sentShortCodes);
    m_shortFamily = 0;
    m_changed = false;
    m_channelMask = 0;
    m_sentChannelMask = -1;
    m_settings = CxutPktSettings();
    m_sent = CxutPktSettings();
    m_lastEcho = -1;
    // The last payload reads all ones after a reset: no edge before the first packet.
    m_bit2 = m_bit6 = m_bit7 = true;
    std::memset(m_rangeCode, 0, sizeof m_rangeCode);
    std::fill(std::begin(m_valueA), std::end(m_valueA), 0);
    std::fill(std::begin(m_valueB), std::end(m_valueB), 0);
    std::fill(std::begin(m_requestedIdents), std::end(m_requestedIdents), 0);
    m_sensorChanged = false;
    m_samplesReceived = 0;
    m_captureSlot = 0;
    m_calWritePending = false;
    m_settling = false;
    m_validReading = false;
    m_settleWatch.Start(0);
    m_validWatch.Start(0);
    for (int v = 0; v < kSlots; ++v)
        m_queue.SetAccumulate(v, false);
}

// A port not yet attached to a combo works with mode 0, run flag off and time 0.
int CxutPktPort::ComboMode() const { return m_combo ? m_combo->GetMode() : 0; }
int CxutPktPort::ComboRunFlag() const { return m_combo ? m_combo->GetRunFlag() : 0; }
int64_t CxutPktPort::ClockNow() const { return m_combo ? m_combo->GetRunClockMs() : 0; }

void CxutPktPort::SetDevice(std::unique_ptr<CxutPktDevice> device)
{
    // The device's thread takes the port mutex: it is stopped without that
    // held, and the device is freed without it.
    if (CxutPktDevice* held = GetDevice())
        held->Close();
    {
        Lock lock(m_mutex);
        m_device.swap(device);
    }
    ResetProtocol();
}

// The port goes on owning the closed device, so HasDevice stays true until SetDevice replaces it.
void CxutPktPort::Release()
{
    // A vanished device: its thread is stopped, nothing more is said to it.
    if (CxutPktDevice* device = GetDevice())
        device->Close();
    ResetProtocol();
}

// A packet device is greeted with command 0 and stays in state 2 until its first valid answer, on
// which PutPacket starts the definition read. A short-report device gets no greeting. A device of
// neither kind is left closed, and that counts as success.
bool CxutPktPort::Open()
{
    CxutPktDevice* device = GetDevice();
    if (!device)
        return false;
    const bool packet = device->IsPacket();
    const bool shortReport = device->IsShortReport();
    device->Close();
    {
        Lock lock(m_mutex);
        // The state is set before the device opens, since its thread may deliver a report at once.
        m_state = 2;
        // (0xFF + 1) & 3 is 0, so the first frame carries sequence 0. Until it is sent, no two-bit
        // echo can equal 0xFF and PutPacket refuses whatever arrives.
        m_settings.m_sequence = 0xFF;
        m_sent.m_sequence = 0xFF;
        m_settings.m_chunkPending = false;
        m_sent.m_chunkPending = false;
        m_definitionRestarts = 0;
        m_firstReport = true;
        m_rx.Clear();
    }
    if (!packet && !shortReport)
        return true;
    device->SetInterval(shortReport ? 8 : 2);
    if (!device->Open(this)) {
        Lock lock(m_mutex);
        if (shortReport)
            m_state = 0;
        return false;
    }
    if (shortReport)
        return true;
    Lock lock(m_mutex);
    PrepareSettings(false);
    // Bytes 2 and 3 are passed explicitly, because without m_full SendFrame would mark both as
    // unchanged.
    uint8_t bytes23[2] = {uint8_t(m_settings.m_byte2), uint8_t(m_settings.m_deviceFamily)};
    return SendFrame(0, nullptr, 0, bytes23, 2);
}

void CxutPktPort::Close()
{
    CxutPktDevice* device = GetDevice();
    if (!device)
        return;
    {
        // The farewell has to go out while the device is still open. Both send methods test
        // IsReady first, so for a vanished device nothing is written and the close still follows.
        Lock lock(m_mutex);
        if (m_device->IsShortReport()) {
            SendShortSettings(false, true);
        } else if (m_device->IsPacket()) {
            uint8_t bytes23[2] = {kUnchanged, 0};
            SendFrame(0, nullptr, 0, bytes23, 2);
        }
    }
    // The mutex is free again here: the device's thread may be waiting for it in PutRXReport while
    // it is being stopped.
    device->Close();
    ResetProtocol();
}

int CxutPktPort::GetState()
{
    Lock lock(m_mutex);
    return m_state;
}

uint32_t CxutPktPort::GetDataCounter()
{
    Lock lock(m_mutex);
    return m_dataCounter;
}

void CxutPktPort::GetLastFrame(uint8_t frame[64])
{
    Lock lock(m_mutex);
    std::memcpy(frame, m_lastFrame, sizeof m_lastFrame);
}

// Command 0 passes its bytes 2 and 3 in data; commands 8 and 10 their
// parameters (bytes 4 on) in params and command 10 its data from byte 8.
bool CxutPktPort::SendFrame(int command, const uint8_t* params, int paramBytes,
                            const uint8_t* data, int dataBytes)
{
    Lock lock(m_mutex);
    uint8_t frame[kPacketPayload] = {};
    // Runs 0, 1, 2, 3 and back to 0. The answer must echo this number, or PutPacket drops it.
    const int sequence = (m_sent.m_sequence + 1) & 3;
    m_settings.m_sequence = sequence;
    m_settings.m_command = command;
    m_settings.m_runFlag = ComboRunFlag();
    const bool full = m_settings.m_full;
    // Example: sequence 2, run flag on and a click to acknowledge give 0x20 | 0x01 | 0x0C | 0x40 =
    // 0x6D.
    frame[0] = uint8_t((sequence << 4) | (m_settings.m_runFlag & 1) | 0x0C |
                       (m_settings.m_clickedAck ? 0x40 : 0) | (m_settings.m_heldAck ? 0x80 : 0));
    frame[1] = uint8_t(command);
    frame[2] = full ? uint8_t(m_settings.m_byte2) : kUnchanged;
    frame[3] = full ? uint8_t(m_settings.m_deviceFamily) : kUnchanged;
    if (command == 0 && data && dataBytes >= 2) {
        frame[2] = data[0];
        frame[3] = data[1];
    }
    if (params)
        std::memcpy(frame + 4, params, size_t(std::min(paramBytes, 4)));
    if (command >= 1 && command <= 4) {
        for (int s = 0; s < kSlots; ++s) {
            // Even a full frame marks a slot's range as unchanged when the definition does not
            // list that range for the slot.
            const bool listed = full && SlotRangeListed(s);
            frame[8 + s] = listed ? m_settings.m_rangeCodes[s] : kUnchanged;
            frame[48 + s] = listed ? m_settings.m_rangeFlags[s] : kUnchanged;
            frame[16 + s] = full ? m_settings.m_slotFamilies[s] : kUnchanged;
            Put16(frame + 32 + 2 * s, m_settings.m_rangeWords[s]);
        }
        // A capture silences the other slots.
        if (command == 2 || command == 3)
            for (int s = 0; s < kSlots; ++s)
                if (s != m_captureSlot && !(command == 2 && s == 0))
                    frame[8 + s] = 0;
        Put16(frame + 56, m_settings.m_sampleCount);
        Put16(frame + 58, m_settings.m_samplePeriod);
        frame[60] = uint8_t(m_settings.m_trigger);
    } else if (command == 10 && data) {
        std::memcpy(frame + 8, data, size_t(std::min(dataBytes, kPacketPayload - 8)));
    }
    // Timing records are taken six bytes at a time from the first: samples a
    // capture left unread would put every one of them out of line. Packets
    // of the old command no longer match once this frame is the last sent.
    if (command == 4 && m_sent.m_command != 4)
        m_rx.Clear();
    m_sensorChanged = false;
    // Answers are judged by m_sent from here on. The one-shot flags are cleared after the copy, so
    // each goes out with one frame while m_sent still tells what that frame held.
    m_sent = m_settings;
    m_settings.m_full = false;
    m_settings.m_chunkPending = false;
    m_settings.m_clickedAck = false;
    m_settings.m_heldAck = false;
    // One is added so that command 0 counts as pending too; PutPacket sets this back to 0 when the
    // answer comes.
    m_replyPending = command + 1;
    std::memcpy(m_lastFrame, frame, sizeof frame);
    // A slot given a new range byte counts from 0 again. One marked unchanged keeps its base, or
    // its next difference would be the whole counter value.
    if (command >= 1 && command <= 3)
        for (int s = 0; s < kSlots; ++s)
            if (frame[8 + s] != kUnchanged)
                m_counterBase[s] = 0;
    return m_device && m_device->IsReady() && m_device->WriteReport(frame);
}

// False until the definition is complete, so before that the range bytes are not taken from
// m_settings.
bool CxutPktPort::SlotRangeListed(int slot) const
{
    const CxutSmartSenDef* def = GetDefinition();
    if (!def || !def->IsComplete())
        return false;
    const int range = m_settings.m_rangeCodes[slot];
    return def->SubOffersRange(slot, range, 0) || def->SubOffersRange(slot, range, 1);
}

// Gets m_settings ready for the next SendFrame but sends nothing. A slot whose requested ident
// yields no range above 0 keeps its former code. The settings go out in full when forced, when the
// combo's mode has the bit of value 4, or after a sensor change.
void CxutPktPort::PrepareSettings(bool force)
{
    Lock lock(m_mutex);
    for (int s = 0; s < kSlots; ++s)
        if (m_requestedIdents[s] != 0) {
            const int range = xutGetSmartIdentRange(m_requestedIdents[s]);
            if (range > 0)
                m_settings.m_rangeCodes[s] = uint8_t(range);
        }
    m_settings.m_full = force || (ComboMode() & 4) || m_sensorChanged;
    m_settings.m_runFlag = ComboRunFlag();
    TakeRangeParameters();
}

bool CxutPktPort::SendShortSettings(bool force, bool closing)
{
    Lock lock(m_mutex);
    uint8_t report[kShortPayload] = {};
    // A requested code of 0 means no request, and the slot keeps the code it had.
    for (int s = 0; s < kSlots; ++s)
        if (m_requestedCodes[s] != 0)
            m_shortCodes[s] = uint8_t(m_requestedCodes[s]);
    for (int s = 0; s < 6; ++s)
        report[s] = m_shortCodes[s];
    const int mode = ComboMode();
    const bool changed = force || (mode & 4) || m_changed;
    if (closing) {
        report[6] = 4;
        report[7] = 0;
    } else {
        // Example: run flag on, family 1, settings changed and mode 1 give 0x80 + 16 + 4 + 1 =
        // 0x95.
        report[6] = uint8_t((ComboRunFlag() ? 0x80 : 0) + 16 * (m_shortFamily & 7) +
                            4 * (changed ? 1 : 0) + (mode & 3));
        report[7] = uint8_t(m_channelMask);
    }
    m_changed = false;
    // PutShortReport and ReadValues decode by the codes sent last, not by ones requested since,
    // because the device still measures by those.
    std::memcpy(m_sentShortCodes, m_shortCodes, sizeof m_shortCodes);
    m_sentChannelMask = m_channelMask;
    return m_device && m_device->IsReady() && m_device->WriteReport(report);
}

bool CxutPktPort::SendSettings(bool force)
{
    Lock lock(m_mutex);
    if (!m_device)
        return false;
    if (m_device->IsShortReport())
        return SendShortSettings(force, false);
    if (!m_device->IsPacket())
        return false;
    PrepareSettings(force);
    // Mode 2 asks for timing events and is polled every 1 ms; the other modes ask for plain
    // readings every 2 ms.
    const int command = ComboMode() == 2 ? 4 : 1;
    m_device->SetInterval(command == 4 ? 1 : 2);
    return SendFrame(command);
}

// Matters to short-report devices alone; for others it succeeds without doing anything. An
// unchanged mask is sent again only when forced.
bool CxutPktPort::SetChannelMask(int mask, bool force)
{
    Lock lock(m_mutex);
    if (!IsShortReport())
        return true;
    const bool changed = mask != m_channelMask;
    m_channelMask = mask;
    if (force || changed)
        return SendShortSettings(false, false);
    return true;
}

// Stores the value without sending it. On a packet device a slot outside 0 to 7 means the device's
// own family, and slot families travel only in a full frame, so follow up with a forced
// SendSettings. A short-report device ignores the slot and keeps three bits: 9 becomes 1.
void CxutPktPort::SetSlotValue(int slot, int value)
{
    Lock lock(m_mutex);
    if (IsShortReport())
        m_shortFamily = value & 7;
    else if (slot >= 0 && slot < kSlots)
        m_settings.m_slotFamilies[slot] = uint8_t(value);
    else
        m_settings.m_deviceFamily = value;
}

int CxutPktPort::GetSlotValue(int slot)
{
    Lock lock(m_mutex);
    if (IsShortReport())
        return m_shortFamily;
    if (slot >= 0 && slot < kSlots)
        return m_settings.m_slotFamilies[slot];
    return m_settings.m_deviceFamily;
}

// A packet device is in a mode once the frame asking for it has been answered. Modes 0 and 1 share
// command 1, so they look the same here. A short-report device is judged by the mode its own
// reports carry.
bool CxutPktPort::IsInMode(int mode)
{
    Lock lock(m_mutex);
    if (IsShortReport())
        return m_shortMode == mode;
    if (!IsPacket() || m_replyPending != 0)
        return false;
    if (mode == 2)
        return m_sent.m_command == 4;
    if (mode == 0 || mode == 1)
        return m_sent.m_command == 1;
    return false;
}

bool CxutPktPort::PutRXReport(const uint8_t* data, int n)
{
    if (!data)
        return false;
    Lock lock(m_mutex);
    if (!m_device)
        return false;
    // Stamped before parsing, since the parser may push m_entry into m_queue with this time.
    m_entry.m_time = uint64_t(zxWrapTime(ClockNow()));
    if (m_device->IsPacket())
        return n >= kPacketPayload && PutPacket(data);
    if (m_device->IsShortReport())
        return n >= kShortPayload && PutShortReport(data);
    return false;
}

// Posts on rising edges, so a bit that stays set posts once. It compares with the bits of the
// previous packet and must run before PutPacket overwrites them. The acknowledgements raised here
// leave with the next frame.
void CxutPktPort::PostButtons(const uint8_t* p)
{
    const bool bit2 = p[0] & 0x04, bit6 = p[0] & 0x40, bit7 = p[0] & 0x80;
    if (bit2 && !m_bit2)
        gumPostCommand(kPressed, 0);
    if (bit6 && !m_bit6) {
        gumPostCommand(kClicked, 0);
        m_settings.m_clickedAck = true;
    }
    if (bit7 && !m_bit7) {
        gumPostCommand(kHeld, 0);
        m_settings.m_heldAck = true;
    }
}

bool CxutPktPort::PutPacket(const uint8_t* p)
{
    const int echo = (p[0] >> 4) & 3;
    // An answer to an earlier frame would be decoded under the wrong command, so it is dropped
    // before it counts as data.
    if (echo != m_sent.m_sequence)
        return false;
    m_lastEcho = echo;
    ++m_dataCounter;
    m_firstReport = false;
    // The first answer after Open. Its button bits are recorded without posting, so a button
    // already down causes no event, and its payload is not taken as readings.
    if (m_state == 2) {
        m_bit2 = p[0] & 0x04;
        m_bit6 = p[0] & 0x40;
        m_bit7 = p[0] & 0x80;
        std::memcpy(m_lastPayload, p, kPacketPayload);
        m_state = 1;
        PrepareSettings(true);
        StartDefinitionRead();
        return false;
    }
    PostButtons(p);
    m_bit2 = p[0] & 0x04;
    m_bit6 = p[0] & 0x40;
    m_bit7 = p[0] & 0x80;
    std::memcpy(m_lastPayload, p, kPacketPayload);
    const int command = m_sent.m_command;
    m_replyPending = 0;
    bool result = true;
    switch (command) {
    case 1: {
        const CxutSmartSenDef* def = GetDefinition();
        for (int s = 0; s < kSlots; ++s) {
            m_rangeCode[s] = p[8 + s];
            const int a = Get16(p + 16 + 2 * s);
            m_valueA[s] = a;
            m_valueB[s] = int16_t(Get16(p + 32 + 2 * s));
            m_high[s] = uint8_t(a >> 8);
            m_low[s] = uint8_t(a & 0xFF);
            const bool counter = def && def->GetRangeCode(m_rangeCode[s]) == 1;
            if (counter) {
                // A counter gives its increase since the last packet, modulo 32768: from 32760 to
                // 5 is 13. Adding 32768 before the second remainder turns a negative difference
                // into the right positive one.
                m_entry.m_values[s] = ((a - m_counterBase[s]) % 32768 + 32768) % 32768;
                m_counterBase[s] = a;
            } else {
                m_entry.m_values[s] = a;
            }
            // Set again with each packet, because the range code the device reports decides it.
            m_queue.SetAccumulate(s, counter);
        }
        if (m_streaming)
            m_queue.Push(m_entry);
        m_state = 0;
        break;
    }
    case 2:
    case 3: {
        // The count is the device's word: never take more than the packet holds.
        int count = std::min<int>(p[1], (kPacketPayload - 2) / 2);
        // With 1000 samples asked for and 31 to a packet, 32 full packets bring 992 and the next
        // one adds at most 8.
        count = std::min(count, m_sent.m_sampleCount - m_samplesReceived);
        if (count > 0) {
            result = m_rx.Put(p + 2, uint32_t(2 * count));
            m_samplesReceived += count;
        }
        // A scope starts its next sweep by itself, and the new frame's sequence shuts out late
        // packets of the finished one. Fast sampling, command 2, ends at its count.
        if (command == 3 && m_samplesReceived >= m_sent.m_sampleCount) {
            m_samplesReceived = 0;
            SendFrame(3);
        }
        break;
    }
    case 4: {
        // Ten records of six bytes behind a four-byte head fill the 64-byte packet exactly.
        const int events = std::min<int>(p[1], 10);
        for (int k = 0; k < events; ++k) {
            const uint8_t* e = p + 4 + 6 * k;
            // An event with the id of the last one taken is a repeat and must not be stored twice.
            if (e[5] == m_lastEventId)
                continue;
            m_lastEventId = e[5];
            ++m_eventCounter;
            const uint32_t ticks = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 |
                                   uint32_t(e[3]) << 24;
            // Three ticks make a microsecond, so 3000 ticks become 1000.
            const uint32_t micro = ticks / 3;
            // The port's own event number replaces the device's id. PutShortReport writes the same
            // six-byte layout, so ReadTimingEvent serves both kinds of device.
            const uint8_t record[6] = {uint8_t(micro), uint8_t(micro >> 8), uint8_t(micro >> 16),
                                       uint8_t(micro >> 24), e[4], m_eventCounter};
            result = m_rx.Put(record, 6);
        }
        break;
    }
    case 8:
        OnDefinitionChunk(p);
        break;
    case 10:
        OnCalibrationReply(p);
        break;
    default:
        break;
    }
    return result;
}

bool CxutPktPort::PutShortReport(const uint8_t* p)
{
    ++m_dataCounter;
    const int mode = p[6] & 3;
    // The first report, and the first one in a new mode, is remembered but not decoded. A mode
    // thus takes effect with the second report in a row that carries it.
    const bool ignore = m_firstReport || mode != (m_lastPayload[6] & 3);
    std::memcpy(m_lastPayload, p, kShortPayload);
    m_firstReport = false;
    if (ignore)
        return true;
    m_shortMode = mode;
    if (!(p[7] & 0x80)) {
        m_buttonDown = true;
        // The press is posted on the third report in a row with the button down, so a contact of
        // one or two reports posts nothing. At 8 ms a report, the hold follows 150 reports, or 1.2
        // s, after the first.
        if (m_holdCounter == 2)
            gumPostCommand(kPressed, 0);
        else if (m_holdCounter == 150)
            gumPostCommand(kHeld, 0);
        if (m_holdCounter < 255)
            ++m_holdCounter;
    } else if (m_buttonDown) {
        // A release is a click only if the press was posted and the hold was not.
        if (m_holdCounter >= 3 && m_holdCounter <= 149)
            gumPostCommand(kClicked, 0);
        m_holdCounter = 0;
        m_buttonDown = false;
    }
    bool result = true;
    if (mode == 2) {
        if (p[5] != m_lastEventId) {
            m_lastEventId = p[5];
            ++m_eventCounter;
            const uint8_t record[6] = {p[0], p[1], p[2], p[3], p[4], m_eventCounter};
            result = m_rx.Put(record, 6);
        }
    } else if (mode == 1) {
        for (int k = 0; k < 3; ++k) {
            const uint8_t high = p[2 * k], low = p[2 * k + 1];
            const int code = m_sentShortCodes[k] & 0x0F;
            if (code == 1) {
                m_accumulated[k] += low;
                m_entry.m_values[k] = low;
            } else if (code == 8) {
                // The device sends a running 8-bit count: after 250, a reading of 3 gives (3 - 250
                // + 256) % 256 = 9.
                m_entry.m_values[k] = (low - m_low[k] + 256) % 256;
            } else {
                m_entry.m_values[k] = high * 256 + low;
            }
            m_queue.SetAccumulate(k, code == 1 || code == 8);
            m_high[k] = high;
            m_low[k] = low;
        }
        if (m_streaming)
            m_queue.Push(m_entry);
    } else {
        for (int k = 0; k < 3; ++k) {
            m_idPairs[k][0] = p[2 * k];
            m_idPairs[k][1] = p[2 * k + 1];
        }
    }
    m_state = 0;
    return result;
}

// Sends no frame: entries reach the queue only while a packet device answers command 1 or a
// short-report device reports mode 1. For a device of neither kind streaming stays off.
bool CxutPktPort::StartClock()
{
    Lock lock(m_mutex);
    m_streaming = false;
    m_queue.Clear();
    m_entry.Reset();
    if (IsShortReport()) {
        m_queue.SetStep(8);
    } else if (IsPacket()) {
        m_queue.SetStep(2);
        m_device->SetInterval(2);
    } else {
        return false;
    }
    m_streaming = true;
    return true;
}

// Entries not yet read are dropped, so take them from the queue first if they matter.
void CxutPktPort::StopClock()
{
    Lock lock(m_mutex);
    m_streaming = false;
    m_queue.Clear();
    m_entry.Reset();
}

// Gives the latest values, high byte first. Reading has an effect: counters yield the increase
// since the previous call and sums start again from 0, so two callers would split the counts
// between them.
bool CxutPktPort::ReadValues(uint8_t values[16])
{
    if (!IsReady()) {
        Close();
        return false;
    }
    Lock lock(m_mutex);
    if (IsShortReport()) {
        for (int s = 0; s < kSlots; ++s) {
            values[2 * s] = m_high[s];
            int low = m_low[s];
            const int code = m_sentShortCodes[s] & 0x0F;
            if (code == 8) {
                const int base = m_shortBase[s];
                m_shortBase[s] = low;
                low = low - base;
            } else if (code == 1) {
                low = m_accumulated[s];
                m_accumulated[s] = 0;
            }
            values[2 * s + 1] = uint8_t(low);
        }
        return true;
    }
    const CxutSmartSenDef* def = GetDefinition();
    if (!def || !def->IsComplete())
        return false;
    for (int s = 0; s < kSlots; ++s) {
        int value = m_high[s] * 256 + m_low[s];
        if (def->GetRangeCode(m_rangeCode[s]) == 1) {
            // Polling has its own base, apart from the m_counterBase that PutPacket uses, so
            // neither disturbs the other's differences.
            const int base = m_shortBase[s];
            m_shortBase[s] = value;
            value = ((value - base) % 32768 + 32768) % 32768;
        }
        values[2 * s] = uint8_t(value >> 8);
        values[2 * s + 1] = uint8_t(value & 0xFF);
    }
    return true;
}

bool CxutPktPort::KeepAlive()
{
    if (!IsReady()) {
        Close();
        return false;
    }
    return SendPendingAcks();
}

// The acknowledgement rides on a command 1 frame, so packets that follow are decoded as plain
// readings.
bool CxutPktPort::SendPendingAcks()
{
    Lock lock(m_mutex);
    if (!IsPacket())
        return true;
    if (m_settings.m_clickedAck || m_settings.m_heldAck)
        return SendFrame(1);
    return true;
}

// The mutex is held throughout, so no packet slips in between emptying m_rx and sending the frame.
// Later packets of the old command fail the sequence test, and the first sample in m_rx belongs to
// this capture.
bool CxutPktPort::StartCapture(int command, int slot, int count, int periodUs, int trigger)
{
    Lock lock(m_mutex);
    if (!IsPacket() || slot < 0 || slot >= kSlots)
        return false;
    m_captureSlot = slot;
    PrepareSettings(false);
    // A count of 0 or less becomes 1.
    m_settings.m_sampleCount = std::max(count, 1);
    m_settings.m_samplePeriod = periodUs;
    m_settings.m_trigger = trigger;
    m_device->SetInterval(1);
    m_rx.Clear();
    m_samplesReceived = 0;
    return SendFrame(command);
}

bool CxutPktPort::StartFastSampling(int slot, int count, int periodUs, int trigger)
{
    return StartCapture(2, slot, count, periodUs, trigger);
}

bool CxutPktPort::StartScope(int slot, int count, int periodUs, int trigger)
{
    return StartCapture(3, slot, count, periodUs, trigger);
}

// True with got false means that no sample is waiting yet; false means the port has no packet
// device.
bool CxutPktPort::ReadFastSample(int& value, bool& got)
{
    got = false;
    if (!IsPacket())
        return false;
    uint8_t b[2];
    if (m_rx.GetCount() >= 2 && m_rx.Get(b, 2)) {
        value = b[0] | (b[1] << 8);
        got = true;
    }
    return true;
}

bool CxutPktPort::ReadScope(int* values, int& n, int max)
{
    n = 0;
    if (!IsPacket())
        return false;
    int count;
    {
        // Counted in samples of two bytes. The result may be part of a sweep, or n = 0 when
        // nothing has come in.
        Lock lock(m_mutex);
        count = std::min<int>(int(m_rx.GetCount() / 2), m_sent.m_sampleCount);
    }
    // kMaxScope bounds the buffer below, however many values the caller allows.
    count = std::min({count, max, kMaxScope});
    uint8_t bytes[2 * kMaxScope];
    if (count > 0 && !m_rx.Get(bytes, uint32_t(2 * count)))
        return false;
    for (int i = 0; i < count; ++i)
        values[i] = bytes[2 * i] | (bytes[2 * i + 1] << 8);
    n = count;
    return true;
}

// Takes a whole six-byte record or nothing, which keeps the records in m_rx in line. True with got
// false means no event yet; a device that is not ready is closed and gives false.
bool CxutPktPort::ReadTimingEvent(uint8_t record[6], bool& got)
{
    got = false;
    if (!IsReady()) {
        Close();
        return false;
    }
    if (m_rx.GetCount() >= 6 && m_rx.Get(record, 6))
        got = true;
    return true;
}
