/*
 * Moves bytes in blocks between standard streams, toolkit streams and memory buffers, and cuts
 * text into lines. The functions keep no state between calls and share only the block size.
 */
#include "files/gumFileStreams.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stream.h>

namespace {

constexpr size_t kBlock = 1024;

} // namespace

bool gumReadIstream(wxMemoryBuffer& buffer, std::istream& stream)
{
    if (stream.fail() || stream.bad())
        return false;
    char block[kBlock];
    while (!stream.eof()) {
        stream.read(block, kBlock);
        // The last block is usually short, which sets the fail bit as well as the end bit, so the
        // count decides what is kept: 1500 bytes arrive as 1024, then 476.
        const std::streamsize got = stream.gcount();
        if (got <= 0)
            break;
        // Doubled when full: growing by one block each time would copy a
        // large file over and over.
        const size_t needed = buffer.GetDataLen() + size_t(got);
        if (needed > buffer.GetBufSize())
            buffer.SetBufSize(std::max(needed + kBlock, 2 * buffer.GetBufSize()));
        buffer.AppendData(block, size_t(got));
    }
    // Only the bad bit counts here, since reaching the end normally leaves the fail bit set too.
    return !stream.bad();
}

bool gumCopyToOstream(std::ostream& output, wxInputStream& input)
{
    if (output.fail() || output.bad() || !input.IsOk())
        return false;
    char block[kBlock];
    for (;;) {
        input.Read(block, kBlock);
        const size_t got = input.LastRead();
        // An input error also ends the copy here, and the result then still speaks for the output
        // alone.
        if (got == 0)
            break;
        output.write(block, std::streamsize(got));
        if (!output.good())
            break;
    }
    return output.good();
}

void gumSplitLines(const wxString& text, std::vector<wxString>& lines)
{
    lines.clear();
    const std::wstring wide = text.ToStdWstring();
    size_t start = 0;
    const size_t n = wide.size();
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = wide[i];
        if (c != L'\n' && c != L'\r')
            continue;
        lines.emplace_back(wide.substr(start, i - start));
        if (c == L'\r' && i + 1 < n && wide[i + 1] == L'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end is a line of its own: "a\n\nb" gives "a", "" and "b".
    if (start < n)
        lines.emplace_back(wide.substr(start));
}
