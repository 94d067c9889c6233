// Test label: threads
// New firmware for the newer USB logger, and new system software for a
// serial-family logger, through the program's own path: the logger
// manager's connect loop finds the emulated logger, or its boot loader, on
// the simulated bus or a pseudo-terminal; the document offers, asks or
// tells; the logger's thread installs, or gives the logger back the system
// it has. The file is in a resource folder of the test's own, or is not.
#include "common/gumStringIds.h"
#include "core/devices/install/xhwSystemTestFiles.h"
#include "core/document/testLiveDoc.h"
#include "devices/identity/xhwSystemImage.h"
#include "devices/install/xutXLFlash.h"
#include "emulators/emuBootLoader.h"
#include "emulators/emuBootstrapPty.h"
#include "emulators/emuXLoggerUSB.h"
#include "support/testEnvironment.h"
#include "transport/zxMessageBox.h"
#include "transport/zxUSBSimHost.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The newer logger at version 1.05 (the program carries 1.08) and the boot
// loader it restarts in, each of which gives way to the other.
class NewerUsbLogger : public qvtest::CtestLiveDoc<>
{
protected:
    explicit NewerUsbLogger(bool inBootLoader = false, bool withFile = false)
        : m_inBootLoader(inBootLoader), m_withFile(withFile)
    {
    }

    void PrepareLogger() override
    {
        for (int type : {BOX_TYPE_KESTILON, BOX_TYPE_KESTILON_BOOT})
            xhwSystemUpdateOffer[type] = true;
        if (m_withFile)
            m_system.WriteText("Kestilon.hex", {HexRecord(4, 0, {0x00, 0x00}), HexRecord(0, 0x20, Code()), HexEnd()});
        {
            std::lock_guard<std::mutex> lock(m_logger->Peer().Mutex());
            m_logger->Peer().Logger().Config().version = "1.05";
            m_logger->Peer().Logger().Config().sensorCode[0] = 2;
        }
        m_logger->Peer().Pace();
        m_logger->SetBootLoader(m_bootLoader);
        m_bootLoader->SetApplication(m_logger);
        if (m_inBootLoader)
            m_logger->Unplug();
        else
            m_bootLoader->Unplug();
        m_host.Add(m_logger);
        m_host.Add(m_bootLoader);
    }

    int ExpectedHardware() const override { return m_inBootLoader ? BOX_TYPE_KESTILON_BOOT : BOX_TYPE_KESTILON; }

    void TearDown() override
    {
        qvtest::CtestLiveDoc<>::TearDown();
        m_logger->Peer().StopPacing();
    }

    static std::vector<uint8_t> Code()
    {
        std::vector<uint8_t> code;
        for (int i = 0; i < 16; ++i)
            code.push_back(uint8_t(0x40 + i));
        return code;
    }

    // The reports that asked the logger to restart in its boot loader.
    int RestartsAsked()
    {
        int n = 0;
        for (size_t i = 0; i < m_logger->GetWrittenCount(); ++i) {
            const std::vector<uint8_t> report = m_logger->GetWritten(i);
            n += report.size() > 1 && report[1] == 'F';
        }
        return n;
    }

    // Calls of a box whose text holds the given text.
    int Told(const wxString& text) const { return m_boxesShown.Told(text); }

    int Questions() const { return m_boxesShown.Questions(); }

    // The logger runs its own firmware and the document sees it.
    bool Running()
    {
        return m_doc.m_boxInfo.m_info.m_hardware == BOX_TYPE_KESTILON && m_boxes.IsLoggerMonitored();
    }

    // The logger is taken away and put back: the document finds it afresh,
    // and checks its system software as for any logger found.
    void Replug()
    {
        m_logger->Unplug();
        ASSERT_TRUE(RunUntil([this] { return m_doc.m_boxInfo.m_info.m_hardware == BOX_TYPE_NONE; }));
        m_logger->Plug();
        ASSERT_TRUE(RunUntil([this] { return Running(); }));
    }

    // Found in its boot loader and given no firmware, the logger is told to
    // start the firmware it has, which it then runs; nothing is erased.
    void ExpectRestartedWithItsFirmware()
    {
        ASSERT_TRUE(RunUntil([this] { return Running(); }));
        EXPECT_EQ(m_bootLoader->Count(BOOT_CMD_RESET), 1);
        EXPECT_EQ(m_bootLoader->Count(BOOT_CMD_ERASE), 0);
        EXPECT_EQ(m_bootLoader->Count(BOOT_CMD_PROGRAM), 0);
        EXPECT_FALSE(m_bootLoader->IsPlugged());
        ASSERT_NO_FATAL_FAILURE(AutoLog());
        EXPECT_EQ(Questions(), 1);
        EXPECT_EQ(m_boxesShown.m_calls.size(), 1u);
    }

    // An AutoLog run of a few readings, as the user starts one next.
    void AutoLog()
    {
        m_doc.SetActivity(ACTIVITY_AUTOLOG);
        ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
        ASSERT_TRUE(RunUntil([this] { return m_doc.m_data.m_records >= 3; }));
        m_doc.Stop();
        EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    }

    bool m_inBootLoader;
    bool m_withFile;
    CtestSystemFolder m_system;
    CzxUSBSimHost m_host;
    CzxUSBHostScope m_scope{m_host};
    std::shared_ptr<CemuXLoggerUSB> m_logger = std::make_shared<CemuXLoggerUSB>(0x0010);
    std::shared_ptr<CemuBootLoader> m_bootLoader = std::make_shared<CemuBootLoader>(0x3A7C, 0x0011);
};

class NewerUsbLoggerInBootLoader : public NewerUsbLogger
{
protected:
    NewerUsbLoggerInBootLoader() : NewerUsbLogger(true) {}
};

class NewerUsbLoggerWithFile : public NewerUsbLogger
{
protected:
    NewerUsbLoggerWithFile() : NewerUsbLogger(false, true) {}
    void PrepareLogger() override
    {
        m_boxesShown.AnswerYes();
        NewerUsbLogger::PrepareLogger();
    }
};

// With no firmware file nothing is offered; Reload says where the file is
// missing, asks nothing and sends the logger nothing: it goes on running.
TEST_F(NewerUsbLogger, NoFirmwareFileNoOfferAndReloadLeavesTheLoggerRunning)
{
    EXPECT_EQ(Questions(), 0);
    EXPECT_TRUE(m_boxesShown.m_calls.empty());
    EXPECT_TRUE(xhwSystemUpdateOffer[BOX_TYPE_KESTILON]);

    m_boxesShown.AnswerYes();
    m_doc.ReloadSystemSoftware();
    ASSERT_TRUE(RunUntil([this] { return !m_boxesShown.m_calls.empty() && Running(); }));
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    const wxString text = m_boxesShown.m_calls[0].text;
    EXPECT_EQ(m_boxesShown.m_calls[0].kind, zxBOX_ERROR);
    EXPECT_TRUE(text.Contains("\"Kestilon.hex\"")) << text;
    // The folder whole: where the file must be put.
    EXPECT_TRUE(text.Contains(" " + wxString(m_system.Folder()) + zxNewLine())) << text;
    EXPECT_FALSE(text.Contains("...")) << text;
    EXPECT_FALSE(text.Contains("reinstall")) << text;
    EXPECT_EQ(RestartsAsked(), 0);
    EXPECT_TRUE(m_logger->IsPlugged());
    EXPECT_FALSE(m_bootLoader->IsPlugged());
    ASSERT_NO_FATAL_FAILURE(AutoLog());
}

// Found in its boot loader with no file to give it, the logger is told to
// start the firmware it has, and the user is told so: nothing is asked,
// nothing erased, and the logger is back, running, and not offered again.
TEST_F(NewerUsbLoggerInBootLoader, NoFirmwareFileIsToldAndTheLoggerLeavesItsBootLoader)
{
    ASSERT_TRUE(RunUntil([this] { return Told("\"Kestilon.hex\"") > 0 && Running(); }));
    EXPECT_EQ(Questions(), 0);
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    const wxString text = m_boxesShown.m_calls[0].text;
    EXPECT_TRUE(text.Contains(" " + wxString(m_system.Folder()) + zxNewLine())) << text;
    EXPECT_TRUE(text.Contains("restarted")) << text;
    EXPECT_EQ(m_bootLoader->Count(BOOT_CMD_RESET), 1);
    EXPECT_EQ(m_bootLoader->Count(BOOT_CMD_ERASE), 0);
    EXPECT_EQ(m_bootLoader->Count(BOOT_CMD_PROGRAM), 0);
    EXPECT_FALSE(m_bootLoader->IsPlugged());
    ASSERT_NO_FATAL_FAILURE(AutoLog());
    EXPECT_EQ(m_boxesShown.m_calls.size(), 1u);
    EXPECT_EQ(RestartsAsked(), 0);
}

// With the file there, the offer is made as before; Yes restarts the logger
// in its boot loader, which takes the file, and the logger runs it.
TEST_F(NewerUsbLoggerWithFile, OfferedAndInstalledThroughTheBootLoader)
{
    ASSERT_EQ(Questions(), 1);
    ASSERT_TRUE(RunUntil([this] { return m_bootLoader->IsPlugged(); }));
    {
        // The firmware it is given reports its own version.
        std::lock_guard<std::mutex> lock(m_logger->Peer().Mutex());
        m_logger->Peer().Logger().Config().version = "1.08";
    }
    ASSERT_TRUE(RunUntil([this] { return Told(gumGetString(STR_SYSTEM_INSTALLED)) > 0 && Running(); }));
    EXPECT_EQ(RestartsAsked(), 1);
    const std::vector<uint8_t> code = Code();
    for (uint32_t a = 0; a < code.size(); ++a)
        EXPECT_EQ(m_bootLoader->ByteAt(0x20 + a), code[a]) << a;
    EXPECT_EQ(m_bootLoader->Count(BOOT_CMD_RESET), 1);
    EXPECT_EQ(Questions(), 1);
}

class NewerUsbLoggerInBootLoaderWithFile : public NewerUsbLogger
{
protected:
    NewerUsbLoggerInBootLoaderWithFile() : NewerUsbLogger(true, true) {}
};

// No to the offer made when the logger is found in its boot loader.
TEST_F(NewerUsbLoggerInBootLoaderWithFile, NoToTheOfferRestartsItWithTheFirmwareItHas)
{
    ASSERT_EQ(Questions(), 1);
    ExpectRestartedWithItsFirmware();
}

class NewerUsbLoggerInBootLoaderOfferedNothing : public NewerUsbLoggerInBootLoaderWithFile
{
protected:
    void PrepareLogger() override
    {
        NewerUsbLoggerInBootLoaderWithFile::PrepareLogger();
        // Declined before, as No leaves it.
        for (int type : {BOX_TYPE_KESTILON, BOX_TYPE_KESTILON_BOOT})
            xhwSystemUpdateOffer[type] = false;
    }
};

// No to Reload's question, for a logger found in its boot loader and not
// offered the installation (declined before).
TEST_F(NewerUsbLoggerInBootLoaderOfferedNothing, NoToReloadRestartsItWithTheFirmwareItHas)
{
    EXPECT_EQ(Questions(), 0);
    m_doc.ReloadSystemSoftware();
    ASSERT_EQ(Questions(), 1);
    ExpectRestartedWithItsFirmware();
}

// A firmware file cut short at a line's end, and Yes to the offer.
class NewerUsbLoggerWithCutFile : public NewerUsbLogger
{
protected:
    void PrepareLogger() override
    {
        WriteCut(16);
        m_boxesShown.AnswerYes();
        NewerUsbLogger::PrepareLogger();
    }

    void WriteCut(size_t bytes)
    {
        m_system.WriteText("Kestilon.hex",
                           {HexRecord(4, 0, {0x00, 0x00}), HexRecord(0, 0x20, std::vector<uint8_t>(bytes, 0x40))});
    }
};

// The file is refused before the logger is touched, and is not offered
// again, however the logger is found, until it changes or the user asks for
// a reload.
TEST_F(NewerUsbLoggerWithCutFile, IsRefusedAndNotOfferedAgainUntilItChangesOrIsReloaded)
{
    const wxString corrupt = "Corrupt logger system file";
    ASSERT_EQ(Questions(), 1);
    ASSERT_TRUE(RunUntil([&] { return Told(corrupt) == 1 && Running(); }));
    EXPECT_EQ(Told(gumGetString(STR_SYSTEM_INSTALLED)), 0);
    EXPECT_EQ(RestartsAsked(), 0);
    EXPECT_EQ(m_bootLoader->Count(BOOT_CMD_ERASE), 0);
    ASSERT_NO_FATAL_FAILURE(Replug());
    EXPECT_EQ(Questions(), 1) << "the same file again";

    WriteCut(8);
    m_boxesShown.AnswerYes();
    ASSERT_NO_FATAL_FAILURE(Replug());
    EXPECT_EQ(Questions(), 2) << "a changed file";
    ASSERT_TRUE(RunUntil([&] { return Told(corrupt) == 2 && Running(); }));

    m_doc.ReloadSystemSoftware(); // and No
    EXPECT_EQ(Questions(), 3);
    ASSERT_NO_FATAL_FAILURE(Replug());
    EXPECT_EQ(Questions(), 4) << "offered again after a reload";
    EXPECT_EQ(RestartsAsked(), 0);
    ASSERT_NO_FATAL_FAILURE(AutoLog());
}

// A box type 8 with its bootstrap loader on a pseudo-terminal as serial
// port 1, running version 1.00 (the program carries 1.05), or found in its
// bootstrap mode; its system file, of the loader's family 5, is there.
class SerialLogger : public qvtest::CtestLiveDoc<>
{
protected:
    explicit SerialLogger(bool inBootstrap) : m_inBootstrap(inBootstrap) {}

    void PrepareLogger() override
    {
        xhwSystemUpdateOffer[BOX_TYPE_ZEMBROW] = true;
        WriteFile(true, 40);
        ASSERT_TRUE(m_emu.IsOpen());
        m_emu.With([this](CemuBootstrapLogger& l) {
            CemuSerialLogger& app = l.Application();
            app.Config().boxType = BOX_TYPE_ZEMBROW;
            app.Identity().id = 40;
            app.Identity().version = "1.00";
            app.Identity().switchReply = 1;
            app.Memory()[0xA6] = 26;
            l.Config().bootId = 40;
            l.Config().expectedSteps = 40;
            if (m_inBootstrap)
                EnterBootstrap(l);
        });
        ASSERT_EQ(::symlink(m_emu.SlavePath().c_str(), (m_ports + "/tty1").c_str()), 0);
        ::setenv("QUORVANTI_SERIAL_PREFIX", (m_ports + "/tty").c_str(), 1);
    }

    int ExpectedHardware() const override { return BOX_TYPE_ZEMBROW; }

    void TearDown() override
    {
        qvtest::CtestLiveDoc<>::TearDown();
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
        ::unlink((m_ports + "/tty1").c_str());
        ::rmdir(m_ports.c_str());
    }

    // A whole file, or one cut short before its end-of-file record.
    void WriteFile(bool whole, int words)
    {
        std::vector<std::string> lines = HexWords(4, Image14(words, 8));
        if (!whole)
            lines.pop_back();
        m_system.WriteText("Sys050.hex", lines);
    }

    // The bytes that start the loader, as the logger takes them.
    static void EnterBootstrap(CemuBootstrapLogger& l)
    {
        const uint8_t start[2] = {0x06, 0x88};
        l.Receive(start, 2, CemuBootstrapLogger::Clock::now());
    }

    // The logger is put in its bootstrap mode: the document finds it there.
    void PutInBootstrap()
    {
        m_emu.With([](CemuBootstrapLogger& l) { EnterBootstrap(l); });
        ASSERT_TRUE(RunUntil([this] { return m_doc.m_boxInfo.m_info.m_bootstrapFlag; }));
    }

    template <class T>
    T From(const std::function<T(CemuBootstrapLogger&)>& get)
    {
        T value{};
        m_emu.With([&](CemuBootstrapLogger& l) { value = get(l); });
        return value;
    }

    int Exits() { return From<int>([](CemuBootstrapLogger& l) { return l.Exits(); }); }

    // Left bootstrap mode n times in all, each time told to restart (14
    // twice) and given no image; the document sees it run its system.
    void ExpectReleased(int n)
    {
        std::vector<uint8_t> got;
        ASSERT_TRUE(RunUntil([&] {
            got = From<std::vector<uint8_t>>([](CemuBootstrapLogger& l) { return l.Received(); });
            const CxutBoxInfo& info = m_doc.m_boxInfo.m_info;
            return Exits() == n && std::count(got.begin(), got.end(), uint8_t(14)) == 2 * n
                   && info.m_hardware == BOX_TYPE_ZEMBROW && !info.m_bootstrapFlag && m_boxes.IsLoggerMonitored();
        }));
        const uint8_t twice[2] = {14, 14};
        EXPECT_NE(std::search(got.begin(), got.end(), twice, twice + 2), got.end());
        EXPECT_EQ(From<int>([](CemuBootstrapLogger& l) { return l.Steps(); }), 0);
        EXPECT_FALSE(From<bool>([](CemuBootstrapLogger& l) { return l.InBootstrap(); }));
    }

    int Told(const wxString& text) const { return m_boxesShown.Told(text); }

    int Questions() const { return m_boxesShown.Questions(); }

    bool m_inBootstrap;
    CtestSystemFolder m_system;
    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_scope{m_noUsb};
    CemuBootstrapPty m_emu;
    std::string m_ports = qvtest::MakeTempDir("tty");
};

class SerialLoggerInBootstrap : public SerialLogger
{
protected:
    SerialLoggerInBootstrap() : SerialLogger(true) {}
};

// Found in its bootstrap mode, the logger is offered the file; No, to the
// offer or to Reload's question asked next, restarts it with the system it
// has, as the installer does when it has no file.
TEST_F(SerialLoggerInBootstrap, NoToTheOfferOrToReloadRestartsItWithTheSystemItHas)
{
    EXPECT_EQ(Questions(), 1);
    ASSERT_NO_FATAL_FAILURE(ExpectReleased(1));

    ASSERT_NO_FATAL_FAILURE(PutInBootstrap());
    EXPECT_EQ(Questions(), 1) << "declined";
    m_doc.ReloadSystemSoftware();
    EXPECT_EQ(Questions(), 2);
    ASSERT_NO_FATAL_FAILURE(ExpectReleased(2));
    EXPECT_EQ(m_boxesShown.m_calls.size(), 2u);
}

class SerialLoggerWithCutFile : public SerialLogger
{
protected:
    SerialLoggerWithCutFile() : SerialLogger(false) {}
    void PrepareLogger() override
    {
        m_boxesShown.AnswerYes();
        SerialLogger::PrepareLogger();
        WriteFile(false, 40);
    }
};

// Found corrupt, the file is not offered again until it changes or the user
// asks for a reload; the logger found in its bootstrap mode meanwhile is
// restarted with the system it has, as with no file.
TEST_F(SerialLoggerWithCutFile, IsRefusedAndNotOfferedAgainUntilItChangesOrIsReloaded)
{
    const wxString corrupt = "Corrupt logger system file";
    ASSERT_EQ(Questions(), 1);
    ASSERT_TRUE(RunUntil([&] { return Told(corrupt) == 1; }));
    ASSERT_NO_FATAL_FAILURE(ExpectReleased(1));
    ASSERT_NO_FATAL_FAILURE(PutInBootstrap());
    ASSERT_NO_FATAL_FAILURE(ExpectReleased(2));
    EXPECT_EQ(Questions(), 1) << "the same file again";

    WriteFile(false, 24);
    m_boxesShown.AnswerYes();
    ASSERT_NO_FATAL_FAILURE(PutInBootstrap());
    EXPECT_EQ(Questions(), 2) << "a changed file";
    ASSERT_TRUE(RunUntil([&] { return Told(corrupt) == 2; }));
    ASSERT_NO_FATAL_FAILURE(ExpectReleased(3));

    m_doc.ReloadSystemSoftware(); // and No
    EXPECT_EQ(Questions(), 3);
    ASSERT_NO_FATAL_FAILURE(PutInBootstrap());
    EXPECT_EQ(Questions(), 4) << "offered again after a reload";
    ASSERT_NO_FATAL_FAILURE(ExpectReleased(4));
}

using SimulatedLoggerReload = qvtest::CtestLiveDoc<>;

// Yes to Reload with a logger whose system cannot be installed: the user is
// told it was not, rather than nothing happening.
TEST_F(SimulatedLoggerReload, AYesThatNoInstallationFollowsIsTold)
{
    m_boxesShown.AnswerYes();
    m_doc.ReloadSystemSoftware();
    ASSERT_EQ(m_boxesShown.m_calls.size(), 2u);
    EXPECT_EQ(m_boxesShown.m_calls[0].kind, zxBOX_QUESTION);
    EXPECT_EQ(m_boxesShown.m_calls[1].text, gumGetString(STR_SYSTEM_INSTALL_FAILED));
    EXPECT_FALSE(m_doc.m_systemPrompt);
    EXPECT_EQ(m_doc.m_boxInfo.m_info.m_hardware, BOX_TYPE_SIMULATED);
}

} // namespace
