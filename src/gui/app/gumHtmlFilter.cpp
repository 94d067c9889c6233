/*
 * Accepts a page by its name or MIME type, then reads its whole stream and decodes it to text.
 */
#include "app/gumHtmlFilter.h"

#include <string>
#include <wx/filesys.h>
#include <wx/stream.h>

bool CgumHtmlFilter::CanRead(const wxFSFile& file) const
{
    const wxString location = file.GetLocation().Lower();
    return location.EndsWith(".htm") || location.EndsWith(".html") ||
           file.GetMimeType().Lower().StartsWith("text/html");
}

wxString CgumHtmlFilter::ReadFile(const wxFSFile& file) const
{
    wxInputStream* stream = file.GetStream();
    if (!stream)
        return wxString();
    std::string bytes;
    char chunk[4096];
    while (stream->Read(chunk, sizeof chunk).LastRead() > 0)
        bytes.append(chunk, stream->LastRead());
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // FromUTF8 gives an empty string for invalid input, so empty text from a non-empty page means
    // it was not UTF-8.
    if (text.empty() && !bytes.empty())
        return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}
