/*
 * Lists unit conversions in a combo box and keeps a pointer to each one as its item's client data.
 * Fill rebuilds the items and puts the earlier selection back through SelectConversion. Lookups go
 * through GetConversion and compare pointers, so two conversions with the same description stay
 * distinct.
 */
#include "dialogs/gucConversion.h"

#include "data/docField.h"
#include "devices/sensors/xhwSenFile.h"

#include <algorithm>

namespace {

// One text line taller than the toolkit makes it, within the room on screen.
class ConversionListPopup : public wxVListBoxComboPopup
{
public:
    wxSize GetAdjustedSize(int minWidth, int prefHeight, int maxHeight) override
    {
        wxSize size = wxVListBoxComboPopup::GetAdjustedSize(minWidth, prefHeight, maxHeight);
        if (wxComboCtrl* combo = GetComboCtrl())
            size.y = std::min(size.y + combo->GetCharHeight(), maxHeight);
        return size;
    }
};

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CgucConversion, CgucCutPicker);

wxBEGIN_EVENT_TABLE(CgucConversion, CgucCutPicker)
wxEND_EVENT_TABLE()

CgucConversion::CgucConversion() = default;

CgucConversion::CgucConversion(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position,
                               const wxSize& size, const wxArrayString& choices, long style,
                               const wxValidator& validator)
{
    Create(parent, id, value, position, size, choices, style, validator, "comboBox");
    // The items are read before the popup is replaced, as they live in the popup; they are put
    // back only if the new one comes up empty.
    const wxArrayString items = GetStrings();
    SetPopupControl(new ConversionListPopup);
    if (GetCount() == 0)
        Append(items);
}

CgucConversion::~CgucConversion() = default;

void CgucConversion::Fill(const CdocField* field, bool showAll)
{
    // Must be read before Clear, which drops the selection along with the items.
    const CxhwSenConvert* kept = GetSelectedConversion();
    Clear();
    // The cast picks the overload that stores untyped client data. With this null on item 0,
    // SelectConversion(nullptr) selects "None".
    Append(_("None"), static_cast<void*>(nullptr));
    if (const CxhwSenFile* file = xhwGetSenFile()) {
        // The stored count is held within the container: 12 with 10 entries gives 10, and a
        // negative count gives 0.
        const int count = std::clamp(file->m_conversionCount, 0, int(file->m_conversions.size()));
        for (int i = 0; i < count; ++i) {
            const CxhwSenConvert& conversion = file->m_conversions[size_t(i)];
            if (!field || showAll || conversion.m_fromUnits == field->m_unit)
                Append(conversion.m_description, const_cast<CxhwSenConvert*>(&conversion));
        }
    }
    // "None" is the fallback: SelectConversion leaves the selection alone when the kept conversion
    // is no longer listed.
    SetSelection(0);
    if (kept)
        SelectConversion(kept);
    // The toolkit keeps the best size it measured for the old items: a
    // refit must see the widest of the new ones.
    InvalidateBestSize();
}

const CxhwSenConvert* CgucConversion::GetConversion(int index) const
{
    // No selection arrives here as -1 and gives null, the same answer as for "None".
    if (index < 0 || index >= int(GetCount()) || !HasClientUntypedData())
        return nullptr;
    return static_cast<const CxhwSenConvert*>(GetClientData(unsigned(index)));
}

const CxhwSenConvert* CgucConversion::GetSelectedConversion() const
{
    return GetConversion(GetSelection());
}

int CgucConversion::FindConversion(const CxhwSenConvert* conversion) const
{
    for (int i = 0; i < int(GetCount()); ++i)
        if (GetConversion(i) == conversion)
            return i;
    return -1;
}

int CgucConversion::SelectConversion(const CxhwSenConvert* conversion)
{
    const int index = FindConversion(conversion);
    if (index >= 0)
        SetSelection(index);
    return index;
}

wxCoord CgucConversion::OnMeasureItem(size_t item) const
{
    return GetCharHeight();
}

wxCoord CgucConversion::OnMeasureItemWidth(size_t item) const
{
    // A negative width makes the toolkit measure the item's text itself.
    return -1;
}
