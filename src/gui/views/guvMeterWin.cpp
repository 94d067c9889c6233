/*
 * Passes a lost mouse capture to the attached meter view, which then ends its press; painting and
 * other mouse events stay with the base window.
 */
#include "views/guvMeterWin.h"

#include "views/guvMeterView.h"

wxBEGIN_EVENT_TABLE(CguvMeterWin, CguvPanelWin)
    EVT_MOUSE_CAPTURE_LOST(CguvMeterWin::OnCaptureLost)
wxEND_EVENT_TABLE()

CguvMeterWin::CguvMeterWin(wxWindow* parent) : CguvPanelWin(parent) {}

CguvMeterWin::~CguvMeterWin() = default;

void CguvMeterWin::OnCaptureLost(wxMouseCaptureLostEvent& event)
{
    if (auto* view = dynamic_cast<CguvMeterView*>(m_view))
        view->OnCaptureLost();
}
