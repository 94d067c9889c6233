/*
 * Edits a channel's name, units, description, colour, decimal places, value and range. Loading
 * copies the channel into members of the dialog, validators carry most of these to and from the
 * controls, and storing writes them into a field header. That header is often a scratch copy, used
 * to find out what would change; the channel itself is altered only when the details are applied,
 * on OK or when the user agrees to save before switching channel. Applying also renews fits and
 * graph scales and then tells the document's views. The entry function at the end prepares the
 * dialog, runs it and applies the result.
 */
#include "dialogs/gudFieldDetails.h"

#include "document/appOptions.h"
#include "common/gumHelpers.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "app/gumWindowHelpers.h"
#include "dialogs/gudFitPickers.h"
#include "document/docDoc.h"
#include "transport/zxMessageBox.h"
#include "views/gucChannel.h"
#include "views/gucNumberValidator.h"

#include <algorithm>
#include <charconv>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dcmemory.h>
#include <wx/gbsizer.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

namespace {

// A limit as the shortest text that reads back as the same float, so that
// OK with it untouched keeps it: six figures of 1000123 would store 1000120.
wxString FormatLimit(float value)
{
    // 32 characters are enough for the shortest form of any float, so the fallback below is only
    // for an error reported by to_chars.
    char digits[32];
    const std::to_chars_result done = std::to_chars(digits, digits + sizeof digits, value);
    if (done.ec != std::errc()) {
        wxString text;
        gumFormatDouble(text, value);
        return text;
    }
    // to_chars writes no terminating zero, so the length comes from the end pointer. It writes a
    // decimal point whatever the locale.
    return wxString::FromAscii(digits, size_t(done.ptr - digits));
}

// Limits, in pixels, for the side of the square colour swatch.
constexpr int kMinSwatch = 4;
constexpr int kMaxSwatch = 100;
// The most characters typed in a field (TransferDataToWindow).
constexpr size_t kNameLength = 50;
constexpr size_t kDescriptionLength = 200;

wxStaticText* MakeLabel(wxWindow* parent, int id, const wxString& text)
{
    return new wxStaticText(parent, id, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
}

// The graph is zoomed while its zoom state is odd.
bool IsZoomed(const CdocDoc& doc)
{
    return doc.m_graph.m_scaleZoomed % 2 != 0;
}

} // namespace

// Finds the bitmap side that gives a button the wanted height, moving one pixel at a time towards
// it. For a height of 34 and a button that adds 10, it starts at 26, measures 36, then 35 at 25
// and 34 at 24, and returns 24. It ends without a match too, when the direction would turn round
// or a limit is reached, and then returns the last side measured.
int gudFindSwatchSide(int buttonHeight, const std::function<int(int)>& measure)
{
    int n = std::max(buttonHeight - 8, kMinSwatch);
    int lastStep = 0;
    for (;;) {
        const int b = measure(n);
        if (b == buttonHeight)
            return n;
        const int step = b < buttonHeight ? 1 : -1;
        // A measure that jumps over the height would make the steps swing
        // between two sides for ever.
        if (lastStep != 0 && step != lastStep)
            return n;
        if (n + step < kMinSwatch || n + step > kMaxSwatch)
            return n;
        n += step;
        lastStep = step;
    }
}

wxIMPLEMENT_DYNAMIC_CLASS(CgudFieldDetails, wxDialog);

wxBEGIN_EVENT_TABLE(CgudFieldDetails, wxDialog)
    EVT_COMBOBOX(ID_FIELD_DETAILS_CHANNEL, CgudFieldDetails::OnChannel)
    EVT_BUTTON(ID_FIELD_DETAILS_COLOUR, CgudFieldDetails::OnColour)
    EVT_BUTTON(wxID_HELP, CgudFieldDetails::OnHelp)
    EVT_RADIOBOX(ID_FIELD_DETAILS_PLACES, CgudFieldDetails::OnPlaces)
wxEND_EVENT_TABLE()

CgudFieldDetails::CgudFieldDetails(wxWindow* parent, wxWindowID id, const wxString& title,
                                   const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, title, position, size, style);
}

CgudFieldDetails::~CgudFieldDetails() = default;

// One object shared by all these dialogs. Custom colours last between openings of the colour
// picker within one dialog, but Create resets them for the next.
wxColourData& CgudFieldDetails::GetColourData()
{
    static wxColourData data;
    return data;
}

void CgudFieldDetails::ResetColourData()
{
    wxColourData& data = GetColourData();
    data.SetChooseFull(true);
    // Sixteen greys from 0 to 240 in steps of 16.
    for (int i = 0; i < 16; ++i)
        data.SetCustomColour(i, wxColour(16 * i, 16 * i, 16 * i));
}

bool CgudFieldDetails::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                              const wxSize& size, long style)
{
    ResetColourData();
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, position, size, style, "dialog");
    CreateControls();
    // Fits the dialog to its contents and makes that its smallest size; centring comes after, when
    // the size is known.
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CgudFieldDetails::CreateControls()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    auto* grid = new wxGridBagSizer(0, 0);
    main->Add(grid, 0, wxEXPAND | wxALL, 5);
    const int cell = wxALIGN_CENTER_VERTICAL | wxALL;

    grid->Add(MakeLabel(this, wxID_STATIC, _("Channel")), wxGBPosition(0, 0), wxDefaultSpan, cell, 5);
    // Empty here; gudEditChannelDetails fills it before a channel is selected.
    m_channelCtrl = new CgucChannel(this, ID_FIELD_DETAILS_CHANNEL, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxArrayString(), wxCB_READONLY);
    grid->Add(m_channelCtrl, wxGBPosition(0, 1), wxGBSpan(1, 3), wxEXPAND | cell, 5);
    grid->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"),
              wxGBPosition(1, 0), wxGBSpan(1, 4), wxEXPAND | wxALL, 5);

    grid->Add(MakeLabel(this, wxID_STATIC, _("Name")), wxGBPosition(2, 0), wxDefaultSpan, cell, 5);
    // The validator accepts any characters and only carries the text between the control and
    // m_name. The member must therefore be loaded before a transfer to the window and read after
    // one from it.
    m_nameCtrl = new wxTextCtrl(this, ID_FIELD_DETAILS_NAME, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                wxTextValidator(wxFILTER_NONE, &m_name), "text");
    m_nameCtrl->SetToolTip(gumGetString(STR_TIP_CHANNEL_NAME));
    grid->Add(m_nameCtrl, wxGBPosition(2, 1), wxDefaultSpan, wxEXPAND | cell, 5);
    m_valueLabel = MakeLabel(this, ID_FIELD_DETAILS_VALUE_LABEL, _("Initial value"));
    grid->Add(m_valueLabel, wxGBPosition(2, 2), wxDefaultSpan, cell, 5);
    // The value and both limits stay texts in the dialog; StoreDetails turns them into numbers.
    m_valueCtrl = new wxTextCtrl(this, ID_FIELD_DETAILS_VALUE, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 CgucNumberValidator(&m_value), "text");
    m_valueCtrl->SetToolTip(gumGetString(STR_TIP_CHANNEL_VALUE));
    grid->Add(m_valueCtrl, wxGBPosition(2, 3), wxDefaultSpan, wxEXPAND | cell, 5);

    grid->Add(MakeLabel(this, wxID_STATIC, _("Units")), wxGBPosition(3, 0), wxDefaultSpan, cell, 5);
    m_unitsCtrl = new wxTextCtrl(this, ID_FIELD_DETAILS_UNITS, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 wxTextValidator(wxFILTER_NONE, &m_units), "text");
    m_unitsCtrl->SetToolTip(gumGetString(STR_TIP_CHANNEL_UNITS));
    grid->Add(m_unitsCtrl, wxGBPosition(3, 1), wxDefaultSpan, wxEXPAND | cell, 5);
    grid->Add(MakeLabel(this, ID_FIELD_DETAILS_COLOUR_LABEL, _("Colour")), wxGBPosition(3, 2), wxDefaultSpan, cell,
              5);
    // Has no picture until UpdateSwatch draws the colour, on the first transfer to the window.
    m_colourButton = new wxBitmapButton(this, ID_FIELD_DETAILS_COLOUR, wxNullBitmap, wxDefaultPosition,
                                        wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
    grid->Add(m_colourButton, wxGBPosition(3, 3), wxDefaultSpan, cell, 5);

    grid->Add(MakeLabel(this, wxID_STATIC, _("Description")), wxGBPosition(4, 0), wxDefaultSpan, cell, 5);
    auto* description = new wxTextCtrl(this, ID_FIELD_DETAILS_DESCRIPTION, wxString(), wxDefaultPosition,
                                       wxDefaultSize, 0, wxTextValidator(wxFILTER_NONE, &m_description), "text");
    grid->Add(description, wxGBPosition(4, 1), wxGBSpan(1, 3), wxEXPAND | cell, 5);
    grid->AddGrowableCol(1);

    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    main->Add(lower, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    const wxString places[] = {_("&0"), _("&1"), _("&2"), _("&3"), _("&4"), _("&5")};
    // The validator carries the index of the chosen button, which equals the number of places, so
    // m_places has to stay within 0 to 5.
    m_placesBox = new wxRadioBox(this, ID_FIELD_DETAILS_PLACES, _("Decimal places"), wxDefaultPosition,
                                 wxDefaultSize, 6, places, 1, wxRA_SPECIFY_ROWS, wxGenericValidator(&m_places),
                                 "radioBox");
    m_placesBox->SetSelection(0);
    m_placesBox->SetToolTip(_("Number of decimal places to show"));
    lower->Add(m_placesBox, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* range = new wxFlexGridSizer(2, 2, 0, 0);
    lower->Add(range, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    range->Add(MakeLabel(this, wxID_STATIC, _("Maximum")), 0, cell, 5);
    m_maxCtrl = new wxTextCtrl(this, ID_FIELD_DETAILS_MAX, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                               CgucNumberValidator(&m_max), "text");
    m_maxCtrl->SetToolTip(gumGetString(STR_TIP_SCALE_MAXIMUM));
    range->Add(m_maxCtrl, 0, cell, 5);
    range->Add(MakeLabel(this, wxID_STATIC, _("Minimum")), 0, cell, 5);
    m_minCtrl = new wxTextCtrl(this, ID_FIELD_DETAILS_MIN, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                               CgucNumberValidator(&m_min), "text");
    m_minCtrl->SetToolTip(gumGetString(STR_TIP_SCALE_MINIMUM));
    range->Add(m_minCtrl, 0, cell, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Help"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    gumRealizeButtonRow(buttons);
    main->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

// Fills the members but not the text controls: a transfer to the window must follow, made by
// OnChannel itself or by the dialog's initialisation when it opens.
void CgudFieldDetails::SetChannel(CdocField* field)
{
    m_field = field;
    m_channelCtrl->SelectChannel(field);
    LoadDetails(field);
}

void CgudFieldDetails::LoadDetails(const CdocField* field)
{
    if (field) {
        m_name = field->m_name;
        m_units = field->m_unit;
        m_description = field->m_descript;
        m_max = FormatLimit(field->m_def.m_max);
        m_min = FormatLimit(field->m_def.m_min);
        m_places = std::clamp(field->m_places, 0, 5);
        // The buttons end at 5. A channel with 7 places shows 5 here and keeps 7 in
        // m_placesBeyond, which StoreDetails writes back unless a button is clicked. -1 means
        // there is nothing to keep.
        m_placesBeyond = field->m_places > m_places ? field->m_places : -1;
        // A channel without a colour is shown as black; the flag tells it apart from one that
        // really is black.
        m_colourUnset = !field->m_colour.IsOk();
        m_colour = m_colourUnset ? wxColour(0, 0, 0)
                                 : wxColour(field->m_colour.Red(), field->m_colour.Green(), field->m_colour.Blue());
        m_value = field->m_manualS;
        // Other kinds of channel show the value but do not let it be edited.
        const bool hasValue = field->m_content == CONTENT_MANUAL || field->m_content == CONTENT_FORMULA;
        m_valueLabel->Enable(hasValue);
        m_valueCtrl->Enable(hasValue);
        m_valueLabel->SetLabel(field->m_content == CONTENT_FORMULA ? _("Initial value") : _("Value"));
    } else {
        m_name.clear();
        m_units.clear();
        m_description.clear();
        m_max.clear();
        m_min.clear();
        m_value.clear();
        m_places = 0;
        m_placesBeyond = -1;
        m_colour = wxColour(0, 0, 0);
        m_colourUnset = false;
    }

    // A sensor channel's title names its input whatever the mode. Sockets count from 0 and the
    // title from 1, so socket 0 is shown as 1.
    if (field && field->m_content == CONTENT_SENSOR) {
        SetTitle(gumGetString(STR_CHANNEL_DETAILS) + " - " + gumGetString(STR_INPUT) + " " +
                 wxString::Format("%d", field->m_socket + 1));
    } else if (m_mode == DETAILS_MODE_NEW) {
        SetTitle(gumGetString(STR_NEW_CHANNEL_DETAILS));
    } else if (m_mode == DETAILS_MODE_CALC || m_mode == DETAILS_MODE_CALC_RESULT) {
        SetTitle(_("Calculate Data - Channel Details"));
    } else {
        SetTitle(gumGetString(STR_CHANNEL_DETAILS));
    }
    // Only the label changes; the button still closes the dialog with wxID_OK.
    if (m_mode == DETAILS_MODE_CALC) {
        if (wxWindow* ok = FindWindow(wxID_OK))
            ok->SetLabel(_("Next"));
    }
}

// Writes the members into the header it is given, either the channel's own or a scratch copy. It
// neither refits nor redraws anything, which is left to ApplyDetails.
void CgudFieldDetails::StoreDetails(CdocFieldHdr& field) const
{
    field.m_name = m_name;
    field.m_unit = m_units;
    field.m_descript = m_description;

    // Starts from the present range, so a limit that cannot be read as a number keeps its old
    // value: with 0 to 10, an unreadable minimum and a maximum of 50 give 0 to 50.
    CxhwMinMax range = field.m_def;
    double number = 0.0;
    if (gumReadTypedNumber(m_min, &number))
        range.m_min = float(number);
    if (gumReadTypedNumber(m_max, &number))
        range.m_max = float(number);
    range.Normalise();
    // The flag is false only while the document's graph is zoomed; a dialog without a document
    // counts as not zoomed.
    field.SetDefaultRange(!(m_doc && IsZoomed(*m_doc)), range.m_min, range.m_max);

    wxString pointText;
    // The text kept is the one the reader hands back, not the typed one. An empty or unreadable
    // value clears the text and marks the number as missing, so the two stay in step.
    if (gumReadTypedNumber(m_value, &number, &pointText)) {
        field.m_manualS = pointText;
        field.m_manual = float(number);
    } else {
        field.m_manualS.clear();
        field.m_manual = DOC_NO_VALUE;
    }
    field.m_places = m_placesBeyond >= 0 ? m_placesBeyond : m_places;
    // A channel without a colour of its own stays so unless one was chosen.
    if (!(m_colourUnset && m_colour == wxColour(0, 0, 0)))
        field.m_colour = CdocColour(m_colour.Red(), m_colour.Green(), m_colour.Blue());
}

// Stores the details twice: first in a copy, to learn the new value text and places while the
// channel still holds the old ones, then in the channel itself.
void CgudFieldDetails::ApplyDetails(CdocField& field)
{
    CdocFieldHdr edited(field);
    StoreDetails(edited);
    // Must come before the channel is overwritten, after which both texts would be the same.
    const bool valueChanged = edited.m_manualS != field.m_manualS;
    const int places = field.m_places;
    StoreDetails(field);
    // The places through the channel, which shows its readings at them.
    field.m_places = places;
    field.SetPlaces(edited.m_places);
    // Fits, scales and views belong to the document; without one only the channel is changed.
    if (!m_doc)
        return;
    CdocGraph& graph = m_doc->m_graph;
    // Only a formula channel with a new value is calculated again, and if that succeeds the fits
    // of the data are renewed. In all other cases, including a calculation that reports failure,
    // just this channel's line is fitted against the current X channel.
    if (valueChanged && field.m_content == CONTENT_FORMULA && m_doc->m_calcs.RecalculateChannel(&field))
        m_doc->m_data.UpdateFits();
    else
        field.FitStraightLine(m_doc->m_data.m_records, graph.GetFieldX());
    // A zoomed graph does not go back to the default zoom, so the user's view is not reset by an
    // edit.
    if (m_doc->m_state <= DOC_STATE_READY && !IsZoomed(*m_doc))
        graph.DefaultZoom();
    else
        graph.ShareScales();
    // Comes last, so that the views draw with the new fits and scales.
    m_doc->ModifyAndUpdateViews(HINT_CHANNEL_CHANGED, nullptr);
}

void CgudFieldDetails::OnChannel(wxCommandEvent& event)
{
    // The controls still show the previous channel's details, so they are read before anything is
    // loaded for the new one.
    TransferDataFromWindow();
    CdocField* chosen = m_channelCtrl->GetSelectedChannel();
    if (m_field && m_field != chosen) {
        // Works on a copy, so the channel stays as it was if the user declines.
        CdocFieldHdr edited(*m_field);
        StoreDetails(edited);
        if (!edited.IsSameDefinition(*m_field)) {
            // The list already shows the new choice; it goes back to the channel being asked about
            // until the question is answered.
            m_channelCtrl->SelectChannel(m_field);
            const int letter = m_doc ? m_doc->m_data.m_fields.GetLetterNumber(m_field) : 0;
            wxString question = _("Do you want to save the details to channel %s");
            question.Replace("%s", m_field->GetTitle(letter));
            if (zxQuestionBox(question))
                ApplyDetails(*m_field);
        }
    }
    // Loads the new channel over the members, which also drops edits the user chose not to save.
    SetChannel(chosen);
    TransferDataToWindow();
    gudFitPickers(*this);
}

void CgudFieldDetails::OnColour(wxCommandEvent& event)
{
    // Takes in what has been typed so far, because the transfer at the end rewrites the controls
    // from the members and would otherwise undo it.
    TransferDataFromWindow();
    wxColourData& data = GetColourData();
    data.SetColour(m_colour);
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() == wxID_OK) {
        data = dialog.GetColourData();
        m_colour = data.GetColour();
        // Black chosen here is now a real colour and will be stored.
        m_colourUnset = false;
    }
    TransferDataToWindow();
}

void CgudFieldDetails::OnHelp(wxCommandEvent& event)
{
    wxGetApp().ShowHelp(_("ChannelDetails.htm"), this);
}

void CgudFieldDetails::OnPlaces(wxCommandEvent& event)
{
    // An explicit choice replaces a kept number above 5.
    m_placesBeyond = -1;
    event.Skip();
}

// Paints the button in m_colour. The bitmap's side is worked out on the first call only; later
// calls paint the same bitmap again.
void CgudFieldDetails::UpdateSwatch()
{
    const wxSize before = m_colourButton->GetBestSize();
    if (!m_swatch.IsOk()) {
        // GTK's themed buttons are taller than the toolkit's default size
        // says; a plain button of this dialog tells the height in use.
        wxWindow* ok = FindWindow(wxID_OK);
        const int h = std::max(wxButton::GetDefaultSize().y, ok ? ok->GetBestSize().y : 0);
        // Tries an empty square of side n in the button and takes it out again. The best size is
        // cached, so without invalidating it each try would read the height of an earlier one.
        const int side = gudFindSwatchSide(h, [this](int n) {
            m_colourButton->SetBitmapLabel(wxBitmap(n, n));
            m_colourButton->InvalidateBestSize();
            const int b = m_colourButton->GetBestSize().y;
            m_colourButton->SetBitmapLabel(wxNullBitmap);
            m_colourButton->InvalidateBestSize();
            return b;
        });
        m_swatch = wxBitmap(side, side);
    }
    {
        // The inner block ends the device context, and with it its hold on the bitmap, before the
        // button is given the bitmap.
        wxMemoryDC dc(m_swatch);
        dc.SetBackground(wxBrush(m_colour, wxBRUSHSTYLE_SOLID));
        dc.Clear();
    }
    m_colourButton->SetBitmapLabel(m_swatch);
    m_colourButton->InvalidateBestSize();
    // The dialog is laid out again only if the button's size changed, so picking another colour
    // does not resize it.
    if (m_colourButton->GetBestSize() != before) {
        m_colourButton->SetMinSize(m_colourButton->GetBestSize());
        Fit();
        Layout();
    }
}

bool CgudFieldDetails::TransferDataToWindow()
{
    // The toolkit puts nothing of a text longer than its field's limit in the
    // field, and OK would then empty the channel's: a longer text (from a
    // file, or given elsewhere) widens the limit to show it whole.
    struct Limit
    {
        int id;
        const wxString* text;
        size_t most;
    };
    // Has to run before the base class fills the fields. A name of 63 characters raises its limit
    // from 50 to 63, while one of 10 leaves it at 50.
    for (const Limit& limit : {Limit{ID_FIELD_DETAILS_NAME, &m_name, kNameLength},
                               Limit{ID_FIELD_DETAILS_UNITS, &m_units, kNameLength},
                               Limit{ID_FIELD_DETAILS_DESCRIPTION, &m_description, kDescriptionLength}}) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(limit.id)))
            field->SetMaxLength(std::max(limit.most, limit.text->length()));
    }
    UpdateSwatch();
    const bool done = wxDialog::TransferDataToWindow();
    // Works once, for the first transfer after opening; switching channel or picking a colour
    // later does not move the focus.
    if (m_selectValue) {
        m_selectValue = false;
        if (m_valueCtrl->IsEnabled()) {
            m_valueCtrl->SetFocus();
            m_valueCtrl->SelectAll();
        }
    }
    return done;
}

// Returns true only when the dialog ended with OK. No document, a feature that is not allowed, a
// key without a channel and Cancel all give false and leave the key alone.
bool gudEditChannelDetails(CdocDoc* doc, CdocFieldKey& key, bool choose, int mode)
{
    if (!doc || !appIsAllowed(FEATURE_CHANNEL_DETAILS))
        return false;
    CgudFieldDetails dialog(wxGetApp().m_frame, ID_FIELD_DETAILS_DIALOG, _("Channel Details"));
    // Set before SetChannel, which picks the title and the button label by mode.
    dialog.m_mode = mode;
    dialog.m_channelCtrl->Clear();
    dialog.m_channelCtrl->m_includeIndex = true;
    dialog.m_channelCtrl->m_includeAllSensors = false;
    // The list must hold the channels before SetChannel selects one in it.
    dialog.m_channelCtrl->AddChannels(doc);
    dialog.m_channelCtrl->Enable(choose);
    dialog.m_doc = doc;
    CdocField* field = doc->m_data.m_fields.Find(key);
    if (!field)
        return false;
    dialog.SetChannel(field);
    gudFitPickers(dialog);
    dialog.m_selectValue = true;
    gumBeforeShowModal();
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The user may have switched channel in the dialog, so the details go to the channel it ended
    // on, not to the one found above.
    CdocField* edited = dialog.m_field;
    // Tells the caller which channel was edited; with none selected the key becomes a default one
    // and nothing is applied.
    if (choose)
        key = edited ? CdocFieldKey(edited->m_key, -1, edited) : CdocFieldKey();
    if (edited)
        dialog.ApplyDetails(*edited);
    return true;
}
