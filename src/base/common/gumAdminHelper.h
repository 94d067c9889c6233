#pragma once
#include <wx/string.h>

// Copies a file with administrator rights through the auxiliary program; true
// when the destination appeared or changed within about 3 s of its end. On
// failure why, when given, receives the reason in words for the user: the
// program missing, no password program, a refused or dismissed password, and
// what it wrote to its error output.
bool gumRunAdminHelper(const wxString& source, const wxString& destination, wxString* why = nullptr);

// The helper's exit code when no program to ask for the password is installed.
constexpr long gumADMIN_NO_PASSWORD_PROGRAM = 3;
