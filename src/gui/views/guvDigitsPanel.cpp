/*
 * Fills a panel with a single drawing window through a one-item sizer, and on each layout lays out
 * that window before the sizer and the base panel.
 */
#include "views/guvDigitsPanel.h"

#include "views/guvDigitsWin.h"

#include <wx/sizer.h>

CguvDigitsPanel::CguvDigitsPanel(wxWindow* parent, wxWindowID id, const wxPoint& position,
    const wxSize& size, long style)
    : wxPanel(parent, id, position, size, style, "panel")
{
    // No erase event, and no drawing context for one, at every paint inside.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_window = new CguvDigitsWin(this);
    sizer->Add(m_window, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer, true);
    Layout();
    sizer->Fit(this);
    Fit();
}

CguvDigitsPanel::~CguvDigitsPanel() = default;

bool CguvDigitsPanel::Layout()
{
    // The pointer is null until the constructor has made the window.
    if (m_window)
        m_window->Layout();
    if (wxSizer* sizer = GetSizer())
        sizer->Layout();
    return wxPanel::Layout();
}
