#pragma once
#include <wx/valtext.h>

// The filter of every field a number is typed into, the table's editor
// among them (gumTypedNumberTakes): a key it refuses is eaten before the
// native field sees it, which would otherwise let it replace the selected
// text first. The field's own reading (gumReadTypedNumber) decides what
// the text means; the filter refuses no text on OK, so a field accepts
// whatever its dialog filled in.
class CgucNumberValidator : public wxTextValidator
{
public:
    explicit CgucNumberValidator(wxString* text = nullptr, bool whole = false);
    CgucNumberValidator(const CgucNumberValidator& other);

    wxObject* Clone() const override { return new CgucNumberValidator(*this); }

private:
    // A key down and the character it types alike.
    void OnKey(wxKeyEvent& event);

    bool m_whole;

    wxDECLARE_EVENT_TABLE();
};
