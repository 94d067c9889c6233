#pragma once
#include <wx/string.h>

// Declared by the ground, defined by the GUI.
wxString gumThingName(int id);
