#include "dialogs/gudFitPickers.h"

#include "app/gumWindowHelpers.h"
#include "dialogs/gucListChannel.h"
#include "views/gucChannel.h"

#include <algorithm>
#include <vector>
#include <wx/gbsizer.h>
#include <wx/odcombo.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace {

// A picker cut to the display keeps room for this many characters.
constexpr int kNarrowestChars = 12;

struct Picker
{
    wxWindow* window;
    // The picker's width beyond the room it gives its text.
    int frame;
    int narrowest;
};

void FindPickers(wxWindow& parent, std::vector<Picker>& pickers)
{
    for (wxWindow* child : parent.GetChildren()) {
        // A drop-down's list is a window of its own.
        if (child->IsTopLevel())
            continue;
        int frame = -1;
        if (auto* combo = dynamic_cast<wxOwnerDrawnComboBox*>(child)) {
            frame = combo->GetSize().x - gucPickerTextRoom(*combo, combo->GetTextRect().width);
        } else if (auto* list = dynamic_cast<CgucListChannel*>(child)) {
            // Room for a vertical scroll bar, whether the rows need one yet or not.
            frame = list->GetWindowBorderSize().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);
        } else {
            FindPickers(*child, pickers);
            continue;
        }
        pickers.push_back({child, frame, frame + kNarrowestChars * child->GetCharWidth()});
    }
}

// The width that shows every item of the picker whole, at least the
// toolkit's own best width for a drop-down; 0 when it holds none.
int WholeWidth(const Picker& picker)
{
    if (auto* combo = dynamic_cast<wxOwnerDrawnComboBox*>(picker.window)) {
        int widest = 0;
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            widest = std::max(widest, combo->GetTextExtent(combo->GetString(i)).x);
        if (widest == 0)
            return 0;
        // The toolkit measures once and keeps it, and counts a set minimum in.
        const wxSize kept = combo->GetMinSize();
        combo->SetMinSize(wxDefaultSize);
        combo->InvalidateBestSize();
        const int best = combo->GetBestSize().x;
        combo->SetMinSize(kept);
        return std::max(widest + picker.frame, best);
    }
    if (auto* list = dynamic_cast<wxListCtrl*>(picker.window)) {
        // The column is as wide as the widest row.
        if (list->GetColumnCount() > 0 && list->GetItemCount() > 0)
            return list->GetColumnWidth(0) + picker.frame;
    }
    return 0;
}

void SetMinWidth(wxWindow* window, int width)
{
    window->SetMinSize(wxSize(width, window->GetMinSize().y));
}

// A grid-bag sizer gives what a picker spanning columns needs beyond them to
// the last column of the span, widening whatever stands there (a value field)
// while the growable column (a name field) stays narrow: the widest window of
// the span's growable column takes that room instead.
void GiveRoomToGrowableColumn(wxWindow* picker)
{
    auto* grid = dynamic_cast<wxGridBagSizer*>(picker->GetContainingSizer());
    wxGBSizerItem* item = grid ? grid->FindItem(picker) : nullptr;
    if (!item || !item->IsShown())
        return;
    int row = 0, first = 0, last = 0;
    item->GetPos(row, first);
    item->GetEndPos(row, last);
    const size_t count = size_t(last - first + 1);
    // Each column of the span as wide as its items within one column make it.
    std::vector<int> widths(count, grid->GetEmptyCellSize().x);
    std::vector<wxWindow*> widest(count, nullptr);
    for (wxSizerItem* child : grid->GetChildren()) {
        auto* cell = static_cast<wxGBSizerItem*>(child);
        int start = 0, end = 0;
        cell->GetPos(row, start);
        cell->GetEndPos(row, end);
        if (!cell->IsShown() || start != end || start < first || start > last)
            continue;
        const int width = cell->CalcMin().x;
        if (width > widths[size_t(start - first)]) {
            widths[size_t(start - first)] = width;
            widest[size_t(start - first)] = cell->GetWindow();
        }
    }
    int span = grid->GetHGap() * int(count - 1);
    for (int width : widths)
        span += width;
    const int over = item->CalcMin().x - span;
    if (over <= 0)
        return;
    for (size_t i = 0; i < count; ++i) {
        if (widest[i] && grid->IsColGrowable(size_t(first) + i)) {
            SetMinWidth(widest[i], widest[i]->GetEffectiveMinSize().x + over);
            return;
        }
    }
}

} // namespace

void gudFitPickers(wxWindow& dialog)
{
    wxSizer* sizer = dialog.GetSizer();
    if (!sizer)
        return;
    std::vector<Picker> pickers;
    FindPickers(dialog, pickers);
    for (const Picker& picker : pickers) {
        const int whole = WholeWidth(picker);
        if (whole > 0)
            SetMinWidth(picker.window, std::max(whole, picker.window->GetMinSize().x));
    }

    wxRect area;
    gumGetDisplayArea(&dialog, area);
    const int room = dialog.WindowToClientSize(area.GetSize()).x;
    // Each round cuts the widest picker that can still give; one that is not
    // what makes the dialog too wide gives again in a later round.
    for (size_t round = 0; round < 4 * pickers.size(); ++round) {
        const int over = sizer->GetMinSize().x - room;
        if (over <= 0)
            break;
        Picker* widest = nullptr;
        for (Picker& picker : pickers) {
            const int width = picker.window->GetMinSize().x;
            if (!picker.window->IsShown() || width <= picker.narrowest)
                continue;
            if (!widest || width > widest->window->GetMinSize().x)
                widest = &picker;
        }
        if (!widest)
            break;
        SetMinWidth(widest->window, std::max(widest->narrowest, widest->window->GetMinSize().x - over));
    }
    for (const Picker& picker : pickers)
        GiveRoomToGrowableColumn(picker.window);

    sizer->SetSizeHints(&dialog);
    dialog.Layout();
    if (!dialog.IsShown())
        dialog.Centre(wxBOTH);
}
