#include "views/gucNumberValidator.h"

#include "common/gumHelpers.h"

#include <gdk/gdk.h>
#include <wx/event.h>
#include <wx/utils.h>

wxBEGIN_EVENT_TABLE(CgucNumberValidator, wxTextValidator)
    EVT_KEY_DOWN(CgucNumberValidator::OnKey)
    EVT_CHAR(CgucNumberValidator::OnKey)
wxEND_EVENT_TABLE()

namespace {

// The character the key types. A key-down event names the key by its
// unshifted character ("&" for a French keyboard's 1, "=" for "+"); its raw
// code is the symbol the keyboard's layout gives the key with its modifiers.
wxChar TypedCharacter(const wxKeyEvent& event)
{
    if (event.GetEventType() == wxEVT_KEY_DOWN)
        return wxChar(gdk_keyval_to_unicode(event.GetRawKeyCode()));
    return event.GetUnicodeKey();
}

} // namespace

CgucNumberValidator::CgucNumberValidator(wxString* text, bool whole)
    : wxTextValidator(wxFILTER_NONE, text), m_whole(whole)
{
}

CgucNumberValidator::CgucNumberValidator(const CgucNumberValidator& other)
    : wxTextValidator(other), m_whole(other.m_whole)
{
}

void CgucNumberValidator::OnKey(wxKeyEvent& event)
{
    event.Skip();
    // Shortcuts (copy, paste, select all) and keys that type nothing pass.
    if (event.ControlDown() || event.AltDown() || event.MetaDown())
        return;
    const int code = event.GetKeyCode();
    if (code < WXK_SPACE || code == WXK_DELETE || code >= WXK_START)
        return;
    const wxChar c = TypedCharacter(event);
    if (c == WXK_NONE || gumTypedNumberTakes(c, m_whole))
        return;
    event.Skip(false);
    if (!IsSilent())
        wxBell();
}
