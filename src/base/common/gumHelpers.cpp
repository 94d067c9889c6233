/*
 * Reads and writes numbers with "." as the mark whatever the locale, and offers small text helpers
 * for fields, buffers and names. The C library's wcstod and printf family follow the numeric
 * locale, so its separator is swapped in before reading and out after formatting; std::to_chars
 * ignores the locale and needs no swap. Typed input is first rewritten in the "." form and then
 * goes through the same reader as file text.
 */
#include "common/gumHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <charconv>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <wx/intl.h>

namespace {

// The separator of the C library's numeric locale, which wcstod and the
// printf family follow.
wxString LocaleDecimalPoint()
{
    const lconv* conv = std::localeconv();
    if (!conv || !conv->decimal_point || !*conv->decimal_point)
        return ".";
    return wxString::FromUTF8(conv->decimal_point);
}

void ToPoint(wxString& text)
{
    const wxString sep = LocaleDecimalPoint();
    if (sep != ".")
        text.Replace(sep, ".");
}

} // namespace

// NaN and the infinities are refused as well as values beyond FLT_MAX, such as 1e39.
bool gumFitsFloat(double value)
{
    return std::isfinite(value) && std::fabs(value) <= double(FLT_MAX);
}

// Text after the number makes the result false, yet the number is still stored: "12abc" sets out
// to 12. With no number at all, or one out of range such as "1e400", out is left alone.
bool gumStringToDouble(const wxString& text, double* out)
{
    wxString copy = text;
    const wxString sep = LocaleDecimalPoint();
    if (sep != ".")
        copy.Replace(".", sep);
    const std::wstring wide = copy.ToStdWstring();
    const wchar_t* start = wide.c_str();
    wchar_t* end = nullptr;
    // wcstod sets errno on a range error but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const double value = std::wcstod(start, &end);
    if (end == start || errno == ERANGE)
        return false;
    *out = value;
    return *end == L'\0';
}

// Walks typed from left to right with at, while plain collects the same number with "." as its
// mark. In a comma locale " 1,50e-3 " gives plain "1.50e-3" and the value 0.0015. Both outputs are
// written only on success.
bool gumReadTypedNumber(const wxString& text, double* value, wxString* pointText)
{
    wxString typed = text;
    typed.Trim(true).Trim(false);
    const wxString mark = LocaleDecimalPoint();
    wxString plain;
    size_t at = 0;
    auto take = [&](const wxString& what) {
        if (what.empty() || typed.compare(at, what.length(), what) != 0)
            return false;
        at += what.length();
        return true;
    };
    auto digits = [&] {
        size_t count = 0;
        while (at < typed.length() && typed[at] >= '0' && typed[at] <= '9') {
            plain += typed[at++];
            ++count;
        }
        return count;
    };
    auto sign = [&] {
        if (take("+") || take("-"))
            plain += typed[at - 1];
    };
    sign();
    size_t count = digits();
    if (take(".") || take(mark)) {
        plain += '.';
        count += digits();
    }
    // Digits on either side of the mark will do, so ".5" and "5." pass while "." alone does not.
    if (count == 0)
        return false;
    if (take("e") || take("E")) {
        plain += typed[at - 1];
        sign();
        if (digits() == 0)
            return false;
    }
    double number = 0.0;
    // Anything left over is refused here, such as the second mark in "1.2.3".
    if (at != typed.length() || !gumStringToDouble(plain, &number))
        return false;
    *value = number;
    if (pointText)
        *pointText = plain;
    return true;
}

bool gumTypedNumberTakes(wxUniChar c, bool whole)
{
    if (c >= '0' && c <= '9')
        return true;
    // A whole number takes digits only, not even a sign.
    if (whole)
        return false;
    // A comma is taken in every locale: a number typed in the other
    // convention is then refused whole, not read without its mark.
    if (wxString("+-eE.,").Find(c) != wxNOT_FOUND)
        return true;
    const wxString mark = LocaleDecimalPoint();
    return mark.length() == 1 && mark[0] == c;
}

void gumDropZeroSign(wxString& text)
{
    // Zero, or a value that rounds to it, shows without a sign: "-0.0" reads
    // as a reading below zero.
    if (text.StartsWith(wxS("-")) && text.find_first_of(wxS("123456789")) == wxString::npos &&
        text.find_first_of(wxS("0")) != wxString::npos)
        text.erase(0, 1);
}

void gumFormatDouble(wxString& out, double value)
{
    // Negative zero compares equal to zero, so this turns it into plain zero; to_chars would write
    // "-0".
    if (value == 0.0)
        value = 0.0;
    // What "%g" gives in the C locale, without the toolkit's formatting
    // buffer: saving writes many of these.
    char digits[32];
    const std::to_chars_result done =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
    wchar_t text[32];
    std::copy(digits, done.ptr, text);
    out.assign(text, size_t(done.ptr - digits));
}

void gumFormatDoubleG(wxString& out, int precision, double value)
{
    if (value == 0.0)
        value = 0.0;
    // As "%.*g" does, a precision below 0 taken as 6.
    char digits[64];
    const std::to_chars_result done = std::to_chars(digits, digits + sizeof digits, value,
                                                    std::chars_format::general, precision < 0 ? 6 : precision);
    // A high precision can need more than the 64 characters; the slower toolkit formatting then
    // takes over, and its locale mark is turned back to ".".
    if (done.ec != std::errc()) {
        out = wxString::Format("%.*g", precision, value);
        ToPoint(out);
        return;
    }
    wchar_t text[64];
    std::copy(digits, done.ptr, text);
    out.assign(text, size_t(done.ptr - digits));
}

void gumFormatFixed(wxString& out, int decimals, double value)
{
    out = wxString::Format("%0.*f", decimals < 0 ? 6 : decimals, value);
    ToPoint(out);
    // This has to follow the rounding: -0.04 with one decimal becomes "-0.0" and only then "0.0".
    gumDropZeroSign(out);
}

// Fields count from 0, and the last one runs to the end of the line. For "a,,b" with n = 1 and ","
// the field is empty, but with merge the run of separators counts as one and the field is "b".
// Separators before field 0 are not merged. False means an empty line or too few separators.
bool gumGetField(wxString& out, const wxString& line, int n, const wxString& separator, bool merge)
{
    out.clear();
    if (line.empty())
        return false;
    wxString rest = line;
    for (int i = 0; i < n; ++i) {
        // An empty separator counts as not found; the merge loop below would never end with one,
        // since every text starts with it.
        const int at = separator.empty() ? wxNOT_FOUND : rest.Find(separator);
        if (at == wxNOT_FOUND)
            return false;
        rest = rest.Mid(size_t(at) + separator.length());
        if (merge)
            while (rest.StartsWith(separator, &rest)) {
            }
    }
    const int at = separator.empty() ? wxNOT_FOUND : rest.Find(separator);
    out = at == wxNOT_FOUND ? rest : rest.Left(size_t(at));
    return true;
}

bool gumCopyToCharBuffer(const wxString& text, char* buffer, int size)
{
    if (!buffer || size < 1)
        return true;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* data = utf8.data() ? utf8.data() : "";
    // If "é", two bytes long, goes into a buffer of size 2, length starts at 1, the byte there is
    // a continuation byte, and the result is empty.
    size_t length = std::min(std::strlen(data), size_t(size - 1));
    // A cut before a continuation byte would leave half a character behind.
    while (length > 0 && (static_cast<unsigned char>(data[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, data, length);
    buffer[length] = '\0';
    return true;
}

wxString gumGetNewLine() { return wxS("\n"); }

wxString gumGetMessageNewLine() { return "\n"; }

wxString gumGetAppName() { return _("Quorvanti"); }

wxString gumGetVendorName() { return _("Corvath"); }
