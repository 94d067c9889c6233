// The messages that end a system installation.
#include "common/gumResCore.h"
#include "devices/install/xhwSystemMessages.h"
#include "common/gumStringIds.h"
#include "transport/zxMessageBox.h"

#include <gtest/gtest.h>
#include <wx/intl.h>
#include <vector>

namespace {

// Checks the text and kind of the message boxes that the install functions raise. SetUp puts a
// recorder in place of the box presenter, so a call lands in m_calls and is answered with wxID_OK
// at once. The tests then compare m_calls, in the order of the calls, with texts built from the
// string table, which has to be loaded first.
class SystemMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_res.LoadStrings());
        m_previous = zxSetBoxPresenter([this](const CzxBoxCall& call) {
            m_calls.push_back(call);
            return wxID_OK;
        });
    }
    // The recorder holds a pointer to this fixture, so it must be withdrawn before the fixture is
    // destroyed.
    void TearDown() override { zxSetBoxPresenter(m_previous); }

    // A folder path of n characters.
    static wxString Folder(size_t n)
    {
        // The two characters of "/q" count towards n: Folder(39) adds 37 times "x". An n below 2
        // still gives "/q".
        wxString path = "/q";
        while (path.length() < n)
            path += "x";
        return path;
    }

    CgumResCore m_res;
    zxBoxPresenter m_previous;
    std::vector<CzxBoxCall> m_calls;
};

// The folder is shown whole, however long: it is where the file must go.
TEST_F(SystemMessages, FileMessageShowsTheWholeFolder)
{
    const wxString nl = zxNewLine();
    const wxString advice = nl + nl + _("Put a good copy of the file in this folder (the logger's supplier can give you "
                                         "one), then try again with File > Administrator > Reload Logger's System "
                                         "Software.");
    xhwShowSystemFileMissingMessage(wxFileName(Folder(39), "Sys050", "bin"));
    xhwShowCorruptSystemFileMessage(wxFileName(Folder(120), "Kestilon", "hex"));
    xhwShowSystemFileMissingMessage(wxFileName(Folder(40), "Kestilon", "hex"), true);
    // Stops the test here on a wrong count, since the lines below index m_calls up to 2.
    ASSERT_EQ(m_calls.size(), 3u);
    EXPECT_EQ(m_calls[0].kind, zxBOX_ERROR);
    EXPECT_EQ(m_calls[0].text, gumGetString(STR_SYSTEM_FILE_MISSING) + " \"Sys050.bin\" " + gumGetString(STR_IN_FOLDER)
                                   + " " + Folder(39) + advice);
    EXPECT_EQ(m_calls[1].text,
              "Corrupt logger system file \"Kestilon.hex\" " + gumGetString(STR_IN_FOLDER) + " " + Folder(120) + advice);
    // The logger given back the system it had.
    EXPECT_EQ(m_calls[2].text, gumGetString(STR_SYSTEM_FILE_MISSING) + " \"Kestilon.hex\" "
                                   + gumGetString(STR_IN_FOLDER) + " " + Folder(40) + nl + nl
                                   + "The logger has been restarted with the system software it had." + advice);
}

TEST_F(SystemMessages, WrongLoggerByType)
{
    // Each logger type has a text of its own; entry is its number in the string table.
    const struct
    {
        int type;
        int entry;
    } cases[] = {{4, 964}, {5, 973}, {6, 2371}, {8, 2396}, {9, 2421}};
    for (const auto& c : cases) {
        // Without this, m_calls[0] would still be the box of the type before.
        m_calls.clear();
        xhwShowWrongLoggerMessage(c.type);
        ASSERT_EQ(m_calls.size(), 1u) << c.type;
        EXPECT_EQ(m_calls[0].text, gumGetString(c.entry)) << c.type;
    }
    m_calls.clear();
    // A type without a text of its own raises no box at all, rather than an empty one.
    xhwShowWrongLoggerMessage(10);
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(SystemMessages, InstalledIsAnInformation)
{
    xhwShowSystemInstalledMessage();
    xhwShowUsbCableMessage();
    xhwShowSystemInstallFailedMessage();
    ASSERT_EQ(m_calls.size(), 3u);
    EXPECT_EQ(m_calls[0].kind, zxBOX_INFO);
    EXPECT_EQ(m_calls[0].text,
              gumGetString(STR_SYSTEM_INSTALLED) + zxNewLine() + zxNewLine() + gumGetString(STR_SYSTEM_RESTART_LOGGER));
    EXPECT_EQ(m_calls[1].text, "Please connect the logger with a USB cable");
    EXPECT_EQ(m_calls[2].text, gumGetString(STR_SYSTEM_INSTALL_FAILED));
}

} // namespace
