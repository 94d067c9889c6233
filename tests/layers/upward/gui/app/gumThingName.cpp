/*
 * Formats an id as decimal text and routes the frame's menu commands to one handler.
 */
#include "common/gumThing.h"

wxBEGIN_EVENT_TABLE(CgumThingFrame, wxFrame)
    EVT_MENU(wxID_ANY, CgumThingFrame::OnMenu)
wxEND_EVENT_TABLE()

wxString gumThingName(int id)
{
    return wxString::Format("%d", id);
}
