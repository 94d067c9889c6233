// The meter renderer: its layout, header, status screens, channel boxes and
// hit areas, drawn into an image.
#include "app/gumApp.h"
#include "document/docDoc.h"
#include "gui/views/testImageDC.h"
#include "gui/views/testMeterDoc.h"
#include "devices/identity/xhwBoxTypes.h"
#include "support/guiSupport.h"
#include "views/grnMeter.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <wx/image.h>

namespace {

// Each colour stands for one thing, so counting its pixels tells what was drawn: this one for the
// header band, and red for the meter's own marks, which are the no-sensors label and the
// installation bar.
const wxColour BAND(213, 255, 255);
const wxColour RED(255, 0, 0);
// Blue and the three below are channel colours. They must differ from each other, from red and
// from the band, or a count could pick up something else.
const wxColour BLUE(0, 0, 200);
const wxColour GREEN(0, 150, 0);
const wxColour PURPLE(150, 0, 150);
const wxColour BROWN(140, 90, 20);
// The stock medium grey pen.
const wxColour FRAME_GREY(100, 100, 100);

constexpr int ICON = 32;
// Integer division makes this 21 pixels for an icon of 32.
constexpr int ARROW_WIDTH = (2 * ICON) / 3;

// Each test fills a fresh document, draws a meter into a white image and counts pixels at places
// worked out from the meter's own layout members. Those members hold positions only after Layout
// or Draw has run, so the helpers below that take a meter need it drawn first.
class MeterRenderer : public testing::Test, protected qvtest::CtestPixels
{
protected:
    void SetUp() override
    {
        CgumApp& app = qvtest::CreateApp();
        // The built-in pictures are PNG images.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        // The PNG handler has to be registered before the pictures are loaded. If loading fails,
        // the assertion leaves SetUp, and the test body is not run with a null document.
        ASSERT_TRUE(app.m_res.Load());
        NewDoc();
    }

    // Destroys the document before it, so field references obtained from that one, and any meter
    // still pointing to it, must not be used afterwards. Tests with several cases call this to
    // drop the flags the previous case set.
    void NewDoc()
    {
        m_doc = std::make_unique<CdocDoc>();
        qvtest::SetUpMeterDoc(*m_doc);
    }

    // Inputs count from 0. The tests below use values on a scale of 0 to 100, so 75 fills three
    // quarters of the bar. The reference leads into m_doc, and changes made through it show in the
    // next drawing.
    CdocField& AddSensor(int input, const wxColour& colour, float value, const char* name = "Temperature")
    {
        return qvtest::AddMeterSensor(*m_doc, input, colour, value, name);
    }
    // Extra channels have no input. Their boxes follow the input boxes in the order in which they
    // were added, so with three inputs the first extra is box 3.
    CdocField& AddExtra(bool formula, const wxColour& colour, float value)
    {
        return qvtest::AddMeterExtra(*m_doc, formula, colour, value);
    }

    // Leaves the meter laid out for the given size, which callers rely on when they read its
    // positions afterwards; some call it for that alone and drop the image. The expected result of
    // Draw is false only for a meter without a document.
    wxImage Render(CgrnMeter& meter, const wxSize& size, bool drawn = true)
    {
        wxImage image = qvtest::MakeWhiteImage(size.x, size.y);
        {
            // The inner block ends the context before the image is returned, so no caller reads
            // pixels while the context is still tied to it.
            qvtest::CtestImageDC dc(image, 96);
            EXPECT_EQ(meter.Draw(dc, wxRect(wxPoint(0, 0), size)), drawn);
        }
        return image;
    }

    // Zero means that the area is filled with this colour throughout. The area must lie inside the
    // image, since its full size enters the sum.
    static int CountNot(const wxImage& image, const wxColour& colour, const wxRect& area)
    {
        return area.width * area.height - Count(image, colour, area);
    }

    // The coloured rows inside the frame of box i's bar.
    static int BarRows(const wxImage& image, const CgrnMeter& m, int i, const wxColour& colour)
    {
        // One pixel column through the middle of the bar stays clear of the frame's sides, so the
        // number of pixels found is the height of the fill in rows.
        const int x = m.m_barLeft + i * m.m_boxWidth + m.m_barWidth / 2;
        return Count(image, colour, wxRect(x, m.m_scaleTop, 1, m.m_scaleBottom - m.m_scaleTop + 1));
    }

    // Both end rows belong to the bar, hence the one added. The frame covers these two, so a full
    // bar shows two coloured rows fewer than this.
    static int BarHeight(const CgrnMeter& m) { return m.m_scaleBottom - m.m_scaleTop + 1; }

    // The button's outline of box i with a sensor icon or without.
    static wxRect Button(const CgrnMeter& m, int i, bool withSensor)
    {
        // With three pixels of border on each side the button is 32 + 21 + 6 = 59 wide with a
        // sensor icon and 27 wide without, and 38 high in both cases.
        const int sw = withSensor ? ICON : 0;
        const int w = sw + ARROW_WIDTH + 6;
        const int h = 6 + ICON;
        // The button is centred on the middle of the bar. Its icons end at m_buttonBottom, so the
        // outline starts 32 + 3 pixels above that line and reaches 3 below it.
        return wxRect(m.m_barLeft + i * m.m_boxWidth + m.m_barWidth / 2 - w / 2, m.m_buttonBottom - (h - 6) - 3, w, h);
    }

    // The text rows of box i from the name line down.
    static wxRect Captions(const CgrnMeter& m, int i)
    {
        return wxRect(m.m_ix + i * m.m_boxWidth, m.m_nameLine, m.m_boxWidth, m.m_iy + m.m_ih - m.m_nameLine);
    }

    // Narrower than Captions, so that a test can find the value missing while the name is still
    // there.
    static wxRect ValueRow(const CgrnMeter& m, int i)
    {
        return wxRect(m.m_ix + i * m.m_boxWidth, m.m_valueLine, m.m_boxWidth, m.m_valueHeight);
    }

    // The hit structure carries the point in and the area and channel key out. The key is copied
    // even when nothing was hit, so it means something only together with an area that belongs to
    // a channel.
    int Hit(CgrnMeter& meter, int x, int y, CdocFieldKey* key = nullptr)
    {
        CgrnMeterHit hit;
        hit.m_x = x;
        hit.m_y = y;
        meter.HitTest(hit);
        if (key)
            *key = hit.m_key;
        return hit.m_area;
    }

    // Owned here, while meters get the bare pointer. They are locals of the test bodies and so are
    // gone before the document is.
    std::unique_ptr<CdocDoc> m_doc;
};

// Without SetDoc, Draw must report false, leave the layout invalid and not touch a single pixel.
TEST_F(MeterRenderer, NothingWithoutADocument)
{
    CgrnMeter meter;
    const wxImage image = Render(meter, wxSize(300, 200), false);
    EXPECT_FALSE(meter.m_layoutValid);
    EXPECT_EQ(CountNot(image, *wxWHITE, wxRect(0, 0, 300, 200)), 0);
}

TEST_F(MeterRenderer, BoxesShareTheInnerWidth)
{
    // The input count is held between 1 and 6, and the inner width is divided by inputs plus extra
    // channels: 150 / (3 + 1 + 1) = 30. A bar takes a sixth of its box, rounded down, but at least
    // 3 pixels: 100 gives 16 and 30 gives 5, while 17 would give 2 and gets 3.
    struct Case
    {
        const char* name;
        int maxSensors;
        int manual;
        int formula;
        int innerWidth;
        int inputBoxes;
        int boxWidth;
        int barWidth;
    } cases[] = {
        {"three inputs", 3, 0, 0, 300, 3, 100, 16},
        {"no inputs reported", 0, 0, 0, 17, 1, 17, 3},
        {"width 18", 2, 1, 0, 54, 2, 18, 3},
        {"width 30 with a manual and a formula channel", 3, 1, 1, 150, 3, 30, 5},
        {"more inputs than sensor records", 8, 0, 0, 600, 6, 100, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one document, so the extra channels of the previous case have to go
        // before the new ones are counted.
        m_doc->m_data.RemoveAllFields();
        m_doc->m_boxInfo.m_info.m_maxSensors = c.maxSensors;
        for (int n = 0; n < c.manual; ++n)
            AddExtra(false, GREEN, 50.0f);
        for (int n = 0; n < c.formula; ++n)
            AddExtra(true, PURPLE, 50.0f);
        CgrnMeter meter;
        meter.SetDoc(m_doc.get());
        // A 96-ppi context: margins of 12 pixels.
        Render(meter, wxSize(c.innerWidth + 24, 420));
        ASSERT_TRUE(meter.m_layoutValid);
        EXPECT_EQ(meter.m_ix, 12);
        EXPECT_EQ(meter.m_iw, c.innerWidth);
        EXPECT_EQ(meter.m_inputBoxes, c.inputBoxes);
        EXPECT_EQ(meter.m_extraBoxes, c.manual + c.formula);
        EXPECT_EQ(meter.m_boxWidth, c.boxWidth);
        EXPECT_EQ(meter.m_barWidth, c.barWidth);
        // The header ends with the last input box, and extra boxes stand to the right of it. In
        // the case with width 30 that is 12 + 3 * 30 = 102.
        EXPECT_EQ(meter.m_headerRight, meter.m_ix + c.inputBoxes * c.boxWidth);
        EXPECT_GE(meter.m_gap, 1);
        EXPECT_LT(meter.m_scaleTop, meter.m_scaleBottom);
    }
}

TEST_F(MeterRenderer, FontsFitTheirTexts)
{
    // No channel: "Temperature" and "000000" are fitted.
    CgrnMeter meter;
    meter.SetDoc(m_doc.get());
    // Margins of 12 on both sides and 60 pixels for each of the document's three input boxes,
    // which is narrow enough to put the font fitting to work.
    const wxSize size(24 + 3 * 60, 400);
    wxImage image = qvtest::MakeWhiteImage(size.x, size.y);
    qvtest::CtestImageDC dc(image, 96);
    // Layout is called directly instead of through Render, because the context must live on to
    // measure the texts in the fonts that were chosen.
    meter.Layout(dc, wxRect(wxPoint(0, 0), size));
    ASSERT_TRUE(meter.m_layoutValid);
    dc.SetFont(meter.m_captionFont);
    EXPECT_LE(dc.GetTextExtent("Temperature").x, meter.m_boxWidth);
    EXPECT_EQ(meter.m_captionHeight, dc.GetCharHeight());
    dc.SetFont(meter.m_valueFont);
    EXPECT_LE(dc.GetTextExtent("000000").x, meter.m_boxWidth);
    EXPECT_EQ(meter.m_valueHeight, dc.GetCharHeight());
    EXPECT_TRUE(meter.m_captionFont.GetWeight() == wxFONTWEIGHT_BOLD);

    // A long channel name shrinks the captions to fit it.
    AddSensor(0, BLUE, 20.0f, "Relative humidity outside");
    // The document is handed over again after the channel was added, so that the next layout works
    // from the new name.
    meter.SetDoc(m_doc.get());
    meter.Layout(dc, wxRect(wxPoint(0, 0), size));
    dc.SetFont(meter.m_captionFont);
    EXPECT_LE(dc.GetTextExtent("Relative humidity outside").x, meter.m_boxWidth);
}

TEST_F(MeterRenderer, PowerIconsByLevel)
{
    // Levels up to 100 fall into eight steps of 12.5, rounded down: 12 * 8 / 100 gives 0 and 13 *
    // 8 / 100 gives 1. A level of 100 would give 8 but stays at 7, because 8 is the icon for 101
    // and 102. Whatever lies outside 0 to 102 has no icon and yields -1.
    const struct
    {
        int power;
        int icon;
    } cases[] = {{0, 0}, {12, 0}, {13, 1}, {24, 1}, {25, 2}, {88, 7}, {99, 7}, {100, 7},
                 {101, 8}, {102, 8}, {103, -1}, {-1, -1}, {500, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(CgrnMeter::GetPowerIcon(c.power), c.icon) << "power " << c.power;
}

TEST_F(MeterRenderer, StampHalvesAreTrimmedAndJoined)
{
    // The stamp is cut after 16 characters, each half is trimmed, and one space is put between
    // them. That space is there even if the second half is empty, so "  Lab 3 " ends in a space
    // and an empty stamp becomes a single one.
    const struct
    {
        const char* stamp;
        const char* shown;
    } cases[] = {
        {"ABCDEFGHIJKLMNOP  XYZ  ", "ABCDEFGHIJKLMNOP XYZ"},
        {"  Lab 3 ", "Lab 3 "},
        {"", " "},
        {"Room 12         Bench 4", "Room 12 Bench 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CgrnMeter::GetStampText(c.stamp), wxString(c.shown)) << "'" << c.stamp << "'";
}

TEST_F(MeterRenderer, StatusScreensByPrecedence)
{
    // Most cases also set the condition that must lose, so the table fixes the order of the
    // checks: waiting, no logger, installation, bootstrap, busy, then the boxes. Changing that
    // order in the renderer fails here.
    struct Case
    {
        const char* name;
        std::function<void(CdocDoc&)> set;
        bool header;
        bool boxes;
        bool redLabel;
    } cases[] = {
        {"waiting wins over everything",
         [](CdocDoc& d) {
             d.m_waitingForFind = true;
             d.m_boxInfo.m_info.m_hardware = BOX_TYPE_NONE;
             d.m_boxInfo.m_install.m_stage = 2;
         },
         false, false, false},
        {"no logger wins over the header",
         [](CdocDoc& d) {
             d.m_boxInfo.m_info.m_hardware = BOX_TYPE_NONE;
             d.m_boxInfo.m_info.m_loggerBusy = true;
         },
         false, false, false},
        {"installation wins over bootstrap",
         [](CdocDoc& d) {
             d.m_boxInfo.m_install.m_stage = 3;
             d.m_boxInfo.m_info.m_bootstrapFlag = true;
         },
         true, false, false},
        {"bootstrap wins over busy",
         [](CdocDoc& d) {
             d.m_boxInfo.m_info.m_bootstrapFlag = true;
             d.m_boxInfo.m_info.m_loggerBusy = true;
         },
         true, false, false},
        {"busy", [](CdocDoc& d) { d.m_boxInfo.m_info.m_loggerBusy = true; }, true, false, false},
        {"boxes", [](CdocDoc&) {}, true, true, false},
        {"no sensors",
         [](CdocDoc& d) {
             // Clearing the id code of all six sensor records brings up the red label, while the
             // boxes are still drawn beneath the header.
             for (int i = 0; i < 6; ++i)
                 d.m_boxInfo.m_sensors[i].m_idCode = 0;
         },
         true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setters only switch conditions on, so every case needs a new document. The channels
        // come first, which shows that a status screen hides boxes that would otherwise be there.
        NewDoc();
        AddSensor(0, BLUE, 50.0f);
        AddExtra(false, GREEN, 50.0f);
        c.set(*m_doc);
        CgrnMeter meter;
        meter.SetDoc(m_doc.get());
        const wxSize size(24 + 4 * 120, 480);
        const wxImage image = Render(meter, size);
        const wxRect all(0, 0, size.x, size.y);
        EXPECT_EQ(Count(image, BAND, all) > 0, c.header);
        EXPECT_EQ(Count(image, GREEN, all) > 0, c.boxes) << "the manual channel's box";
        // The installation bar is red too. The installation case therefore sets no progress, or
        // its red pixels would be taken for the label.
        EXPECT_EQ(Count(image, RED, all) > 0, c.redLabel);
        // Every screen says something.
        EXPECT_GT(Count(image, *wxBLACK, all), 0);
    }
}

TEST_F(MeterRenderer, WaitAndNoLoggerTextsStandAtTheTop)
{
    for (bool waiting : {true, false}) {
        NewDoc();
        m_doc->m_waitingForFind = waiting;
        m_doc->m_boxInfo.m_info.m_hardware = BOX_TYPE_NONE;
        CgrnMeter meter;
        meter.SetDoc(m_doc.get());
        const wxImage image = Render(meter, wxSize(600, 400));
        const int statusHeight = meter.m_pictureHeight;
        // Waiting is tested with the logger missing as well and must still give its single line.
        // The screen for a missing logger has two.
        const int lines = waiting ? 1 : 2;
        // Allows two status heights for each line and the whole width to the right edge of the
        // image.
        const wxRect text(meter.m_ix, meter.m_headerLine1, 600 - meter.m_ix, lines * 2 * statusHeight);
        EXPECT_GT(Count(image, *wxBLACK, text), 0);
        // Pixels that are not white in the whole image, less those within the text area. A
        // remainder would be something drawn outside of it.
        EXPECT_EQ(CountNot(image, *wxWHITE, wxRect(0, 0, 600, 400)) - CountNot(image, *wxWHITE, text), 0)
            << "nothing but the text";
    }
}

// A logger this user may not open is told of in full below the two lines of
// the start page: its text wraps at spaces within the page, a path wider
// than the page is broken where it must be, and no line stands on another.
// Where the page is too low for all its lines, they get a smaller font.
TEST_F(MeterRenderer, ARefusalWrapsWithinThePage)
{
    m_doc->m_boxInfo.m_info.m_hardware = BOX_TYPE_NONE;
    // One word without spaces, the only part of the text that may be broken inside a word.
    const wxString path = "/usr/local/share/quorvanti/resources/for/the/classroom/install-device-rule.sh";
    const wxString refused = "Serial port 1 (/tmp/emu/tty1) may not be opened by pupil1: Permission denied.\n"
                             "Ask the administrator for pupil1 to be added to the group dialout, then log in again.\n"
                             "Ask the administrator to install the program's device rule for USB loggers, as root:\n"
                             + path;
    m_doc->m_refusedText = refused;
    wxString spaced = refused;
    spaced.Replace("\n", " ");
    // The words of the text, with line ends treated as spaces. The '\0' switches off the escape
    // character of wxSplit, which would otherwise be the backslash.
    const wxArrayString known = wxSplit(spaced, ' ', '\0');
    const struct
    {
        wxSize size;
        bool smaller;
    } cases[] = {{wxSize(420, 560), false}, {wxSize(880, 480), false}, {wxSize(1260, 560), false},
                 {wxSize(560, 300), true}};
    for (const auto& c : cases) {
        const wxSize size = c.size;
        SCOPED_TRACE(testing::Message() << size.x << " by " << size.y);
        CgrnMeter meter;
        meter.SetDoc(m_doc.get());
        wxImage image = qvtest::MakeWhiteImage(size.x, size.y);
        // Receives each drawn text with its position and extent, in drawing order, so that lines
        // can be checked one by one, which pixels would not allow.
        std::vector<qvtest::CtestTextDC::Text> texts;
        {
            qvtest::CtestTextDC dc(image, texts);
            ASSERT_TRUE(meter.Draw(dc, wxRect(wxPoint(0, 0), size)));
        }
        // The first two entries are read by index below, and at least one line of the refusal has
        // to follow them.
        ASSERT_GT(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, "No logger or sensors found");
        EXPECT_EQ(texts[1].text, "Please plug in a logger and/or a sensor");
        const int right = meter.m_ix + meter.m_iw;
        const int bottom = meter.m_iy + meter.m_ih;
        wxString words;
        for (size_t n = 0; n < texts.size(); ++n) {
            const qvtest::CtestTextDC::Text& t = texts[n];
            SCOPED_TRACE(t.text.utf8_string());
            EXPECT_LE(t.x + t.extent.x, right) << "within the page";
            EXPECT_LE(t.y + t.extent.y, bottom) << "within the page";
            if (n > 0) {
                EXPECT_GE(t.y, texts[n - 1].y + texts[n - 1].extent.y) << "below the line before";
            }
            // The two fixed lines only take part in the position checks. The rest of the loop is
            // for the lines of the refusal.
            if (n < 2)
                continue;
            // The first line keeps the status font and so serves as the measure: on a page that is
            // too low the refusal must be smaller than it, on the others just as high.
            if (c.smaller)
                EXPECT_LT(t.extent.y, texts[0].extent.y);
            else
                EXPECT_EQ(t.extent.y, texts[0].extent.y) << "the status font";
            // The pieces are joined without a separator, since a break may replace a space or, in
            // the path, nothing at all.
            words += t.text;
            // Broken at spaces but in the path.
            if (!path.Contains(t.text)) {
                for (const wxString& word : wxSplit(t.text, ' ', '\0'))
                    EXPECT_NE(known.Index(word), wxNOT_FOUND) << word;
            }
        }
        // Every character of the text, in order.
        wxString all = refused;
        // Wrapping swallows spaces and line ends, so both sides are compared without them. What is
        // left must match exactly, which shows a lost, doubled or misplaced character.
        all.Replace(" ", "");
        all.Replace("\n", "");
        words.Replace(" ", "");
        EXPECT_EQ(words, all);
        EXPECT_EQ(CountNot(image, *wxWHITE, wxRect(right, 0, size.x - right, size.y)), 0) << "right margin";
        EXPECT_EQ(CountNot(image, *wxWHITE, wxRect(0, bottom, size.x, size.y - bottom)), 0) << "bottom margin";
    }
}

TEST_F(MeterRenderer, InstallationProgressBar)
{
    m_doc->m_boxInfo.m_install.m_stage = 2;
    m_doc->m_boxInfo.m_install.m_progress = 0.5f;
    CgrnMeter meter;
    meter.SetDoc(m_doc.get());
    const wxImage image = Render(meter, wxSize(24 + 3 * 150, 400));
    // At full progress the bar spans the header less one gap on each side. Half of that, rounded
    // down, is expected in red: a span of 441 would give 220.
    const int full = meter.m_headerRight - meter.m_ix - 2 * meter.m_gap;
    // The bar stands on m_buttonBottom, so this is its lowest row. The row and the column below
    // are counted across the whole image, and red found anywhere else in them fails the test too.
    const int row = meter.m_buttonBottom - 1;
    EXPECT_EQ(Count(image, RED, wxRect(0, row, image.GetWidth(), 1)), int(0.5f * float(full)));
    EXPECT_EQ(At(image, meter.m_ix + meter.m_gap, row), RED);
    const int height = (3 * meter.m_pictureHeight) / 4;
    EXPECT_EQ(Count(image, RED, wxRect(meter.m_ix + meter.m_gap, 0, 1, image.GetHeight())), height);
}

TEST_F(MeterRenderer, OneBoxPerInputAndPerManualOrFormulaChannel)
{
    // Input 1 has no channel and stays an empty box.
    CdocField& first = AddSensor(0, BLUE, 75.0f);
    CdocField& third = AddSensor(2, BROWN, 150.0f);
    CdocField& manual = AddExtra(false, GREEN, -20.0f);
    CdocField& formula = AddExtra(true, PURPLE, DOC_NO_VALUE);
    CgrnMeter meter;
    meter.SetDoc(m_doc.get());
    const wxImage image = Render(meter, wxSize(24 + 5 * 120, 480));
    // Three inputs and two extra channels. The checks below address boxes up to index 4, so they
    // make no sense with any other number.
    ASSERT_EQ(meter.m_inputBoxes + meter.m_extraBoxes, 5);
    const int hb = BarHeight(meter);

    // Bars in the channels' colours: three quarters (truncated), full, empty,
    // empty for no value. The frame covers the outer rows.
    EXPECT_EQ(BarRows(image, meter, 0, BLUE), int(0.75f * float(hb)) - 1);
    EXPECT_EQ(BarRows(image, meter, 2, BROWN), hb - 2);
    EXPECT_EQ(BarRows(image, meter, 3, GREEN), 0);
    EXPECT_EQ(BarRows(image, meter, 4, PURPLE), 0);
    // Box 1 is left out because an input without a channel gets no frame. An empty bar does get
    // one.
    for (int i : {0, 2, 3, 4})
        EXPECT_EQ(At(image, meter.m_barLeft + i * meter.m_boxWidth, meter.m_scaleTop), FRAME_GREY) << "box " << i;
    EXPECT_EQ(CountNot(image, *wxWHITE,
                       wxRect(meter.m_ix + meter.m_boxWidth, meter.m_channelTop + 1, meter.m_boxWidth,
                              meter.m_iy + meter.m_ih - meter.m_channelTop - 1)),
              0)
        << "the input without a channel";

    // Names, units and values in the channels' colours; no value, no text.
    EXPECT_GT(Count(image, BLUE, ValueRow(meter, 0)), 0);
    EXPECT_GT(Count(image, BROWN, ValueRow(meter, 2)), 0);
    EXPECT_GT(Count(image, GREEN, ValueRow(meter, 3)), 0);
    // The formula channel has no value, so its value row stays empty, while the next check shows
    // that its name is still written.
    EXPECT_EQ(Count(image, PURPLE, ValueRow(meter, 4)), 0);
    EXPECT_GT(Count(image, PURPLE, Captions(meter, 4)), 0);

    // The band covers the input boxes only.
    EXPECT_EQ(At(image, meter.m_headerRight - 1, meter.m_iy + 1), BAND);
    EXPECT_EQ(At(image, meter.m_headerRight + 2, meter.m_iy + 1), *wxWHITE);

    // Buttons: with the sensor icon over an input, the arrow alone over the
    // extra boxes; normal look, white at the top.
    for (int i : {0, 2, 3}) {
        // Boxes 0 to 2 belong to inputs and have the sensor icon in their button, which makes it
        // wider and moves its left edge.
        const wxRect b = Button(meter, i, i < 3);
        // The button's face is shaded, so a small deviation is allowed. The outline below has to
        // match exactly.
        EXPECT_NEAR(image.GetRed(b.x + b.width / 2, b.y + 1), 255, 4) << "box " << i;
        EXPECT_EQ(At(image, b.x + 4, b.y), FRAME_GREY) << "box " << i;
    }
    (void)first;
    (void)third;
    (void)manual;
    (void)formula;
}

TEST_F(MeterRenderer, APressedButtonLooksPressed)
{
    CdocField& channel = AddSensor(0, BLUE, 50.0f);
    AddSensor(1, BROWN, 50.0f);
    CgrnMeter meter;
    meter.SetDoc(m_doc.get());
    // The pressed button is found by the channel's key, so only the button of box 0 may change.
    // Box 1 is the control with the normal look.
    meter.m_pressedKey = CdocFieldKey(channel.m_key, -1, nullptr);
    const wxImage image = Render(meter, wxSize(24 + 3 * 120, 480));
    const wxRect pressed = Button(meter, 0, true);
    const wxRect normal = Button(meter, 1, true);
    EXPECT_EQ(At(image, pressed.x + 4, pressed.y), *wxBLACK);
    EXPECT_NEAR(image.GetRed(pressed.x + pressed.width / 2, pressed.y + 2), 240, 4);
    EXPECT_EQ(At(image, normal.x + 4, normal.y), FRAME_GREY);
    EXPECT_NEAR(image.GetRed(normal.x + normal.width / 2, normal.y + 2), 255, 4);
}

TEST_F(MeterRenderer, DisabledAndBareChannels)
{
    CdocField& disabled = AddSensor(0, BLUE, 80.0f);
    disabled.m_fieldEnable = false;
    CdocField& bare = AddSensor(1, BROWN, 80.0f);
    // A default sensor stands for a channel whose sensor record is missing.
    bare.m_fieldSensor = CxhwSensor();
    CdocField& manual = AddExtra(false, GREEN, 80.0f);
    manual.m_fieldEnable = false;
    CgrnMeter meter;
    meter.SetDoc(m_doc.get());
    const wxImage image = Render(meter, wxSize(24 + 4 * 120, 480));
    // The values of 80 would fill four fifths, so this height shows that the value is ignored.
    // With 201 rows it is 10 filled, less the one under the frame.
    const int fivePercent = int(0.05f * float(BarHeight(meter))) - 1;

    // Disabled input: 5 % bar, no scale, "Disabled" in black, no value.
    EXPECT_EQ(BarRows(image, meter, 0, BLUE), fivePercent);
    // The strip from the left edge of the box to the bar, where the scale's labels would stand.
    EXPECT_EQ(Count(image, BLUE, wxRect(meter.m_ix, meter.m_scaleTop, meter.m_barLeft - meter.m_ix,
                                        meter.m_scaleBottom - meter.m_scaleTop)),
              0);
    EXPECT_GT(Count(image, *wxBLACK, Captions(meter, 0)), 0);
    EXPECT_EQ(Count(image, BLUE, Captions(meter, 0)), 0);

    // A sensor channel without a sensor record: only its 5 % bar.
    EXPECT_EQ(BarRows(image, meter, 1, BROWN), fivePercent);
    EXPECT_EQ(CountNot(image, *wxWHITE, Captions(meter, 1)), 0);
    const wxRect button = Button(meter, 1, true);
    // The header band lies behind the buttons, so its colour showing at this spot proves that
    // nothing was drawn over it.
    EXPECT_EQ(At(image, button.x + button.width / 2, button.y + 1), BAND) << "no button";

    // A disabled manual channel keeps its value.
    EXPECT_EQ(BarRows(image, meter, 3, GREEN), fivePercent);
    EXPECT_GT(Count(image, GREEN, ValueRow(meter, 3)), 0);
}

TEST_F(MeterRenderer, AnUnsetColourDrawsBlack)
{
    CdocField& channel = AddSensor(0, BLUE, 100.0f);
    // A default colour object counts as unset. The value of 100 fills the bar, so all rows but the
    // two of the frame must be black.
    channel.m_colour = CdocColour();
    CgrnMeter meter;
    meter.SetDoc(m_doc.get());
    const wxImage image = Render(meter, wxSize(24 + 3 * 120, 480));
    EXPECT_EQ(BarRows(image, meter, 0, *wxBLACK), BarHeight(meter) - 2);
}

TEST_F(MeterRenderer, AnEmptyDefRangeLeavesTheBarEmpty)
{
    CdocField& channel = AddExtra(false, GREEN, 5.0f);
    // With both ends at 5 the range has no width, and the value's share of it would be 0 / 0. The
    // bar has to stay empty instead.
    channel.m_def.Set(5.0f, 5.0f);
    CgrnMeter meter;
    meter.SetDoc(m_doc.get());
    const wxImage image = Render(meter, wxSize(24 + 4 * 120, 480));
    EXPECT_EQ(BarRows(image, meter, 3, GREEN), 0);
}

TEST_F(MeterRenderer, HitAreasFindTheChannelAndThePart)
{
    CdocField& sensor = AddSensor(0, BLUE, 50.0f);
    CdocField& manual = AddExtra(false, GREEN, 50.0f);
    CgrnMeter meter;
    meter.SetDoc(m_doc.get());
    Render(meter, wxSize(24 + 4 * 150, 480));
    // The point for the strip above the scale is worked out from the label width, so that width
    // has to be there.
    ASSERT_GT(meter.m_labelWidth, 0);
    const CgrnMeter& m = meter;
    const wxRect b0 = Button(m, 0, true);
    const wxRect b3 = Button(m, 3, false);
    const int bw = m.m_boxWidth;
    // A channel of nullptr means that the key is not looked at. The points are taken a few pixels
    // inside each part: the arrow beside a sensor icon starts after 3 pixels of border and 32 of
    // icon, the one of an extra box right after the border.
    struct Case
    {
        const char* name;
        int x;
        int y;
        int area;
        const CdocField* channel;
    } cases[] = {
        {"sensor icon", b0.x + 5, m.m_buttonBottom - 5, METER_HIT_SENSOR, &sensor},
        {"drop-down arrow", b0.x + 3 + ICON + 5, m.m_buttonBottom - 5, METER_HIT_ARROW, &sensor},
        {"scale labels", m.m_scaleRight - 3, m.m_scaleTop + 20, METER_HIT_SCALE, &sensor},
        {"bar", m.m_barLeft + 1, m.m_scaleTop + 20, METER_HIT_BAR, &sensor},
        {"name row", m.m_ix + bw / 2, m.m_nameLine + 1, METER_HIT_CAPTION, &sensor},
        {"value row", m.m_ix + 2, m.m_valueLine + 2, METER_HIT_CAPTION, &sensor},
        {"strip above the scale", m.m_scaleRight - m.m_labelWidth, m.m_scaleTop - 1, METER_HIT_ABOVE, &sensor},
        {"right of the bar", m.m_barLeft + m.m_barWidth + 2, m.m_scaleTop + 20, METER_HIT_NONE, nullptr},
        {"input without a channel", m.m_barLeft + bw + 1, m.m_scaleTop + 20, METER_HIT_NONE, nullptr},
        {"extra box's arrow", b3.x + 5, m.m_buttonBottom - 5, METER_HIT_ARROW, &manual},
        {"extra box's bar", m.m_barLeft + 3 * bw + 1, m.m_scaleTop + 20, METER_HIT_BAR, &manual},
        {"power icon", m.m_powerRight - 5, m.m_powerY + 5, METER_HIT_POWER, nullptr},
        {"logger picture", m.m_ix + 2, m.m_iy + 2, METER_HIT_LOGGER, nullptr},
        {"outside", 1, 1, METER_HIT_NONE, nullptr},
    };
    for (const Case& c : cases) {
        CdocFieldKey key;
        EXPECT_EQ(Hit(meter, c.x, c.y, &key), c.area) << c.name;
        if (c.channel) {
            EXPECT_EQ(key.m_key, c.channel->m_key) << c.name;
        }
    }

    // Busy, in bootstrap mode or installing: only the header answers.
    const std::function<void(CdocDoc&, bool)> states[] = {
        [](CdocDoc& d, bool on) { d.m_boxInfo.m_info.m_loggerBusy = on; },
        [](CdocDoc& d, bool on) { d.m_boxInfo.m_info.m_bootstrapFlag = on; },
        [](CdocDoc& d, bool on) { d.m_boxInfo.m_install.m_stage = on ? 1 : 0; },
    };
    // The meter is not drawn again here: the layout stays valid, and HitTest must read the
    // document's state at the moment of the call.
    for (const auto& state : states) {
        state(*m_doc, true);
        for (const Case& c : cases) {
            const int expected = c.area == METER_HIT_POWER || c.area == METER_HIT_LOGGER ? c.area : METER_HIT_NONE;
            EXPECT_EQ(Hit(meter, c.x, c.y), expected) << c.name;
        }
        // Switched off again so that each state is tested alone and none of them reaches the
        // checks below.
        state(*m_doc, false);
    }

    // Waiting for the logger search or without a logger: nothing at all.
    m_doc->m_waitingForFind = true;
    // The same point over the power icon gave a hit before, so it is the waiting state alone that
    // silences the header.
    EXPECT_EQ(Hit(meter, m.m_powerRight - 5, m.m_powerY + 5), METER_HIT_NONE);
    m_doc->m_waitingForFind = false;
    // Waiting was reset just above, so this checks the missing logger by itself.
    m_doc->m_boxInfo.m_info.m_hardware = BOX_TYPE_NONE;
    EXPECT_EQ(Hit(meter, m.m_ix + 2, m.m_iy + 2), METER_HIT_NONE);
}

TEST_F(MeterRenderer, ABareSensorChannelStillHasItsHitAreas)
{
    CdocField& bare = AddSensor(0, BLUE, 50.0f);
    // Such a channel is drawn as a bar only, without a button or captions. The bar and the place
    // of the arrow must still answer, so that the channel can be reached.
    bare.m_fieldSensor = CxhwSensor();
    AddExtra(false, GREEN, 50.0f);
    CgrnMeter meter;
    meter.SetDoc(m_doc.get());
    Render(meter, wxSize(24 + 4 * 150, 480));
    const wxRect b0 = Button(meter, 0, true);
    CdocFieldKey key;
    EXPECT_EQ(Hit(meter, meter.m_barLeft + 1, meter.m_scaleTop + 20, &key), METER_HIT_BAR);
    EXPECT_EQ(key.m_key, bare.m_key);
    EXPECT_EQ(Hit(meter, b0.x + 3 + ICON + 5, meter.m_buttonBottom - 5), METER_HIT_ARROW);
}

TEST_F(MeterRenderer, ANewSizeLaysOutAgain)
{
    AddSensor(0, BLUE, 50.0f);
    CgrnMeter meter;
    meter.SetDoc(m_doc.get());
    Render(meter, wxSize(400, 300));
    const int width = meter.m_boxWidth;
    // No SetDoc comes in between, so Draw itself has to notice the new size. With three boxes the
    // width goes from 376 / 3 = 125 to 676 / 3 = 225.
    Render(meter, wxSize(700, 300));
    EXPECT_GT(meter.m_boxWidth, width);
    // Taking the document away must also drop the layout, which was computed from it.
    meter.SetDoc(nullptr);
    EXPECT_FALSE(meter.m_layoutValid);
}

} // namespace
