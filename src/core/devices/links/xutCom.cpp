/*
 * Speaks the logger's byte protocol: asks for status, identity, firmware version, sensors and busy
 * state, and turns the answers into a CxutBoxInfo. Ask clears the line before a command, and the
 * reply readers give a reply up when it is missing or malformed, which makes the next Ask wait for
 * the line to fall quiet. ReadBoxInfo runs the full sequence, in which the identity comes first
 * because the later steps choose by the type and version it gives.
 */
#include "devices/links/xutCom.h"

#include "common/gumHelpers.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/identity/xutBoxInfo.h"
#include "transport/zxStopWatch.h"

#include <algorithm>
#include <atomic>
#include <wx/utils.h>

namespace {

// A logger that goes on sending for longer than this is not drained.
constexpr long long kDrainLimitUs = 3000999;
// After a reset, a type 6 logger is asked for its ready bits for at most this
// long, so that one that keeps answering "not ready" cannot hold the thread.
constexpr long kReadyLimitMs = 5000;
constexpr unsigned long kReadyPollMs = 10;
// After a reply was given up, the logger is let finish sending it: the line
// counts as quiet when nothing came for this long.
constexpr float kLateReplyQuietSeconds = 0.5f;

// Null when no hook is set. Ask loads it once into a local, so that a change from another thread
// cannot fall between the test and the call.
std::atomic<void (*)(CxutCom&)> g_lateReplyHook{nullptr};

bool IsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

// Both ends belong to the band. In whole hundredths, bands such as 100 to 199 and 200 to 299 meet
// without a gap.
bool InBand(int hundredths, int low, int high)
{
    return hundredths >= low && hundredths <= high;
}

} // namespace

CxutCom::CxutCom() = default;

CxutCom::~CxutCom() = default;

bool CxutCom::ReadStatusReply(int* status)
{
    if (ReadStatusFraming(status))
        return true;
    GiveUpReply();
    return false;
}

// Accepts the status byte alone, behind one or two pairs of 13 10, or behind 0 13 10. So 13 10 13
// 10 and a status is good, while 13 followed by anything but 10 is not. A null status only checks
// that a valid reply came.
bool CxutCom::ReadStatusFraming(int* status)
{
    const int first = ReadByte(0.3f);
    if (first < 0)
        return false;
    int value = -1;
    if (first >= LOGGER_STATUS_PRESENT && first <= LOGGER_STATUS_BOOTSTRAP) {
        value = first;
    } else if (first == 13) {
        uint8_t bytes[2];
        if (!Read(2, bytes, 0.5f) || bytes[0] != 10)
            return false;
        value = bytes[1];
        if (value == 13) {
            if (!Read(2, bytes, 0.5f) || bytes[0] != 10)
                return false;
            value = bytes[1];
        }
    } else if (first == 0) {
        uint8_t bytes[3];
        if (!Read(3, bytes, 0.5f) || bytes[0] != 13 || bytes[1] != 10)
            return false;
        value = bytes[2];
    } else {
        return false;
    }
    if (value < LOGGER_STATUS_PRESENT || value > LOGGER_STATUS_BOOTSTRAP)
        return false;
    // Anything already behind the status means the reply was not one.
    if (GetRXCount() > 0)
        return false;
    if (status)
        *status = value;
    return true;
}

// Writes at once, without the clearing that AskStatus gets from Ask, so a byte already waiting
// would be read as the start of the reply.
bool CxutCom::RequestStatus(int* status)
{
    WriteByte(LOGGER_CMD_STATUS);
    return ReadStatusReply(status);
}

bool CxutCom::AskStatus(int* status)
{
    const uint8_t command = LOGGER_CMD_STATUS;
    Ask(1, &command);
    return ReadStatusReply(status);
}

// Two questions, the id and then the version; both results are written only when both answers were
// good.
bool CxutCom::ReadVersion(int& id, float& version)
{
    const uint8_t askId = LOGGER_CMD_GET_ID;
    Ask(1, &askId);
    uint8_t got = 0;
    if (!ReadReply(1, &got, 0.5f))
        return false;
    const uint8_t askVersion = LOGGER_CMD_GET_VERSION;
    Ask(1, &askVersion);
    uint8_t text[4];
    if (!ReadReply(4, text, 1.0f))
        return false;
    // The text must be a digit, a point and two digits, as in "1.30"; anything else is refused
    // before it is converted.
    if (!IsDigit(text[0]) || text[1] != '.' || !IsDigit(text[2]) || !IsDigit(text[3]))
        return false;
    double value = 0.0;
    if (!gumStringToDouble(wxString(reinterpret_cast<const char*>(text), 4), &value))
        return false;
    id = got;
    version = float(value);
    return true;
}

// The status decides which id command is used. A logger in its bootstrap loader gives only an id,
// so its version is set to 0. On failure id and version keep their old values.
bool CxutCom::RequestId(bool& bootstrap, int& id, float& version)
{
    int status = 0;
    if (!AskStatus(&status))
        return false;
    if (status != LOGGER_STATUS_BOOTSTRAP) {
        bootstrap = false;
        return ReadVersion(id, version);
    }
    // It must be waited for: Ask drops only what has already arrived, and this byte coming later
    // would be taken for the id.
    ReadByte(0.2f); // the bootstrap loader sends one more byte, or none
    const uint8_t command = LOGGER_CMD_GET_BOOT_ID;
    Ask(1, &command);
    const int got = ReadReplyByte(1.9f);
    if (got < 0)
        return false;
    bootstrap = true;
    id = got;
    version = 0.0f;
    return true;
}

// Reads until nothing comes for 0.3 s (slow) or 0.02 s; false when the logger is still sending
// after about three seconds.
bool CxutCom::DrainInput(bool slow)
{
    const float each = slow ? 0.3f : 0.02f;
    CzxStopWatch watch;
    for (;;) {
        if (ReadByteStrict(each) < 0)
            return true;
        if (watch.TimeInMicro().GetValue() > kDrainLimitUs)
            return false;
    }
}

// Drops only what has arrived, without waiting. A failed read ends the loop, which could otherwise
// spin on a count that does not fall.
void CxutCom::DropInput()
{
    uint8_t bytes[256];
    for (uint32_t n = GetRXCount(); n > 0; n = GetRXCount()) {
        if (!ReadStrict(int(std::min<uint32_t>(n, sizeof bytes)), bytes, 0.0f))
            break;
    }
}

void CxutCom::Ask(int n, const void* command)
{
    // The protocol's replies carry nothing of the command they answer: one
    // that comes after its command was given up would be read as the next
    // command's.
    if (m_replyGivenUp) {
        m_replyGivenUp = false;
        if (auto* hook = g_lateReplyHook.load())
            hook(*this);
        CzxStopWatch watch;
        // Ends after half a second of silence, or at the drain limit if the logger keeps sending;
        // the command is then written all the same.
        while (ReadByteStrict(kLateReplyQuietSeconds) >= 0 && watch.TimeInMicro().GetValue() <= kDrainLimitUs) {
        }
    }
    DropInput();
    Write(n, command);
}

// Exactly n bytes must have come: one more already waiting means they were not this command's
// reply. The buffer may have been written even when this returns false.
bool CxutCom::ReadReply(int n, void* reply, float seconds)
{
    if (Read(n, reply, seconds) && GetRXCount() == 0)
        return true;
    GiveUpReply();
    return false;
}

// Does not look for bytes behind the one read, since ReadSensorId reads a second one after it.
int CxutCom::ReadReplyByte(float seconds)
{
    const int got = ReadByte(seconds);
    if (got < 0)
        GiveUpReply();
    return got;
}

bool CxutCom::ReadFlags(uint8_t& flags)
{
    const uint8_t command = LOGGER_CMD_GET_FLAGS;
    Ask(1, &command);
    return ReadReply(1, &flags, 0.5f);
}

// False only when the first flags request gets no proper reply. Types without a busy flag here,
// and type LUMIVASTA from 1.00 to 1.04, report not busy without being asked.
bool CxutCom::ReadBusyFlag(int boxType, bool& busy, float version)
{
    busy = false;
    const int v = xhwFirmwareHundredths(version);
    if (boxType == BOX_TYPE_ZEMBROW) {
        uint8_t flags = 0;
        if (!ReadFlags(flags))
            return false;
        busy = (flags & 0x08) != 0;
        return true;
    }
    if (boxType != BOX_TYPE_LUMIVASTA || (v > 99 && v < 105))
        return true;

    uint8_t first = 0;
    if (!ReadFlags(first))
        return false;
    int flags = first;
    if (flags & 0x08) {
        busy = true;
        return true;
    }
    // Bit 0x01 is enough at this point; after the restart below both bits of 0x03 are waited for.
    if (flags & 0x01)
        return true;

    // Not ready: restart it, let it finish talking, then wait for both ready
    // bits. Giving up on the wait is not a failure, as with no reply.
    WriteByte(LOGGER_CMD_RESET);
    WriteByte(LOGGER_CMD_GET_ID);
    CzxStopWatch watch;
    while (ReadByte(0.5f) >= 0)
        if (watch.TimeInMicro().GetValue() > kDrainLimitUs)
            return true;
    // The ready limit counts from here, not from the reset.
    watch.Start(0);
    for (;;) {
        WriteByte(LOGGER_CMD_GET_FLAGS);
        flags = ReadByte(0.5f);
        // Marks the answer as still owed, so that the next Ask lets it pass first.
        if (flags < 0)
            GiveUpReply();
        if (flags < 0 || (flags & 0x03) == 0x03)
            return true;
        if (watch.Time() >= kReadyLimitMs)
            return true;
        wxMilliSleep(kReadyPollMs);
    }
}

// The info is cleared first and filled step by step, so after a false it may hold only part of the
// answers.
bool CxutCom::ReadBoxInfo(CxutBoxInfo& info, bool drain, bool slowDrain, int outputMask)
{
    info.Clear();
    info.ClearBootstrap();
    if (drain)
        DrainInput(slowDrain);

    bool bootstrap = false;
    int id = 0;
    float version = 0.0f;
    if (!RequestId(bootstrap, id, version))
        return false;
    info.m_bootstrapFlag = bootstrap;
    info.m_hardware = xutComGetBoxTypeFromId(id, version);
    info.m_maxSensors = xutGetMaxSensors(info.m_hardware);
    // The id holds both numbers: 33 is family 4, revision 1, which xutGetModelCode names "BX".
    info.m_bootstrapFamily = id / 8;
    info.m_bootstrapRevision = id % 8;
    info.m_firmware = version;
    // The steps below need a running application, and the version is only the 0 set by RequestId.
    if (bootstrap)
        return true;

    // An unknown type or a version outside its bands ends here, before the switch command is sent.
    if (!xutGetModelCode(info))
        return false;

    info.m_varnok = false;
    const int type = info.m_hardware;
    // Only these three types get the switch command. No reply fails the whole read, while a
    // non-zero reply just leaves m_varnok false.
    if (type == BOX_TYPE_2 || type == BOX_TYPE_3 || type == BOX_TYPE_PARDOVINE) {
        const int reply = SendSwitch(outputMask);
        if (reply < 0)
            return false;
        info.m_varnok = reply == 0;
    }

    bool busy = false;
    if (!ReadBusyFlag(type, busy, version))
        return false;
    info.m_loggerBusy = busy;
    return true;
}

// An input out of range is no error: it gives zeros and true, and nothing is sent. On failure both
// values stay zero as well, even if the code byte had come.
bool CxutCom::ReadSensorId(int input, int count, int32_t& idCode, int32_t& idType)
{
    idCode = 0;
    idType = 0;
    if (input < 0 || input > 5 || input >= count)
        return true;
    const uint8_t command[2] = {LOGGER_CMD_GET_SENSOR_ID, uint8_t(input)};
    Ask(2, command);
    const int code = ReadReplyByte(1.1f);
    if (code < 0)
        return false;
    const int type = ReadReplyByte(0.5f);
    if (type < 0)
        return false;
    // A byte behind the pair: they were not its reply.
    if (GetRXCount() > 0) {
        GiveUpReply();
        return false;
    }
    idCode = code;
    idType = type;
    return true;
}

// All six entries are zeroed first, and a count above six is cut to six. The first failure stops
// the loop; entries read before it keep their values.
bool CxutCom::ReadSensorIds(int count, int32_t idCode[6], int32_t idType[6])
{
    for (int i = 0; i < 6; ++i) {
        idCode[i] = 0;
        idType[i] = 0;
    }
    for (int i = 0; i < count && i <= 5; ++i)
        if (!ReadSensorId(i, count, idCode[i], idType[i]))
            return false;
    return true;
}

// Returns the reply byte, or a negative value when none came.
int CxutCom::SendSwitch(int mask)
{
    const uint8_t command[3] = {LOGGER_CMD_SWITCH, LOGGER_CMD_SWITCH_SECOND, xutComSwitchByte(mask)};
    Ask(3, command);
    return ReadReplyByte(0.5f);
}

void xutSetLateReplyHook(void (*hook)(CxutCom& com))
{
    g_lateReplyHook = hook;
}

// The low four bits are sent inverted, with bit 0x10 joined to them when the mask is above 7: 5
// gives 0xFA, 8 becomes 0x18 and gives 0xE7. A negative mask counts as 0 and gives 0xFF.
uint8_t xutComSwitchByte(int mask)
{
    int m = mask < 0 ? 0 : mask & 0x0F;
    if (m > 7)
        m |= 0x10;
    return uint8_t(~m & 0xFF);
}

// The family is the id divided by 8. Family 1 covers two types, told apart by version 2.00.
int32_t xutComGetBoxTypeFromId(int id, float version)
{
    if (id < 0 || id > 255)
        return BOX_TYPE_UNKNOWN;
    switch (id / 8) {
    case 0:
        return BOX_TYPE_2;
    case 1:
        return xhwFirmwareHundredths(version) < 200 ? BOX_TYPE_3 : BOX_TYPE_PARDOVINE;
    case 3:
        return BOX_TYPE_TUNDRANE;
    case 4:
        return BOX_TYPE_LUMIVASTA;
    case 5:
        return BOX_TYPE_ZEMBROW;
    case 6:
        return BOX_TYPE_CINDRALLY;
    case 8:
        // Family 8 is split by id: 64 to 68 are one type, 69 to 71 the other.
        return id <= 68 ? BOX_TYPE_KESTILON : BOX_TYPE_TUNDRANE2;
    case 9:
        return BOX_TYPE_TUNDRANE2;
    default:
        return BOX_TYPE_UNKNOWN;
    }
}

// Checks the version against the bands of the type; false when it fits none or the type is
// unknown. The compatible band lies inside the accepted one: PARDOVINE at 2.15 is accepted with
// model "1000" but not compatible, at 2.30 it is both. Types without a code of their own get an
// empty model.
bool xutGetModelCode(CxutBoxInfo& info)
{
    const int v = xhwFirmwareHundredths(info.m_firmware);
    bool ok = false;
    bool compatible = false;
    wxString model;
    switch (info.m_hardware) {
    case BOX_TYPE_2:
        ok = InBand(v, 100, 299);
        // Compatible in two separate bands, so 2.10 is accepted but not compatible although 1.50
        // is.
        compatible = InBand(v, 150, 199) || InBand(v, 250, 299);
        break;
    case BOX_TYPE_3:
    case BOX_TYPE_TUNDRANE:
        ok = InBand(v, 100, 199);
        compatible = InBand(v, 130, 199);
        break;
    case BOX_TYPE_PARDOVINE:
        ok = InBand(v, 200, 299);
        compatible = InBand(v, 230, 299);
        model = "1000";
        break;
    case BOX_TYPE_LUMIVASTA:
        ok = InBand(v, 1, 199);
        compatible = InBand(v, 130, 199);
        // Named by revision even when the version fits no band.
        info.m_model = info.m_bootstrapRevision == 0 ? "CX" : info.m_bootstrapRevision == 1 ? "BX" : "xx";
        model = info.m_model;
        break;
    case BOX_TYPE_ZEMBROW:
        ok = InBand(v, 0, 199);
        compatible = InBand(v, 130, 199);
        model = "SX";
        break;
    case BOX_TYPE_CINDRALLY:
    case BOX_TYPE_KESTILON:
    case BOX_TYPE_TUNDRANE2:
        ok = InBand(v, 0, 199);
        compatible = InBand(v, 130, 199);
        break;
    default:
        break;
    }
    if (!ok)
        return false;
    info.m_model = model;
    info.m_compatible = compatible;
    return true;
}
