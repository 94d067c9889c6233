#include "views/gucNumberValidator.h"

#include "common/gumHelpers.h"

#include <gtk/gtk.h>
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

// Whether Ctrl, Alt or Meta make the key a shortcut. The toolkit reports
// AltGr as Ctrl+Alt too, yet a key held with it types a character, which is
// judged as any other. The key's press tells them apart as the native field
// does: it types the character unless a modifier meant for shortcuts is held.
// A key event without its press (one the program made) is taken at its word.
bool IsShortcut(const wxKeyEvent& event)
{
    if (!event.ControlDown() && !event.AltDown() && !event.MetaDown())
        return false;
    GdkEvent* press = gtk_get_current_event();
    if (!press)
        return true;
    bool shortcut = true;
    if (press->type == GDK_KEY_PRESS && press->key.keyval == event.GetRawKeyCode()
        && press->key.hardware_keycode == event.GetRawKeyFlags()) {
        GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
        const GdkModifierType shortcuts = gdk_keymap_get_modifier_mask(keymap, GDK_MODIFIER_INTENT_NO_TEXT_INPUT);
        shortcut = (press->key.state & shortcuts) != 0;
    }
    gdk_event_free(press);
    return shortcut;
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
    if (IsShortcut(event))
        return;
    // The toolkit gives no code to a key whose character it cannot name
    // ("€"): the character decides.
    const int code = event.GetKeyCode();
    if (code != WXK_NONE && (code < WXK_SPACE || code == WXK_DELETE || code >= WXK_START))
        return;
    const wxChar c = TypedCharacter(event);
    if (c == WXK_NONE || gumTypedNumberTakes(c, m_whole))
        return;
    event.Skip(false);
    if (!IsSilent())
        wxBell();
}
