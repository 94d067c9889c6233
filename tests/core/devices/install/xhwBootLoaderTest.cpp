// Test label: threads
// Firmware through the USB HID boot loader, against an emulated boot loader
// found on the simulated USB bus behind the command link's own USB port.
#include "common/gumCommands.h"
#include "common/gumIds.h"
#include "emulators/emuBootLoader.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/manager/xhwLink.h"
#include "devices/install/xhwBootLoader.h"
#include "core/devices/install/xhwSystemTestFiles.h"
#include "devices/install/xutXLFlash.h"
#include "transport/zxByteFIFO.h"
#include "transport/zxStopWatch.h"
#include "transport/zxUSBSimHost.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <wx/utils.h>

namespace {

// Lies inside the range Firmware() fills, so the image has bytes of its own here: 6 * 3 + 1 = 0x13
// and, one further, 0x16. After an installation the signature bytes stand there instead.
constexpr uint32_t kSignature = 0x0006;

std::atomic<int> g_endEvents{0};

// Bytes 0x00 to 0xFF of program memory, and a few configuration bytes.
std::vector<std::string> Firmware()
{
    // The type 4 record gives the upper 16 address bits: 0x0000 for the data at 0x00 to 0xFF, and
    // further down 0x0030, which puts the last two bytes at 0x300000.
    std::vector<std::string> lines = {HexRecord(4, 0, {0x00, 0x00})};
    for (int address = 0; address < 0x100; address += 16) {
        std::vector<uint8_t> data;
        // Multiplying by the odd number 3 gives 256 different byte values over the 256 addresses,
        // so a byte stored at the wrong place shows. At 0x5F it is 95 * 3 + 1 = 286, cut to 0x1E.
        for (int i = 0; i < 16; ++i)
            data.push_back(uint8_t((address + i) * 3 + 1));
        lines.push_back(HexRecord(0, address, data));
    }
    lines.push_back(HexRecord(4, 0, {0x00, 0x30}));
    lines.push_back(HexRecord(0, 0, {0xAA, 0xBB}));
    lines.push_back(HexEnd());
    return lines;
}

uint8_t FirmwareByte(uint32_t address)
{
    return uint8_t(address * 3 + 1);
}

class BootLoader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_res.LoadStrings());
        g_endEvents = 0;
        gumSetCommandPoster([](int id, int) {
            if (id == ID_EVT_BOX_SYSTEM)
                ++g_endEvents;
        });
        Plug(0x0011);
    }

    void TearDown() override
    {
        // The poster is removed before the link is closed, so whatever closing posts no longer
        // reaches the counter.
        gumSetCommandPoster(nullptr);
        xhwCloseLink(Box());
    }

    // Replaces the device on the bus, so the fixture has one boot loader plugged in at a time. The
    // new one starts with its own configuration and counts, so Configure() has to come after this
    // call.
    void Plug(int32_t product)
    {
        if (m_loader)
            m_host.Remove(m_loader);
        m_loader = std::make_shared<CemuBootLoader>(0x3A7C, product);
        m_host.Add(m_loader);
    }

    void Configure(const std::function<void(CemuBootLoaderConfig&)>& change)
    {
        CemuBootLoaderConfig config = m_loader->Config();
        change(config);
        m_loader->SetConfig(config);
    }

    CxhwBox& Box() { return m_boxes.m_box; }

    bool OpenAndIdentify()
    {
        return xhwBootLoaderOpen(Box(), BOX_LINK_USB, wxString(), nullptr)
               && xhwBootLoaderIdentify(Box(), false, false);
    }

    // Asks for the installation and lets the monitor step serve it.
    void Install()
    {
        // A failed ASSERT leaves only this function, not the test that called it; the test then
        // goes on to its own checks.
        ASSERT_TRUE(OpenAndIdentify());
        Box().SetState(BOX_STATE_CONNECT);
        CxutBoxRequest request;
        request.m_code = 3;
        Box().SetRequest(request);
        wxString stamp;
        int power = 0;
        int values[6] = {};
        // No box thread runs here: the test makes the monitor call itself, so the installation is
        // over when it returns. The expected answer is false after a success too; the outcome is
        // read through Published().
        EXPECT_FALSE(xhwBootLoaderMonitor(Box(), false, stamp, power, values));
    }

    // The reference points into m_public, and the next call overwrites what it shows.
    const CxhwSystemImage& Published()
    {
        Box().GetPublicInfo(m_public);
        return m_public.m_install;
    }

    CgumResCore m_res;
    CtestSystemFolder m_system;
    CzxUSBSimHost m_host;
    // Declared after the bus it refers to and before the boxes: members are destroyed in reverse
    // order, so the boxes go while the simulated bus is still in place.
    CzxUSBHostScope m_scope{m_host};
    std::shared_ptr<CemuBootLoader> m_loader;
    CxhwBoxes m_boxes;
    CxutBoxPublicInfo m_public;
};

TEST_F(BootLoader, IdentifiesByItsDevice)
{
    ASSERT_TRUE(OpenAndIdentify());
    EXPECT_EQ(Box().m_info.m_hardware, BOX_TYPE_KESTILON_BOOT);
    EXPECT_TRUE(Box().m_info.m_bootstrapFlag);
    EXPECT_EQ(Box().m_info.m_bootstrapFamily, BOX_TYPE_KESTILON_BOOT);

    Plug(0x0021);
    ASSERT_TRUE(OpenAndIdentify());
    EXPECT_EQ(Box().m_info.m_hardware, BOX_TYPE_TUNDRANE2_BOOT);

    // The product number is still 0x0021; the changed family alone makes identification fail, so
    // the number on the bus is not enough.
    Configure([](CemuBootLoaderConfig& c) { c.family = 3; });
    EXPECT_FALSE(OpenAndIdentify());
}

TEST_F(BootLoader, InstallsProgramsVerifiesSignsAndResets)
{
    m_system.WriteText("Kestilon.hex", Firmware());
    Install();
    const CxhwSystemImage& done = Published();
    EXPECT_EQ(done.m_result, SYSTEM_RESULT_DONE);
    EXPECT_EQ(done.m_stage, 0);
    EXPECT_FLOAT_EQ(done.m_progress, 1.0f);
    EXPECT_EQ(done.m_boxType, BOX_TYPE_KESTILON_BOOT);
    EXPECT_EQ(done.m_fileName.GetFullName(), "Kestilon.hex");
    EXPECT_EQ(g_endEvents.load(), 1);
    for (uint32_t a : {0x00u, 0x10u, 0x5Fu, 0xFFu})
        EXPECT_EQ(m_loader->ByteAt(a), FirmwareByte(a)) << a;
    EXPECT_EQ(m_loader->ByteAt(0x100), 0xFF);
    EXPECT_EQ(m_loader->ByteAt(kSignature), 0x0D);
    EXPECT_EQ(m_loader->ByteAt(kSignature + 1), 0x60);
    // Only program memory is written.
    EXPECT_EQ(m_loader->ByteAt(0x300000), 0x00);
    EXPECT_EQ(m_loader->Count(BOOT_CMD_ERASE), 1);
    EXPECT_EQ(m_loader->Count(BOOT_CMD_RESET), 1);
    EXPECT_EQ(Box().m_info.m_hardware, BOX_TYPE_NONE); // the link was reset
}

TEST_F(BootLoader, Tundrane2TakesItsOwnFile)
{
    // Only Tundrane2.hex is written, so a lookup of the other product's file would end in
    // SYSTEM_RESULT_FILE_MISSING.
    Plug(0x0021);
    m_system.WriteText("Tundrane2.hex", Firmware());
    Install();
    EXPECT_EQ(Published().m_result, SYSTEM_RESULT_DONE);
    EXPECT_EQ(Published().m_fileName.GetFullName(), "Tundrane2.hex");
}

struct FlashFailure
{
    const char* name;
    std::function<void(CtestSystemFolder&, CemuBootLoaderConfig&)> setUp;
    int result;
    int erases;
    // A file that cannot be given leaves the logger's firmware unerased, and
    // the boot loader is told to start it.
    int resets;
};

void PrintTo(const FlashFailure& c, std::ostream* out)
{
    *out << c.name;
}

const FlashFailure kFailures[] = {
    {"MissingFile", [](CtestSystemFolder&, CemuBootLoaderConfig&) {}, SYSTEM_RESULT_FILE_MISSING, 0, 1},
    {"EmptyFile", [](CtestSystemFolder& f, CemuBootLoaderConfig&) { f.WriteText("Kestilon.hex", {}); },
     SYSTEM_RESULT_FILE_CORRUPT, 0, 1},
    {"WrongChecksum",
     [](CtestSystemFolder& f, CemuBootLoaderConfig&) {
         // lines[5] is the record for address 0x40. In an Intel HEX line, position 12 is the low
         // digit of the second data byte, here 0xC4, which becomes 0xC0 while the checksum stays
         // as it was.
         std::vector<std::string> lines = Firmware();
         lines[5][12] = lines[5][12] == '0' ? '1' : '0';
         f.WriteText("Kestilon.hex", lines);
     },
     SYSTEM_RESULT_FILE_CORRUPT, 0, 1},
    // Cut short at a line's end: every line is a whole record, but the file
    // ends before its end-of-file record.
    {"CutAtALineEnd",
     [](CtestSystemFolder& f, CemuBootLoaderConfig&) {
         std::vector<std::string> lines = Firmware();
         lines.resize(3);
         f.WriteText("Kestilon.hex", lines);
     },
     SYSTEM_RESULT_FILE_CORRUPT, 0, 1},
    {"NoEndRecord",
     [](CtestSystemFolder& f, CemuBootLoaderConfig&) {
         std::vector<std::string> lines = Firmware();
         lines.pop_back();
         f.WriteText("Kestilon.hex", lines);
     },
     SYSTEM_RESULT_FILE_CORRUPT, 0, 1},
    {"NoDataForTheDevice",
     [](CtestSystemFolder& f, CemuBootLoaderConfig&) {
         // The records are well formed, but 0x8000 lies outside the memory the device offers for
         // programming, so nothing is left to write and the erase never starts.
         f.WriteText("Kestilon.hex", {HexRecord(0, 0x8000, {1, 2, 3, 4}), HexEnd()});
     },
     SYSTEM_RESULT_FILE_CORRUPT, 0, 1},
    {"ReadBackDiffers",
     [](CtestSystemFolder& f, CemuBootLoaderConfig& c) {
         f.WriteText("Kestilon.hex", Firmware());
         c.weakByte = 0x20;
     },
     SYSTEM_RESULT_NO_ANSWER, 1, 0},
    {"WrongSignature",
     [](CtestSystemFolder& f, CemuBootLoaderConfig& c) {
         f.WriteText("Kestilon.hex", Firmware());
         // The image itself is good; only the signature fails. The table expects two erases here,
         // against one in a completed installation.
         c.wrongSignature = 0x1234;
     },
     SYSTEM_RESULT_NO_ANSWER, 2, 0},
    {"Interrupted",
     [](CtestSystemFolder& f, CemuBootLoaderConfig& c) {
         f.WriteText("Kestilon.hex", Firmware());
         c.silentAfterPrograms = 2;
     },
     SYSTEM_RESULT_NO_ANSWER, 1, 0},
};

class BootLoaderFailure : public BootLoader, public ::testing::WithParamInterface<FlashFailure>
{
};

TEST_P(BootLoaderFailure, GivesItsResultAndResetsOnlyAnUnerasedLogger)
{
    const FlashFailure& c = GetParam();
    CemuBootLoaderConfig config = m_loader->Config();
    c.setUp(m_system, config);
    m_loader->SetConfig(config);
    Install();
    EXPECT_EQ(Published().m_result, c.result);
    EXPECT_EQ(Published().m_stage, 0);
    EXPECT_EQ(g_endEvents.load(), 1);
    EXPECT_EQ(m_loader->Count(BOOT_CMD_ERASE), c.erases);
    if (c.erases == 0) {
        EXPECT_EQ(m_loader->Count(BOOT_CMD_PROGRAM), 0);
    }
    EXPECT_EQ(m_loader->Count(BOOT_CMD_RESET), c.resets);
    // m_noImage goes together with the reset: both are expected only where the file was refused
    // before the erase.
    EXPECT_EQ(Published().m_noImage, c.resets > 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BootLoaderFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FlashFailure>& info) { return std::string(info.param.name); });

TEST_F(BootLoader, DeviceDescriptionsThatAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(CemuBootLoaderConfig&)> change;
    } cases[] = {
        {"family 3", [](CemuBootLoaderConfig& c) { c.family = 3; }},
        {"no extended mark", [](CemuBootLoaderConfig& c) { c.extendedMark = 0; }},
        {"region too large", [](CemuBootLoaderConfig& c) { c.regions[0].size = 0x0FFFFFFF; }},
        {"packets a report cannot carry", [](CemuBootLoaderConfig& c) { c.bytesPerPacket = 60; }},
    };
    ASSERT_TRUE(OpenAndIdentify());
    for (const Case& c : cases) {
        // Configure() edits the current configuration, so without this return to the defaults each
        // case would also carry the changes of those before it.
        m_loader->SetConfig(CemuBootLoaderConfig());
        Configure(c.change);
        CxutXLFlash flash(Box());
        EXPECT_FALSE(flash.Query(1.0f)) << c.what;
    }
}

TEST_F(BootLoader, RegionsAndPacketSizesFromTheQuery)
{
    ASSERT_TRUE(OpenAndIdentify());
    Configure([](CemuBootLoaderConfig& c) {
        // The entry of type 0xFF ends the list: m_regionCount is 1 although a region at 0x300000
        // follows it.
        c.regions = {{1, 0, 0x100}, {0xFF, 0, 0}, {3, 0x300000, 0x10}};
        c.bytesPerPacket = 58;
    });
    CxutXLFlash flash(Box());
    ASSERT_TRUE(flash.Query(1.0f));
    EXPECT_EQ(flash.GetQuery().m_regionCount, 1);
    CxutXLFlashBlocks blocks;
    blocks.SetRegions(flash.GetQuery());
    EXPECT_EQ(blocks.m_blocks[0].m_packetDataSize, 58);
    EXPECT_EQ(blocks.m_blocks[1].m_type, 0xFF);

    // With family 2 a word is 4 bytes, so the 58 bytes of a packet are cut to 56, the next lower
    // multiple of 4, and the region's 0x100 addresses hold 0x200 bytes.
    Configure([](CemuBootLoaderConfig& c) { c.family = 2; });
    ASSERT_TRUE(flash.Query(1.0f));
    blocks.SetRegions(flash.GetQuery());
    EXPECT_EQ(blocks.m_blocks[0].m_bytesPerWord, 4);
    EXPECT_EQ(blocks.m_blocks[0].m_packetDataSize, 56);
    EXPECT_EQ(blocks.m_blocks[0].m_length, 0x200u);
}

TEST_F(BootLoader, ExtendedAddressesPlaceTheData)
{
    ASSERT_TRUE(OpenAndIdentify());
    Box().SetState(BOX_STATE_CONNECT);
    Configure([](CemuBootLoaderConfig& c) {
        // The signature address moves with the region and stays 6 bytes into it. Upper address
        // 0x0001 and offset 0x0010 then place the data at 0x10010.
        c.regions = {{1, 0x10000, 0x100}};
        c.signatureAddress = 0x10006;
    });
    wxArrayString lines;
    lines.Add(HexRecord(4, 0, {0x00, 0x01}));
    lines.Add(HexRecord(0, 0x0010, {0x5A, 0xA5}));
    lines.Add(HexEnd());
    CxutXLFlash flash(Box());
    EXPECT_TRUE(flash.Flash(lines));
    EXPECT_EQ(flash.GetResult(), SYSTEM_RESULT_DONE);
    EXPECT_EQ(m_loader->ByteAt(0x10010), 0x5A);
    EXPECT_EQ(m_loader->ByteAt(0x10011), 0xA5);
}

TEST_F(BootLoader, BlankImageSendsNoProgramCommand)
{
    ASSERT_TRUE(OpenAndIdentify());
    Box().SetState(BOX_STATE_CONNECT);
    wxArrayString lines;
    // Sixteen bytes of 0xFF are what erased memory already holds, so there is nothing to send.
    // Flash() also accepts these lines without an end record; the refusals of unended files above
    // come from the steps before it.
    lines.Add(HexRecord(0, 0x0040, std::vector<uint8_t>(16, 0xFF)));
    CxutXLFlash flash(Box());
    EXPECT_TRUE(flash.Flash(lines));
    EXPECT_EQ(m_loader->Count(BOOT_CMD_PROGRAM), 0);
    EXPECT_EQ(m_loader->Count(BOOT_CMD_PROGRAM_COMPLETE), 0);
}

TEST_F(BootLoader, SignatureBytesAreLeftOutOfTheComparison)
{
    ASSERT_TRUE(OpenAndIdentify());
    Box().SetState(BOX_STATE_CONNECT);
    // The byte at 7 reads back wrong, but it belongs to the signature, bytes 6 and 7, which the
    // comparison skips; the same setting at 0x20 makes an installation fail.
    Configure([](CemuBootLoaderConfig& c) { c.weakByte = kSignature + 1; });
    CxutXLFlash flash(Box());
    wxArrayString lines;
    for (const std::string& line : Firmware())
        lines.Add(line);
    EXPECT_TRUE(flash.Flash(lines));
    EXPECT_EQ(flash.GetResult(), SYSTEM_RESULT_DONE);
}

TEST_F(BootLoader, CancelledBeforeAnythingIsSent)
{
    ASSERT_TRUE(OpenAndIdentify());
    Box().SetState(BOX_STATE_CONNECT);
    Box().m_install.m_cancel = true;
    // Identification may already have queried the device, so the count is compared with its value
    // here and not with 0.
    const int queries = m_loader->Count(BOOT_CMD_QUERY);
    CxutXLFlash flash(Box());
    wxArrayString lines;
    lines.Add(HexRecord(0, 0, {1, 2}));
    EXPECT_FALSE(flash.Flash(lines));
    EXPECT_EQ(flash.GetResult(), SYSTEM_RESULT_CANCELLED);
    EXPECT_EQ(m_loader->Count(BOOT_CMD_QUERY), queries);
}

} // namespace
