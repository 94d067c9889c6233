/*
 * Joins several packet and short-report devices into one logger with a single row of channels.
 * Each port holds at most one device, and the channel tables map a channel to a port and a slot
 * there, with -1 for none. UpdateSensors finds devices, hands their slots to free channels and
 * picks a display family for each newly assigned channel; the reading and settings calls then go
 * through those tables. Mode changes are sent to the ports and confirmed by polling their state
 * and data counters. Streaming, timing events, fast sampling and scope reads build on that, so the
 * tables must be filled before them.
 */
#include "devices/links/xutPktCombo.h"

#include "devices/sensors/xhwSenFile.h"
#include "devices/sensors/xhwSenCalib.h"
#include "devices/sensors/xhwSensor.h"
#include "devices/links/xutPktDeviceSource.h"
#include "transport/zxDeadline.h"
#include "transport/zxTime.h"

#include <algorithm>
#include <cmath>
#include <wx/utils.h>

namespace {

// The order in these lists matters: LeastUsed takes the earliest of equally used families, so the
// first entry is the choice while nothing is in use.
const std::vector<int> kListOne = {5, 6, 7, 1, 2, 4, 3};
const std::vector<int> kListTwo = {1, 2, 4, 5, 6, 3, 7};
const std::vector<int> kListThree = {1, 2, 3};

// Palette entries of families 0..8 by shade.
const int kFamilyEntries[9][4] = {
    {0, 0, 0, 0},     {32, 35, 33, 34}, {36, 39, 37, 38}, {48, 51, 49, 50}, {40, 43, 41, 42},
    {52, 55, 53, 54}, {56, 59, 57, 58}, {44, 47, 45, 46}, {6, 6, 6, 6},
};

} // namespace

// In the port, slot and held tables -1 means unassigned, while family 0 is the neutral row whose
// palette entries are all 0. Without a sensor database the ports are attached with null
// definitions.
CxutPktCombo::CxutPktCombo()
{
    std::fill(std::begin(m_channelPort), std::end(m_channelPort), -1);
    std::fill(std::begin(m_channelSlot), std::end(m_channelSlot), -1);
    std::fill(std::begin(m_channelFamily), std::end(m_channelFamily), 0);
    std::fill(std::begin(m_channelHeld), std::end(m_channelHeld), -1);
    std::fill(std::begin(m_portFamily), std::end(m_portFamily), -1);
    CxhwSenFile* database = xhwGetSenFile();
    SetDefinitions(database ? &database->GetSmartDefs() : nullptr);
}

CxutPktCombo::~CxutPktCombo() = default;

void CxutPktCombo::SetDefinitions(CxutSmartSenDefs* definitions)
{
    for (int i = 0; i < kPorts; ++i)
        m_ports[i].Attach(this, i, definitions);
}

// An outside run clock takes precedence when one is set; otherwise the combo's own clock is read.
int64_t CxutPktCombo::GetRunClockMs() const
{
    return zxWatchTime(m_runClock ? *m_runClock : m_ownClock);
}

// Rounds to the nearest millisecond instead of cutting off, so a float just below a whole value
// does not lose one: 0.0996 s gives floor(99.6 + 0.5) = 100.
int CxutPktCombo::ToMs(float seconds)
{
    return int(std::floor(seconds * 1000.0f + 0.5f));
}

// Forgets all assignments and takes ownership of the given devices, filling the ports from 0
// without gaps. Nothing is opened here, and the channels stay unassigned until UpdateSensors runs.
void CxutPktCombo::ResetPorts(std::vector<std::unique_ptr<CxutPktDevice>> devices)
{
    std::fill(std::begin(m_channelPort), std::end(m_channelPort), -1);
    std::fill(std::begin(m_channelSlot), std::end(m_channelSlot), -1);
    std::fill(std::begin(m_channelFamily), std::end(m_channelFamily), 0);
    std::fill(std::begin(m_channelHeld), std::end(m_channelHeld), -1);
    std::fill(std::begin(m_portFamily), std::end(m_portFamily), -1);
    for (CxutPktPort& port : m_ports)
        port.SetDevice(nullptr);
    int i = 0;
    for (auto& device : devices) {
        if (!device || (!device->IsPacket() && !device->IsShortReport()))
            continue;
        // Devices beyond the last port stay in the vector and are destroyed with it.
        if (i == kPorts)
            break;
        m_ports[i++].SetDevice(std::move(device));
    }
}

void CxutPktCombo::ResetPortsFromSource()
{
    ResetPorts(m_source ? m_source->Scan({}) : std::vector<std::unique_ptr<CxutPktDevice>>());
}

void CxutPktCombo::CloseAll() { ClosePorts(); }

// All or nothing: one port that fails to open closes the others too. With no device on any port
// the result is false.
bool CxutPktCombo::OpenPorts()
{
    bool any = false;
    for (CxutPktPort& port : m_ports) {
        if (!port.HasDevice())
            continue;
        any = true;
        if (!port.Open()) {
            CloseAll();
            return false;
        }
    }
    return any && WaitNotBusy(0.5f);
}

// One ready port is enough to skip OpenPorts, so a port that is still closed beside an open one is
// not opened here; ScanDevices does that.
bool CxutPktCombo::EnsureOpen()
{
    if (IsAnyPortOpen() || OpenPorts())
        return WaitNotBusy(0.5f);
    return false;
}

void CxutPktCombo::ClosePorts()
{
    for (CxutPktPort& port : m_ports)
        if (port.HasDevice())
            port.Close();
}

bool CxutPktCombo::IsAnyPortOpen()
{
    for (CxutPktPort& port : m_ports)
        if (port.IsReady())
            return true;
    return false;
}

bool CxutPktCombo::IsAnyPortBusy()
{
    for (CxutPktPort& port : m_ports)
        if (port.IsReady() && port.GetState() != 0)
            return true;
    return false;
}

// Polls once a millisecond. The ports are looked at before the deadline, so even a zero time-out
// succeeds when nothing is busy.
bool CxutPktCombo::WaitNotBusy(float seconds)
{
    const int ms = ToMs(seconds);
    CzxDeadline deadline(ms);
    while (IsAnyPortBusy()) {
        if (deadline.Left() <= 0)
            return false;
        wxMilliSleep(1);
    }
    return true;
}

// Sets the baseline WaitForData compares with. Data that arrived before this call no longer counts
// as new.
void CxutPktCombo::SyncDataCounters()
{
    for (CxutPktPort& port : m_ports)
        port.m_rememberedCounter = port.GetDataCounter();
}

// Returns as soon as one port's counter differs from its remembered value, at once if that
// happened since the last sync. Testing for a difference, not for a larger value, also copes with
// a counter that wraps.
bool CxutPktCombo::WaitForData(float seconds)
{
    const int ms = ToMs(seconds);
    CzxDeadline deadline(ms);
    for (;;) {
        for (CxutPktPort& port : m_ports)
            if (port.GetDataCounter() != port.m_rememberedCounter) {
                // The baseline moves for all ports, so data that came in on two ports together
                // wakes the caller once, not twice.
                SyncDataCounters();
                return true;
            }
        if (deadline.Left() <= 0)
            return false;
        wxMilliSleep(1);
    }
}

// A failing port does not keep the others from getting their settings; the result only tells that
// one failed.
bool CxutPktCombo::SendSettings(bool force)
{
    bool ok = true;
    for (CxutPktPort& port : m_ports)
        if (port.HasDevice() && !port.SendSettings(force))
            ok = false;
    return ok;
}

// Ports that are not ready are passed over, but with no ready port at all the answer is false, so
// an empty combo never counts as being in a mode.
bool CxutPktCombo::AllInMode(int mode)
{
    bool any = false;
    for (CxutPktPort& port : m_ports) {
        if (!port.IsReady())
            continue;
        any = true;
        if (!port.IsInMode(mode))
            return false;
    }
    return any;
}

// A port must be found in the mode on at least two passes before it is confirmed, and all ready
// ports must be confirmed in the same pass. The first pass can therefore never succeed, and a zero
// time-out always ends in false.
bool CxutPktCombo::WaitForAcks(int mode, float seconds)
{
    struct Seen
    {
        bool seen = false;
        uint32_t counter = 0;
    } seen[kPorts];
    const int ms = ToMs(seconds);
    CzxDeadline deadline(ms);
    for (;;) {
        int confirmed = 0, pending = 0;
        for (int i = 0; i < kPorts; ++i) {
            CxutPktPort& port = m_ports[i];
            if (!port.IsReady())
                continue;
            const uint32_t counter = port.GetDataCounter();
            if (!port.IsInMode(mode)) {
                ++pending;
            } else if (!seen[i].seen) {
                // First sighting in the mode: the counter is kept so that a later short report can
                // be told from this one.
                seen[i].seen = true;
                seen[i].counter = counter;
                ++pending;
            } else if (port.IsShortReport() && counter == seen[i].counter) {
                // A short report seen once may be stale: wait for another.
                ++pending;
            } else {
                ++confirmed;
            }
        }
        if (confirmed > 0 && pending == 0)
            return true;
        if (deadline.Left() <= 0)
            return false;
        wxMilliSleep(1);
    }
}

// Sends the settings up to three times, waiting up to the given time after each. With 0.1 s a
// silent device costs about 0.3 s. After a failure m_mode keeps the requested mode.
bool CxutPktCombo::SetMode(int mode, bool force, float seconds)
{
    // SendSettings takes no mode argument, so the new mode has to be stored before the first send.
    m_mode = mode;
    for (int attempt = 0; attempt < 3; ++attempt) {
        SendSettings(force);
        WaitForAcks(mode, seconds);
        // The result of WaitForAcks is not used. The mode the ports show now decides, so a
        // short-report port whose counter has not moved since it was first seen in the mode still
        // passes.
        if (AllInMode(mode))
            return true;
    }
    return false;
}

// This is the highest assigned channel plus one, not the number of assigned channels: with
// channels 0 and 3 in use it returns 4. Callers must expect gaps below it.
int CxutPktCombo::GetChannelCount() const
{
    for (int c = kChannels - 1; c >= 0; --c)
        if (m_channelPort[c] >= 0 && m_ports[m_channelPort[c]].HasDevice())
            return c + 1;
    return 0;
}

// Returns 0 when no port has a device; 0 also marks that no release number has been taken yet.
int CxutPktCombo::GetLowestRelease() const
{
    int lowest = 0;
    for (const CxutPktPort& port : m_ports)
        if (port.HasDevice() && (lowest == 0 || port.GetReleaseNumber() < lowest))
            lowest = port.GetReleaseNumber();
    return lowest;
}

// Release 110 parts the short-report devices into two groups. AssignFamilies uses the same limit
// to choose its list, so the two places must change together.
bool CxutPktCombo::HasOldShortReportPort() const
{
    for (const CxutPktPort& port : m_ports)
        if (port.IsShortReport() && port.GetReleaseNumber() < 110)
            return true;
    return false;
}

bool CxutPktCombo::HasNewShortReportPort() const
{
    for (const CxutPktPort& port : m_ports)
        if (port.IsShortReport() && port.GetReleaseNumber() >= 110)
            return true;
    return false;
}

bool CxutPktCombo::HasPacketPort() const
{
    for (const CxutPktPort& port : m_ports)
        if (port.IsPacket())
            return true;
    return false;
}

// A packet device with a complete definition counts with byte 21 of it, the others with their
// release number. Returns -1 both when the values differ and when there is no device.
int CxutPktCombo::GetCommonVersion() const
{
    int common = -1;
    bool first = true;
    for (const CxutPktPort& port : m_ports) {
        if (!port.HasDevice())
            continue;
        const int version = port.IsPacket() && port.HasCompleteDefinition()
                                ? port.GetDefinitionByte(21)
                                : port.GetReleaseNumber();
        if (first)
            common = version;
        else if (version != common)
            return -1;
        first = false;
    }
    return common;
}

// Turns channel bits into slot bits for each port. With channel 2 on port 1, slot 0, mask 0x04
// becomes portMask[1] = 0x01. A port with none of its channels selected is sent 0.
bool CxutPktCombo::SetChannelMask(int mask, bool force)
{
    m_channelMask = mask & 0x3F;
    int portMask[kPorts] = {};
    // The bit of an unassigned channel stays in m_channelMask but reaches no port.
    for (int c = 0; c < kChannels; ++c)
        if ((m_channelMask >> c & 1) && m_channelPort[c] >= 0)
            portMask[m_channelPort[c]] |= 1 << m_channelSlot[c];
    bool ok = true;
    for (int i = 0; i < kPorts; ++i)
        if (m_ports[i].HasDevice() && !m_ports[i].SetChannelMask(portMask[i], force))
            ok = false;
    return ok;
}

void CxutPktCombo::ApplySensorSettings(const CxhwSensorV& records)
{
    for (int c = 0; c < kChannels; ++c)
        if (m_channelPort[c] >= 0)
            m_ports[m_channelPort[c]].ApplySensor(m_channelSlot[c], records[c]);
}

// raw may be null; otherwise it must hold one value for each channel, and the port gets a pointer
// to the one that belongs to its slot.
void CxutPktCombo::CheckSensorSettling(CxhwSensorV& records, const int* raw)
{
    for (int c = 0; c < kChannels; ++c)
        if (m_channelPort[c] >= 0)
            m_ports[m_channelPort[c]].CheckSettling(m_channelSlot[c], records[c],
                                                    raw ? raw + c : nullptr);
}

// Drops unplugged devices, adds new ones, reopens closed ports and brings all of them to mode 0.
// False means that no device is left or that the ports did not settle; in the latter case all
// ports are closed but keep their devices.
bool CxutPktCombo::ScanDevices()
{
    // A device that was open and is gone now was unplugged.
    for (CxutPktPort& port : m_ports) {
        CxutPktDevice* device = port.GetDevice();
        if (device && device->IsOpen() && !device->IsReady()) {
            port.Release();
            port.SetDevice(nullptr);
        }
    }
    if (m_source) {
        // The loop below does not compare paths, so it relies on the source to leave out the
        // devices named here.
        std::vector<wxString> known;
        for (CxutPktPort& port : m_ports)
            if (port.HasDevice())
                known.push_back(port.GetDevice()->GetPath());
        for (auto& device : m_source->Scan(known)) {
            if (!device || (!device->IsPacket() && !device->IsShortReport()))
                continue;
            CxutPktPort* free = nullptr;
            for (CxutPktPort& port : m_ports)
                if (!port.HasDevice()) {
                    free = &port;
                    break;
                }
            if (!free)
                break;
            free->SetDevice(std::move(device));
            // A device that cannot be opened gives its port up again, leaving it free for the next
            // one found.
            if (!free->Open()) {
                free->Close();
                free->SetDevice(nullptr);
            }
        }
    }
    // Catches devices that were already on a port but are not ready, such as after CloseAll or
    // ResetPorts. One that fails to open is dropped, and ReassignChannels then frees its channels.
    for (CxutPktPort& port : m_ports)
        if (port.HasDevice() && !port.IsReady() && !port.Open()) {
            port.Close();
            port.SetDevice(nullptr);
        }
    bool any = false;
    for (CxutPktPort& port : m_ports)
        any = any || port.HasDevice();
    if (!any)
        return false;
    if (!WaitNotBusy(0.5f)) {
        CloseAll();
        return false;
    }
    // After the three tries of SetMode a slow device gets another 0.5 s without a further send,
    // about 0.8 s in all.
    if (!SetMode(0, false, 0.1f) && !WaitForAcks(0, 0.5f)) {
        CloseAll();
        return false;
    }
    return true;
}

// Keeps every assignment whose slot still exists, so unplugging one device does not renumber the
// channels of another. If port 0 feeds channels 0 to 2 and port 1 feeds channel 3, losing port 0
// frees 0 to 2 and leaves 3 alone; a new device's slots then fill the lowest free channels.
void CxutPktCombo::ReassignChannels()
{
    int slots[kPorts] = {};
    for (int p = 0; p < kPorts; ++p) {
        if (m_ports[p].HasDevice()) {
            // Only the slot count is wanted here; the records are filled in later by UpdateSensor.
            CxhwSensor scratch[CxutPktPort::kSlots];
            slots[p] = m_ports[p].UpdateSensors(scratch);
        }
        // A port without a device has a count of 0, which frees all its channels. A device with
        // fewer slots than before loses just those past its end.
        for (int c = 0; c < kChannels; ++c)
            if (m_channelPort[c] == p && m_channelSlot[c] >= slots[p]) {
                m_channelPort[c] = -1;
                m_channelSlot[c] = -1;
            }
    }
    for (int p = 0; p < kPorts; ++p)
        for (int s = 0; s < slots[p]; ++s) {
            bool held = false;
            for (int c = 0; c < kChannels; ++c)
                held = held || (m_channelPort[c] == p && m_channelSlot[c] == s);
            if (held)
                continue;
            // When all channels are taken the slot stays without one and is tried again on the
            // next call.
            for (int c = 0; c < kChannels; ++c)
                if (m_channelPort[c] < 0) {
                    m_channelPort[c] = p;
                    m_channelSlot[c] = s;
                    break;
                }
        }
}

// The records are brought up to date even when the scan fails, so they follow devices that have
// gone; the result is that of the scan alone. AssignFamilies must come after ReassignChannels,
// because it reads the new channel table.
bool CxutPktCombo::UpdateSensors(CxhwSensorV& records)
{
    const bool ok = ScanDevices();
    ReassignChannels();
    for (int c = 0; c < kChannels; ++c) {
        CxhwSensor& record = records[c];
        if (m_channelPort[c] >= 0) {
            m_ports[m_channelPort[c]].UpdateSensor(m_channelSlot[c], record);
            continue;
        }
        // The change flags are set only when something was there to lose, so a channel that stays
        // empty does not report a change on every call.
        if (record.m_idCode != 0 || record.m_idType != 0)
            record.m_changedId = true;
        record.m_idCode = 0;
        record.m_idType = 0;
        if (record.m_enable)
            record.m_changedEnable = true;
        record.m_enable = false;
        record.UseDefaultCalibration();
    }
    AssignFamilies();
    return ok;
}

// Counts the assigned channels using each family and returns the least used one, the earliest in
// the list on a tie. For {1, 2, 3} with one channel on family 1 it returns 2. The list must not be
// empty.
int CxutPktCombo::LeastUsed(const std::vector<int>& list) const
{
    int best = list.front(), bestCount = -1;
    for (int family : list) {
        int count = 0;
        for (int c = 0; c < kChannels; ++c)
            if (m_channelPort[c] >= 0 && m_channelHeld[c] != -1 &&
                (m_channelFamily[c] == family || m_channelHeld[c] == family))
                ++count;
        if (bestCount < 0 || count < bestCount) {
            best = family;
            bestCount = count;
        }
    }
    return best;
}

// A channel keeps its family for as long as it is assigned; only new channels are given one, in
// channel order. Each choice counts in LeastUsed for the next, which spreads the families.
void CxutPktCombo::AssignFamilies()
{
    for (int c = 0; c < kChannels; ++c)
        if (m_channelPort[c] < 0 && m_channelHeld[c] != -1) {
            m_channelHeld[c] = -1;
            m_channelFamily[c] = 0;
        }
    // A port that feeds no channel forgets its family, so the next device on it gets a fresh
    // choice.
    for (int p = 0; p < kPorts; ++p) {
        bool feeds = false;
        for (int c = 0; c < kChannels; ++c)
            feeds = feeds || m_channelPort[c] == p;
        if (!feeds)
            m_portFamily[p] = -1;
    }
    for (int c = 0; c < kChannels; ++c) {
        const int p = m_channelPort[c];
        if (p < 0 || m_channelHeld[c] != -1)
            continue;
        CxutPktPort& port = m_ports[p];
        int family = 8;
        // All channels of a short-report port share the port's family, chosen when its first
        // channel is assigned.
        if (port.IsShortReport()) {
            if (m_portFamily[p] == -1)
                m_portFamily[p] = LeastUsed(port.GetReleaseNumber() < 110 ? kListThree : kListTwo);
            family = m_portFamily[p];
        } else {
            const int selector = port.HasCompleteDefinition() ? port.GetDefinitionByte(26) : 0;
            // The port's family is chosen before the slot's because slot kind 1 takes it over.
            // LeastUsed looks at channels only, so this choice does not count for the slot: with
            // nothing in use, selector 0 and slot kind 0 both arrive at family 5.
            if (m_portFamily[p] == -1) {
                switch (selector) {
                case 0:
                case 3: m_portFamily[p] = LeastUsed(kListOne); break;
                case 1: m_portFamily[p] = LeastUsed(kListTwo); break;
                case 2: m_portFamily[p] = LeastUsed(kListThree); break;
                default: m_portFamily[p] = 8; break;
                }
            }
            switch (port.GetSlotKind(m_channelSlot[c])) {
            case 0:
            case 3: family = LeastUsed(kListOne); break;
            case 1: family = m_portFamily[p]; break;
            case 2: family = 3; break;
            case 4: family = LeastUsed(kListTwo); break;
            case 5: family = LeastUsed(kListThree); break;
            case 6: family = 1; break;
            case 7: family = 2; break;
            case 8: family = 4; break;
            default: family = 8; break;
            }
            // This comes after the slot's family is chosen, since kind 1 reads the port's value.
            // As 9 is not -1, the port's family is not chosen again while the port feeds a
            // channel.
            if (selector == 3)
                m_portFamily[p] = 9;
        }
        m_channelFamily[c] = family;
        m_channelHeld[c] = family;
    }
    // Values go to the ports on every call, not just for new channels. Slot -1 stands for the port
    // as a whole.
    for (int c = 0; c < kChannels; ++c) {
        const int p = m_channelPort[c];
        if (p < 0)
            continue;
        if (m_portFamily[p] != -1)
            m_ports[p].SetSlotValue(-1, m_portFamily[p]);
        if (m_channelHeld[c] != -1)
            m_ports[p].SetSlotValue(m_channelSlot[c], m_channelHeld[c]);
    }
}

// Channel and shade wrap around, also below zero: channel -1 is the last channel, and shade 5 is
// shade 1, which for family 2 gives 39. A family outside the table gives 0.
int CxutPktCombo::GetChannelTableEntry(int channel, int shade) const
{
    const int family = m_channelFamily[((channel % kChannels) + kChannels) % kChannels];
    if (family < 0 || family > 8)
        return 0;
    return kFamilyEntries[family][((shade % 4) + 4) % 4];
}

// Returns 2 when the channel does not exist or has no port; otherwise the port's own result is
// passed on.
int CxutPktCombo::SetSensorCalibration(int channel, CxhwSensor& record, float gain, float offset)
{
    if (channel < 0 || channel >= kChannels || m_channelPort[channel] < 0)
        return 2;
    return m_ports[m_channelPort[channel]].SetCalibration(m_channelSlot[channel], record, gain,
                                                          offset);
}

// The queues are emptied first so that entries of an earlier run are not read as part of this one.
// The clocks start last, once the mode is confirmed, the settings are sent and 100 ms have passed.
bool CxutPktCombo::StartStream(const CxhwSensorV& records)
{
    for (CxutPktPort& port : m_ports)
        port.GetQueue().Clear();
    m_runFlag = 1;
    ApplySensorSettings(records);
    if (!SetMode(1, true, 0.1f))
        return false;
    ApplySensorSettings(records);
    if (!SendSettings(false))
        return false;
    SyncDataCounters();
    wxMilliSleep(100);
    bool ok = true;
    for (CxutPktPort& port : m_ports)
        if (port.HasDevice() && !port.StartClock())
            ok = false;
    return ok;
}

// The clocks stop before the cleared run flag and the settings go out. The mode is not changed
// here.
bool CxutPktCombo::StopStream()
{
    for (CxutPktPort& port : m_ports)
        if (port.HasDevice())
            port.StopClock();
    m_runFlag = 0;
    const bool ok = SendSettings(false);
    SyncDataCounters();
    wxMilliSleep(100);
    return ok;
}

// Reads the same number of samples from every device so that the rows stay complete: with 7 due on
// one port and 5 on another, both give 5. The result reports the keep-alive alone; n = 0 with true
// means that nothing was due. out needs room for 6 times min(max, 20) values.
bool CxutPktCombo::ReadSamples(int* out, int& n, int64_t t, int64_t s, int max)
{
    // 20 is the size of the entries buffer below, so the two must change together.
    n = std::clamp(max, 0, 20);
    const uint64_t from = uint64_t(zxWrapTime(t));
    bool any = false;
    for (CxutPktPort& port : m_ports) {
        if (!port.HasDevice())
            continue;
        any = true;
        n = std::min(n, int(std::min<uint32_t>(port.GetQueue().CountDue(from, s), 20)));
        if (n == 0)
            break;
    }
    if (!any)
        n = 0;
    CxutRawEntry entries[20];
    for (int p = 0; p < kPorts && n > 0; ++p) {
        if (!m_ports[p].HasDevice())
            continue;
        const int got = int(m_ports[p].GetQueue().ReadResampled(entries, uint32_t(n), from, s));
        // Each sample is a row of six, so sample 3 of channel 2 lands in out[20]. Columns of
        // channels without a port are not written.
        for (int c = 0; c < kChannels; ++c)
            if (m_channelPort[c] == p)
                for (int i = 0; i < got; ++i)
                    out[6 * i + c] = entries[i].m_values[m_channelSlot[c]];
    }
    bool ok = true;
    // The keep-alive goes out on every call, also when no sample was due.
    for (CxutPktPort& port : m_ports)
        if (port.HasDevice() && !port.KeepAlive())
            ok = false;
    return ok;
}

// Channels without a port, or on a port that fails to answer, hold XHW_NO_READING. One failing
// port makes the result false, but the values of the others are still filled in.
bool CxutPktCombo::ReadLiveValues(int values[6])
{
    std::fill(values, values + kChannels, XHW_NO_READING);
    bool ok = true;
    for (int p = 0; p < kPorts; ++p) {
        if (!m_ports[p].HasDevice())
            continue;
        uint8_t bytes[16];
        if (!m_ports[p].ReadValues(bytes)) {
            ok = false;
            continue;
        }
        // Each slot has two bytes, high byte first: 0x12, 0x34 becomes 4660.
        for (int c = 0; c < kChannels; ++c)
            if (m_channelPort[c] == p)
                values[c] = bytes[2 * m_channelSlot[c]] * 256 + bytes[2 * m_channelSlot[c] + 1];
    }
    return ok;
}

// A time-out while waiting is not a failure; the result covers only the sending of the
// acknowledgements.
bool CxutPktCombo::ResendAndWait(float seconds)
{
    bool ok = true;
    for (CxutPktPort& port : m_ports)
        if (port.HasDevice() && !port.SendPendingAcks())
            ok = false;
    WaitForData(seconds);
    return ok;
}

// Sends once, without the repeats of SetMode, and fails if the ports are not in mode 2 after about
// 0.1 s. Success makes the next ReadTimingEvent deliver the starting state instead of an ordinary
// event.
bool CxutPktCombo::StartTimingEvents()
{
    m_runFlag = 1;
    m_mode = 2;
    for (CxutPktPort& port : m_ports)
        if (port.HasDevice())
            port.SendSettings(false);
    WaitForAcks(2, 0.1f);
    if (!AllInMode(2))
        return false;
    m_timingStartPending = true;
    return true;
}

bool CxutPktCombo::StopTimingEvents()
{
    m_runFlag = 0;
    return SetMode(1, false, 0.1f);
}

// Delivers at most one event a call, the lowest port first, with the time since the previous event
// and the state of all inputs. The first call after StartTimingEvents empties every port and
// reports one made-up event with time 1 and the state reached.
bool CxutPktCombo::ReadTimingEvent(int64_t& time, int& mask, bool& got)
{
    got = false;
    bool ok = true;
    uint8_t record[6];
    // Moves the slot bits of one port to their channel bits and leaves the channels of other ports
    // as they were. If record[4] is 0x02 and channel 3 sits on slot 1, bit 3 of m_inputState is
    // set.
    auto apply = [&](int p) {
        for (int c = 0; c < kChannels; ++c)
            if (m_channelPort[c] == p) {
                const int bit = record[4] >> m_channelSlot[c] & 1;
                m_inputState = (m_inputState & ~(1 << c)) | (bit << c);
            }
    };
    if (m_timingStartPending) {
        // Goes round the ports until a whole round yields nothing, so that events queued before
        // the start shape the state but are not reported one by one.
        for (bool took = true; took;) {
            took = false;
            for (int p = 0; p < kPorts; ++p) {
                if (!m_ports[p].HasDevice())
                    continue;
                bool one = false;
                if (!m_ports[p].ReadTimingEvent(record, one))
                    ok = false;
                if (one) {
                    apply(p);
                    took = true;
                }
            }
        }
        m_intervalWatch.Start(0);
        m_timingStartPending = false;
        // With no last port, the first real event is timed by the host's watch, which was started
        // just above.
        m_lastEventPort = -1;
        got = true;
        time = 1;
        mask = m_inputState;
        return ok;
    }
    for (int p = 0; p < kPorts; ++p) {
        if (!m_ports[p].HasDevice())
            continue;
        bool one = false;
        if (!m_ports[p].ReadTimingEvent(record, one)) {
            ok = false;
            continue;
        }
        if (!one)
            continue;
        apply(p);
        // Four bytes, lowest first: 0x10, 0x27, 0, 0 is 10000. The watch counts milliseconds and
        // is multiplied by 1000 to match, so 12 ms becomes 12000.
        const int64_t deviceTime = int64_t(record[0]) | int64_t(record[1]) << 8 |
                                   int64_t(record[2]) << 16 | int64_t(record[3]) << 24;
        // A device times only the gap since its own previous event.
        if (p == m_lastEventPort && deviceTime != 0)
            time = deviceTime;
        else
            time = zxWatchTime(m_intervalWatch) * 1000;
        // Restarted on every event, whichever port it came from, so that a following event from
        // another port is timed from this one.
        m_intervalWatch.Start(0);
        m_lastEventPort = p;
        got = true;
        mask = m_inputState;
        return ok;
    }
    // Without an event the mask still holds the current state, but time is left untouched; callers
    // must look at got first.
    mask = m_inputState;
    return ok;
}

// The channel must be assigned; the port is then addressed by its own slot number, not by the
// channel.
bool CxutPktCombo::StartFastSampling(int channel, int count, int periodUs, int trigger)
{
    if (channel < 0 || channel >= kChannels || m_channelPort[channel] < 0)
        return false;
    return m_ports[m_channelPort[channel]].StartFastSampling(m_channelSlot[channel], count,
                                                             periodUs, trigger);
}

bool CxutPktCombo::StartScope(int channel, int count, int periodUs, int trigger)
{
    if (channel < 0 || channel >= kChannels || m_channelPort[channel] < 0)
        return false;
    return m_ports[m_channelPort[channel]].StartScope(m_channelSlot[channel], count, periodUs,
                                                      trigger);
}

// True with got false means that no sample was ready. Only the entry of this channel is written,
// and only when a sample came. No slot is passed, as the port was given it in StartFastSampling.
bool CxutPktCombo::ReadFastSample(int channel, int values[6], bool& got)
{
    got = false;
    if (channel < 0 || channel >= kChannels || m_channelPort[channel] < 0)
        return false;
    const int p = m_channelPort[channel];
    int value = 0;
    if (!m_ports[p].ReadFastSample(value, got))
        return false;
    if (got)
        values[channel] = value;
    return true;
}

// n is cleared before the channel is checked, so a refused call leaves no old count behind.
bool CxutPktCombo::ReadScope(int channel, int* values, int& n, int max)
{
    n = 0;
    if (channel < 0 || channel >= kChannels || m_channelPort[channel] < 0)
        return false;
    return m_ports[m_channelPort[channel]].ReadScope(values, n, max);
}
