// The table panel's view in the running program with the simulated logger:
// rows that follow a run, labels and columns, editing, the tool's row,
// scrolling, clicks, the digits cells show and a large table.
#include "app/gumApp.h"
#include "app/gumDocManager.h"
#include "app/gumFrame.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "app/gumWin.h"
#include "docview/gumDoc.h"
#include "devices/identity/xhwBoxTypes.h"
#include "dialogs/gucListChannel.h"
#include "dialogs/gudCalc.h"
#include "dialogs/gudFieldDetails.h"
#include "dialogs/gudFunction.h"
#include "gui/views/testImageDC.h"
#include "support/dialogDriver.h"
#include "support/guiSupport.h"
#include "support/simAppTest.h"
#include "support/testEnvironment.h"
#include "views/gucChannel.h"
#include "views/gumView.h"
#include "views/guvGraphPanel.h"
#include "views/guvGraphWin.h"
#include "views/guvTablePanel.h"
#include "views/guvTableCellRenderer.h"
#include "views/guvTableView.h"
#include "views/guvTableWin.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/generic/gridctrl.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

namespace {

using HintTap = qvtest::CtestHintTap;

// A click on a dialog's button, as the toolkit hands it on.
void Press(wxDialog& dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.GetEventHandler()->ProcessEvent(click);
}

// A table view of the document that records the channel commands it would
// run instead of running them.
class RecordingTableView : public qvtest::CtestSideView<CguvTableView>
{
public:
    explicit RecordingTableView(CguvTableView& real) : CtestSideView(real) {}

    std::vector<std::pair<char, int>> m_calls;

protected:
    void ShowChannelOpsMenu(CdocFieldKey key) override { m_calls.emplace_back('M', key.m_key); }
    void ShowChannelDetails(CdocFieldKey key) override { m_calls.emplace_back('D', key.m_key); }
};

// A channel cell renderer that counts the cells it measures and draws.
class CountingRenderer : public CguvTableCellRenderer
{
public:
    CountingRenderer(int* measured, int* drawn) : m_measured(measured), m_drawn(drawn) {}

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool selected) override
    {
        ++*m_drawn;
        CguvTableCellRenderer::Draw(grid, attr, dc, rect, row, col, selected);
    }
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override
    {
        ++*m_measured;
        return CguvTableCellRenderer::GetBestSize(grid, attr, dc, row, col);
    }
    int GetBestWidth(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col, int) override
    {
        return GetBestSize(grid, attr, dc, row, col).x;
    }
    int GetBestHeight(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col, int) override
    {
        return GetBestSize(grid, attr, dc, row, col).y;
    }
    wxGridCellRenderer* Clone() const override { return new CountingRenderer(*this); }

private:
    int* m_measured;
    int* m_drawn;
};

class TableView : public qvtest::CsimAppTest
{
protected:
    void SetUp() override
    {
        CsimAppTest::SetUp();
        if (HasFatalFailure())
            return;
        m_app->m_options.SetUserLevel(4);
        m_grid = m_app->m_frame->m_content->m_tablePanel->m_window;
        Run().m_viewTable = true;
        Run().m_viewDigits = false;
    }

    void TearDown() override
    {
        if (m_grid && m_app->m_frame && m_grid->m_view != View())
            m_grid->m_view = View();
        CsimAppTest::TearDown();
    }

    CguvTableView* View() { return FindView<CguvTableView>(); }
    CguvTableGridTable& Table() { return View()->m_table; }

    // The run's last rows followed too: the table has settled on them.
    void RecordAndStop(int records)
    {
        CsimAppTest::RecordAndStop(records);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return m_grid->IsShownOnScreen() && Run().m_autoScrollPending < 0; }));
        qvtest::HandlePending();
    }

    void Hint(int code, int data = -1)
    {
        CdocHint hint(code, data >= 0 ? &data : nullptr);
        Doc()->UpdateAllViews(nullptr, &hint);
    }

    // A view placed after the panel views that sees every hint once they have.
    void Tap(std::function<void(int code)> tap)
    {
        auto* after = new HintTap(std::move(tap));
        after->SetDocument(Doc());
    }

    // The column of a channel in the grid, -1 when it is not listed.
    int ColumnOf(const CdocField& field)
    {
        Table().RefreshColumns();
        for (int col = 0; col < Table().m_count; ++col)
            if (Table().m_columns[size_t(col)].m_key == field.m_key)
                return col;
        return -1;
    }

    // A new manual channel, as Data > Add Channel makes it; null when none
    // was made.
    CdocField* AddManual()
    {
        CdocFieldKey key;
        if (!Run().m_data.AddManualField(&key))
            return nullptr;
        Run().UpdateViews(HINT_CHANNEL_ADDED, nullptr);
        return Run().m_data.m_fields.Find(key);
    }

    // After a short stopped run, a new manual channel showing two decimals;
    // its column in col.
    CdocField* AddTypedColumn(int& col)
    {
        RecordAndStop(6);
        CdocField* field = AddManual();
        col = -1;
        if (!field)
            return nullptr;
        field->m_places = 2;
        Run().UpdateViews(HINT_CHANNEL_CHANGED, nullptr);
        col = ColumnOf(*field);
        return field;
    }

    // The grid's own editor opened on a cell as the user does; its text
    // field, or null when it did not open.
    wxTextCtrl* OpenEditor(int row, int col)
    {
        m_grid->SetFocus();
        m_grid->SetGridCursor(row, col);
        if (!m_grid->CanEnableCellControl())
            return nullptr;
        m_grid->EnableCellEditControl();
        if (!m_grid->IsCellEditControlShown())
            return nullptr;
        const wxGridCellEditorPtr editor(m_grid->GetCellEditor(row, col));
        return dynamic_cast<wxTextCtrl*>(editor->GetControl());
    }

    // The first channel of the kind.
    CdocField* FirstOf(int content)
    {
        CdocFieldKey key;
        return Run().m_data.m_fields.FindContent(key, 0, content) ? key.m_field : nullptr;
    }

    // Rows that show at least partly in the grid's window.
    std::pair<int, int> VisibleRows()
    {
        int first = -1;
        int last = -1;
        for (int row = 0; row < m_grid->GetNumberRows(); ++row)
            if (m_grid->IsVisible(row, 0, false)) {
                if (first < 0)
                    first = row;
                last = row;
            }
        return {first, last};
    }

    // Whether the view took the event, so that the grid's own handling
    // does not run.
    bool GridEvent(wxEventType type, int row, int col)
    {
        wxGridEvent event(m_grid->GetId(), type, m_grid, row, col);
        return m_grid->GetEventHandler()->ProcessEvent(event);
    }

    CguvTableWin* m_grid = nullptr;
};

} // namespace

TEST_F(TableView, RowsFollowTheNewestRecordWithoutSettingTheColumnsUpAtEachTick)
{
    StartRun(3);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return m_grid->IsShownOnScreen(); }));
    ASSERT_EQ(m_grid->GetTable(), &Table());

    // Each tick's rows are shown by repainting them: the columns keep the
    // attributes set at the start unless a value outgrows its column.
    int ticks = 0;
    int setUp = 0;
    wxGridCellAttr* attr = m_grid->GetTable()->GetAttr(0, 0, wxGridCellAttr::Col);
    ASSERT_NE(attr, nullptr);
    attr->DecRef();
    Tap([&](int code) {
        if (code != HINT_NEW_DATA)
            return;
        ++ticks;
        wxGridCellAttr* now = m_grid->GetTable()->GetAttr(0, 0, wxGridCellAttr::Col);
        setUp += now != attr;
        attr = now;
        if (now)
            now->DecRef();
        EXPECT_EQ(View()->m_pendingLast, -1);
        EXPECT_EQ(m_grid->GetNumberRows(), Run().m_data.m_records);
        EXPECT_EQ(Table().m_knownRows, Run().m_data.m_records);
    });

    // Beyond the rows the window shows, the row followed last stays in view.
    // (The table follows every few ticks, however many rows they bring.)
    const int visible = m_grid->GetGridWindow()->GetClientSize().y / m_grid->GetDefaultRowSize();
    const int target = Run().m_data.m_records + visible + 15;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return ticks >= 15 && Run().m_autoScroll >= target; }));
    EXPECT_LE(setUp * 4, ticks) << "columns set up anew " << setUp << " times in " << ticks << " ticks";
    const auto [first, last] = VisibleRows();
    EXPECT_GT(first, 0) << "the grid scrolled";
    EXPECT_GE(Run().m_autoScroll, visible);
    EXPECT_TRUE(m_grid->IsVisible(Run().m_autoScroll, 0, false)) << "rows " << first << " to " << last;

    // The cells read the channels: the time column shows the elapsed time.
    CdocField* time = FirstOf(CONTENT_ELAPSED_TIME);
    ASSERT_NE(time, nullptr);
    const int col = ColumnOf(*time);
    ASSERT_EQ(col, 0);
    EXPECT_EQ(m_grid->GetCellValue(2, col), time->GetDisplayText(time->m_places, time->m_samples[2]));
    EXPECT_TRUE(m_grid->IsReadOnly(2, col));
    EXPECT_FALSE(qvtest::SaveScreenshot(m_app->m_frame, "table-live-run").empty());

    ASSERT_TRUE(qvtest::PumpUntil([this] { return Key('P'); }));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));
    qvtest::HandlePending();
    EXPECT_EQ(m_grid->GetNumberRows(), Run().m_data.m_records);
    // However many rows it holds, the table keeps to its share of the window.
    CgumWin* content = m_app->m_frame->m_content;
    EXPECT_LT(content->m_tablePanel->GetSize().y, content->m_graphPanel->GetSize().y);
    EXPECT_FALSE(qvtest::SaveScreenshot(m_app->m_frame, "table-after-run").empty());
}

TEST_F(TableView, ATableThatComesIntoViewDuringARunFollowsFromThere)
{
    // The table comes into view while the run has already been followed past
    // the rows a window shows, as when the panels are laid out late.
    Run().m_viewTable = false;
    StartRun(3);
    CgumWin* content = m_app->m_frame->m_content;
    ASSERT_FALSE(content->m_tablePanel->IsShown());
    const int visible = m_grid->GetGridWindow()->GetClientSize().y / m_grid->GetDefaultRowSize();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Run().m_autoScroll > std::max(visible, 15) + 15; }));
    Run().m_viewTable = true;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return content->m_tablePanel->IsShown(); }));

    // It follows the newest rows from then on.
    const int from = Run().m_autoScroll;
    EXPECT_TRUE(qvtest::PumpUntil([&] {
        const int row = Run().m_autoScroll;
        return row > from && row < m_grid->GetNumberRows() && m_grid->IsVisible(row, 0, false);
    })) << "followed row " << Run().m_autoScroll << ", rows in view from " << VisibleRows().first;
}

TEST_F(TableView, LabelsMarkRecordsAndNameTheChannels)
{
    RecordAndStop(5);
    Run().m_data.m_marks[2] = 1;
    EXPECT_EQ(Table().GetRowLabelValue(1), "2");
    EXPECT_EQ(Table().GetRowLabelValue(2), "> 3");
    EXPECT_EQ(Table().GetRowLabelValue(20000), "20001") << "no record there";

    // With the elapsed time hidden, the first ordinary channel is column 0.
    CdocField* time = FirstOf(CONTENT_ELAPSED_TIME);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(m_grid->GetColLabelValue(0), time->GetNameUnitsTwoLines());
    time->m_show = false;
    Run().m_viewTimeAndDate = false;
    Table().RefreshColumns();
    ASSERT_GT(Table().m_count, 0);
    const CdocField* first = Table().GetColumnField(0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->m_content, CONTENT_ELAPSED_TIME);
    EXPECT_NE(first->m_content, CONTENT_READING);
    CdocFieldKey expected;
    ASSERT_TRUE(Run().m_data.m_fields.GetNonTime(expected, 0));
    EXPECT_EQ(first->m_key, expected.m_key);
    // Outside the channels: the toolkit's own label, an empty cell.
    wxGridStringTable plain(0, 0);
    EXPECT_EQ(Table().GetColLabelValue(Table().m_count), plain.GetColLabelValue(Table().m_count));
    EXPECT_EQ(Table().GetValue(0, Table().m_count), "");
    EXPECT_EQ(Table().GetValue(Run().m_data.m_records, 0), "");
}

TEST_F(TableView, ManualColumnsTakeTypedValuesAndOthersAreReadOnly)
{
    int col = -1;
    CdocField* manual = AddTypedColumn(col);
    ASSERT_NE(manual, nullptr);
    ASSERT_GE(col, 0);
    ASSERT_EQ(m_grid->GetNumberCols(), Table().m_count);
    EXPECT_FALSE(m_grid->IsReadOnly(3, col));
    for (int c = 0; c < Table().m_count; ++c) {
        if (c != col) {
            EXPECT_TRUE(m_grid->IsReadOnly(3, c)) << "column " << c;
        }
    }

    int edited = 0;
    Tap([&](int code) { edited += code == HINT_VALUE_EDITED; });
    Doc()->Modify(false);

    // Typed into the cell's editor as the user does.
    wxTextCtrl* text = OpenEditor(3, col);
    ASSERT_NE(text, nullptr);
    text->SetValue("4.25");
    m_grid->DisableCellEditControl();
    EXPECT_FLOAT_EQ(manual->m_samples[3], 4.25f);
    EXPECT_EQ(m_grid->GetCellValue(3, col).Trim(false), "4.25");
    EXPECT_EQ(edited, 1);
    EXPECT_TRUE(Doc()->IsModified());

    // A text that is not a number, and an emptied cell, store no value.
    m_grid->SetCellValue(4, col, "12.5");
    EXPECT_FLOAT_EQ(manual->m_samples[4], 12.5f);
    m_grid->SetCellValue(4, col, "abc");
    EXPECT_TRUE(docIsNoValue(manual->m_samples[4]));
    EXPECT_EQ(m_grid->GetCellValue(4, col), "");
    m_grid->SetCellValue(3, col, "");
    EXPECT_TRUE(docIsNoValue(manual->m_samples[3]));
    EXPECT_EQ(edited, 4);

    // Read-only channels and places outside the table take nothing.
    CdocField* time = FirstOf(CONTENT_ELAPSED_TIME);
    const float before = time->m_samples[1];
    Table().SetValue(1, ColumnOf(*time) + 100, "7");
    Table().SetValue(Run().m_data.m_records + 3, col, "7");
    EXPECT_EQ(time->m_samples[1], before);
    EXPECT_EQ(edited, 4);
}

// Whatever hands the table a typed text (an editor, a paste), it stores a
// number only at the level that edits tables and only into a typed
// channel's cell: a recorded channel's readings stay as the logger gave them.
TEST_F(TableView, TypedTextsAreStoredOnlyWhereANumberMayBeTyped)
{
    int col = -1;
    CdocField* manual = AddTypedColumn(col);
    ASSERT_NE(manual, nullptr);
    CdocField* const fields[] = {manual, FirstOf(CONTENT_ELAPSED_TIME), FirstOf(CONTENT_SENSOR)};
    for (const int level : {1, 2, 3, 4}) {
        for (CdocField* field : fields) {
            ASSERT_NE(field, nullptr);
            SCOPED_TRACE(testing::Message() << "level " << level << ", " << field->m_name);
            m_app->m_options.SetUserLevel(level);
            const float before = field->m_samples[2];
            Doc()->Modify(false);
            m_grid->SetCellValue(2, ColumnOf(*field), "7");
            const bool stored = level >= 3 && field == manual;
            EXPECT_EQ(field->m_samples[2], stored ? 7.0f : before);
            EXPECT_EQ(Doc()->IsModified(), stored);
            field->SetSample(2, before);
        }
    }
    m_app->m_options.SetUserLevel(4);
}

// The grid's own editor on a new manual channel, opened and left with a key
// as the user does: only a number confirmed is stored, an empty text
// confirmed leaves no value, and Escape changes nothing.
TEST_F(TableView, TheCellEditorStoresOnlyWhatTheUserConfirms)
{
    RecordAndStop(6);
    CdocField* manual = AddManual();
    ASSERT_NE(manual, nullptr);
    const int col = ColumnOf(*manual);
    ASSERT_GE(col, 0);
    int edited = 0;
    Tap([&](int code) { edited += code == HINT_VALUE_EDITED; });

    const float none = DOC_NO_VALUE;
    struct Case
    {
        float before;
        const char* typed; // none: the editor is left as it opened
        int key;
        float after;
        int edits;
    };
    const Case cases[] = {
        {none, nullptr, WXK_ESCAPE, none, 0}, {none, nullptr, WXK_RETURN, none, 0},
        {none, "2.5", WXK_ESCAPE, none, 0},   {none, "2.5", WXK_RETURN, 2.5f, 1},
        {1.25f, nullptr, WXK_ESCAPE, 1.25f, 0}, {1.25f, nullptr, WXK_RETURN, 1.25f, 0},
        {1.25f, "", WXK_RETURN, none, 1},
    };
    for (const Case& c : cases) {
        const wxString name = wxString::Format("%g, %s, key %d", double(c.before), c.typed ? c.typed : "as opened", c.key);
        manual->SetSample(2, c.before);
        Run().UpdateViews(HINT_VALUE_EDITED, nullptr);
        edited = 0;
        Doc()->Modify(false);

        wxTextCtrl* text = OpenEditor(2, col);
        ASSERT_NE(text, nullptr) << name;
        EXPECT_EQ(text->GetValue(), manual->GetDisplayText(manual->m_places, c.before)) << name;
        if (c.typed)
            text->SetValue(c.typed);
        // The key as the toolkit hands it to the editor's text field.
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = c.key;
        press.SetEventObject(text);
        text->GetEventHandler()->ProcessEvent(press);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return !m_grid->IsCellEditControlShown(); })) << name;

        if (docIsNoValue(c.after)) {
            EXPECT_TRUE(docIsNoValue(manual->m_samples[2])) << name << ": " << manual->m_samples[2];
            EXPECT_EQ(m_grid->GetCellValue(2, col), "") << name;
        } else {
            EXPECT_FLOAT_EQ(manual->m_samples[2], c.after) << name;
        }
        EXPECT_EQ(edited, c.edits) << name;
        EXPECT_EQ(Doc()->IsModified(), c.edits > 0) << name;
    }
}

// Numbers typed into the grid's own editor with real keys, in the C locale
// and a comma-decimal one, on a US, a French and a German keyboard: the
// decimal mark the table shows and "." are read as such; a text that is not
// wholly a number, typed or pasted, stores no value, never its leading
// number; a refused key, AltGr's too, leaves the text as it was.
TEST_F(TableView, TheCellEditorReadsNumbersAsTheTableShowsThem)
{
    int col = -1;
    CdocField* manual = AddTypedColumn(col);
    ASSERT_NE(manual, nullptr);
    ASSERT_GE(col, 0);

    enum How
    {
        TYPED,   // into the editor opened on the cell, its text selected
        STARTED, // on the cell, whose editor the first key opens
        PASTED,  // put into the editor whole
    };
    const float none = DOC_NO_VALUE;
    struct Case
    {
        const char* locale;
        const char* layout; // the keyboard's
        How how;
        const char* text;
        const char* shown; // the editor's text before Return
        float stored;
    };
    // On a French keyboard the digits and "." are shifted keys, and the
    // digits' own keys type "&é\"'(-è_çà"; on a US one "+" is shifted.
    const Case cases[] = {
        {"C", "us", TYPED, "2.5", "2.5", 2.5f},
        {"C", "us", TYPED, "-1.5e1", "-1.5e1", -15.0f},
        {"C", "us", TYPED, "1e+1", "1e+1", 10.0f},
        {"C", "us", TYPED, "2,5", "2,5", none},
        {"C", "us", TYPED, "1..5", "1..5", none},
        {"C", "us", TYPED, "1.2.3", "1.2.3", none},
        {"C", "us", TYPED, "1-2", "1-2", none},
        {"C", "us", TYPED, "12e", "12e", none},
        {"C", "us", TYPED, "x", "3.00", 3.0f},
        {"C", "us", PASTED, "12.5 g", "12.5 g", none},
        {"C", "fr", TYPED, "12.5", "12.5", 12.5f},
        {"de_DE.UTF-8", "us", TYPED, "1,5", "1,5", 1.5f},
        {"de_DE.UTF-8", "us", TYPED, "1.5", "1.5", 1.5f},
        {"de_DE.UTF-8", "us", TYPED, "-2,5e1", "-2,5e1", -25.0f},
        {"de_DE.UTF-8", "us", TYPED, "1.234,5", "1.234,5", none},
        {"de_DE.UTF-8", "us", TYPED, "1,2,3", "1,2,3", none},
        {"de_DE.UTF-8", "us", TYPED, "x", "3,00", 3.0f},
        {"de_DE.UTF-8", "us", STARTED, ",5", ",5", 0.5f},
        {"de_DE.UTF-8", "us", PASTED, "12,5 g", "12,5 g", none},
        {"de_DE.UTF-8", "fr", TYPED, "12,5", "12,5", 12.5f},
        {"de_DE.UTF-8", "fr", STARTED, "2,5", "2,5", 2.5f},
        {"de_DE.UTF-8", "fr", TYPED, "\xc3\xa9", "3,00", 3.0f},
        // Typed with AltGr, which the toolkit reports as Ctrl+Alt.
        {"de_DE.UTF-8", "de", TYPED, "@\xe2\x82\xac\xc2\xb2{[", "3,00", 3.0f},
        {"C", "fr", TYPED, "@\xe2\x82\xac#{[", "3.00", 3.0f},
    };
    for (const Case& c : cases) {
        const wxString typed = wxString::FromUTF8(c.text);
        const wxString name = wxString::Format("%s, %s keys, \"%s\"", c.locale, c.layout, typed);
        SCOPED_TRACE(name.utf8_string());
        qvtest::ScopedLocale locale(c.locale);
        ASSERT_TRUE(locale.Ok()) << "the test command installs " << c.locale;
        qvtest::ScopedKeyboardLayout layout(c.layout);
        ASSERT_TRUE(layout.Ok()) << "setxkbmap sets the " << c.layout << " layout";
        manual->SetSample(2, 3.0f);
        Run().UpdateViews(HINT_VALUE_EDITED, nullptr);

        wxTextCtrl* text = nullptr;
        if (c.how == STARTED) {
            m_grid->SetGridCursor(2, col);
            ASSERT_TRUE(qvtest::TypeKeys(m_grid, typed.Left(1)));
            if (m_grid->IsCellEditControlShown()) {
                const wxGridCellEditorPtr editor(m_grid->GetCellEditor(2, col));
                text = dynamic_cast<wxTextCtrl*>(editor->GetControl());
            }
            if (text) {
                EXPECT_TRUE(qvtest::TypeKeys(text, typed.Mid(1)));
            }
        } else {
            // Opened once the grid has the keyboard focus, as after a click.
            ASSERT_TRUE(qvtest::TypeKeys(m_grid, ""));
            text = OpenEditor(2, col);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->GetValue(), manual->GetDisplayText(manual->m_places, 3.0f));
            if (c.how == PASTED)
                text->SetValue(typed);
            else
                EXPECT_TRUE(qvtest::TypeKeys(text, typed));
        }
        ASSERT_NE(text, nullptr) << "the key opened the editor";
        EXPECT_EQ(text->GetValue(), c.shown);
        // The key as the toolkit hands it to the editor's text field.
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = WXK_RETURN;
        press.SetEventObject(text);
        text->GetEventHandler()->ProcessEvent(press);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return !m_grid->IsCellEditControlShown(); }));
        if (docIsNoValue(c.stored)) {
            EXPECT_TRUE(docIsNoValue(manual->m_samples[2])) << manual->m_samples[2];
            EXPECT_EQ(m_grid->GetCellValue(2, col), "");
        } else {
            EXPECT_FLOAT_EQ(manual->m_samples[2], c.stored);
        }
    }
}

TEST_F(TableView, ClicksOnCellsAndLabelsFollowTheUserLevel)
{
    RecordAndStop(6);
    CdocField* time = FirstOf(CONTENT_ELAPSED_TIME);
    CdocField* manualField = AddManual();
    ASSERT_NE(manualField, nullptr);
    const int manualCol = ColumnOf(*manualField);
    const int timeCol = ColumnOf(*time);

    // A click on a logger's column explains why it cannot be typed into.
    const size_t boxes = m_boxes->m_calls.size();
    EXPECT_TRUE(GridEvent(wxEVT_GRID_CELL_LEFT_CLICK, 2, timeCol)) << "the click goes no further";
    ASSERT_EQ(m_boxes->m_calls.size(), boxes + 1);
    EXPECT_TRUE(m_boxes->m_calls.back().text.Contains(gumGetString(STR_RECORDED_VALUES_READ_ONLY)));
    EXPECT_TRUE(m_boxes->m_calls.back().text.Contains(gumGetString(STR_ADD_MANUAL_CHANNEL)));
    // On a manual column the grid selects and edits as usual.
    EXPECT_FALSE(GridEvent(wxEVT_GRID_CELL_LEFT_CLICK, 2, manualCol));
    EXPECT_EQ(m_boxes->m_calls.size(), boxes + 1);
    // Below the level that edits tables, no click goes on.
    m_app->m_options.SetUserLevel(2);
    EXPECT_TRUE(GridEvent(wxEVT_GRID_CELL_LEFT_CLICK, 2, manualCol));
    EXPECT_TRUE(GridEvent(wxEVT_GRID_CELL_LEFT_CLICK, 2, timeCol));
    EXPECT_EQ(m_boxes->m_calls.size(), boxes + 1);
    m_app->m_options.SetUserLevel(4);

    // Labels: the channel's operations menu and its details, as allowed.
    RecordingTableView recording(*View());
    m_grid->m_view = &recording;
    struct Case
    {
        int level;
        wxEventType type;
        int col;
        const char* calls;
    };
    const Case cases[] = {
        {2, wxEVT_GRID_LABEL_RIGHT_CLICK, manualCol, "M"}, {1, wxEVT_GRID_LABEL_RIGHT_CLICK, manualCol, ""},
        {2, wxEVT_GRID_LABEL_LEFT_CLICK, timeCol, "D"},    {1, wxEVT_GRID_LABEL_LEFT_CLICK, timeCol, ""},
        {4, wxEVT_GRID_LABEL_LEFT_CLICK, -1, ""},          {4, wxEVT_GRID_LABEL_RIGHT_CLICK, 99, ""},
    };
    for (const Case& c : cases) {
        m_app->m_options.SetUserLevel(c.level);
        recording.m_calls.clear();
        GridEvent(c.type, -1, c.col);
        std::string calls;
        for (const auto& call : recording.m_calls) {
            calls += call.first;
            EXPECT_EQ(call.second, c.col == manualCol ? manualField->m_key : time->m_key);
        }
        EXPECT_EQ(calls, c.calls) << "level " << c.level << ", column " << c.col;
    }
    m_grid->m_view = View();
    m_app->m_options.SetUserLevel(4);
}

// Arrow keys move the grid's cursor over recorded and typed columns alike:
// no editor opens and nothing explains that recorded values cannot be edited
// (that answers a click on them).
TEST_F(TableView, ArrowKeysOnlyMoveTheCursor)
{
    RecordAndStop(6);
    CdocField* manualField = AddManual();
    ASSERT_NE(manualField, nullptr);
    const int manual = ColumnOf(*manualField);
    ASSERT_GE(manual, 2);
    m_grid->SetGridCursor(2, manual);
    const size_t boxes = m_boxes->m_calls.size();
    const struct
    {
        int key;
        int row;
        int col;
    } steps[] = {{WXK_LEFT, 2, manual - 1}, {WXK_DOWN, 3, manual - 1}, {WXK_LEFT, 3, manual - 2},
                 {WXK_UP, 2, manual - 2},   {WXK_RIGHT, 2, manual - 1}, {WXK_RIGHT, 2, manual}};
    for (const auto& step : steps) {
        // Sent to the grid's window as the toolkit sends a key press, through
        // the program's key filter; no other window's focus can take it.
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = step.key;
        press.SetEventObject(m_grid->GetGridWindow());
        m_grid->GetGridWindow()->GetEventHandler()->ProcessEvent(press);
        EXPECT_EQ(m_grid->GetGridCursorRow(), step.row) << "key " << step.key;
        EXPECT_EQ(m_grid->GetGridCursorCol(), step.col) << "key " << step.key;
        EXPECT_FALSE(m_grid->IsCellEditControlShown());
    }
    EXPECT_EQ(m_boxes->m_calls.size(), boxes);
}

TEST_F(TableView, TheToolsCursorIsTheSelectedRow)
{
    RecordAndStop(30);
    CdocTool& tool = Run().m_tool;
    tool.SetTool(TOOL_READING);
    CdocField* x = Run().m_graph.GetFieldX();
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->m_content, CONTENT_ELAPSED_TIME);
    // The row follows the cursor; the keyboard stays where it was, here on
    // the graph.
    wxWindow* graph = m_app->m_frame->m_content->m_graphPanel->m_window;
    ASSERT_TRUE(qvtest::TypeKeys(graph, ""));
    auto focusStayed = [graph] {
        qvtest::HandlePending();
        return wxWindow::FindFocus() == graph;
    };

    tool.ClickAt(0.5f, 0.5f);
    ASSERT_TRUE(tool.m_now.m_active);
    EXPECT_TRUE(focusStayed());
    int row = tool.FindNearestSample(tool.m_now.m_fracX);
    ASSERT_GE(row, 0);
    wxArrayInt rows = m_grid->GetSelectedRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], row);

    tool.MoveCursor(0.2f, 0.5f);
    EXPECT_EQ(tool.m_now.m_msg, TOOL_MSG_MOVED);
    row = tool.FindNearestSample(tool.m_now.m_fracX);
    rows = m_grid->GetSelectedRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], row);
    EXPECT_TRUE(m_grid->IsVisible(row, 0, false));
    EXPECT_TRUE(focusStayed());
    // Another tool chosen while the cursor shows.
    tool.SetTool(TOOL_CHANGE);
    EXPECT_EQ(tool.m_now.m_msg, TOOL_MSG_TYPE);
    EXPECT_EQ(m_grid->GetSelectedRows().size(), 1u);
    EXPECT_TRUE(focusStayed());
    tool.SetTool(TOOL_READING);

    // A zoom rectangle being dragged clears it; so does taking the cursor away.
    tool.DragZoom(0.2f, 0.2f, 0.6f, 0.6f);
    EXPECT_EQ(tool.m_now.m_msg, TOOL_MSG_DRAGGED);
    EXPECT_TRUE(m_grid->GetSelectedRows().empty());
    tool.Deactivate();
    tool.ClickAt(0.5f, 0.5f);
    EXPECT_EQ(m_grid->GetSelectedRows().size(), 1u);
    tool.Deactivate();
    EXPECT_TRUE(m_grid->GetSelectedRows().empty());

    // Against a channel on the x axis the rows have no order: no selection.
    CdocFieldKey otherKey;
    ASSERT_TRUE(Run().m_data.m_fields.GetNonTime(otherKey, 0));
    CdocField* other = otherKey.m_field;
    m_grid->SelectRow(3);
    Run().m_graph.SetAxes(other, Run().m_graph.GetFieldL(), nullptr);
    tool.m_now.m_active = true;
    tool.m_now.m_msg = TOOL_MSG_MOVED;
    Hint(HINT_TOOL);
    EXPECT_TRUE(m_grid->GetSelectedRows().empty());
    tool.m_now.m_active = false;
}

TEST_F(TableView, ScrollHintsFollowOnlyWhileTheFollowedRowIsInView)
{
    RecordAndStop(3);
    // A long store of records without a run.
    const int records = 400;
    CdocData& data = Run().m_data;
    for (int n = 0; n < data.m_fields.GetCount(); ++n)
        for (int i = 0; i < records; ++i)
            data.m_fields.GetAt(n)->m_samples[i] = float(i) * 0.5f;
    data.SetRecords(records);
    Hint(HINT_DATA_RESET);
    ASSERT_EQ(m_grid->GetNumberRows(), records);
    m_grid->Scroll(0, 0);
    ASSERT_EQ(VisibleRows().first, 0);

    // The followed row is out of view: the user has scrolled away.
    Run().m_autoScroll = 350;
    Hint(HINT_SCROLL_FOLLOW, 360);
    EXPECT_EQ(VisibleRows().first, 0);
    // A forced scroll goes there whatever is in view; the row ends about two
    // thirds down the window.
    Hint(HINT_SCROLL_TO, 360);
    ASSERT_TRUE(m_grid->IsVisible(360, 0, true));
    const int height = m_grid->GetGridWindow()->GetClientSize().y;
    int x = 0;
    int bottom = 0;
    m_grid->CalcScrolledPosition(0, m_grid->CellToRect(360, 0).GetBottom(), &x, &bottom);
    EXPECT_GT(bottom, height / 2);
    EXPECT_LT(bottom, height * 3 / 4 + m_grid->GetDefaultRowSize());
    // Following from a row in view.
    Run().m_autoScroll = 360;
    Hint(HINT_SCROLL_FOLLOW, 390);
    EXPECT_TRUE(m_grid->IsVisible(390, 0, true));
    // Past the last record: the last record.
    Run().m_autoScroll = 390;
    Hint(HINT_SCROLL_TO, 5000);
    EXPECT_TRUE(m_grid->IsVisible(records - 1, 0, true));
    // Upward: the row comes to the top (to the scroll unit).
    Hint(HINT_SCROLL_TO, 10);
    EXPECT_TRUE(m_grid->IsVisible(10, 0, true));
    EXPECT_GE(VisibleRows().first, 9);
}

TEST_F(TableView, ColumnChangesRebuildAtTheNextChannelReset)
{
    RecordAndStop(4);
    const int cols = m_grid->GetNumberCols();
    // A channel added without telling the views: a channel reset alone
    // does not look.
    CdocData& data = Run().m_data;
    CdocField& added = *data.m_fields.GetAt(data.m_fields.Add(1));
    added.InitManual();
    added.m_name = "Added";
    Hint(HINT_CHANNELS_RESET);
    EXPECT_EQ(m_grid->GetNumberCols(), cols);
    // After a layout hint it rebuilds, once.
    Hint(HINT_CHANNEL_LAYOUT);
    EXPECT_TRUE(View()->m_stale);
    EXPECT_EQ(m_grid->GetNumberCols(), cols);
    Hint(HINT_CHANNELS_RESET);
    EXPECT_FALSE(View()->m_stale);
    EXPECT_EQ(m_grid->GetNumberCols(), cols + 1);
    EXPECT_EQ(Table().m_knownCols, cols + 1);
    // Column messages mark it stale the same way; row messages pass to the grid.
    CdocTableMessage columns{TABLE_COLS_DELETED, 0, 1};
    Run().UpdateViews(HINT_TABLE_MESSAGE, &columns);
    EXPECT_TRUE(View()->m_stale);
    const int rows = m_grid->GetNumberRows();
    data.SetRecords(rows - 2);
    EXPECT_EQ(m_grid->GetNumberRows(), rows - 2);
    // A message about more rows than the grid knows takes only those it has.
    CdocTableMessage gone{TABLE_ROWS_DELETED, 0, 50000};
    Run().UpdateViews(HINT_TABLE_MESSAGE, &gone);
    EXPECT_EQ(m_grid->GetNumberRows(), 0);
    EXPECT_EQ(Table().m_knownRows, 0);
    Hint(HINT_DATA_RESET);
    EXPECT_EQ(m_grid->GetNumberRows(), rows - 2);
}

// Files of readings at whole seconds, without a time column, opened as a
// user opens them: each row's time of day in the Time and Date column is the
// second the reading was taken at, and its time shows apart from the last.
TEST_F(TableView, TheTimeAndDateColumnShowsEachReadingsSecond)
{
    struct Case
    {
        double interval;
        int rows;
    };
    const Case cases[] = {{1.0, 1201}, {0.1, 20001}};
    const std::string dir = qvtest::MakeTempDir("times");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        std::string file = "%%Identifier,SID\r\n%%DataSize," + std::to_string(c.rows) +
                           ",1\r\n%%FieldName,1,Pressure\r\n%%FieldUnits,1,kPa\r\n%%StartTime,221000\r\n"
                           "%%StartDate,20240305\r\n%%Interval," +
                           wxString::Format("%g", c.interval).ToStdString() + "\r\n";
        for (int r = 0; r < c.rows; ++r)
            file += std::to_string(101300 + r % 7) + ".000\r\n";
        const std::string path = dir + "/run" + std::to_string(c.rows) + ".sid";
        qvtest::WriteFile(path, file);
        ASSERT_NE(m_app->m_docManager->CreateDocument(path, wxDOC_SILENT), nullptr);
        Run().m_viewTable = true;
        Run().m_viewTimeAndDate = true;
        Table().RefreshColumns();
        ASSERT_EQ(m_grid->GetNumberRows(), c.rows);
        int clockColumn = -1, timeColumn = -1;
        for (int col = 0; col < Table().m_count; ++col) {
            const CdocField* field = Table().GetColumnField(col);
            if (!field)
                clockColumn = col;
            else if (field->m_content == CONTENT_ELAPSED_TIME)
                timeColumn = col;
        }
        ASSERT_GE(clockColumn, 0);
        ASSERT_GE(timeColumn, 0);
        const wxDateTime start(5, wxDateTime::Mar, 2024, 22, 10, 0);
        int wrongClock = 0, repeatedTimes = 0;
        wxString firstWrong, before;
        for (int r = 0; r < c.rows; ++r) {
            // Whole tenths of a second exactly: r times the interval in tenths.
            const long tenths = std::lround(r * c.interval * 10.0);
            const wxDateTime moment = start + wxTimeSpan::Seconds(tenths / 10);
            const wxString exact = moment.Format("%H:%M:%S");
            const wxString clock = Table().GetValue(r, clockColumn);
            if (!clock.EndsWith(exact)) {
                if (wrongClock++ == 0)
                    firstWrong = wxString::Format("row %d: %s for %s", r, clock, exact);
            }
            const wxString shown = Table().GetValue(r, timeColumn);
            repeatedTimes += r > 0 && shown == before;
            before = shown;
        }
        EXPECT_EQ(wrongClock, 0) << firstWrong;
        EXPECT_EQ(repeatedTimes, 0);
    }
}

// Lab readings opened from a file, with a Product made in the function dialog
// and a square typed in the formula dialog, as a teacher makes them: each
// cell the grid draws shows its value only to the places its float holds,
// never padded with zeros that are not the value's, right-aligned in the
// channel's colour; a reading keeps all its places, trailing zeros and all.
TEST_F(TableView, CellsShowOnlyTheDigitsTheirValuesHold)
{
    // Exact decimals, in hundredths (thousandths for the pressure).
    const int rows = 101;
    auto temperature = [](int i) { return 29307LL + (i * 7) % 23; };
    auto mass = [](int i) { return i == 0 ? 100000LL : 99950LL + (i * 37) % 101; };
    auto pressure = [](int i) { return 101300LL + 5 * ((i * 3) % 11); };
    std::string file = "%%Identifier,SID\r\n%%DataSize," + std::to_string(rows) +
                       ",3\r\n%%FieldName,1,Temperature\r\n%%FieldUnits,1,K\r\n%%FieldName,2,Mass\r\n"
                       "%%FieldUnits,2,g\r\n%%FieldName,3,Pressure\r\n%%FieldUnits,3,kPa\r\n%%Interval,1\r\n";
    for (int i = 0; i < rows; ++i)
        file += wxString::Format("%lld.%02lld,%lld.%02lld,%lld.%03lld\r\n", temperature(i) / 100,
                                 temperature(i) % 100, mass(i) / 100, mass(i) % 100, pressure(i) / 1000,
                                 pressure(i) % 1000)
                    .ToStdString();
    const std::string path = qvtest::MakeTempDir("held") + "/lab.sid";
    qvtest::WriteFile(path, file);
    ASSERT_NE(m_app->m_docManager->CreateDocument(path, wxDOC_SILENT), nullptr);
    m_grid = m_app->m_frame->m_content->m_tablePanel->m_window;
    Run().m_viewTable = true;
    CdocFieldV& fields = Run().m_data.m_fields;
    auto named = [&](const wxString& name) -> CdocField* {
        for (int n = 0; n < fields.GetCount(); ++n)
            if (fields.GetAt(n)->m_name == name)
                return fields.GetAt(n);
        return nullptr;
    };
    CdocField* t = named("Temperature");
    CdocField* g = named("Mass");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(g, nullptr);

    // Data > Function: the Product of the temperature and the mass.
    qvtest::DialogDriver<CgudFunction> product([&](CgudFunction& dialog) {
        const int item = dialog.m_functionCtrl->FindString("Product (a * b)");
        ASSERT_NE(item, wxNOT_FOUND);
        dialog.m_functionCtrl->SetSelection(item);
        wxCommandEvent chosen(wxEVT_CHOICE, ID_FUNCTION_CHOICE);
        chosen.SetEventObject(dialog.m_functionCtrl);
        dialog.GetEventHandler()->ProcessEvent(chosen);
        for (auto [picker, field] : {std::pair{dialog.m_channelACtrl, t}, std::pair{dialog.m_channelBCtrl, g}}) {
            ASSERT_GE(picker->SelectChannel(field), 0);
            wxCommandEvent picked(wxEVT_COMBOBOX, picker->GetId());
            picked.SetEventObject(picker);
            dialog.GetEventHandler()->ProcessEvent(picked);
        }
        Press(dialog, wxID_OK);
    });
    const int before = fields.GetCount();
    Doc()->FunctionPlot();
    ASSERT_TRUE(product.m_done);
    ASSERT_EQ(fields.GetCount(), before + 1);
    CdocField* made = fields.GetAt(before);

    // Data > Calculate: the temperature squared, typed on the keys, at 4
    // places.
    qvtest::DialogDriver<CgudFieldDetails> details([](CgudFieldDetails& dialog) {
        static_cast<wxRadioBox*>(dialog.FindWindow(ID_FIELD_DETAILS_PLACES))->SetSelection(4);
        Press(dialog, wxID_OK);
    });
    qvtest::DialogDriver<CgudCalc> formula([&](CgudCalc& dialog) {
        auto pick = [&] {
            ASSERT_GE(dialog.m_list->SelectChannel(t), 0);
            wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, ID_CALC_LIST);
            selected.SetEventObject(dialog.m_list);
            dialog.m_list->GetEventHandler()->ProcessEvent(selected);
        };
        pick();
        Press(dialog, ID_CALC_KEY_MULTIPLY);
        pick();
        Press(dialog, wxID_OK);
    });
    Doc()->CalculateChannel();
    ASSERT_TRUE(formula.m_done);
    ASSERT_EQ(fields.GetCount(), before + 2);
    CdocField* square = fields.GetAt(before + 1);
    ASSERT_EQ(square->m_content, CONTENT_FORMULA);

    struct Case
    {
        const CdocField* field;
        std::function<long long(int)> exact; // in units of the last place below
        int unitPlaces;
        int shownPlaces; // as far as a float of the value's size holds
    };
    const Case cases[] = {
        {made, [&](int i) { return temperature(i) * mass(i); }, 4, 1},          // near 293000: 1/32 apart
        {square, [&](int i) { return temperature(i) * temperature(i); }, 4, 2}, // near 86000: 1/128 apart
        {named("Pressure"), pressure, 3, 3},
        {t, temperature, 2, 2},
    };
    Hint(HINT_DATA_RESET);
    qvtest::HandlePending();
    for (const Case& c : cases) {
        ASSERT_NE(c.field, nullptr);
        SCOPED_TRACE(c.field->m_name.utf8_string());
        const int col = ColumnOf(*c.field);
        ASSERT_GE(col, 0);
        ASSERT_GE(c.field->m_places, c.shownPlaces);
        int wrong = 0;
        for (int r = 0; r < rows; ++r) {
            // The exact value, rounded once into the float the channel keeps
            // it in, at the places shown.
            const long double value = (long double)c.exact(r) / std::pow(10.0L, c.unitPlaces);
            const wxString exact = wxString::Format("%.*f", c.shownPlaces, double(float(value)));

            // The cell as the grid itself draws it; the texts keep the
            // grid's own coordinates.
            const wxRect rect = m_grid->CellToRect(r, col);
            wxImage image = qvtest::MakeWhiteImage(rect.width, rect.height);
            std::vector<qvtest::CtestTextDC::Text> drawn;
            {
                qvtest::CtestTextDC dc(image, drawn);
                dc.SetFont(m_grid->GetDefaultCellFont());
                const wxGridCellCoords cell(r, col);
                m_grid->Render(dc, wxPoint(0, 0), rect.GetSize(), cell, cell, 0);
                ASSERT_EQ(drawn.size(), 1u) << "row " << r;
                // Right-aligned, as numbers are, and whole inside the fitted
                // column.
                const int right = drawn[0].x + dc.GetTextExtent(drawn[0].text).x;
                EXPECT_GE(drawn[0].x, rect.x) << drawn[0].text;
                EXPECT_GE(right, rect.GetRight() - 6) << drawn[0].text;
                EXPECT_LE(right, rect.GetRight() + 1) << drawn[0].text;
            }
            EXPECT_EQ(drawn[0].colour, wxColour(c.field->m_colour.Red(), c.field->m_colour.Green(),
                                                c.field->m_colour.Blue()));
            // Leading blanks, which a right-aligned cell does not show, aside.
            if (wxString(drawn[0].text).Trim(false) != exact && ++wrong <= 3)
                ADD_FAILURE() << "row " << r << " shows \"" << drawn[0].text << "\" where exact is " << exact;
        }
        EXPECT_EQ(wrong, 0) << "of " << rows << " rows";
    }
    EXPECT_FALSE(qvtest::SaveScreenshot(m_app->m_frame, "table-held-digits").empty());
}

TEST_F(TableView, ALargeTableRebuildsAndGrowsWithoutGoingThroughItsRows)
{
    RecordAndStop(3);
    CdocData& data = Run().m_data;
    data.RemoveAllFields();
    ASSERT_TRUE(data.AddReadingField(true, false));
    while (data.m_fields.GetCount() < DOC_MAX_FIELDS)
        ASSERT_TRUE(data.AddManualField(nullptr));
    const int records = DOC_MAX_SAMPLES - 1;
    for (int n = 0; n < data.m_fields.GetCount(); ++n) {
        CdocField& field = *data.m_fields.GetAt(n);
        field.m_places = 2;
        for (int i = 0; i < DOC_MAX_SAMPLES; ++i)
            field.m_samples[i] = float(i % 997) * 1.25f - 300.0f + float(n);
        field.UpdateDataRange();
    }
    data.SetRecords(records);
    // Every column's cells are measured and drawn through a renderer that
    // counts them: the work must follow the rows in view, never the rows held.
    int measured = 0;
    int drawn = 0;
    m_grid->RegisterDataType("double:8,2", new CountingRenderer(&measured, &drawn), new wxGridCellFloatEditor(8, 2));
    const int cols = DOC_MAX_FIELDS;
    const int inView = m_grid->GetGridWindow()->GetClientSize().y / m_grid->GetDefaultRowSize() + 2;
    Hint(HINT_DATA_RESET);
    m_grid->Update();
    EXPECT_EQ(m_grid->GetNumberRows(), records);
    EXPECT_EQ(m_grid->GetNumberCols(), cols);
    // A column is fitted to its extreme values (or a tenth of its rows).
    EXPECT_LE(measured, 11 * cols);
    EXPECT_LE(drawn, inView * cols);

    // The last record comes as a run's tick brings it: that row is measured,
    // and the rows in view drawn.
    measured = 0;
    drawn = 0;
    data.SetRecords(records + 1);
    Hint(HINT_SAMPLE_UPDATED, records);
    Hint(HINT_NEW_DATA);
    Hint(HINT_SCROLL_TO, records);
    m_grid->Update();
    EXPECT_EQ(m_grid->GetNumberRows(), records + 1);
    EXPECT_TRUE(m_grid->IsVisible(records, 0, true));
    EXPECT_LE(measured, cols);
    EXPECT_LE(drawn, inView * cols);
    EXPECT_EQ(m_grid->GetCellValue(records, 3).Trim(false),
              data.m_fields.GetAt(3)->GetDisplayText(2, data.m_fields.GetAt(3)->m_samples[records]));

    // The widest row label, a marked five-digit record, has its room.
    data.m_marks[size_t(records - 1)] = 1;
    m_grid->ForceRefresh();
    wxClientDC dc(m_grid);
    dc.SetFont(m_grid->GetLabelFont());
    EXPECT_GE(m_grid->GetRowLabelSize(), dc.GetTextExtent(Table().GetRowLabelValue(records - 1)).x + 4);
    EXPECT_FALSE(qvtest::SaveScreenshot(m_app->m_frame, "table-large").empty());
}

namespace {

// Three columns of rows that the test adds to; counts the cells read from
// the rows it adds.
class GrowingTable : public wxGridTableBase
{
public:
    int GetNumberRows() override { return m_rows; }
    int GetNumberCols() override { return 3; }
    wxString GetValue(int row, int col) override
    {
        m_newCellsRead += row >= m_firstNew;
        return wxString::Format("%d.%d", row, col);
    }
    void SetValue(int, int, const wxString&) override {}

    int m_rows = 3;
    int m_firstNew = 3;
    int m_newCellsRead = 0;
};

} // namespace

TEST(TableWin, RowsAppendedAtTheEndRepaintOnlyThemselves)
{
    qvtest::CreateApp();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Table", wxDefaultPosition, wxSize(500, 400));
    auto* grid = new CguvTableWin(frame);
    GrowingTable table;
    grid->SetTable(&table, false);
    frame->Show();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return qvtest::IsOnDisplay(grid->GetGridWindow()); }));
    ASSERT_TRUE(qvtest::WaitForFrame(grid));
    qvtest::HandlePending();

    // The parts of each of the grid's windows that are painted.
    std::map<wxWindow*, std::vector<wxRect>> painted;
    wxWindow* const windows[] = {grid->GetGridWindow(), grid->GetGridRowLabelWindow(),
                                 grid->GetGridColLabelWindow(), grid->GetGridCornerLabelWindow()};
    for (wxWindow* window : windows) {
        window->Bind(wxEVT_PAINT, [&painted, window](wxPaintEvent& event) {
            painted[window].push_back(window->GetUpdateRegion().GetBox());
            event.Skip();
        });
    }

    table.m_rows = 5;
    wxGridTableMessage message(&table, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, 2);
    grid->ProcessAppendedRows(message);
    ASSERT_TRUE(qvtest::WaitForFrame(grid));
    EXPECT_EQ(grid->GetNumberRows(), 5);
    EXPECT_GT(table.m_newCellsRead, 0) << "the new rows are drawn";

    // Only the new rows and their labels; the column labels stay as they are.
    int x = 0;
    int top = 0;
    const wxRect rows = grid->CellToRect(3, 0).Union(grid->CellToRect(4, 0));
    grid->CalcScrolledPosition(0, rows.y, &x, &top);
    // (A cell's rectangle leaves out the grid line below it.)
    const int bottom = top + rows.height + 1;
    for (wxWindow* window : {windows[0], windows[1]}) {
        EXPECT_FALSE(painted[window].empty());
        for (const wxRect& part : painted[window]) {
            EXPECT_GE(part.y, top);
            EXPECT_LE(part.y + part.height, bottom);
        }
    }
    EXPECT_TRUE(painted[windows[2]].empty());
    EXPECT_TRUE(painted[windows[3]].empty());
    EXPECT_TRUE(qvtest::DestroyWindow(frame));
}

TEST(TableWin, TheScrolledSizeGrowsAPageAtATimeAndFitsTheRowsAgainOnARefresh)
{
    qvtest::CreateApp();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Table", wxDefaultPosition, wxSize(500, 400));
    auto* grid = new CguvTableWin(frame);
    GrowingTable table;
    grid->SetTable(&table, false);
    frame->Show();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return qvtest::IsOnDisplay(grid->GetGridWindow()); }));
    ASSERT_TRUE(qvtest::WaitForFrame(grid));
    wxWindow* window = grid->GetGridWindow();
    auto append = [&](int rows) {
        table.m_rows += rows;
        wxGridTableMessage message(&table, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, rows);
        grid->ProcessAppendedRows(message);
    };

    // Rows past the window: the scrolled size holds a page more.
    append(37);
    const int page = window->GetClientSize().y;
    ASSERT_GT(grid->GetRowsHeight(), page);
    const int grown = window->GetVirtualSize().y;
    EXPECT_EQ(grown, grid->GetRowsHeight() + page);
    ASSERT_TRUE(qvtest::WaitForFrame(grid));
    qvtest::HandlePending();

    // Rows within that room leave it, and the column labels, as they are.
    int labelPaints = 0;
    grid->GetGridColLabelWindow()->Bind(wxEVT_PAINT, [&labelPaints](wxPaintEvent& event) {
        ++labelPaints;
        event.Skip();
    });
    append(2);
    ASSERT_TRUE(qvtest::WaitForFrame(grid));
    EXPECT_EQ(window->GetVirtualSize().y, grown);
    EXPECT_EQ(labelPaints, 0);

    // A whole refresh fits it to the rows again.
    grid->ForceRefreshFitted();
    EXPECT_EQ(window->GetVirtualSize().y, grid->GetRowsHeight());
    EXPECT_TRUE(qvtest::DestroyWindow(frame));
}

