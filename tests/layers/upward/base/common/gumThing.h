#pragma once
#include <wx/string.h>

// Declared by the ground, defined by the GUI.
wxString gumThingName(int id);

// Declared again by the GUI, defined by it: still a call that runs up.
int gumThingCount();
