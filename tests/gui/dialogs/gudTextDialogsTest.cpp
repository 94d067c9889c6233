// The annotation and notes dialogs: what their buttons allow and what the
// document keeps.
#include "dialogs/gudAnnotate.h"
#include "dialogs/gudNotes.h"
#include "gui/docview/docCommandFixture.h"
#include "views/gucChannel.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

// Fixture for the annotation and notes dialogs, driven while modal: a DialogDriver is set up
// first, then the document's command opens the dialog. The helpers read what a user would see, the
// state of a button and the text on the clipboard.
class TextDialogs : public qvtest::DocCommandTest
{
protected:
    static bool Enabled(wxDialog& dialog, int id)
    {
        // wxWidgets normally refreshes enabled states in idle time. Forcing it here, children
        // included, keeps IsEnabled from reporting the state before the last change of text.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog.FindWindow(id)->IsEnabled();
    }

    static wxString Clipboard()
    {
        wxTextDataObject data;
        // A clipboard that cannot be opened gives a text no test expects, so the comparison fails
        // with a telling value. Once opened it must be closed again, or other users of it stay
        // locked out.
        if (!wxTheClipboard->Open())
            return "(closed)";
        wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
        return data.GetText();
    }
};

TEST_F(TextDialogs, NotesClosedByTheCloseBoxOrEscapeKeepTheOldNotes)
{
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "close box");
        // Set afresh for each way of closing, with the modified flag cleared, so that the checks
        // below speak of this round alone.
        Doc().m_notes = "old";
        m_gumDoc->Modify(false);
        DialogDriver<CgudNotes> driver([&](CgudNotes& dialog) {
            dialog.m_textCtrl->SetValue("new notes");
            if (escape) {
                // wxDialog takes Escape from the char hook event, so that is the event sent, with
                // the text control as its source as if the user were typing there.
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = WXK_ESCAPE;
                key.SetEventObject(dialog.m_textCtrl);
                dialog.GetEventHandler()->ProcessEvent(key);
            } else {
                dialog.Close();
            }
        });
        m_gumDoc->EditNotes();
        ASSERT_TRUE(driver.m_done);
        EXPECT_EQ(Doc().m_notes, "old");
        EXPECT_FALSE(m_gumDoc->IsModified());
    }
}

TEST_F(TextDialogs, NotesCopyTheSelectionOrTheWholeTextWithLineFeeds)
{
    Doc().m_notes = "first line\r\nsecond line";
    DialogDriver<CgudNotes> driver([&](CgudNotes& dialog) {
        Press(dialog, wxID_COPY);
        EXPECT_EQ(Clipboard(), "first line\nsecond line");
        // The end position is exclusive: 0 to 5 covers the five letters of "first".
        dialog.m_textCtrl->SetSelection(0, 5);
        Press(dialog, wxID_COPY);
        EXPECT_EQ(Clipboard(), "first");
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_FALSE(qvtest::SaveScreenshot(&dialog, "notes").empty());
        Press(dialog, wxID_OK);
    });
    m_gumDoc->EditNotes();
    ASSERT_TRUE(driver.m_done);
}

TEST_F(TextDialogs, AnnotationPlacesOnlyWithTextAndDeletesOnlyWhatExists)
{
    Make("TMM");
    // Channel 1 is on the Y axis, and the picker is expected to start on it.
    Doc().m_graph.SetAxes(At(0), At(1), nullptr);
    CdocAnnotations& notes = Doc().m_annotations;
    // No annotation yet: nothing to delete, nothing to place without text.
    DialogDriver<CgudAnnotate> first([&](CgudAnnotate& dialog) {
        EXPECT_FALSE(Enabled(dialog, ID_ANNOTATE_DELETE_ALL));
        EXPECT_FALSE(Enabled(dialog, ID_ANNOTATE_DELETE_LAST));
        EXPECT_FALSE(Enabled(dialog, wxID_OK));
        dialog.m_textCtrl->SetValue("P");
        EXPECT_TRUE(Enabled(dialog, wxID_OK));
        dialog.m_textCtrl->SetValue("");
        EXPECT_FALSE(Enabled(dialog, wxID_OK));
        // The time channel is no place for an annotation.
        EXPECT_EQ(dialog.m_channelCtrl->GetCount(), 2u);
        EXPECT_EQ(dialog.m_channelCtrl->GetSelectedChannel(), At(1));
        // The list leaves out the time channel, so item 1 is At(2), not At(1).
        dialog.m_channelCtrl->SetSelection(1);
        dialog.m_textCtrl->SetValue("Peak");
        EXPECT_FALSE(qvtest::SaveScreenshot(&dialog, "annotate").empty());
        Press(dialog, wxID_OK);
    });
    m_gumDoc->Annotate();
    ASSERT_TRUE(first.m_done);
    // OK only fills m_pending, and the count stays 0 until Add makes a slot.
    EXPECT_EQ(notes.m_pending.m_text, "Peak");
    EXPECT_EQ(notes.m_pending.m_fieldY.m_key, At(2)->m_key);
    EXPECT_EQ(notes.m_count, 0);
    // Placing is armed with the text and the chosen channel; one placed now.
    ASSERT_EQ(notes.Add(), 0);
    notes.m_slots[0].m_fieldX = KeyOf(At(0));
    notes.m_slots[0].m_fieldY = KeyOf(At(2));

    int result = 0;
    DialogDriver<CgudAnnotate> second([&](CgudAnnotate& dialog) {
        EXPECT_TRUE(Enabled(dialog, ID_ANNOTATE_DELETE_ALL));
        EXPECT_TRUE(Enabled(dialog, ID_ANNOTATE_DELETE_LAST));
        Press(dialog, ID_ANNOTATE_DELETE_LAST);
        // Read inside the lambda, while the dialog still exists. The code is the button's own id,
        // which tells this way of closing from OK and Cancel.
        result = dialog.GetReturnCode();
    });
    m_gumDoc->Annotate();
    ASSERT_TRUE(second.m_done);
    EXPECT_EQ(result, ID_ANNOTATE_DELETE_LAST);
    EXPECT_EQ(notes.m_count, 0);
}

} // namespace
