/*
 * Fills a tool bar with two to four mode tools, depending on the features allowed. SaveState and
 * StateChanged keep the icon size, document state and user level the tools were built for; the
 * base class asks for changes at UI updates and calls UpdateTools when there is one.
 */
#include "app/barActivity.h"

#include "document/appOptions.h"
#include "app/gumApp.h"
#include "document/docDoc.h"

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(CbarActivity, CbarBase)
    EVT_PAINT(CbarActivity::OnPaint)
wxEND_EVENT_TABLE()

CbarActivity::CbarActivity(wxWindow* parent)
    : CbarBase(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
               wxTB_RIGHT | wxTB_FLAT | wxTB_TEXT | wxTB_NODIVIDER | wxNO_BORDER, "toolbar")
{
    CbarActivity::SaveState();
}

CbarActivity::~CbarActivity() = default;

CbarActivity* barNewActivityBar(wxWindow* parent)
{
    return new CbarActivity(parent);
}

void CbarActivity::SaveState()
{
    SetBackgroundColour(GetBackgroundColour());
    m_autoIconSize = true;
    m_largeIcons = UseLargeIcons() ? 1 : 0;
    m_state = barCurrentDocState();
    m_userLevel = wxGetApp().m_options.GetUserLevel();
}

bool CbarActivity::StateChanged()
{
    // All three are read and stored before the result is returned, so one change causes one
    // rebuild.
    const bool size = CheckIconSize();
    const int state = barCurrentDocState();
    const int level = wxGetApp().m_options.GetUserLevel();
    const bool changed = size || state != m_state || level != m_userLevel;
    m_state = state;
    m_userLevel = level;
    return changed;
}

void CbarActivity::UpdateTools()
{
    ClearTools();
    FitBitmapSize(wxGetApp().m_res.m_sideBitmaps[BMP_AUTOLOG]);
    const int h = GetToolBitmapSize().y;
    // A quarter of the picture height: 32 pixels give 8.
    SetMargins(0, h / 4);
    SetToolPacking(h / 4);
    AddCommandTool(26);
    AddCommandTool(25);
    if (appIsAllowed(FEATURE_SCOPE))
        AddCommandTool(27);
    if (appIsAllowed(FEATURE_SETUP))
        AddCommandTool(28);
    // Zero rows means one tool to a row, which stacks them upright.
    FinishTools(0, 0);
}

// The bar takes the colour of the boxes panel around it.
void CbarActivity::OnPaint(wxPaintEvent& event)
{
    PaintLikeParent();
}
