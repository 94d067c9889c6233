/*
 * Finds the program's resource, settings and document folders and loads the numbered texts. The
 * object built last registers itself as the current one, through which gumGetString serves callers
 * that hold no reference to it. Paths are worked out afresh on each call from environment
 * variables, standard places and the language set, so SetLanguage has to come before LoadStrings
 * for the translated texts to be read. Until LoadStrings has run, the tables are empty and each
 * lookup gives the question marks.
 */
#include "common/gumResCore.h"

#include "transport/zxMessageBox.h"
#include "common/gumHelpers.h"
#include "common/gumStringIds.h"

#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

namespace {

CgumResCore* g_current = nullptr;

// Lookups return references, so the fallback text has to be a lasting object.
const wxString& Unknown()
{
    static const wxString text = "??????????";
    return text;
}

// A variable that is set but empty counts as unset.
wxString EnvOr(const char* name, const wxString& fallback)
{
    wxString value;
    if (wxGetEnv(name, &value) && !value.empty())
        return value;
    return fallback;
}

// A whole decimal number: leading blanks and a sign allowed, nothing after.
long ParseEntryNumber(const wxString& text)
{
    long value = 0;
    // Text such as "12a" fails as a whole and gives 0. LoadStrings overwrites entry 0 at its end,
    // so a line without a usable number leaves no trace.
    if (text.empty() || !text.ToLong(&value))
        return 0;
    return value;
}

// Each byte becomes the character of the same number, which is what Latin-1 means. Empty lines are
// kept, since they end a text body in LoadStrings, and opened tells an unreadable file from an
// empty one.
std::vector<wxString> ReadLatin1Lines(const wxString& path, bool& opened)
{
    std::vector<wxString> lines;
    wxFFile file;
    {
        // The toolkit's own log message is held back; LoadStrings shows one with the path instead.
        wxLogNull quiet;
        opened = file.Open(path, "rb");
    }
    if (!opened)
        return lines;
    std::string bytes;
    char chunk[65536];
    size_t got;
    while ((got = file.Read(chunk, sizeof chunk)) > 0)
        bytes.append(chunk, got);
    wxString line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // "\r\n" is one line end; taken as two, it would put an empty line after each line and
            // cut bodies short.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += wxUniChar(wxUint32(c));
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

CgumResCore::CgumResCore() { g_current = this; }

CgumResCore::~CgumResCore()
{
    // A newer object may have taken over as the current one, and its registration must stay.
    if (g_current == this)
        g_current = nullptr;
}

CgumResCore* gumGetResCore() { return g_current; }

const wxString& gumGetString(int n)
{
    return g_current ? g_current->GetString(n) : Unknown();
}

wxString CgumResCore::GetResourcesDir()
{
    wxString fallback = "/usr/share/quorvanti";
    // The install prefix is asked for only when an application object exists; without one the
    // fixed path stands.
    if (wxAppConsole::GetInstance())
        fallback = wxStandardPaths::Get().GetInstallPrefix() + "/share/quorvanti";
    return EnvOr("QUORVANTI_RESOURCES_DIR", fallback);
}

wxString CgumResCore::GetUserAppSupportDir()
{
    const wxString base = EnvOr("XDG_CONFIG_HOME", wxGetHomeDir() + "/.config");
    return base + "/" + gumGetAppName();
}

wxString CgumResCore::GetAllUsersAppSupportDir()
{
    wxString dirs = EnvOr("XDG_CONFIG_DIRS", "/etc/xdg");
    // The variable holds a list parted by colons, of which the first folder is used: "/a:/b" gives
    // "/a". A list that starts with a colon falls back to /etc/xdg.
    wxString first = dirs.BeforeFirst(':');
    if (first.empty())
        first = "/etc/xdg";
    return first + "/" + gumGetAppName();
}

// Prefers the file in the language folder, for example QuorvantiRes/de/Strings.txt for "de", and
// otherwise gives the general path. That one is not checked, so a caller has to test whether the
// file exists.
void CgumResCore::GetResourceFile(wxFileName& out, const wxString& subfolder, const wxString& name,
                                  const wxString& extension) const
{
    wxFileName general(GetResourcesDir(), "");
    general.AppendDir("QuorvantiRes");
    wxFileName language = general;
    if (!m_language.empty())
        language.AppendDir(m_language);
    if (!subfolder.empty()) {
        general.AppendDir(subfolder);
        language.AppendDir(subfolder);
    }
    general.SetName(name);
    language.SetName(name);
    if (!extension.empty()) {
        general.SetExt(extension);
        language.SetExt(extension);
    }
    out = (!m_language.empty() && language.FileExists()) ? language : general;
}

void CgumResCore::GetResourceFolder(wxFileName& out) const
{
    // The folder is the path part of out; the file name in it is just the fixed Name.Ext.
    out = wxFileName(GetResourcesDir(), "Name", "Ext");
    out.AppendDir("QuorvantiRes");
}

void CgumResCore::GetHelpBookFile(wxFileName& out) const
{
    GetResourceFile(out, wxString(), "Quorvanti Help", "htb");
}

void CgumResCore::GetSettingsFile(wxFileName& out) const
{
    out = wxFileName(GetAllUsersAppSupportDir(), "Settings", "txt");
}

void CgumResCore::GetUserSettingsFile(wxFileName& out) const
{
    out = wxFileName(GetUserAppSupportDir(), "Settings", "txt");
}

void CgumResCore::GetUserOptionsFile(wxFileName& out) const
{
    out = wxFileName(GetUserAppSupportDir(), "Options", "txt");
}

void CgumResCore::GetUserConfigFile(wxFileName& out) const
{
    out = wxFileName(GetUserAppSupportDir(), "Config", "txt");
}

// Looks inside the resources folder first, then three levels above it, and last names the shared
// settings folder without checking that it exists. With resources in /opt/q/share/quorvanti the
// second try is /opt plus the name.
wxString CgumResCore::FindFolder(const wxString& translatedName) const
{
    wxFileName resources(GetResourcesDir(), "");
    wxFileName inResources = resources;
    inResources.AppendDir(translatedName);
    if (inResources.DirExists())
        return inResources.GetPath();
    wxFileName beside = resources;
    for (int i = 0; i < 3 && beside.GetDirCount() > 0; ++i)
        beside.RemoveLastDir();
    beside.AppendDir(translatedName);
    if (beside.DirExists())
        return beside.GetPath();
    return GetAllUsersAppSupportDir() + "/" + translatedName;
}

void CgumResCore::GetWorksheetsFolder(wxFileName& out) const
{
    out = wxFileName(FindFolder(_("Quorvanti Worksheets")), "Name", "Ext");
}

void CgumResCore::GetTemplatesFolder(wxFileName& out) const
{
    out = wxFileName(FindFolder(_("Quorvanti Templates")), "Name", "Ext");
}

const wxString& CgumResCore::GetString(int n) const
{
    // A negative n becomes a huge unsigned number, so this one comparison refuses both ends of the
    // range.
    if (unsigned(n) >= m_strings.size())
        return Unknown();
    return m_strings[size_t(n)];
}

const wxString& CgumResCore::GetString9000(int n) const
{
    // The second table starts at number 9000, so 9129 is its last entry, at index 129.
    const int index = n - 9000;
    if (index < 0 || size_t(index) >= m_strings9000.size())
        return Unknown();
    return m_strings9000[size_t(index)];
}

// Reads three kinds of line: one starting with ' is skipped, "n:text" is a one-line entry, and
// "#n" opens an entry whose body runs to an empty line or the next line starting with # or '. Both
// tables are emptied first, so numbers the file does not give have empty texts.
bool CgumResCore::LoadStrings()
{
    m_strings.assign(kStringCount, wxString());
    m_strings9000.assign(kStrings9000Count, wxString());

    wxFileName file;
    GetResourceFile(file, wxString(), "Strings", "txt");
    bool opened = false;
    const std::vector<wxString> lines = ReadLatin1Lines(file.GetFullPath(), opened);
    if (!opened || lines.empty()) {
        zxMessageBox(GetString(STR_CANNOT_OPEN_FILE) + file.GetFullPath());
        return false;
    }

    auto storeMain = [this](long number, const wxString& text) {
        // Numbers outside the main table are dropped silently; the 9000 table is reached only by
        // the # form.
        if (number >= 0 && number < kStringCount)
            m_strings[size_t(number)] = text;
    };

    size_t i = 0;
    while (i < lines.size()) {
        const wxString& line = lines[i];
        if (line.StartsWith("'")) {
            ++i;
            continue;
        }
        if (line.StartsWith("#")) {
            const long number = ParseEntryNumber(line.Mid(1));
            wxString text;
            ++i;
            for (; i < lines.size(); ++i) {
                const wxString& body = lines[i];
                if (body.empty() || body.StartsWith("#") || body.StartsWith("'"))
                    break;
                // A lone "-" stands for a blank line, and a closing "_" joins the next line on:
                // "Hello _" then "world" gives "Hello world" and one line end.
                if (body == "-")
                    text += "\n";
                else if (body.EndsWith("_"))
                    text += body.Left(body.length() - 1);
                else
                    text += body + "\n";
            }
            if (text.EndsWith("\n\n"))
                text.RemoveLast();
            if (number >= 9000 && number < 9000 + kStrings9000Count)
                m_strings9000[size_t(number - 9000)] = text;
            else
                storeMain(number, text);
            continue; // the line that ended the body is read by the rules above
        }
        // The first colon parts number and text, so "12:Yes: go" stores "Yes: go" as entry 12.
        const int colon = line.Find(':');
        const wxString numberText = colon == wxNOT_FOUND ? line : line.Left(size_t(colon));
        const wxString text = colon == wxNOT_FOUND ? line : line.Mid(size_t(colon) + 1);
        storeMain(ParseEntryNumber(numberText), text);
        ++i;
    }
    // This must come after the loop, because lines with an unreadable number have been stored in
    // entry 0.
    m_strings[0] = Unknown();
    return true;
}
