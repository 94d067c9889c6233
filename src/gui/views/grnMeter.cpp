/*
 * Draws the logger's page: a header with name, stamp, picture and power icon, and below it boxes
 * for the inputs and the extra channels, or a status text while no boxes can be shown. Draw runs
 * Begin, which attaches the context and makes the layout if it is no longer valid, then
 * DrawContents, then End. Drawing notes in m_shown and m_shownFrame what the screen now holds;
 * GetChangedReadings compares the document with those notes and lists only the parts to repaint.
 * TakeUnfinished hands out values that an update region cut off. HitTest works on the layout left
 * by the last drawing.
 */
#include "views/grnMeter.h"

#include "app/gumApp.h"
#include "document/docDoc.h"
#include "devices/identity/xhwBoxTypes.h"
#include "views/grnGraphPixels.h"
#include "views/grnScale.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <wx/dc.h>
#include <wx/intl.h>
#include <wx/region.h>

namespace {

// The logger description holds six sensor records.
constexpr int MAX_INPUT_BOXES = 6;

// Button gradients: upper half top and bottom, lower half top and bottom.
const unsigned char BUTTON_GREYS[2][4] = {{255, 216, 208, 232}, {240, 208, 192, 208}};

wxColour Grey(unsigned char level)
{
    return wxColour(level, level, level);
}

// A missing or unusable icon counts as 0 by 0, so button sizes and hit areas can be added up
// without further tests.
wxSize IconSize(const wxIcon* icon)
{
    return icon && icon->IsOk() ? wxSize(icon->GetWidth(), icon->GetHeight()) : wxSize(0, 0);
}

// Channels of these two kinds get boxes of their own, to the right of the inputs.
bool IsExtraContent(int content)
{
    return content == CONTENT_MANUAL || content == CONTENT_FORMULA;
}

// A sensor channel whose own sensor record holds no sensor shows only its bar.
bool IsBareSensor(const CdocField& channel)
{
    return channel.m_content == CONTENT_SENSOR && channel.m_fieldSensor.IsEmpty();
}

// The right and bottom edges are outside: a rectangle at x 10 with width 5 holds 10 to 14. An
// empty one holds no point, so HitTest may leave the rectangle of an absent part unset.
bool Contains(const wxRect& r, int x, int y)
{
    return r.width > 0 && r.height > 0 && x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// FNV-1a over the bytes of what is fed to it.
class KeyHash
{
public:
    // Restricted to arithmetic types and pointers, because the padding bytes of a structure could
    // differ between equal values.
    template <class T>
    KeyHash& operator<<(const T& value)
    {
        static_assert(std::is_arithmetic_v<T> || std::is_pointer_v<T>, "plain values only");
        Add(&value, sizeof value);
        return *this;
    }
    // The length goes in before the characters, so texts fed in one after the other cannot run
    // together: "ab" then "c" gives other bytes than "a" then "bc".
    KeyHash& operator<<(const wxString& text)
    {
        *this << text.length();
        Add(text.wx_str(), text.length() * sizeof(wxChar));
        return *this;
    }

    uint64_t m_value = 14695981039346656037ull;

private:
    void Add(const void* data, size_t n)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            m_value ^= bytes[i];
            m_value *= 1099511628211ull;
        }
    }
};

} // namespace

// Answers null without a sensor, without an application object or when the icon is not usable. The
// caller does not own the icon.
const wxIcon* grnGetSensorIcon(const CxhwSensor* sensor)
{
    if (!sensor || !wxTheApp)
        return nullptr;
    const wxIcon& icon = wxGetApp().m_res.GetSensorIcon(sensor->m_calib.m_icon);
    return icon.IsOk() ? &icon : nullptr;
}

CgrnMeter::CgrnMeter() = default;

CgrnMeter::~CgrnMeter() = default;

// Only marks the layout as out of date; the next Begin makes it again. A null document is allowed,
// and Draw then answers false.
void CgrnMeter::SetDoc(CdocDoc* doc)
{
    m_doc = doc;
    m_layoutValid = false;
}

// ComputeLayout forces this, so that each fitting starts from the default sizes and not from those
// fitted to an earlier rectangle. With a default of 9 points the value and status fonts start at
// 27.
void CgrnMeter::InitFonts(bool force)
{
    if (!force && m_fontsInitialised)
        return;
    wxFont* fonts[] = {&m_captionFont, &m_valueFont, &m_statusFont};
    for (wxFont* font : fonts) {
        grnUseDefaultFont(*font);
        font->SetWeight(wxFONTWEIGHT_BOLD);
    }
    const int points = m_captionFont.GetPointSize();
    m_valueFont.SetPointSize(3 * points);
    m_statusFont.SetPointSize(3 * points);
    m_fontsInitialised = true;
}

// The context is attached before ComputeLayout, which measures text on it. An unchanged rectangle
// keeps the layout, so drawing a new reading measures no fonts again. End must follow even when
// this answers false, because the context belongs to the caller.
bool CgrnMeter::Begin(wxDC& dc, const wxRect& rect)
{
    m_dc.SetDC(&dc);
    InitFonts(false);
    m_dc.SetFont(nullptr);
    if (rect != m_rect) {
        m_rect = rect;
        m_layoutValid = false;
    }
    return ComputeLayout();
}

void CgrnMeter::End()
{
    m_dc.SetDC(nullptr);
}

void CgrnMeter::Layout(wxDC& dc, const wxRect& rect)
{
    Begin(dc, rect);
    End();
}

bool CgrnMeter::Draw(wxDC& dc, const wxRect& rect, const wxRegion* update)
{
    const bool laidOut = Begin(dc, rect);
    if (laidOut) {
        // A missing or empty region means that the whole page is to be drawn, which Needs and
        // Covers read from the null pointer.
        m_update = update && !update->IsEmpty() ? update : nullptr;
        const bool whole = Covers(m_rect);
        m_shown.resize(size_t(m_inputBoxes + m_extraBoxes));
        DrawContents();
        // The frame is recorded only after the whole page was drawn. After a partial drawing the
        // rest of the screen may still show an older frame, and the recorded key goes on standing
        // for that one.
        if (whole) {
            m_shownFrame = GetFrameKey();
            m_shownFrameValid = true;
        }
        // The region is the caller's and must not be kept beyond this call.
        m_update = nullptr;
    }
    End();
    return laidOut;
}

// False asks the caller for a whole repaint, because something besides the readings changed or
// what the screen shows is not known. True with no parts means that nothing needs painting. No
// context is attached here, so texts are compared but not measured.
bool CgrnMeter::GetChangedReadings(const wxRect& rect, std::vector<wxRect>& parts)
{
    parts.clear();
    if (!m_doc || !m_layoutValid || rect != m_rect || !m_shownFrameValid || GetFrameKey() != m_shownFrame)
        return false;
    if (!ShowsBoxes())
        return true;
    ForEachBox([&](int i, CdocField& channel, const CxhwSensor*, bool value) {
        const Shown& shown = m_shown[size_t(i)];
        // Bars are compared by their fill in pixels, so a reading that changes too little to move
        // the bar causes no repaint.
        if (!shown.barKnown || shown.fill != GetBarFill(channel))
            parts.push_back(GetBarRect(i));
        if (value && (!shown.valueKnown || shown.text != GetValueText(channel))) {
            // Where the old text stood and where a new one fits; a wider one
            // is finished by another repaint (TakeUnfinished).
            wxRect band(m_ix + i * m_boxWidth, m_valueLine, m_boxWidth, m_valueHeight);
            band.Inflate(m_valueHeight / 4, 0);
            parts.push_back(band.Union(shown.textRect));
        }
    });
    return true;
}

// Leaves the list empty, so a rectangle is reported once.
std::vector<wxRect> CgrnMeter::TakeUnfinished()
{
    std::vector<wxRect> unfinished;
    unfinished.swap(m_unfinished);
    return unfinished;
}

// True if the rectangle touches the region at all, which decides whether a part is drawn.
bool CgrnMeter::Needs(const wxRect& r) const
{
    return !m_update || m_update->Contains(r) != wxOutRegion;
}

// True only if the region holds the whole rectangle, which decides whether a part may be recorded
// as being on the screen.
bool CgrnMeter::Covers(const wxRect& r) const
{
    return !m_update || m_update->Contains(r) == wxInRegion;
}

// Has to agree with the branches of DrawContents that lead to DrawBoxes; otherwise
// GetChangedReadings would ask for parts of boxes that are not there. Needs a document.
bool CgrnMeter::ShowsBoxes() const
{
    const CxutBoxPublicInfo& box = m_doc->m_boxInfo;
    return !m_doc->m_waitingForFind && box.m_info.m_hardware != BOX_TYPE_NONE && ChannelsActive();
}

// Sums up what the header and the boxes show apart from the readings. Whatever else is drawn from
// the document outside a bar or value has to be added here, or its change would go unnoticed and
// the old picture would stay until the next whole repaint.
uint64_t CgrnMeter::GetFrameKey()
{
    const CxutBoxPublicInfo& box = m_doc->m_boxInfo;
    wxString name;
    xhwGetBoxName(name, 2, box.m_info);
    KeyHash key;
    // Power goes in as its icon number, so a step from 50 to 51, both icon 4, does not repaint the
    // page.
    key << m_doc->m_waitingForFind << box.m_info.m_hardware << box.m_install.m_stage << box.m_install.m_progress
        << box.m_info.m_bootstrapFlag << box.m_info.m_loggerBusy << box.m_info.m_maxSensors
        << GetPowerIcon(box.m_boxPower) << name << GetStampText(box.m_boxStamp);
    if (wxTheApp)
        key << static_cast<const void*>(&wxGetApp().m_res.GetLoggerIcon(box.m_info));
    for (int i = 0; i < CxhwSensorV::kCount; ++i)
        key << box.m_sensors[i].m_idCode << box.m_sensors[i].m_calib.m_icon;
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    for (int i = 0; i < fields.GetCount(); ++i) {
        const CdocField* c = fields.GetAt(i);
        if (!c)
            continue;
        // The channel's address goes in with its contents, so a channel replaced by another object
        // counts as a change. Colour, name, unit and limits are here because captions, scales and
        // fills depend on them.
        key << static_cast<const void*>(c) << c->m_key << c->m_content << c->m_socket << c->m_fieldEnable
            << c->m_fieldSensor.IsEmpty() << c->m_places << c->IsWholeNumber() << c->m_def.m_min << c->m_def.m_max
            << c->m_cal.m_min << c->m_cal.m_max << grnChannelColour(*c).GetRGB() << c->m_name << c->m_unit;
    }
    return key.m_value;
}

void CgrnMeter::SelectFont(const wxFont& font)
{
    m_dc.SetFont(nullptr);
    m_dc.SetFont(&font);
}

// Selects the channels whose texts and scales are measured for the layout. A sensor channel counts
// only while it is enabled and holds a sensor, since it shows no value or scale otherwise.
bool CgrnMeter::IsBoxedChannel(const CdocField* channel)
{
    if (!channel)
        return false;
    if (IsExtraContent(channel->m_content))
        return true;
    return channel->m_content == CONTENT_SENSOR && !channel->m_fieldSensor.IsEmpty() && channel->m_fieldEnable;
}

// n counts from 0 over the manual and formula channels in field order. The key may be null if the
// caller does not want it. Past the last such channel the answer is null and the key is left as it
// was.
CdocField* CgrnMeter::GetExtraChannel(int n, CdocFieldKey* key) const
{
    if (!m_doc)
        return nullptr;
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    for (int i = 0; i < fields.GetCount(); ++i) {
        CdocField* channel = fields.GetAt(i);
        if (!channel || !IsExtraContent(channel->m_content))
            continue;
        if (n-- == 0) {
            if (key)
                *key = CdocFieldKey(channel->m_key, -1, channel);
            return channel;
        }
    }
    return nullptr;
}

// In each of the three states that make this false, DrawContents shows a message in place of the
// boxes.
bool CgrnMeter::ChannelsActive() const
{
    const CxutBoxPublicInfo& box = m_doc->m_boxInfo;
    return box.m_install.m_stage == 0 && !box.m_info.m_bootstrapFlag && !box.m_info.m_loggerBusy;
}

// 0 to 99 spread over icons 0 to 7 by truncation: 50 gives 4 and 99 gives 7. 100 has a case of its
// own because the formula would give 8, the icon for 101 and 102. Outside 0 to 102 the answer is
// -1.
int CgrnMeter::GetPowerIcon(int power)
{
    if (power < 0 || power > 102)
        return -1;
    if (power >= 101)
        return 8;
    if (power == 100)
        return 7;
    return power * 8 / 100;
}

// The first 16 characters and the rest are trimmed separately and joined by one blank, so padding
// between them does not show.
wxString CgrnMeter::GetStampText(const wxString& stamp)
{
    wxString first = stamp.Left(16);
    wxString second = stamp.Mid(16);
    first.Trim(true).Trim(false);
    second.Trim(true).Trim(false);
    return first + " " + second;
}

wxString CgrnMeter::GetWidestCaption()
{
    // Serves only when no boxed channel has a text with any width. It is not measured, so the
    // first such text replaces it even if narrower. GetWidestValue treats its default in the same
    // way.
    wxString widest = "Temperature";
    int width = 0;
    SelectFont(m_captionFont);
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    for (int i = 0; i < fields.GetCount(); ++i) {
        const CdocField* channel = fields.GetAt(i);
        if (!IsBoxedChannel(channel))
            continue;
        for (const wxString* text : {&channel->m_name, &channel->m_unit}) {
            const int w = m_dc.GetTextExtent(*text).x;
            if (w > width) {
                width = w;
                widest = *text;
            }
        }
    }
    return widest;
}

wxString CgrnMeter::GetWidestValue()
{
    wxString widest = "000000";
    int width = 0;
    SelectFont(m_valueFont);
    auto measure = [&](const wxString& text) {
        const int w = m_dc.GetTextExtent(text).x;
        if (w > width) {
            width = w;
            widest = text;
        }
    };
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    for (int i = 0; i < fields.GetCount(); ++i) {
        const CdocField* channel = fields.GetAt(i);
        if (!IsBoxedChannel(channel))
            continue;
        // Measures the longest texts to be expected: those for over and under range where such a
        // limit is set, and both ends of the Def range. Sizing the font by the widest keeps it the
        // same size from one reading to the next.
        if (channel->m_cal.IsMaxSet())
            measure(channel->GetOverText(-1));
        if (channel->m_cal.IsMinSet())
            measure(channel->GetUnderText(-1));
        measure(channel->GetValueText(-1, channel->m_def.m_max));
        measure(channel->GetValueText(-1, channel->m_def.m_min));
    }
    return widest;
}

// Works from the margins inward and needs an attached context with its font support. The order of
// the steps matters: the box width limits the caption font, the caption height sets the gaps and
// header rows, and what remains limits the value font. A layout still marked valid is kept as it
// is.
bool CgrnMeter::ComputeLayout()
{
    if (!m_doc) {
        m_layoutValid = false;
        return false;
    }
    if (m_layoutValid)
        return true;
    wxDC& dc = *m_dc.GetDC();
    const CxutBoxPublicInfo& box = m_doc->m_boxInfo;

    const wxSize ppi = m_dc.GetPPI();
    m_marginX = ppi.x / 8;
    m_marginY = ppi.y / 8;
    m_ix = m_rect.x + m_marginX;
    m_iy = m_rect.y + m_marginY;
    m_iw = m_rect.width - 2 * m_marginX;
    m_ih = m_rect.height - 2 * m_marginY;

    const CdocFieldV& fields = m_doc->m_data.m_fields;
    m_extraBoxes = 0;
    for (int i = 0; i < fields.GetCount(); ++i) {
        if (const CdocField* channel = fields.GetAt(i); channel && IsExtraContent(channel->m_content))
            ++m_extraBoxes;
    }
    // A count from the logger is held to the six records it can describe.
    m_inputBoxes = std::clamp(int(box.m_info.m_maxSensors), 0, MAX_INPUT_BOXES);
    // One input box at least, so the division below has a divisor and the header a width. A width
    // of 700 shared by 6 inputs and 1 extra box gives 100 each.
    if (m_inputBoxes == 0)
        m_inputBoxes = 1;
    m_boxWidth = m_iw / (m_inputBoxes + m_extraBoxes);
    m_sensorCount = 0;
    for (int i = 0; i < m_inputBoxes; ++i)
        m_sensorCount += box.m_sensors[i].m_idCode != 0 ? 1 : 0;

    m_pictureWidth = 32;
    m_pictureHeight = 32;
    if (wxTheApp) {
        // The room for the picture is taken from one fixed logger type, whichever logger is
        // connected. Without a usable picture it stays 32 by 32.
        CxutBoxInfo sizing;
        sizing.m_hardware = BOX_TYPE_LUMIVASTA;
        const wxIcon& picture = wxGetApp().m_res.GetLoggerIcon(sizing);
        if (picture.IsOk()) {
            m_pictureWidth = picture.GetWidth();
            m_pictureHeight = picture.GetHeight();
        }
    }

    InitFonts(true);
    const wxString caption = GetWidestCaption();
    // Fitted before anything is placed, because the gaps, the header rows and the room left for
    // the channels all follow from the height of this font.
    m_dc.FitFont(m_captionFont, m_boxWidth, std::max(m_ih / 15, 1), caption, true);
    SelectFont(m_captionFont);
    m_captionHeight = dc.GetCharHeight();
    m_gap = std::max(m_captionHeight / 2, 1);
    m_quarterGap = std::max(m_captionHeight / 4, 1);

    m_headerRow1 = std::max(m_gap + 2 * m_captionHeight, m_pictureHeight);
    m_headerRow2 = m_pictureHeight + 2 * m_gap;
    m_channelArea = m_ih - m_headerRow1 - m_headerRow2;

    const wxString value = GetWidestValue();
    // The value may take a quarter of what is left of the channel area after four caption lines:
    // 400 with captions 20 high gives (400 - 80) / 4 = 80.
    m_dc.FitFont(m_valueFont, m_boxWidth, std::max((m_channelArea - 4 * m_captionHeight) / 4, 1), value, false);
    SelectFont(m_valueFont);
    m_valueHeight = dc.GetCharHeight();

    m_headerRight = m_ix + m_inputBoxes * m_boxWidth;
    m_channelTop = m_iy + m_headerRow1 + m_headerRow2;
    m_nameX = m_ix + 2 * m_gap + m_pictureWidth;
    m_headerLine1 = m_iy + m_gap;
    m_headerLine2 = m_iy + m_gap + m_captionHeight;
    m_pictureX = m_ix + m_gap;
    m_pictureY = m_iy + m_gap;
    m_powerRight = m_headerRight - m_gap;
    m_powerY = m_iy + m_gap;
    // These positions are those of box 0; box i lies i * m_boxWidth further right. Scale and bar
    // stand on either side of the middle, a gap apart: with m_ix 12, a box width of 100 and a gap
    // of 8, the scale ends at 58 and the bar starts at 66.
    m_scaleRight = m_ix + m_boxWidth / 2 - m_gap / 2;
    m_barLeft = m_scaleRight + m_gap;
    m_barWidth = m_boxWidth < 18 ? 3 : m_boxWidth / 6;
    m_buttonBottom = m_channelTop - m_gap;
    m_scaleTop = m_channelTop + m_captionHeight;
    // Units, value and name are placed upward from the bottom, and the scale ends above them, so
    // it takes whatever height the texts leave.
    m_unitsLine = m_iy + m_ih - m_captionHeight;
    m_valueLine = m_unitsLine - m_gap - m_valueHeight;
    m_nameLine = m_valueLine - 2 * m_gap;
    m_scaleBottom = m_nameLine - m_captionHeight;

    m_dc.FitFont(m_statusFont, m_headerRight - m_ix, m_pictureHeight, _("Test text for new activity font size"),
                 false);
    // This text is drawn a gap in from the left, so that much less width is open to it.
    m_dc.FitFont(m_statusFont, m_headerRight - m_ix - m_gap, m_pictureHeight,
                 _("Please plug in a logger and/or a sensor"), true);

    SelectFont(m_captionFont);
    // The widest axis of all boxed channels serves every box, both for the scale's bounds and for
    // the hit areas. The caption font must be selected, as the labels are measured in it.
    m_labelWidth = 0;
    for (int i = 0; i < fields.GetCount(); ++i) {
        const CdocField* channel = fields.GetAt(i);
        if (!IsBoxedChannel(channel))
            continue;
        CgrnScale scale;
        scale.Set(channel, true, 0, 0);
        m_labelWidth = std::max(m_labelWidth, scale.GetAxisWidth(m_dc, m_scaleBottom - m_scaleTop));
    }
    // Nothing drawn yet on this layout.
    m_captionExtents.clear();
    // One entry for each box, indexed by the numbers that ForEachBox hands out, so its size has to
    // follow the box count.
    m_shown.assign(size_t(m_inputBoxes + m_extraBoxes), Shown());
    m_shownFrameValid = false;
    m_layoutValid = true;
    return true;
}

void CgrnMeter::DrawStatusText(const wxFont& font, const wxString& text, int x, int y)
{
    SelectFont(font);
    m_dc.GetDC()->SetTextForeground(*wxBLACK);
    m_dc.GetDC()->DrawText(text, x, y);
}

// The first state that applies decides what is shown: waiting, no logger, installing, bootstrap,
// busy, and only then the boxes. The first two return before the header is drawn.
void CgrnMeter::DrawContents()
{
    const CxutBoxPublicInfo& box = m_doc->m_boxInfo;
    if (m_doc->m_waitingForFind) {
        DrawStatusText(m_statusFont, _("Please wait..."), m_ix + m_gap, m_headerLine1);
        return;
    }
    if (box.m_info.m_hardware == BOX_TYPE_NONE) {
        SelectFont(m_statusFont);
        const int line = m_dc.GetDC()->GetCharHeight();
        const int bottom = m_iy + m_ih;
        int y = m_headerLine1;
        // Lines wrapped within the page, in the status font or smaller so
        // that they fit the height, from y down.
        const auto drawWrapped = [&](const wxString& text, int height) {
            wxFont font;
            const std::vector<wxString> lines = WrapRefusal(text, font, height);
            const int step = m_dc.GetDC()->GetCharHeight();
            for (const wxString& one : lines) {
                DrawStatusText(font, one, m_ix + m_gap, y);
                y += step;
            }
        };
        // A logger may well be there, on a port another program holds: that
        // first, with what to do, a blank line below.
        if (!m_doc->m_heldText.empty()) {
            // Given half of the height that is left, so that the fixed lines and the refusals
            // below still find room.
            drawWrapped(m_doc->m_heldText, (bottom - y) / 2);
            y += line;
        }
        DrawStatusText(m_statusFont, _("No logger or sensors found"), m_ix + m_gap, y);
        DrawStatusText(m_statusFont, _("Please plug in a logger and/or a sensor"), m_ix + m_gap, y + line);
        // Or on a device this user may not open: which, why, and what to ask
        // for, a blank line below.
        y += 3 * line;
        drawWrapped(m_doc->GetRefusalsAlone(), bottom - y);
        return;
    }
    // The header rows, where the buttons and the no-sensors label stand too.
    const wxRect header(m_rect.x, m_rect.y, m_rect.width, m_channelTop - m_rect.y + 1);
    if (Needs(header))
        DrawHeader();
    if (box.m_install.m_stage != 0) {
        wxString text;
        switch (box.m_install.m_stage) {
        case 1:
            text = _("Reading system, please wait");
            break;
        case 3:
            text = _("Installing system, please wait");
            break;
        default:
            text = _("Loading system, please wait");
            break;
        }
        DrawStatusText(m_statusFont, text, m_ix + m_gap, m_scaleTop);
        DrawProgress();
    } else if (box.m_info.m_bootstrapFlag) {
        DrawStatusText(m_statusFont, _("Logger is in bootstrap mode"), m_ix, m_scaleTop);
    } else if (box.m_info.m_loggerBusy) {
        DrawStatusText(m_captionFont, _("Logger is busy"), m_ix, m_scaleTop);
    } else {
        DrawBoxes();
        // Drawn after the boxes because the label lies over the row of buttons. It shares the
        // header's test, so a header painted again does not wipe it out.
        if (m_sensorCount == 0 && Needs(header))
            DrawNoSensors();
    }
}

// Answers the lines and, through font, the font they were wrapped in, which is still selected on
// return so that the caller can take its line height. The full status size is tried first, smaller
// ones only when the lines are too high.
std::vector<wxString> CgrnMeter::WrapRefusal(const wxString& text, wxFont& font, int height)
{
    font = m_statusFont;
    std::vector<wxString> lines;
    // Wraps in the font at the size, leaving it selected; whether the lines fit.
    auto wrap = [&](int points) {
        font.SetPointSize(points);
        SelectFont(font);
        lines = m_dc.WrapText(text, m_iw - 2 * m_gap);
        return int(lines.size()) * m_dc.GetDC()->GetCharHeight() <= height;
    };
    const int full = m_statusFont.GetPointSize();
    if (wrap(full) || full <= 1)
        return lines;
    // The largest smaller size that fits, or the smallest.
    int lo = 1;
    int hi = full - 1;
    // Binary search for the largest size that fits. mid is rounded up, so lo = mid always gains
    // something and the loop ends: lo 3 and hi 4 give mid 4, and either outcome leaves one size.
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (wrap(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    // The last size tried need not be the one found, so the lines and the font are made once more
    // for the result.
    wrap(lo);
    return lines;
}

void CgrnMeter::DrawProgress()
{
    wxDC& dc = *m_dc.GetDC();
    const float progress = m_doc->m_boxInfo.m_install.m_progress;
    const int height = (3 * m_pictureHeight) / 4;
    // Progress is a fraction of the header's width less a gap on each side: 0.25 of 600 gives 150.
    // A width of 0 or less draws nothing.
    const int width = int(progress * float(m_headerRight - m_ix - 2 * m_gap));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
    if (width > 0)
        dc.DrawRectangle(m_ix + m_gap, m_buttonBottom - height, width, height);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

void CgrnMeter::DrawNoSensors()
{
    wxDC& dc = *m_dc.GetDC();
    const wxString text = _("No sensors connected");
    SelectFont(m_statusFont);
    const wxSize extent = m_dc.GetTextExtent(text);
    // Centred across the input boxes, and in height within a band as high as the picture that ends
    // at the buttons' bottom line. The red patch reaches a quarter gap beyond the text on each
    // side.
    const int tx = m_ix + (m_headerRight - m_ix - extent.x) / 2;
    const int ty = (m_buttonBottom - m_pictureHeight) + (m_pictureHeight - extent.y) / 2;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
    dc.DrawRectangle(tx - m_quarterGap, ty - m_quarterGap, extent.x + 2 * m_quarterGap, extent.y + 2 * m_quarterGap);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(text, tx, ty);
}

void CgrnMeter::DrawHeader()
{
    wxDC& dc = *m_dc.GetDC();
    const CxutBoxPublicInfo& box = m_doc->m_boxInfo;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(213, 255, 255)));
    dc.DrawRectangle(m_ix, m_iy, m_headerRight - m_ix + 1, m_channelTop - m_iy + 1);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);

    SelectFont(m_captionFont);
    dc.SetTextForeground(*wxBLACK);
    wxString name;
    xhwGetBoxName(name, 2, box.m_info);
    dc.DrawText(name, m_nameX, m_headerLine1);
    dc.DrawText(GetStampText(box.m_boxStamp), m_nameX, m_headerLine2);

    // Icons come from the application's resources, so without an application object the header is
    // left with its texts alone.
    if (!wxTheApp)
        return;
    const CgumRes& res = wxGetApp().m_res;
    const wxIcon& picture = res.GetLoggerIcon(box.m_info);
    if (picture.IsOk())
        dc.DrawIcon(picture, m_pictureX, m_pictureY);
    // GetPowerIcon can answer -1, so the result is tested before it is drawn. The icon is placed
    // by its own width to end at m_powerRight.
    const wxIcon* power = res.GetStateIcon(GetPowerIcon(box.m_boxPower));
    if (power && power->IsOk())
        dc.DrawIcon(*power, m_powerRight - power->GetWidth(), m_powerY);
}

// Visits the extra boxes first, numbered after the inputs and without a sensor: with 6 inputs the
// first extra box is number 6. Inputs for which no channel is found are passed over. value says
// whether the box shows a number; drawing and GetChangedReadings both take it from here and so
// agree on it.
void CgrnMeter::ForEachBox(
    const std::function<void(int i, CdocField& channel, const CxhwSensor* sensor, bool value)>& use)
{
    for (int n = 0; n < m_extraBoxes; ++n) {
        CdocField* channel = GetExtraChannel(n, nullptr);
        if (!channel)
            break;
        use(m_inputBoxes + n, *channel, nullptr, true);
    }
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    const CxutBoxPublicInfo& box = m_doc->m_boxInfo;
    for (int i = 0; i < m_inputBoxes; ++i) {
        CdocFieldKey key;
        if (!fields.FindSensor(key, i))
            continue;
        CdocField* channel = fields.Find(key);
        if (!channel)
            continue;
        use(i, *channel, &box.m_sensors[i], !IsBareSensor(*channel) && channel->m_fieldEnable);
    }
}

void CgrnMeter::DrawBoxes()
{
    // Extra boxes first, then the inputs; in each group the values last.
    auto draw = [this](int pass, int i, CdocField& channel, const CxhwSensor* sensor, bool value) {
        // Pass 0 draws all but the numbers and pass 1 the numbers, so a value wider than its box
        // is not painted over by the parts of its neighbour in the same group.
        if (pass == 0) {
            DrawBar(i, channel);
            // sensor is null for an extra box, so only an input can end after its bar.
            if (sensor && IsBareSensor(channel))
                return;
            if (Needs(GetScaleBounds(i)))
                DrawScale(i, channel);
            DrawCaptions(i, channel);
            if (Needs(GetButtonBounds(i, sensor)))
                DrawButton(i, channel, sensor);
        } else if (value) {
            DrawValue(i, channel);
        }
    };
    for (bool extras : {true, false}) {
        for (int pass = 0; pass < 2; ++pass) {
            ForEachBox([&](int i, CdocField& channel, const CxhwSensor* sensor, bool value) {
                if ((i >= m_inputBoxes) == extras)
                    draw(pass, i, channel, sensor, value);
            });
        }
    }
}

// Answers the filled height in pixels, from 0 to the height that GetBarRect gives, which DrawBar
// relies on to tell a full bar. A Def range of 0 to 200, a reading of 50 and a height of 101 give
// 25. A disabled or bare channel shows a fixed twentieth.
int CgrnMeter::GetBarFill(const CdocField& channel) const
{
    float f = 0.05f;
    if (!IsBareSensor(channel) && channel.m_fieldEnable) {
        wxString text;
        const float value = channel.GetCurrentText(text);
        f = (value - channel.m_def.m_min) / (channel.m_def.m_max - channel.m_def.m_min);
    }
    const int hb = m_scaleBottom - m_scaleTop + 1;
    if (f >= 1.0f)
        return hb;
    // An empty Def range gives no number: the bar stays empty.
    if (!(f > 0.0f))
        return 0;
    return int(f * float(hb));
}

// Used both for drawing and for comparing, so a difference found by GetChangedReadings is one that
// would show.
wxString CgrnMeter::GetValueText(const CdocField& channel)
{
    wxString text;
    const float value = channel.GetCurrentText(text);
    return channel.GetDisplayText(-1, value);
}

wxRect CgrnMeter::GetBarRect(int i) const
{
    return wxRect(m_barLeft + i * m_boxWidth, m_scaleTop, m_barWidth, m_scaleBottom - m_scaleTop + 1);
}

wxRect CgrnMeter::GetScaleBounds(int i) const
{
    // The line, the ticks and labels left of it, the labels centred on the
    // end ticks.
    const int right = m_scaleRight + i * m_boxWidth;
    return wxRect(right - m_labelWidth - 2, m_scaleTop - m_captionHeight, m_labelWidth + 4,
                  m_scaleBottom - m_scaleTop + 2 * m_captionHeight + 2);
}

// Measures in the font selected at the time, so the caller selects it first. The rectangle has 2
// pixels to spare on each side, and the text is drawn at x + 2: a text 40 wide in a box 100 wide
// gives a rectangle 44 wide that starts 28 in.
wxRect CgrnMeter::GetCentredText(int i, const wxString& text, int y)
{
    const wxSize extent = m_dc.GetTextExtent(text);
    const int left = m_ix + i * m_boxWidth;
    return wxRect(left + (m_boxWidth - extent.x) / 2 - 2, y, extent.x + 4, extent.y);
}

// Like GetCentredText, but remembers each size by the text alone. So only texts in the caption
// font may come here, and ComputeLayout empties the store when it fits that font again.
wxRect CgrnMeter::GetCaptionRect(int i, const wxString& text, int y)
{
    // The captions stay as they are from one reading to the next.
    auto found = m_captionExtents.find(text);
    if (found == m_captionExtents.end())
        found = m_captionExtents.emplace(text, m_dc.GetTextExtent(text)).first;
    const wxSize extent = found->second;
    const int left = m_ix + i * m_boxWidth;
    return wxRect(left + (m_boxWidth - extent.x) / 2 - 2, y, extent.x + 4, extent.y);
}

void CgrnMeter::DrawBar(int i, CdocField& channel)
{
    const wxRect r = GetBarRect(i);
    if (!Needs(r))
        return;
    wxDC& dc = *m_dc.GetDC();
    const int g = GetBarFill(channel);
    const int x = r.x;
    const int hb = r.height;
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (g >= hb) {
        dc.SetBrush(wxBrush(grnChannelColour(channel)));
        dc.DrawRectangle(x, m_scaleTop, m_barWidth, hb);
    } else if (g <= 0) {
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(x, m_scaleTop, m_barWidth, hb);
    } else {
        // White above and colour below meet without overlapping: with a height of 101 and a fill
        // of 25, the white part is 76 rows high and the colour starts right under it.
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(x, m_scaleTop, m_barWidth, hb - g);
        dc.SetBrush(wxBrush(grnChannelColour(channel)));
        dc.DrawRectangle(x, m_scaleTop + hb - g, m_barWidth, g);
    }
    dc.SetPen(*wxMEDIUM_GREY_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(x, m_scaleTop, m_barWidth, hb);
    Shown& shown = m_shown[size_t(i)];
    // The fill is noted even if the region held only part of the bar; barKnown is then false, and
    // GetChangedReadings lists the bar again.
    shown.barKnown = Covers(r);
    shown.fill = g;
}

void CgrnMeter::DrawScale(int i, CdocField& channel)
{
    if (!channel.m_fieldEnable)
        return;
    wxDC& dc = *m_dc.GetDC();
    SelectFont(m_captionFont);
    CgrnScale scale;
    // Set with the same arguments as in ComputeLayout, so the labels drawn here fit the width
    // measured there.
    scale.Set(&channel, true, 0, 0);
    const wxColour colour = grnChannelColour(channel);
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetTextForeground(colour);
    scale.DrawAxisY(m_dc, m_scaleRight + i * m_boxWidth, m_scaleTop, m_scaleBottom - m_scaleTop);
}

void CgrnMeter::DrawCaptions(int i, CdocField& channel)
{
    wxDC& dc = *m_dc.GetDC();
    SelectFont(m_captionFont);
    // Each caption is tested on its own, so repainting a value's band draws again only the
    // captions it touches.
    auto centred = [&](const wxString& text, int y) {
        const wxRect r = GetCaptionRect(i, text, y);
        if (Needs(r))
            dc.DrawText(text, r.x + 2, y);
    };
    if (channel.m_fieldEnable) {
        dc.SetTextForeground(grnChannelColour(channel));
        centred(channel.m_name, m_nameLine);
        centred(channel.m_unit, m_unitsLine);
    } else {
        dc.SetTextForeground(*wxBLACK);
        centred(_("Disabled"), m_nameLine);
    }
}

// Either size may be 0 by 0. The arrow counts for two thirds of its width, and 6 pixels are added
// for the border: a 32 by 32 icon and a 15 by 15 arrow give 48 by 38. The button is centred on the
// bar's middle and ends 3 pixels below m_buttonBottom, the line on which the icons stand.
wxRect CgrnMeter::GetButtonRect(int i, int sw, int sh, int aw, int ah) const
{
    const int w = sw + (2 * aw) / 3 + 6;
    const int h = 6 + std::max(sh, ah);
    const int x = m_barLeft + i * m_boxWidth + m_barWidth / 2 - w / 2;
    const int y = m_buttonBottom - (h - 6) - 3;
    return wxRect(x, y, w, h);
}

// Has to enclose whatever DrawButton paints, because a button whose bounds miss the update region
// is not drawn.
wxRect CgrnMeter::GetButtonBounds(int i, const CxhwSensor* sensor) const
{
    const wxIcon* arrow = wxTheApp ? &wxGetApp().m_res.m_dropDownIcon : nullptr;
    const wxSize a = IconSize(arrow);
    const wxSize s = IconSize(grnGetSensorIcon(sensor));
    const wxRect b = GetButtonRect(i, s.x, s.y, a.x, a.y);
    // The icons stand on the button's bottom line and may reach past its side.
    return b.Union(wxRect(b.x + 3, m_buttonBottom - std::max(s.y, a.y), s.x + a.x, std::max(s.y, a.y)));
}

void CgrnMeter::DrawButton(int i, CdocField& channel, const CxhwSensor* sensor)
{
    wxDC& dc = *m_dc.GetDC();
    const wxIcon* arrow = wxTheApp ? &wxGetApp().m_res.m_dropDownIcon : nullptr;
    const wxIcon* icon = grnGetSensorIcon(sensor);
    const wxSize a = IconSize(arrow);
    const wxSize s = IconSize(icon);
    const wxRect b = GetButtonRect(i, s.x, s.y, a.x, a.y);
    const bool pressed = !m_pressedKey.IsEmpty() && m_pressedKey.m_key == channel.m_key;
    const unsigned char* greys = BUTTON_GREYS[pressed ? 1 : 0];
    // The inside is filled as two gradients, one for each half: a button 38 high has 18 rows in
    // the upper and 19 in the lower one. The greys come from the second row of the table while the
    // button is pressed.
    const int upper = (b.height - 1) / 2;
    dc.GradientFillLinear(wxRect(b.x + 1, b.y + 1, b.width - 2, upper), Grey(greys[0]), Grey(greys[1]), wxSOUTH);
    dc.GradientFillLinear(wxRect(b.x + 1, b.y + upper, b.width - 2, (b.height - 1) - upper), Grey(greys[2]),
                          Grey(greys[3]), wxSOUTH);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (pressed) {
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawRoundedRectangle(b.x, b.y, b.width, b.height, 3);
        dc.SetPen(*wxLIGHT_GREY_PEN);
        dc.DrawRoundedRectangle(b.x + 1, b.y + 1, b.width - 2, b.height - 2, 2);
    } else {
        dc.SetPen(*wxMEDIUM_GREY_PEN);
        dc.DrawRoundedRectangle(b.x, b.y, b.width, b.height, 3);
    }
    // The dividing line makes sense only between two icons, so it is left out when either is
    // missing.
    if (s.x != 0 && a.x != 0) {
        dc.SetPen(*wxMEDIUM_GREY_PEN);
        const int x = b.x + 3 + s.x + 1;
        dc.DrawLine(x, m_buttonBottom - a.y + 1, x, m_buttonBottom - 1);
    }
    if (icon)
        dc.DrawIcon(*icon, b.x + 3, m_buttonBottom - s.y);
    if (arrow && arrow->IsOk())
        dc.DrawIcon(*arrow, b.x + 3 + s.x, m_buttonBottom - a.y);
}

void CgrnMeter::DrawValue(int i, CdocField& channel)
{
    wxDC& dc = *m_dc.GetDC();
    SelectFont(m_valueFont);
    const wxString text = GetValueText(channel);
    const wxRect r = GetCentredText(i, text, m_valueLine);
    Shown& shown = m_shown[size_t(i)];
    if (!Needs(r)) {
        // Not drawn: what the screen shows there stays as it was.
        if (shown.text != text)
            shown.valueKnown = false;
        return;
    }
    dc.SetTextForeground(grnChannelColour(channel));
    dc.DrawText(text, r.x + 2, m_valueLine);
    // Only a value drawn whole is known to be on the screen; the old text
    // may still stand where the new one did not reach.
    shown.valueKnown = Covers(r.Union(shown.textRect));
    // Until the value is known to be whole, the rectangle grows to hold both the old and the new
    // text, so the next repaint clears both. After that it shrinks to the new text alone.
    shown.textRect = shown.valueKnown ? r : r.Union(shown.textRect);
    shown.text = text;
    if (!shown.valueKnown)
        m_unfinished.push_back(shown.textRect);
}

// Needs no context, only the position in hit and a layout from an earlier call. The key is set
// just for parts of a box; for the power icon, the logger's picture or no hit it stays as the
// caller left it.
void CgrnMeter::HitTest(CgrnMeterHit& hit)
{
    hit.m_area = METER_HIT_NONE;
    if (!m_doc || !m_layoutValid)
        return;
    const CxutBoxPublicInfo& box = m_doc->m_boxInfo;
    if (m_doc->m_waitingForFind || box.m_info.m_hardware == BOX_TYPE_NONE)
        return;
    const int px = hit.m_x;
    const int py = hit.m_y;
    const bool active = ChannelsActive();

    const wxIcon* arrow = wxTheApp ? &wxGetApp().m_res.m_dropDownIcon : nullptr;
    const wxSize a = IconSize(arrow);
    // The header's icons are tested before the test for active channels, so they still answer
    // while the logger is installing, busy or in bootstrap mode.
    if (wxTheApp) {
        const CgumRes& res = wxGetApp().m_res;
        const wxSize power = IconSize(res.GetStateIcon(0));
        if (Contains(wxRect(m_powerRight - power.x, m_powerY, power.x, power.y), px, py)) {
            hit.m_area = METER_HIT_POWER;
            return;
        }
        const wxSize picture = IconSize(&res.GetLoggerIcon(box.m_info));
        if (Contains(wxRect(m_ix, m_iy, picture.x, picture.y), px, py)) {
            hit.m_area = METER_HIT_LOGGER;
            return;
        }
    }
    if (!active)
        return;

    const CdocFieldV& fields = m_doc->m_data.m_fields;
    for (int i = 0; i < m_inputBoxes + m_extraBoxes; ++i) {
        CdocFieldKey key;
        wxRect sensorRect;
        wxRect arrowRect;
        if (i < m_inputBoxes) {
            if (!fields.FindSensor(key, i))
                continue;
            const wxSize s = IconSize(grnGetSensorIcon(&box.m_sensors[i]));
            const wxRect b = GetButtonRect(i, s.x, s.y, a.x, a.y);
            // Without a sensor icon the width is 0, and Contains then rejects every point.
            sensorRect = wxRect(b.x, m_buttonBottom - s.y, s.x == 0 ? 0 : s.x + 3, s.y);
            arrowRect = wxRect(b.x + s.x + 3, m_buttonBottom - a.y, (2 * a.x) / 3 + 3, a.y);
        } else {
            GetExtraChannel(i - m_inputBoxes, &key);
            const wxRect b = GetButtonRect(i, 0, 0, a.x, a.y);
            arrowRect = wxRect(b.x + 3, m_buttonBottom - a.y, (2 * a.x) / 3 + 3, a.y);
        }
        const int shift = i * m_boxWidth;
        const int scaleRight = m_scaleRight + shift;
        const struct
        {
            wxRect rect;
            int area;
        } parts[] = {
            {sensorRect, METER_HIT_SENSOR},
            {arrowRect, METER_HIT_ARROW},
            {wxRect(scaleRight - m_labelWidth, m_scaleTop, m_labelWidth + m_gap, m_scaleBottom - m_scaleTop),
             METER_HIT_SCALE},
            {wxRect(m_barLeft + shift, m_scaleTop, m_barWidth, m_scaleBottom - m_scaleTop), METER_HIT_BAR},
            {wxRect(m_ix + shift, m_nameLine, m_boxWidth, m_iy + m_ih - m_nameLine), METER_HIT_CAPTION},
            {wxRect(scaleRight - m_labelWidth, m_buttonBottom - 1, m_labelWidth + m_barWidth,
                    m_scaleTop - m_buttonBottom + 1),
             METER_HIT_ABOVE},
        };
        // The first match wins, so the order of the list settles overlaps. The area above the
        // scale begins one row above m_buttonBottom, a row that the icons can share, and they come
        // first.
        for (const auto& part : parts) {
            if (Contains(part.rect, px, py)) {
                hit.m_area = part.area;
                hit.m_key = key;
                return;
            }
        }
    }
}
