// A stored file of an emulated box type 10 logger downloaded over USB into
// the document, the test standing in for the box thread's fetch state.
#include "common/gumCommands.h"
#include "common/gumResCore.h"
#include "core/data/dataTestSupport.h"
#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/sensors/xhwSenFile.h"
#include "core/devices/links/xutXLoggerTestPort.h"
#include "core/document/testStoredFileFetch.h"
#include "support/testBoxes.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Downloads one stored file from an emulated USB logger into a document. SetUp readies the
// strings, the sensor file and a document with its two index channels, then puts an emulated
// logger holding the file behind the box's USB link. The test hands document and box to a shared
// helper that fetches and checks.
class LoggerFetch : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_res.LoadStrings());
        ASSERT_TRUE(m_db.Load());
        gumSetCommandPoster([](int, int) {});
        m_doc.m_owner = &m_owner;
        m_doc.m_boxInfo.m_info.m_hardware = BOX_TYPE_KESTILON;
        m_doc.m_boxInfo.m_info.m_maxSensors = 4;
        m_doc.m_waitingForFind = false;
        m_doc.m_data.AddReadingField(true, true);
        m_doc.m_data.AddTimeField(true, true);

        CxhwBox& box = m_boxes.m_box;
        auto port = std::make_unique<CtestXLoggerPort>();
        // The file is described through this reference while the port is still held here; the move
        // below hands the same port, emulated logger included, to the box.
        CemuXLoggerConfig& config = port->Logger().Config();
        config.usb = true;
        // 15 July 2009 13:45:30; input 1 only; six readings 2 s apart; one
        // mark at 5 s.
        config.fileHeader = {0x15, 0x07, 0x09, 0x13, 0x45, 0x30, 0, 69, 0, 0, 0, 6, 0, 2, 4, 1};
        config.marks = {5};
        for (int i = 0; i < 6; ++i) {
            // Each reading takes two bytes, so the six make twelve: 1, 0x80, 2, 0x80 and so on up
            // to 6, 0x80.
            config.fileData.push_back(uint8_t(i + 1));
            config.fileData.push_back(0x80);
        }
        box.m_xlogger.SetUSBPort(std::move(port));
        box.m_xlogger.SetLinkKind(BOX_LINK_USB);
        ASSERT_TRUE(box.m_xlogger.Open());
        // Type and firmware are filled in by hand because no identify step follows the opening of
        // the link.
        box.m_info.m_hardware = BOX_TYPE_KESTILON;
        box.m_info.m_firmware = 1.05f;
    }

    void TearDown() override { gumSetCommandPoster(nullptr); }

    CgumResCore m_res;
    CxhwSenFile m_db;
    CappOptions m_options;
    qvtest::CtestBoxes m_shown;
    CxhwBoxes m_boxes;
    CdocDoc m_doc;
    qvtest::CtestDocOwner m_owner;
};

TEST_F(LoggerFetch, StoredFileBecomesTheDocument)
{
    qvtest::FetchAndCheckStoredFile(m_doc, m_boxes.m_box);
}

} // namespace
