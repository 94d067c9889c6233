/*
 * Emulates a boot loader as a command interpreter over in-memory regions built from the
 * configuration. OnWrite passes a report's command to Answer, which changes the memory or builds a
 * 64-byte reply, and then carries out a reset itself, since that swaps devices on the bus.
 * Configuration, memory, counts and the silent flag share one non-recursive lock. Erase, Holder
 * and Reflash do not take it: their callers hold it, except the constructor, where no other thread
 * can know the object yet.
 */
#include "emulators/emuBootLoader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kQuery = 0x02;
constexpr uint8_t kErase = 0x04;
constexpr uint8_t kProgram = 0x05;
constexpr uint8_t kGetData = 0x07;
constexpr uint8_t kReset = 0x08;
constexpr uint8_t kSign = 0x09;
constexpr uint8_t kQueryExtended = 0x0C;

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Gives the bytes stored at one device address, which turns a region's size in addresses into a
// buffer length: a type 1 region of 0x400 addresses takes 0x800 bytes in family 2 but 0x400 in
// family 1.
int PerAddress(int family, int type)
{
    if (type == 1)
        return (family == 2 || family == 4) ? 2 : 1;
    if (type == 3)
        return family == 2 ? 2 : 1;
    return 1;
}

} // namespace

CemuBootLoader::CemuBootLoader(int32_t vendor, int32_t product) : CzxUSBSimDevice(vendor, product)
{
    Reflash();
}

CemuBootLoaderConfig CemuBootLoader::Config()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_config;
}

void CemuBootLoader::SetConfig(const CemuBootLoaderConfig& config)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_config = config;
    Reflash();
}

// Builds the regions anew, filled with zeros, so SetConfig discards whatever was programmed; the
// command counts stay.
void CemuBootLoader::Reflash()
{
    m_memory.clear();
    for (const CemuBootLoaderConfig::Region& region : m_config.regions) {
        const int per = PerAddress(m_config.family, region.type);
        m_memory.push_back({region, per, std::vector<uint8_t>(size_t(region.size) * size_t(per), 0x00)});
    }
}

void CemuBootLoader::Erase()
{
    for (Memory& m : m_memory)
        if (m.region.type == 1)
            std::fill(m.bytes.begin(), m.bytes.end(), 0xFF);
}

CemuBootLoader::Memory* CemuBootLoader::Holder(uint32_t address)
{
    for (Memory& m : m_memory)
        if (address >= m.region.start && address < m.region.start + m.region.size)
            return &m;
    return nullptr;
}

int CemuBootLoader::ByteAt(uint32_t address, int index)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Memory* m = Holder(address);
    if (!m)
        return -1;
    return m->bytes[size_t(address - m->region.start) * size_t(m->perAddress) + size_t(index)];
}

int CemuBootLoader::Count(uint8_t command)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_counts[command];
}

std::vector<uint8_t> CemuBootLoader::Answer(const uint8_t* command)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Counted before the silence check, so Count includes commands that got no answer.
    ++m_counts[command[0]];
    if (m_silent)
        return {};
    std::vector<uint8_t> reply(64, 0);
    switch (command[0]) {
    case kQuery: {
        reply[0] = kQuery;
        reply[1] = uint8_t(m_config.bytesPerPacket);
        reply[2] = uint8_t(m_config.family);
        // Six 9-byte entries of type, start and size fill bytes 3 to 56, which puts the mark at
        // 57. Unused entries get type 0xFF, and regions beyond the sixth are not reported.
        for (int i = 0; i < 6; ++i) {
            uint8_t* entry = reply.data() + 3 + 9 * i;
            if (size_t(i) >= m_config.regions.size()) {
                entry[0] = 0xFF;
                continue;
            }
            entry[0] = uint8_t(m_config.regions[size_t(i)].type);
            Put32(entry + 1, m_config.regions[size_t(i)].start);
            Put32(entry + 5, m_config.regions[size_t(i)].size);
        }
        reply[57] = uint8_t(m_config.extendedMark);
        return reply;
    }
    case kQueryExtended:
        reply[0] = kQueryExtended;
        reply[1] = uint8_t(m_config.bootVersion);
        reply[2] = uint8_t(m_config.bootVersion >> 8);
        reply[3] = uint8_t(m_config.appVersion);
        reply[4] = uint8_t(m_config.appVersion >> 8);
        Put32(reply.data() + 5, m_config.signatureAddress);
        reply[9] = uint8_t(m_config.signatureValue);
        reply[10] = uint8_t(m_config.signatureValue >> 8);
        Put32(reply.data() + 11, m_config.erasePageSize);
        return reply;
    case kErase:
        Erase();
        return {};
    case kProgram: {
        // This command is already in the count: with a limit of 3, programs 1 to 3 are carried
        // out, and the fourth is dropped and silences the loader.
        if (m_config.silentAfterPrograms >= 0 && m_counts[kProgram] > m_config.silentAfterPrograms) {
            m_silent = true;
            return {};
        }
        const uint32_t address = Get32(command + 1);
        // The command byte, four address bytes and the length leave 58 of the 64 bytes for data.
        const int n = std::min<int>(command[5], 58);
        Memory* m = Holder(address);
        if (!m)
            return {};
        const size_t at = size_t(address - m->region.start) * size_t(m->perAddress);
        for (int i = 0; i < n && at + size_t(i) < m->bytes.size(); ++i) {
            // The weak byte is matched by byte address, not device address: with two bytes per
            // address, address 0x10 and i = 1 give byte 0x21. Its lowest bit is stored flipped.
            const int64_t byteAddress = int64_t(address) * m->perAddress + i;
            // Data is aligned to the end of the command, so 56 bytes start at offset 8.
            const uint8_t value = command[64 - n + i];
            m->bytes[at + size_t(i)] = byteAddress == m_config.weakByte ? uint8_t(value ^ 0x01) : value;
        }
        return {};
    }
    case kGetData: {
        const uint32_t address = Get32(command + 1);
        const int n = std::min<int>(command[5], 58);
        reply[0] = kGetData;
        Put32(reply.data() + 1, address);
        reply[5] = uint8_t(n);
        Memory* m = Holder(address);
        const size_t at = m ? size_t(address - m->region.start) * size_t(m->perAddress) : 0;
        // The reply's data is aligned to its end too; bytes that no region holds read as 0xFF.
        for (int i = 0; i < n; ++i)
            reply[size_t(64 - n + i)] = m && at + size_t(i) < m->bytes.size() ? m->bytes[at + size_t(i)] : 0xFF;
        return reply;
    }
    case kSign: {
        const int value = m_config.wrongSignature >= 0 ? m_config.wrongSignature : m_config.signatureValue;
        // The low byte goes to the first address and the high byte to the next: 0x600D at 0x0006
        // puts 0x0D at 6 and 0x60 at 7, each in the first byte of its address.
        for (int k = 0; k < 2; ++k) {
            Memory* m = Holder(m_config.signatureAddress + uint32_t(k));
            if (m)
                m->bytes[size_t(m_config.signatureAddress + uint32_t(k) - m->region.start) * size_t(m->perAddress)]
                    = uint8_t(value >> (8 * k));
        }
        return {};
    }
    default:
        return {};
    }
}

void CemuBootLoader::SetApplication(const std::shared_ptr<CzxUSBSimDevice>& application)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_application = application;
}

void CemuBootLoader::OnWrite(const std::vector<uint8_t>& report)
{
    if (report.size() < 65)
        return;
    // The command starts after the report's first byte. Answer takes the lock itself, so it has to
    // run before the lock is taken below.
    const std::vector<uint8_t> reply = Answer(report.data() + 1);
    if (!reply.empty())
        SendReport(reply.data(), reply.size());
    if (report[1] != kReset)
        return;
    // Holding a shared pointer keeps the application alive once the lock is released, so Unplug
    // and Plug run without the lock.
    std::shared_ptr<CzxUSBSimDevice> application;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_silent)
            return;
        application = m_application.lock();
    }
    if (!application)
        return;
    Unplug();
    application->Plug();
}
