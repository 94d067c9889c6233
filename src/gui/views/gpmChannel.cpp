/*
 * Lets the user pick a channel from a pop-up menu. BuildItems lists the channels and gives them
 * consecutive ids, ShowPopup displays the menu, and the handlers turn the chosen id back into a
 * field key. This works only because OnChannel walks the fields with the same filter and the same
 * stored flags as BuildItems. The caller then reads the result from ShowPopup and
 * GetChosenChannel.
 */
#include "views/gpmChannel.h"

#include "common/gumIds.h"
#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "app/gumWindowHelpers.h"
#include "document/docDoc.h"
#include "views/gucChannel.h"

#include <wx/intl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CgpmChannel, wxMenu);

// ID_PICK_NONE also begins the range of the second entry. The table is searched in order, so
// OnNone takes that id first and must stay above the range.
wxBEGIN_EVENT_TABLE(CgpmChannel, wxMenu)
    EVT_MENU(ID_PICK_NONE, CgpmChannel::OnNone)
    EVT_MENU_RANGE(ID_PICK_NONE, ID_PICK_CHANNEL_LAST, CgpmChannel::OnChannel)
wxEND_EVENT_TABLE()

CgpmChannel::CgpmChannel() = default;

CgpmChannel::~CgpmChannel() = default;

bool CgpmChannel::ShowPopup(wxWindow* window, CdocDoc* doc, CdocField* current, bool offerNone,
    bool offerTimeAndDate, bool includeIndex, bool includeAllSensors)
{
    BuildItems(doc, current, offerNone, offerTimeAndDate, includeIndex, includeAllSensors);
    if (!window && wxTheApp)
        window = wxGetApp().m_frame;
    gumPopupMenu(window, *this);
    // Set by the handlers while the menu was up; it stays false when the menu is dismissed.
    return m_chosen;
}

void CgpmChannel::BuildItems(CdocDoc* doc, CdocField* current, bool offerNone, bool offerTimeAndDate,
    bool includeIndex, bool includeAllSensors)
{
    m_doc = doc;
    m_offerNone = offerNone;
    m_offerTimeAndDate = offerTimeAndDate;
    m_includeIndex = includeIndex;
    m_includeAllSensors = includeAllSensors;

    if (doc) {
        const CdocFieldV& fields = doc->m_data.m_fields;
        // Counts listed channels only, so the ids have no gaps: if the second of three fields is
        // not listed, the third gets ID_PICK_CHANNEL_FIRST + 1.
        int n = 0;
        for (int i = 0; i < fields.GetCount() && ID_PICK_CHANNEL_FIRST + n <= ID_PICK_CHANNEL_LAST; ++i) {
            CdocField* field = fields.GetAt(i);
            if (!field || !gucIsChannelListed(*field, includeIndex, includeAllSensors))
                continue;
            AppendCheckItem(ID_PICK_CHANNEL_FIRST + n, gucChannelTitle(*doc, *field), wxEmptyString)
                ->Check(field == current);
            ++n;
        }
    }
    if (offerNone) {
        AppendSeparator();
        AppendCheckItem(ID_PICK_NONE, _("None"), wxEmptyString)->Check(!current);
    }
    if (offerTimeAndDate) {
        AppendSeparator();
        // Shares its id with None, since both mean that no channel is chosen; the caller tells
        // them apart by which one it offered.
        AppendCheckItem(ID_PICK_NONE, _("Time and Date"), wxEmptyString)->Check(!current);
    }
    m_chosen = false;
    m_chosenKey.Clear();
    m_chosenField = nullptr;
}

CdocField* CgpmChannel::GetChosenChannel()
{
    // Looks the key up in the document again instead of returning the pointer stored in
    // m_chosenField.
    return m_doc ? m_doc->m_data.m_fields.Find(m_chosenKey) : nullptr;
}

void CgpmChannel::OnNone(wxCommandEvent& event)
{
    m_chosen = true;
    m_chosenKey.Clear();
    m_chosenField = nullptr;
}

void CgpmChannel::OnChannel(wxCommandEvent& event)
{
    // Set before the search, so the pop-up counts as answered even if no listed field matches the
    // id.
    m_chosen = true;
    m_chosenKey.Clear();
    m_chosenField = nullptr;
    if (!m_doc)
        return;
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    int n = 0;
    for (int i = 0; i < fields.GetCount(); ++i) {
        CdocField* field = fields.GetAt(i);
        if (!field || !gucIsChannelListed(*field, m_includeIndex, m_includeAllSensors))
            continue;
        if (ID_PICK_CHANNEL_FIRST + n == event.GetId()) {
            m_chosenKey = CdocFieldKey(field->m_key, -1, field);
            m_chosenField = field;
            return;
        }
        ++n;
    }
}
