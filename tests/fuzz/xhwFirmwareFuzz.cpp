// Feeds arbitrary files to the system-software installers' loaders, and
// arbitrary replies to the USB boot loader's installer: Intel HEX records,
// HEX and raw word images with their checksums and patched texts, the
// type-6 image, the type-4 system file, and a firmware file flashed through
// a boot loader that answers with the given reports.
//
// Input: byte 0 picks the loader (below), byte 1 is its parameter, the rest
// is the file (written where the installer looks for it) or, for the boot
// loader, a 16-bit little-endian length, that many bytes of HEX file and
// then the boot loader's 64-byte reports.
#include "common/gumCommands.h"
#include "common/gumResCore.h"
#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/identity/xhwSystemImage.h"
#include "devices/install/xhwBootLoader.h"
#include "devices/install/xhwSystemImageFiles.h"
#include "devices/install/xutXLFlash.h"
#include "transport/zxMessageBox.h"
#include "xhwFirmwareFuzzPort.h"
#include "devices/manager/xhwDriverChoice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/debug.h>
#include <wx/init.h>
#include <wx/strconv.h>

namespace {

enum
{
    FIRMWARE_RECORDS = 0,
    FIRMWARE_HEX_WORDS = 1,
    FIRMWARE_RAW_WORDS = 2,
    FIRMWARE_BOX6 = 3,
    FIRMWARE_BOX4 = 4,
    FIRMWARE_FLASH = 5,
    FIRMWARE_OPS = 6,
};

std::string g_folder;

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

std::string Path(const std::string& name)
{
    return g_folder + "/QuorvantiRes/" + name;
}

void Write(const std::string& name, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(Path(name).c_str(), "wb");
    if (!file)
        return;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// Whatever a line holds, every byte one character.
wxString Line(const uint8_t* data, size_t size)
{
    return wxString(reinterpret_cast<const char*>(data), wxConvISO8859_1, size);
}

// A record that parses is exactly its own fields written out again.
void Records(const uint8_t* data, size_t size)
{
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != '\n')
            continue;
        const wxString line = Line(data + start, i - start);
        start = i + 1;
        CxutHexRecord record;
        if (!xutParseHexRecord(line, record))
            continue;
        Check(record.m_count >= 0 && record.m_count <= 255);
        wxString again = wxString::Format(":%02X%04X%02X", record.m_count, record.m_address, record.m_type);
        int sum = record.m_count + (record.m_address >> 8) + (record.m_address & 0xFF) + record.m_type;
        for (int j = 0; j < record.m_count; ++j) {
            again += wxString::Format("%02X", record.m_data[j]);
            sum += record.m_data[j];
        }
        again += wxString::Format("%02X", (0x100 - (sum & 0xFF)) & 0xFF);
        Check(again.CmpNoCase(line) == 0);
    }
}

// The descriptor as the installer of each type sets it, with its buffers.
struct Image
{
    Image(CxhwSystemImage& image, size_t words, size_t bytes) : m_image(image), m_words(words, 0), m_bytes(bytes, 0)
    {
        image.m_wordImage = m_words.data();
        image.m_byteImage = m_bytes.data();
    }
    ~Image()
    {
        m_image.m_wordImage = nullptr;
        m_image.m_byteImage = nullptr;
    }

    CxhwSystemImage& m_image;
    std::vector<int32_t> m_words;
    std::vector<uint8_t> m_bytes;
};

void Words(CxhwBox& box, bool raw, int param, const uint8_t* data, size_t size)
{
    CxhwSystemImage& image = box.m_install;
    const bool tundrane = param % 3 == 0;
    image.m_fileFamily = 5;
    image.m_fileRevision = 0;
    image.m_highestWord = tundrane ? 0x1FFF : 0x1EFF;
    image.m_padValue = 0x3FFF;
    image.m_textPatch = param % 3 != 2;
    if (tundrane) {
        image.m_textBase = 0x1000;
        image.m_shortTextCount = 6;
        image.m_text4Entry = 0x811;
        image.m_text16Entry = 0x834;
    }
    std::remove(Path("Sys050.bin").c_str());
    std::remove(Path("Sys050.hex").c_str());
    Write(raw ? "Sys050.bin" : "Sys050.hex", data, size);
    Image buffers(image, kSystemWords, 2 * size_t(image.m_highestWord + 1));
    const int count = xutLoadFirmwareWords(box, image);
    Check(count >= 0 && count <= image.m_highestWord + 1);
}

void Box6(CxhwBox& box, bool raw, const uint8_t* data, size_t size)
{
    CxhwSystemImage& image = box.m_install;
    image.m_fileFamily = 4;
    image.m_fileRevision = 0;
    image.m_highestWord = 0xFFFF;
    image.m_padValue = 0xFFFF;
    image.m_textPatch = false;
    std::remove(Path("Sys040.bin").c_str());
    std::remove(Path("Sys040.hex").c_str());
    Write(raw ? "Sys040.bin" : "Sys040.hex", data, size);
    Image buffers(image, kSystemWordsBox6, 2 * size_t(kSystemWordsBox6));
    const int n = xutLoadFirmwareImage(box, image);
    Check(n >= 0 && 8192 + n <= kSystemWordsBox6);
}

void Box4(CxhwBox& box, const uint8_t* data, size_t size)
{
    CxhwSystemImage& image = box.m_install;
    image.m_fileFamily = 1;
    image.m_fileRevision = 0;
    image.m_highestWord = 0x1FFF;
    image.m_padValue = 0x3FFF;
    Write("Sys010.bin", data, size);
    Image buffers(image, kSystemWords, kSystemBytesBox4);
    const int n = xhwLoadSystemBox4(box, image);
    Check(n >= 0 && n <= kSystemBytesBox4);
}


void Flash(CxhwBox& box, int param, const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const size_t length = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    const int type = param & 1 ? BOX_TYPE_TUNDRANE2_BOOT : BOX_TYPE_KESTILON_BOOT;
    Write(type == BOX_TYPE_TUNDRANE2_BOOT ? "Tundrane2.hex" : "Kestilon.hex", data + 2, length);
    auto port = std::make_unique<CfuzzBootPort>();
    port->Load(data + 2 + length, size - 2 - length);
    box.m_linkKind = BOX_LINK_USB;
    box.m_commandLink = true;
    box.m_xlogger.SetLinkKind(BOX_LINK_USB);
    box.m_xlogger.SetUSBPort(std::move(port));
    box.m_xlogger.Open();
    CxutBoxInfo info;
    info.m_hardware = type;
    info.m_firmware = 1.0f;
    info.m_bootstrapFlag = true;
    info.m_bootstrapFamily = type;
    box.SetIdentity(info);
    box.SetState(BOX_STATE_CONNECT);
    xhwBootLoaderInstallFirmware(box);
    const int result = box.m_install.m_result;
    Check(result == SYSTEM_RESULT_DONE || result == SYSTEM_RESULT_CANCELLED || result == SYSTEM_RESULT_NO_ANSWER
          || result == SYSTEM_RESULT_FILE_MISSING || result == SYSTEM_RESULT_FILE_CORRUPT);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer init;
    // A failed check, the toolkit's too, is a fault: the program would show it.
    wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString&) {
        __builtin_trap();
    });
    zxSetBoxPresenter([](const CzxBoxCall&) { return 0; });
    gumSetCommandPoster([](int, int) {});
    // The installers look for their files in the resource folder: one of
    // our own, which reads the shipped tables.
    char folder[] = "/tmp/qvfuzzfirmwareXXXXXX";
    if (!::mkdtemp(folder))
        std::abort();
    g_folder = folder;
    ::mkdir((g_folder + "/QuorvantiRes").c_str(), 0700);
    for (const char* table : {"Strings.txt", "Sensors.txt"})
        ::symlink((std::string(QV_RESOURCES_DIR) + "/QuorvantiRes/" + table).c_str(), Path(table).c_str());
    ::setenv("QUORVANTI_RESOURCES_DIR", g_folder.c_str(), 1);
    std::atexit([] { std::system(("rm -rf '" + g_folder + "'").c_str()); });
    static CgumResCore res;
    res.LoadStrings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int op = data[0] % FIRMWARE_OPS;
    const int param = data[1];
    data += 2;
    size -= 2;
    if (op == FIRMWARE_RECORDS) {
        Records(data, size);
        return 0;
    }
    CxhwBox box{xhwGetFamilies()};
    box.SetState(BOX_STATE_CONNECT);
    switch (op) {
    case FIRMWARE_HEX_WORDS:
    case FIRMWARE_RAW_WORDS:
        Words(box, op == FIRMWARE_RAW_WORDS, param, data, size);
        break;
    case FIRMWARE_BOX6:
        Box6(box, param & 1, data, size);
        break;
    case FIRMWARE_BOX4:
        Box4(box, data, size);
        break;
    default:
        Flash(box, param, data, size);
        break;
    }
    return 0;
}
