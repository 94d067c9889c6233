#pragma once
#include <wx/string.h>

// Copies a file with administrator rights through the auxiliary program; true
// when the destination appeared or changed within about 3 s of its end. On
// failure why, when given, receives the reason in words for the user: the
// program missing, or what it wrote to its error output.
bool gumRunAdminHelper(const wxString& source, const wxString& destination, wxString* why = nullptr);
