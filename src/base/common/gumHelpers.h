#pragma once
#include <wx/string.h>

// Numbers in files and formulas use "." whatever the locale.
bool gumStringToDouble(const wxString& text, double* out);
// A number as the user types it in a field: the locale's decimal mark or "."
// (one of them, once), digits, a sign and an exponent, blanks around, and
// nothing else. False leaves value alone; pointText gets the number's text
// with "." for its mark, as files keep it.
bool gumReadTypedNumber(const wxString& text, double* value, wxString* pointText = nullptr);
// Whether a key may be typed into a number field: a digit and, unless the
// number is whole, a sign, an exponent's letter or a decimal mark.
bool gumTypedNumberTakes(wxUniChar c, bool whole = false);
void gumFormatDouble(wxString& out, double value);
void gumFormatDoubleG(wxString& out, int precision, double value);
void gumFormatFixed(wxString& out, int decimals, double value);
// Takes the minus sign off a number's text whose digits are all zeros.
void gumDropZeroSign(wxString& text);
// Whether a single-precision float holds the value (finite, in range).
bool gumFitsFloat(double value);

bool gumGetField(wxString& out, const wxString& line, int n, const wxString& separator, bool merge);
// The text as UTF-8, cut to at most size - 1 bytes on a whole character, then
// a zero byte.
bool gumCopyToCharBuffer(const wxString& text, char* buffer, int size);

wxString gumGetNewLine();
wxString gumGetMessageNewLine();

wxString gumGetAppName();
wxString gumGetVendorName();
