/*
 * Keeps identifiers and names in two parallel lists and stores them as a text file with one
 * tab-separated line per logger. An identifier passes through Canonical before it is stored or
 * looked up, so comparing two is plain string equality. Load merges the file into the lists
 * through Add and sets aside lines without a valid identifier; Save writes the pairs first and
 * those lines after them. Nothing here locks, so callers that share an object between threads must
 * do it themselves.
 */
#include "transport/zxBtleIdentifiers.h"

#include "common/appOptionsFile.h"
#include "common/gumResCore.h"

#include <algorithm>
#include <string>
#include <wx/ffile.h>
#include <wx/log.h>

namespace {

// A line per logger: its identifier, a tab and its name.
constexpr char kSeparator = '\t';

// Each line as UTF-8, else as ISO-8859-1, which takes every byte: a line
// another editor wrote loses nothing, and leaves the UTF-8 of the others as
// it is.
wxString DecodeLine(const char* bytes, size_t length)
{
    wxString text = wxString::FromUTF8(bytes, length);
    // FromUTF8 gives an empty string for invalid bytes, so empty text from a line that has bytes
    // is the sign to fall back.
    if (text.empty() && length > 0)
        text = wxString(bytes, wxConvISO8859_1, length);
    return text;
}

} // namespace

wxString CzxBtleIdentifiers::Canonical(const wxString& text)
{
    const wxString upper = text.Upper();
    if (upper.length() != 36)
        return wxString();
    for (size_t i = 0; i < upper.length(); ++i) {
        const wxUniChar c = upper[i];
        // The groups hold 8, 4, 4, 4 and 12 digits, so the dashes sit at 8, 13, 18 and 23; 32
        // digits and 4 dashes make the 36 characters required above.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return wxString();
    }
    return upper;
}

void CzxBtleIdentifiers::Add(const wxString& identifier, const wxString& name)
{
    const wxString id = Canonical(identifier);
    if (id.empty())
        return;
    for (size_t i = 0; i < m_identifiers.size(); ++i) {
        if (m_identifiers[i] == id) {
            // A report without a name must not wipe out a name learned earlier.
            if (!name.empty())
                m_names[i] = name;
            return;
        }
    }
    m_identifiers.push_back(id);
    // Pushed together with the identifier, as both lists share one index. The placeholder is
    // stored like a real name: NameOf returns it until a later Add brings a better one.
    m_names.push_back(name.empty() ? wxString("Unknown") : name);
}

void CzxBtleIdentifiers::AddAndSave(const wxString& identifier, const wxString& name)
{
    Add(identifier, name);
    Save();
}

wxString CzxBtleIdentifiers::NameOf(const wxString& identifier) const
{
    const wxString id = Canonical(identifier);
    for (size_t i = 0; i < m_identifiers.size(); ++i) {
        if (m_identifiers[i] == id)
            return m_names[i];
    }
    return wxString();
}

void CzxBtleIdentifiers::Clear()
{
    m_identifiers.clear();
    m_names.clear();
    m_unread.clear();
}

void CzxBtleIdentifiers::ClearAndSave()
{
    Clear();
    Save();
}

wxString CzxBtleIdentifiers::GetPath() const
{
    if (!m_path.empty())
        return m_path;
    return CgumResCore::GetUserAppSupportDir() + "/Bluetooth.txt";
}

// Merges into the lists instead of replacing them. Parsing starts after the whole file is read, so
// a failed open or read changes nothing.
bool CzxBtleIdentifiers::Load()
{
    std::string bytes;
    {
        wxLogNull quiet; // no file yet is no loggers yet
        wxFFile file(GetPath(), "rb");
        if (!file.IsOpened())
            return false;
        char block[4096];
        size_t done = 0;
        while ((done = file.Read(block, sizeof block)) > 0)
            bytes.append(block, done);
        if (file.Error())
            return false;
    }
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < bytes.size()) {
        // A last line without a line break ends at the size of the text; start then passes that
        // size and the loop stops.
        const size_t end = std::min(bytes.find('\n', start), bytes.size());
        wxString line = DecodeLine(bytes.data() + start, end - start);
        start = end + 1;
        // Takes off the carriage return of a CRLF file, and the tab of a line whose name is empty.
        line.Trim();
        const wxString identifier = line.BeforeFirst(kSeparator);
        if (!Canonical(identifier).empty())
            Add(identifier, line.AfterFirst(kSeparator));
        else if (!line.Trim(false).empty() && std::find(m_unread.begin(), m_unread.end(), line) == m_unread.end())
            m_unread.push_back(line);
    }
    return true;
}

bool CzxBtleIdentifiers::Save() const
{
    wxString text;
    for (size_t i = 0; i < m_identifiers.size(); ++i) {
        wxString name = m_names[i];
        // A line break in a name would cut the record in two, so breaks and tabs go out as spaces.
        // Only the copy changes; the name in memory stays as it is.
        name.Replace("\t", " ");
        name.Replace("\n", " ");
        name.Replace("\r", " ");
        text << m_identifiers[i] << kSeparator << name << "\n";
    }
    for (const wxString& line : m_unread)
        text << line << "\n";
    return appWriteFileReplacing(GetPath(), text);
}
