/*
 * Checks, decodes and encodes UTF-8 by hand, and asks the C library for the locale's character
 * set. Checking and decoding both step over runs of ASCII a word at a time and leave the rest to
 * one sequence parser, so they accept exactly the same bytes. Encoding refuses the same codes that
 * the parser rules out.
 */
#include "files/gumUtf8.h"

#include <cstring>
#include <langinfo.h>
#include <strings.h>

namespace {

// The length of the sequence that starts at p (at most end - p bytes), 0 when
// it is not well formed; code receives its character.
inline size_t Sequence(const unsigned char* p, const unsigned char* end, uint32_t& code)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        code = b0;
        return 1;
    }
    // Second-byte bounds rule out the overlong forms, the surrogates and the
    // codes above U+10FFFF.
    size_t n = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes, so none of
    // them may lead.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        code = b0 & 0x0F;
        // E0 80 to E0 9F would spell codes below 0x800, which fit two bytes; ED A0 and up would
        // spell the surrogates from 0xD800.
        if (b0 == 0xE0)
            low = 0xA0;
        else if (b0 == 0xED)
            high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        code = b0 & 0x07;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so that p[1] is not read past the end of a sequence cut short.
    if (size_t(end - p) < n || p[1] < low || p[1] > high)
        return 0;
    // Each continuation byte adds six bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    code = (code << 6) | (p[1] & 0x3F);
    for (size_t i = 2; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    return n;
}

// Eight bytes at a time while none has its top bit set.
inline const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end)
{
    while (end - p >= 8) {
        uint64_t word;
        // Copied rather than read through a cast pointer, as p need not be aligned.
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull)
            break;
        p += 8;
    }
    // ASCII bytes may still follow p, fewer than eight at the end or some ahead of a non-ASCII
    // byte, so callers must handle them.
    return p;
}

} // namespace

bool gumIsStrictUtf8(const char* bytes, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + length;
    while (p < end) {
        p = SkipAscii(p, end);
        // Sequence reads p[0] at once and so needs at least one byte.
        if (p == end)
            break;
        uint32_t code = 0;
        const size_t n = Sequence(p, end, code);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

bool gumIsAscii(const char* bytes, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + length;
    for (p = SkipAscii(p, end); p < end; ++p)
        if (*p >= 0x80)
            return false;
    return true;
}

bool gumDecodeUtf8(const char* bytes, size_t length, std::wstring& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + length;
    // No character takes less than one byte, so the byte count is room enough.
    out.reserve(out.size() + length);
    while (p < end) {
        const unsigned char* ascii = SkipAscii(p, end);
        for (; p < ascii; ++p)
            out.push_back(wchar_t(*p));
        if (p == end)
            break;
        uint32_t code = 0;
        const size_t n = Sequence(p, end, code);
        if (n == 0)
            return false;
        out.push_back(wchar_t(code));
        p += n;
    }
    return true;
}

bool gumAppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        if (code >= 0xD800 && code <= 0xDFFF)
            return false;
        // U+20AC, for example, splits into 2, 2 and 0x2C, and is written E2 82 AC.
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code <= 0x10FFFF) {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        return false;
    }
    return true;
}

bool gumLocaleIsUtf8()
{
    // glibc names it "UTF-8"; other C libraries also write "utf8".
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}
