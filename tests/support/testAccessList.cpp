/*
 * Converts access control lists between short text and the bytes of the extended attribute that
 * carries them. Setting a list encodes the text and writes the attribute; describing a file reads
 * the attribute back and decodes it behind the owner and mode. Both directions rely on one layout:
 * a 4-byte header, then 8 bytes per entry with tag, permissions and id, low byte first.
 */
#include "support/testAccessList.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace qvtest {

std::string ListBytes(const std::string& text)
{
    // The length is explicit because the literal holds zero bytes, and the constructor would
    // otherwise stop at the first.
    std::string bytes("\2\0\0\0", 4);
    std::stringstream entries(text);
    for (std::string entry; std::getline(entries, entry, ',');) {
        // Searching from 2 skips the colon after the kind letter: "u:64105:rw-" gives colon 7 and
        // id "64105", "m::rw-" gives colon 2 and an empty id.
        const size_t colon = entry.find(':', 2);
        const std::string id = entry.substr(2, colon - 2);
        const std::string perms = entry.substr(colon + 1);
        const uint16_t tag = entry[0] == 'u' ? (id.empty() ? 0x01 : 0x02)
                             : entry[0] == 'g' ? (id.empty() ? 0x04 : 0x08)
                             : entry[0] == 'm' ? 0x10
                                               : 0x20;
        const uint16_t perm = (perms[0] == 'r' ? 4 : 0) | (perms[1] == 'w' ? 2 : 0) | (perms[2] == 'x' ? 1 : 0);
        const uint32_t number = id.empty() ? 0xFFFFFFFFu : uint32_t(std::stoul(id));
        // "u:64105:rw-" becomes 02 00 06 00 69 FA 00 00.
        const unsigned char raw[8] = {uint8_t(tag),         uint8_t(tag >> 8),     uint8_t(perm),
                                      uint8_t(perm >> 8),   uint8_t(number),       uint8_t(number >> 8),
                                      uint8_t(number >> 16), uint8_t(number >> 24)};
        bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
    }
    return bytes;
}

std::string ListOf(const std::string& path, const char* attribute)
{
    char bytes[1024];
    const ssize_t size = ::getxattr(path.c_str(), attribute, bytes, sizeof bytes);
    std::string text;
    // A failed read gives size -1, so the loop never runs and the text stays empty.
    for (ssize_t at = 4; at + 8 <= size; at += 8) {
        const unsigned tag = uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8;
        const unsigned perm = uint8_t(bytes[at + 2]);
        const uint32_t id = uint32_t(uint8_t(bytes[at + 4])) | uint32_t(uint8_t(bytes[at + 5])) << 8 |
                            uint32_t(uint8_t(bytes[at + 6])) << 16 | uint32_t(uint8_t(bytes[at + 7])) << 24;
        text += text.empty() ? "" : ",";
        text += tag <= 0x02 ? "u:" : tag <= 0x08 ? "g:" : tag == 0x10 ? "m:" : "o:";
        text += (tag == 0x02 || tag == 0x08) ? std::to_string(id) + ":" : ":";
        text += std::string(perm & 4 ? "r" : "-") + (perm & 2 ? "w" : "-") + (perm & 1 ? "x" : "-");
    }
    return text;
}

std::string AccessOf(const std::string& path)
{
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0)
        return "none";
    char line[64];
    // The mask drops the file type bits: 0100640 prints as 0640.
    std::snprintf(line, sizeof line, "%u:%u %04o ", unsigned(status.st_uid), unsigned(status.st_gid),
                  unsigned(status.st_mode & 07777));
    return line + ListOf(path);
}

bool SetList(const std::string& path, const std::string& text, std::string& refused, const char* attribute)
{
    const std::string bytes = ListBytes(text);
    if (::setxattr(path.c_str(), attribute, bytes.data(), bytes.size(), 0) == 0)
        return true;
    refused = std::string("the file system of ") + path + " refuses access control lists: " + std::strerror(errno);
    return false;
}

} // namespace qvtest
