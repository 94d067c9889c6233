/*
 * Fills a drop-down with a document's channels and draws each in its own colour. AddChannels
 * stores the field's pointer as its item's client data, and ChannelAt turns an item back into that
 * pointer for selecting and drawing. The picker does not own the fields, so they must outlive the
 * items. The free functions fit text to the closed face, and CgucCutPicker uses them both to draw
 * and to choose its tool tip.
 */
#include "views/gucChannel.h"

#include "document/docDoc.h"

#include <algorithm>
#include <wx/control.h>
#include <wx/dc.h>
#include <wx/settings.h>

namespace {

// The background of a closed picker stands in from the sides of its area by
// this much (by less while it is disabled).
constexpr int kBackgroundInset = 2;

int TextIndent(const wxOwnerDrawnComboBox& picker)
{
    // The toolkit reports a margin it does not have as -1, which counts here as no indent.
    return std::max(picker.GetMargins().x, 0);
}

// The list of a channel drop-down: one text line taller than the toolkit
// makes it, within the room on screen, so that the last item is not cut.
class ChannelListPopup : public wxVListBoxComboPopup
{
public:
    wxSize GetAdjustedSize(int minWidth, int prefHeight, int maxHeight) override
    {
        wxSize size = wxVListBoxComboPopup::GetAdjustedSize(minWidth, prefHeight, maxHeight);
        // With a height of 100, a character height of 16 and a maximum of 110, the list becomes
        // 110 high.
        if (wxComboCtrl* combo = GetComboCtrl())
            size.y = std::min(size.y + combo->GetCharHeight(), maxHeight);
        return size;
    }
};

} // namespace

// Contents other than the three tested here are listed whatever the flags.
bool gucIsChannelListed(const CdocField& field, bool includeIndex, bool includeAllSensors)
{
    if ((field.m_content == CONTENT_READING || field.m_content == CONTENT_ELAPSED_TIME) && !includeIndex)
        return false;
    if (field.m_content == CONTENT_SENSOR && !includeAllSensors &&
        (field.m_fieldSensor.IsEmpty() || !field.m_fieldEnable))
        return false;
    return true;
}

wxString gucChannelTitle(const CdocDoc& doc, const CdocField& field)
{
    return field.GetTitle(doc.m_data.m_fields.GetLetterNumber(&field));
}

wxColour gucChannelColour(const CdocField& field)
{
    const CdocColour& colour = field.m_colour;
    return colour.IsOk() ? wxColour(colour.Red(), colour.Green(), colour.Blue()) : wxColour(0, 0, 0);
}

// An area 100 wide with a margin of 3 leaves 100 - 3 - 2 = 95. A very narrow area gives a negative
// room, which gucPickerShownText raises to 0 before cutting.
int gucPickerTextRoom(const wxOwnerDrawnComboBox& picker, int areaWidth)
{
    return areaWidth - TextIndent(picker) - kBackgroundInset;
}

wxString gucPickerShownText(const wxOwnerDrawnComboBox& picker, wxDC& dc, const wxString& text, int areaWidth)
{
    const int room = gucPickerTextRoom(picker, areaWidth);
    // Measured in the context's current font, so the caller must have set the font the text is
    // drawn in.
    if (dc.GetTextExtent(text).x <= room)
        return text;
    return wxControl::Ellipsize(text, dc, wxELLIPSIZE_MIDDLE, std::max(room, 0));
}

void gucDrawPickerSelection(const wxOwnerDrawnComboBox& picker, wxDC& dc, const wxRect& rect, int item)
{
    if (item < 0 || item >= int(picker.GetCount()))
        return;
    const wxString whole = picker.GetString(unsigned(item));
    const wxString shown = gucPickerShownText(picker, dc, whole, rect.width);
    dc.DrawText(shown, rect.x + TextIndent(picker), (rect.height - dc.GetCharHeight()) / 2 + rect.y);
}

wxIMPLEMENT_DYNAMIC_CLASS(CgucChannel, CgucCutPicker);

wxBEGIN_EVENT_TABLE(CgucChannel, CgucCutPicker)
wxEND_EVENT_TABLE()

CgucChannel::CgucChannel() = default;

CgucChannel::CgucChannel(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position,
    const wxSize& size, const wxArrayString& choices, long style, const wxValidator& validator)
{
    Create(parent, id, value, position, size, choices, style, validator, "comboBox");
    // The toolkit may have made its own list already, with the choices in it.
    const wxArrayString items = GetStrings();
    // The items live in the popup being replaced, so they were copied first. They are appended
    // only if the new list is still empty, which avoids doubling them.
    SetPopupControl(new ChannelListPopup);
    if (GetCount() == 0)
        Append(items);
}

CgucChannel::~CgucChannel() = default;

// The two include flags are read here, so set them before the call; calling again appends the
// channels a second time.
void CgucChannel::AddChannels(CdocDoc* doc)
{
    if (!doc)
        return;
    const CdocFieldV& fields = doc->m_data.m_fields;
    for (int i = 0; i < fields.GetCount(); ++i) {
        CdocField* field = fields.GetAt(i);
        if (field && gucIsChannelListed(*field, m_includeIndex, m_includeAllSensors))
            Append(gucChannelTitle(*doc, *field), static_cast<void*>(field));
    }
}

CdocField* CgucChannel::ChannelAt(int item) const
{
    // A list of plain texts holds no client data at all, and asking the toolkit for some would be
    // an error.
    if (item < 0 || item >= int(GetCount()) || !HasClientUntypedData())
        return nullptr;
    return static_cast<CdocField*>(GetClientData(unsigned(item)));
}

CdocField* CgucChannel::GetSelectedChannel()
{
    return ChannelAt(GetSelection());
}

int CgucChannel::SelectChannel(CdocField* field)
{
    for (int i = 0; i < int(GetCount()); ++i) {
        if (ChannelAt(i) == field) {
            // This sends no selection event, so a caller that depends on one must act on the
            // returned index.
            SetSelection(i);
            return i;
        }
    }
    return -1;
}

void CgucChannel::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    if (const CdocField* field = ChannelAt(item)) {
        // The closed face can carry the selected flag too, but PrepareBackground gives it the
        // plain window colour, so it keeps the channel's colour.
        const bool highlighted = (flags & wxODCB_PAINTING_SELECTED) && !(flags & wxODCB_PAINTING_CONTROL);
        dc.SetTextForeground(highlighted ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                         : gucChannelColour(*field));
    }
    CgucCutPicker::OnDrawItem(dc, rect, item, flags);
}

wxCoord CgucChannel::OnMeasureItem(size_t item) const
{
    return GetCharHeight();
}

wxCoord CgucChannel::OnMeasureItemWidth(size_t item) const
{
    // -1 leaves the toolkit to measure the item's text itself.
    return -1;
}

void CgucChannel::OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    CgucCutPicker::OnDrawBackground(dc, rect, item, flags);
}

void CgucChannel::PrepareBackground(wxDC& dc, const wxRect& rect, int flags) const
{
    // This flag marks an item of the open list; without it the closed face is painted, and only
    // that is inset.
    const bool listItem = (flags & wxCONTROL_ISSUBMENU) != 0;
    int spacingX = 0;
    int spacingY = 0;
    if (!listItem) {
        const bool enabled = IsThisEnabled();
        spacingX = enabled ? 2 : 1;
        spacingY = enabled && GetClientSize().y > GetCharHeight() + 2 ? 2 : 1;
    }
    const bool selected = listItem && (flags & wxCONTROL_SELECTED) != 0;
    const wxColour text = wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT);
    const wxColour back = wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW);

    wxRect fill(rect);
    const int customWidth = listItem ? 0 : GetCustomPaintWidth();
    fill.x += customWidth + spacingX;
    fill.width -= customWidth + 2 * spacingX;
    fill.y += spacingY;
    fill.height -= 2 * spacingY;

    dc.SetTextForeground(text);
    dc.SetBrush(wxBrush(back, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(back, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(fill);
    // The clip stays set for the text drawn next. On an enabled face 100 wide without custom
    // paint, the fill runs from 2 to 98 and the clip ends at 98, where gucPickerTextRoom ends the
    // text.
    dc.SetClippingRegion(wxRect(rect.x, rect.y, fill.x + fill.width - rect.x, rect.height));
}
