#include "common/appReplaceFile.h"
#include "files/gumFile.h"

#include "document/docDoc.h"
#include "files/gumFileStreams.h"
#include "files/gumUtf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <wx/stream.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool UsesCrLf(int format)
{
    return format == DOC_FORMAT_OBD || format == DOC_FORMAT_SID || format == DOC_FORMAT_OWN ||
           format == DOC_FORMAT_TEMPLATE;
}

// The own data file and the template are always UTF-8. The exports take the
// system's encoding as the locale reports it: UTF-8 on every current desktop,
// so that other programs read them as they are; ISO-8859-1 where the locale
// has an 8-bit character set or none, which the reader's fall-back takes.
bool UsesUtf8(int format)
{
    if (format < DOC_FORMAT_OBD || format > DOC_FORMAT_TEMPLATE || format == DOC_FORMAT_OWN ||
        format == DOC_FORMAT_TEMPLATE)
        return true;
    return gumLocaleIsUtf8();
}

// Where the first CR or LF at or after i may be: sixteen (else eight) bytes
// at a time are passed over while none of them is either.
size_t SkipToLineEnd(const char* bytes, size_t i, size_t length)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (length - i >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))) != 0)
            break;
        i += 16;
    }
#else
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    while (length - i >= 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        const uint64_t cr = word ^ (ones * '\r');
        const uint64_t lf = word ^ (ones * '\n');
        // A byte of zero in either: that byte is a CR or an LF.
        if (((cr - ones) & ~cr & highs) | ((lf - ones) & ~lf & highs))
            break;
        i += 8;
    }
#endif
    return i;
}

// Where each line lies in the bytes: lines end at LF, CR LF or a lone CR, and
// a final line end makes no empty last line.
void FindLines(const char* bytes, size_t length, size_t start, std::vector<std::pair<size_t, size_t>>& lines)
{
    lines.clear();
    size_t begin = start;
    for (size_t i = start; i < length; ++i) {
        i = SkipToLineEnd(bytes, i, length);
        if (i >= length)
            break;
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        lines.emplace_back(begin, i - begin);
        if (c == '\r' && i + 1 < length && bytes[i + 1] == '\n')
            ++i;
        begin = i + 1;
    }
    if (begin < length)
        lines.emplace_back(begin, length - begin);
}

// Characters in a line of the file; a UTF-8 character has one byte that is
// not a continuation byte.
size_t CharCount(const char* bytes, size_t length, bool utf8)
{
    if (!utf8)
        return length;
    size_t count = 0;
    for (size_t i = 0; i < length; ++i)
        count += (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80;
    return count;
}

} // namespace

CgumFile::~CgumFile() = default;

void CgumFile::BeginWriting(CdocDoc& doc, int format)
{
    m_format = format;
    m_export = format >= DOC_FORMAT_OBD && format <= DOC_FORMAT_TEXT;
    m_eightBit = !UsesUtf8(format);
    m_crLf = UsesCrLf(format);
    m_writeFailed = false;
    m_writing = true;
    // Room is set aside at once (it is only touched as it fills), as a cell
    // and its separator seldom take more than twelve bytes, and the header
    // and state about 30 KB: the text then grows without being copied.
    const CdocData& data = doc.m_data;
    const size_t records = size_t(std::clamp(data.m_records, 0, DOC_MAX_SAMPLES));
    const size_t columns = size_t(std::clamp(data.m_fields.GetCount(), 0, DOC_MAX_FIELDS)) + 2;
    m_text.clear();
    m_text.reserve(records * columns * 12 + (1 << 16));
}

void CgumFile::WriteLine(const wxString& line)
{
    if (!m_writing)
        return;
    std::string& out = m_text;
    const wchar_t* text = line.wc_str();
    const size_t length = line.length();
    // Most lines are plain ASCII without a line break: copied as they are.
    size_t plain = 0;
    while (plain < length && uint32_t(text[plain]) < 0x80 && text[plain] != L'\n')
        ++plain;
    const size_t at = out.size();
    out.resize(at + plain);
    for (size_t i = 0; i < plain; ++i)
        out[at + i] = char(text[i]);
    for (size_t i = plain; i < length; ++i) {
        const uint32_t c = uint32_t(text[i]);
        if (c == '\n') {
            out += m_crLf ? "\r\n" : "\n";
        } else if (c < 0x80) {
            out.push_back(char(c));
        } else if (m_eightBit) {
            // A character the 8-bit encoding cannot hold is replaced, so
            // that the rest of the line is still written.
            out.push_back(c <= 0xFF ? char(c) : '?');
        } else if (!gumAppendUtf8(out, c)) {
            // No UTF-8 form: an export is replaced as above; the own file
            // would lose this, so its write fails.
            if (m_export)
                out.push_back('?');
            else
                m_writeFailed = true;
        }
    }
    out += m_crLf ? "\r\n" : "\n";
}

void CgumFile::WriteChars(const wchar_t* text)
{
    WriteLine(text ? wxString(text) : wxString());
}

void CgumFile::WriteAsciiLine(const char* text, size_t length)
{
    if (!m_writing)
        return;
    m_text.append(text, length);
    m_text += m_crLf ? "\r\n" : "\n";
}

bool CgumFile::ReadLine(wxString& line)
{
    if (!m_bytes || m_nextLine >= m_lines.size())
        return false;
    const std::pair<size_t, size_t> at = m_lines[m_nextLine++];
    const char* bytes = m_bytes + at.first;
    m_decoded.clear();
    if (m_utf8) {
        if (!gumDecodeUtf8(bytes, at.second, m_decoded))
            return false;
    } else {
        m_decoded.resize(at.second);
        for (size_t i = 0; i < at.second; ++i)
            m_decoded[i] = wchar_t(static_cast<unsigned char>(bytes[i]));
    }
    line.assign(m_decoded.data(), m_decoded.size());
    return true;
}

bool CgumFile::WriteText(CdocDoc& doc, int format)
{
    BeginWriting(doc, format);
    Write(doc);
    m_writing = false;
    return !m_writeFailed;
}

bool CgumFile::ReadAsciiLine(const char*& text, size_t& length, wxString& line)
{
    text = nullptr;
    if (!m_bytes || m_nextLine >= m_lines.size())
        return false;
    const std::pair<size_t, size_t> at = m_lines[m_nextLine];
    if (!gumIsAscii(m_bytes + at.first, at.second))
        return ReadLine(line);
    ++m_nextLine;
    text = m_bytes + at.first;
    length = at.second;
    return true;
}

void CgumFile::WriteStream(wxOutputStream& output, CdocDoc& doc, int format)
{
    m_output = &output;
    bool ok = WriteText(doc, format);
    if (!m_text.empty()) {
        output.Write(m_text.data(), m_text.size());
        ok = ok && output.LastWrite() == m_text.size();
    }
    // Set last: every write to a toolkit stream clears its error first.
    if (!ok)
        output.Reset(wxSTREAM_WRITE_ERROR);
    m_output = nullptr;
    std::string().swap(m_text);
}

bool CgumFile::WriteFile(const wxString& path, CdocDoc& doc, int format, CappReplaceFailure* failure,
                         CappReplaceWatch* watch)
{
    return WriteText(doc, format) &&
           appReplaceFile(path, m_text.data(), m_text.size(), CappFileAccess(), failure, watch);
}

bool CgumFile::ReadStream(wxInputStream& input, CdocDoc& doc)
{
    std::string bytes;
    const wxFileOffset size = input.GetLength();
    if (size > 0)
        bytes.reserve(size_t(size));
    char block[1 << 16];
    while (input.IsOk() && !input.Eof()) {
        input.Read(block, sizeof block);
        const size_t n = input.LastRead();
        if (n == 0)
            break;
        bytes.append(block, n);
    }
    return ReadBytes(bytes.data(), bytes.size(), doc);
}

bool CgumFile::ReadBytes(const char* bytes, size_t length, CdocDoc& doc)
{
    // One encoding for the whole file, chosen before any line is parsed, so
    // that nothing is read twice: strict UTF-8 when every byte fits it, else
    // ISO-8859-1, which takes every byte.
    m_utf8 = gumIsStrictUtf8(bytes, length);
    // A byte-order mark that other programs put in front is no part of the
    // identifier line.
    const size_t start = m_utf8 && length >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    // Code 4 is no character of a text file in either encoding.
    m_failure = Failure::NotText;
    if (length > start && std::memchr(bytes + start, 4, length - start))
        return false;
    FindLines(bytes, length, start, m_lines);
    // No line of a data file comes near this: such a file is refused before
    // the document is touched.
    constexpr size_t kLongestLine = 1 << 20;
    for (const std::pair<size_t, size_t>& line : m_lines) {
        if (line.second > kLongestLine && CharCount(bytes + line.first, line.second, m_utf8) > kLongestLine) {
            m_lines.clear();
            return false;
        }
    }
    m_bytes = bytes;
    m_nextLine = 0;
    m_format = 0;
    const bool ok = Read(doc);
    m_bytes = nullptr;
    m_lines.clear();
    return ok;
}

bool CgumFile::WriteTableText(wxString& out, CdocDoc& doc)
{
    BeginWriting(doc, DOC_FORMAT_TABLE_COPY);
    // The copy goes through UTF-8 whatever the table format's file encoding.
    m_eightBit = false;
    m_crLf = false;
    Write(doc);
    m_writing = false;
    out = wxString::FromUTF8(m_text.data(), m_text.size());
    return !m_writeFailed;
}
