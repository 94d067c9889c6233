/*
 * Checks drawing and text measuring through a CgrnDC set on a real wxDC, by reading back pixels,
 * fonts and sizes. Picture tests hand a drawing function to one helper, which runs it on a white
 * bitmap and returns an image to sample. Other tests hold their own memory DC, because they change
 * its state between calls or measure text with it. SetDC has to come before drawing, and the
 * fixture creates the application before any bitmap or font is made.
 */
#include "app/gumApp.h"
#include "gui/views/testImageDC.h"
#include "support/guiSupport.h"
#include "views/grnDC.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/overlay.h>

namespace {

class DrawingContext : public testing::Test
{
protected:
    void SetUp() override { qvtest::CreateApp(); }

    // Draws on a white bitmap through a CgrnDC and returns the picture.
    static wxImage Draw(int width, int height, const std::function<void(CgrnDC&, wxDC&)>& draw)
    {
        wxBitmap bitmap(width, height, 24);
        {
            // The inner block ends the memory DC before the bitmap is converted, as a bitmap
            // should not be read while it is still selected into a DC.
            wxMemoryDC memory(bitmap);
            memory.SetBackground(*wxWHITE_BRUSH);
            memory.Clear();
            CgrnDC dc;
            dc.SetDC(&memory);
            draw(dc, memory);
            // Detached while the wxDC still exists, so the wrapper does not hold a pointer to a
            // dead one.
            dc.SetDC(nullptr);
        }
        return bitmap.ConvertToImage();
    }

    static wxColour At(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
};

TEST_F(DrawingContext, SetFontSelectsOnlyAChangedFont)
{
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC memory(bitmap);
    wxFont a(wxFontInfo(11).Family(wxFONTFAMILY_SWISS));
    wxFont b(wxFontInfo(23).Family(wxFONTFAMILY_ROMAN));
    CgrnDC dc;
    dc.SetDC(&memory);

    dc.SetFont(&a);
    EXPECT_EQ(memory.GetFont().GetPointSize(), 11);
    // Changes the font behind the wrapper's back. The wrapper still remembers font a, so its next
    // SetFont(&a) is skipped and 23 points remain, which makes the skip visible.
    memory.SetFont(b);
    dc.SetFont(&a);
    EXPECT_EQ(memory.GetFont().GetPointSize(), 23) << "the same font is not selected again";

    dc.SetFont(nullptr);
    EXPECT_EQ(memory.GetFont().GetPointSize(), 23) << "none selects nothing";
    dc.SetFont(&a);
    EXPECT_EQ(memory.GetFont().GetPointSize(), 11) << "after none the font is selected again";

    // A fresh wxDC forgets the font too.
    memory.SetFont(b);
    // It is the same wxDC as before, yet setting it must drop the remembered font; otherwise
    // SetFont(&a) would be skipped and 23 points would stay.
    dc.SetDC(&memory);
    dc.SetFont(&a);
    EXPECT_EQ(memory.GetFont().GetPointSize(), 11);
}

TEST_F(DrawingContext, BevelIsASunkenFrame)
{
    for (bool fill : {true, false}) {
        const wxImage image = Draw(40, 30, [&](CgrnDC& dc, wxDC& memory) {
            memory.SetBrush(*wxBLACK_BRUSH);
            memory.SetPen(*wxBLACK_PEN);
            // Covers x 7 to 28 and y 7 to 18, exactly the inside of the two-pixel frame. It shows
            // whether the bevel filled its inside (white) or left it alone (black).
            memory.DrawRectangle(7, 7, 22, 12);
            // The last two numbers act as the right and bottom edges, not as a width and height:
            // the outer lines are expected at x = 30 and y = 20.
            dc.DrawBevel(5, 5, 30, 20, fill);
        });
        struct Case
        {
            int x;
            int y;
            wxColour colour;
        };
        const Case cases[] = {
            {15, 5, wxColour(128, 128, 128)},  {5, 12, wxColour(128, 128, 128)},  // outer top, left
            {15, 20, wxColour(255, 255, 255)}, {30, 12, wxColour(255, 255, 255)}, // outer bottom, right
            {15, 6, wxColour(64, 64, 64)},     {6, 12, wxColour(64, 64, 64)},     // inner top, left
            {15, 19, wxColour(192, 192, 192)}, {29, 12, wxColour(192, 192, 192)}, // inner bottom, right
            {15, 12, fill ? wxColour(255, 255, 255) : wxColour(0, 0, 0)},        // inside
        };
        for (const Case& c : cases)
            EXPECT_EQ(At(image, c.x, c.y), c.colour) << c.x << "," << c.y << (fill ? " filled" : " open");
    }
}

TEST_F(DrawingContext, LevelBoxFillsTheBottomFraction)
{
    const wxColour blue(0, 0, 255);
    const wxColour white(255, 255, 255);
    const wxColour grey(100, 100, 100);
    struct Case
    {
        const char* name;
        wxRect rect;
        float fraction;
        int colouredRows; // of the inner rectangle
        bool framed;
    };
    // Rows are the fraction of the inner height, cut to a whole number. The narrow box has no
    // frame, so 0.5 * 7 = 3.5 gives 3 rows; a framed box 12 high has 10 inner rows, so 0.5 gives 5
    // and 0.05 gives 0. Fractions above 1 count as full, and negative ones or NaN as empty.
    const Case cases[] = {
        {"narrow, half", wxRect(10, 10, 3, 7), 0.5f, 3, false},
        {"framed, half", wxRect(10, 10, 10, 12), 0.5f, 5, true},
        {"framed, full", wxRect(10, 10, 10, 12), 1.0f, 10, true},
        {"framed, over full", wxRect(10, 10, 10, 12), 7.0f, 10, true},
        {"framed, empty", wxRect(10, 10, 10, 12), 0.0f, 0, true},
        {"framed, no value", wxRect(10, 10, 10, 12), -987654.0f, 0, true},
        {"framed, no number", wxRect(10, 10, 10, 12), std::nanf(""), 0, true},
        {"framed, a sliver", wxRect(10, 10, 10, 12), 0.05f, 0, true},
    };
    for (const Case& c : cases) {
        const wxImage image = Draw(40, 40, [&](CgrnDC& dc, wxDC&) {
            dc.FillLevel(c.rect.x, c.rect.y, c.rect.width, c.rect.height, blue, c.fraction);
        });
        // The frame takes one pixel on each side, so the level is measured inside it; without a
        // frame the whole rectangle counts.
        const wxRect inner = c.framed ? wxRect(c.rect).Deflate(1) : c.rect;
        // GetBottom is the last row inside the rectangle, hence the + 1 for an exclusive end.
        for (int y = inner.y; y < inner.GetBottom() + 1; ++y) {
            const bool coloured = y >= inner.GetBottom() + 1 - c.colouredRows;
            EXPECT_EQ(At(image, inner.x, y), coloured ? blue : white) << c.name << " row " << y;
            EXPECT_EQ(At(image, inner.GetRight(), y), coloured ? blue : white) << c.name << " row " << y;
        }
        const int middle = c.rect.y + c.rect.height / 2;
        if (c.framed) {
            EXPECT_EQ(At(image, c.rect.x, middle), grey) << c.name;
            EXPECT_EQ(At(image, c.rect.x + 4, c.rect.y), grey) << c.name;
        }
        EXPECT_EQ(At(image, c.rect.x - 1, middle), white) << c.name << ": nothing outside";
    }
}

// Changing a level draws the picture that drawing the new level whole does.
TEST_F(DrawingContext, LevelChangeMatchesAWholeLevelBox)
{
    const wxColour blue(0, 0, 255);
    const struct
    {
        float from;
        float to;
    } cases[] = {{0.2f, 0.7f}, {0.7f, 0.2f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {-987654.0f, 0.5f}, {0.5f, std::nanf("")},
                 {0.5f, 0.5f}, {3.0f, 0.9f}};
    // Width 10 gets a frame and width 3 does not, so both ways of measuring the level are covered.
    for (const wxRect rect : {wxRect(5, 5, 10, 30), wxRect(5, 5, 3, 30)}) {
        for (const auto& c : cases) {
            const wxImage changed = Draw(40, 40, [&](CgrnDC& dc, wxDC&) {
                dc.FillLevel(rect.x, rect.y, rect.width, rect.height, blue, c.from);
                // Must be given the level that is on the picture now as its starting value. The
                // cases rise, fall, stay equal and start or end at values that are out of range or
                // no number, which have to be limited just as FillLevel limits them.
                dc.ChangeLevel(rect.x, rect.y, rect.width, rect.height, blue, c.from, c.to);
            });
            const wxImage whole = Draw(40, 40, [&](CgrnDC& dc, wxDC&) {
                dc.FillLevel(rect.x, rect.y, rect.width, rect.height, blue, c.to);
            });
            // Compares the whole image, so a stray pixel outside the box or a damaged frame counts
            // as well.
            int differing = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    differing += At(changed, x, y) != At(whole, x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0) << c.from << " to " << c.to << ", width " << rect.width;
        }
    }
}

TEST_F(DrawingContext, SizesFollowTheResolution)
{
    struct Case
    {
        int ppi;
        int tick;    // 6/90 inch
        int offset;  // -7/90 inch
        int pen3;    // a 3-pixel pen of a 96-ppi screen
    };
    // Lengths are n * ppi / 90, cut towards zero: at 72 ppi, 6 gives 4.8 and so 4, and -7 gives
    // -5.6 and so -5. Pens scale by ppi / 96 but do not get thinner than asked: at 180 ppi, 3
    // gives 5.6 and so 5, while at 72 ppi it stays 3.
    const Case cases[] = {{96, 6, -7, 3},     {90, 6, -7, 3},      {72, 4, -5, 3},
                          {180, 12, -14, 5}, {192, 12, -14, 6}, {600, 40, -46, 18}};
    for (const Case& c : cases) {
        wxImage image = qvtest::MakeWhiteImage(60, 60);
        {
            qvtest::CtestImageDC target(image, c.ppi);
            CgrnDC dc;
            dc.SetDC(&target);
            EXPECT_EQ(dc.GetPPI(), wxSize(c.ppi, c.ppi));
            EXPECT_EQ(dc.GetPixelsX(6), c.tick) << c.ppi;
            EXPECT_EQ(dc.GetPixelsY(6), c.tick) << c.ppi;
            EXPECT_EQ(dc.GetPixelsX(-7), c.offset) << c.ppi;
            EXPECT_EQ(dc.GetPenWidth(3), c.pen3) << c.ppi;
            EXPECT_EQ(dc.GetPenWidth(1), std::max(1, c.ppi / 96)) << c.ppi;
            target.SetPen(wxPen(*wxBLACK, std::min(dc.GetPenWidth(3), 20)));
            target.DrawLine(5, 30, 55, 30);
        }
        int rows = 0;
        // Counts dark rows in one column at the middle of the line, away from its ends, where a
        // cap could change the thickness.
        for (int y = 0; y < 60; ++y)
            rows += image.GetRed(30, y) < 128 ? 1 : 0;
        EXPECT_EQ(rows, std::min(c.pen3, 20)) << "a line's thickness at " << c.ppi << " ppi";
    }
}

TEST_F(DrawingContext, FitFontFindsTheLargestSizeThatFits)
{
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC memory(bitmap);
    CgrnDC dc;
    dc.SetDC(&memory);
    // Measures on its own with a copy of the font, so the expected result does not depend on
    // FitFont or on which fonts the machine has.
    auto fits = [&](const wxFont& font, int size, const wxString& text, int width, int height) {
        wxFont probe(font);
        probe.SetPointSize(size);
        memory.SetFont(probe);
        const wxSize extent = memory.GetTextExtent(text);
        return extent.x <= width && extent.y <= height;
    };
    struct Case
    {
        const char* text;
        int start;
        int width;
        int height;
    };
    const Case cases[] = {
        {"888", 8, 200, 60},      // grows
        {"-8888.8", 72, 60, 20},  // shrinks
        {"888", 12, 1000, 40},    // height bound
        {"888", 30, 1, 1},        // nothing fits: 1 point
    };
    for (const Case& c : cases) {
        wxFont font(wxFontInfo(c.start).Family(wxFONTFAMILY_SWISS));
        dc.FitFont(font, c.width, c.height, c.text, false);
        const int s = font.GetPointSize();
        // One point is the smallest size and is returned even if the text does not fit, so the fit
        // is checked only above it.
        if (s > 1) {
            EXPECT_TRUE(fits(font, s, c.text, c.width, c.height)) << c.text << " at " << s;
        }
        // One size larger must fail, which proves the found size is the largest and not merely one
        // that fits.
        EXPECT_FALSE(fits(font, s + 1, c.text, c.width, c.height)) << c.text << " at " << s + 1;
    }

    // A text that fits keeps its size when asked to, though larger would fit.
    wxFont kept(wxFontInfo(8).Family(wxFONTFAMILY_SWISS));
    dc.FitFont(kept, 400, 200, "88", true);
    EXPECT_EQ(kept.GetPointSize(), 8);
    wxFont grown(kept);
    dc.FitFont(grown, 400, 200, "88", false);
    EXPECT_GT(grown.GetPointSize(), 8);

    // Without any text there is nothing to measure, so the font must keep its size.
    wxFont empty(wxFontInfo(9));
    dc.FitFont(empty, 100, 100, wxString(), false);
    EXPECT_EQ(empty.GetPointSize(), 9);
}

TEST_F(DrawingContext, WrapTextBreaksAtSpacesAndWhereAWordMust)
{
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC memory(bitmap);
    memory.SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS)));
    CgrnDC dc;
    EXPECT_TRUE(dc.WrapText("one two", 100).empty()) << "no context";
    dc.SetDC(&memory);
    // Widths are measured with the font selected into the DC, so the cases hold whatever font the
    // system picks.
    const int pair = memory.GetTextExtent("aaaa bbbb").x;
    const int four = memory.GetTextExtent("mmmm").x;
    struct Case
    {
        const char* text;
        int width;
        std::vector<wxString> lines;
    };
    // The first width fits the pair exactly; one pixel less moves the second word down. The space
    // at a break is dropped, and an empty line between two newlines is kept. A word wider than the
    // line is cut where it must be, and at width 0 each line still takes one character, so
    // wrapping always advances. An empty text gives no lines.
    const Case cases[] = {
        {"aaaa bbbb cc", pair, {"aaaa bbbb", "cc"}},
        {"aaaa bbbb cc", pair - 1, {"aaaa", "bbbb cc"}},
        {"one\n\ntwo three", 1000, {"one", "", "two three"}},
        {"x mmmmmmmmmm", four, {"x", "mmmm", "mmmm", "mm"}},
        {"ab", 0, {"a", "b"}},
        {"", 100, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dc.WrapText(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

TEST_F(DrawingContext, CursorsOnTheOverlayReplaceEachOtherAndGoOnReset)
{
    wxBitmap bitmap(60, 60, 24);
    wxOverlay overlay;
    wxMemoryDC memory(bitmap);
    memory.SetBackground(*wxWHITE_BRUSH);
    memory.Clear();
    memory.SetPen(*wxBLACK_PEN);
    memory.DrawLine(0, 40, 60, 40);
    CgrnDC dc;
    EXPECT_FALSE(dc.BeginXor(overlay)) << "no wxDC to draw on";
    dc.SetDC(&memory);

    auto cursor = [&](int x, const wxColour& colour) {
        // A failed ASSERT leaves just this lambda, not the test; the checks on the picture
        // afterwards would still run.
        ASSERT_TRUE(dc.BeginXor(overlay));
        memory.SetPen(wxPen(colour, 1));
        memory.DrawLine(x, 0, x, 60);
        dc.EndXor();
    };
    auto picture = [&] {
        // The bitmap is taken out of the DC for the conversion and put back, so that drawing can
        // go on with the same DC.
        memory.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        memory.SelectObject(bitmap);
        return image;
    };

    cursor(10, *wxRED);
    wxImage image = picture();
    EXPECT_EQ(At(image, 10, 20), *wxRED);

    cursor(30, *wxBLUE);
    image = picture();
    EXPECT_EQ(At(image, 10, 20), *wxWHITE) << "the earlier cursor is gone";
    EXPECT_EQ(At(image, 30, 20), *wxBLUE);
    EXPECT_EQ(At(image, 20, 40), *wxBLACK);

    dc.ResetXor(overlay);
    image = picture();
    EXPECT_EQ(At(image, 30, 20), *wxWHITE);
    EXPECT_EQ(At(image, 10, 40), *wxBLACK) << "what lay under the cursors is back";

    // After a reset the overlay saves the picture anew: a line drawn since
    // stays when the next cursor goes.
    memory.SetPen(*wxGREEN_PEN);
    memory.DrawLine(0, 50, 60, 50);
    cursor(20, *wxRED);
    dc.ResetXor(overlay);
    image = picture();
    EXPECT_EQ(At(image, 20, 20), *wxWHITE);
    EXPECT_EQ(At(image, 5, 50), *wxGREEN);
    dc.SetDC(nullptr);
}

TEST_F(DrawingContext, DefaultFontIsTheApplicationsGuiFont)
{
    wxFont& gui = wxGetApp().GetGuiFont();
    // Differs from the GUI font in size, weight and family, so the equality below cannot hold by
    // chance.
    wxFont font(wxFontInfo(31).Bold().Family(wxFONTFAMILY_ROMAN));
    grnUseDefaultFont(font);
    EXPECT_EQ(font, gui);
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);

    // Passes the application's own font by reference, so source and target are one object;
    // assigning it to itself must leave it valid.
    grnUseDefaultFont(gui);
    EXPECT_EQ(&gui, &wxGetApp().GetGuiFont());
    EXPECT_TRUE(gui.IsOk());
}

} // namespace
