/*
 * Shows a box request as a modal dialog on the main thread and returns the id of the button that
 * ended it; an unlisted kind gets the error icon and OK.
 */
#include "app/zxMessageDialog.h"

#include "common/gumMainThread.h"

#include <wx/msgdlg.h>

int zxShowMessageDialog(const CzxBoxCall& call)
{
    long style = wxOK | wxICON_ERROR;
    if (call.kind == zxBOX_INFO)
        style = wxOK | wxICON_INFORMATION;
    else if (call.kind == zxBOX_QUESTION)
        style = wxYES_NO | wxICON_QUESTION;
    else if (call.kind == zxBOX_QUESTION_CANCEL)
        style = wxYES_NO | wxCANCEL | wxICON_QUESTION;
    QV_ASSERT_MAIN_THREAD();
    wxMessageDialog dialog(nullptr, call.text, call.caption, style);
    return dialog.ShowModal();
}
