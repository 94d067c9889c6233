/*
 * Draws CgrnGraph onto in-memory images and checks the result pixel by pixel, by exact colour,
 * against positions worked out here. The fixture gives each test a fresh document. A test adds
 * channels, names the axes, writes samples and the record count, hands the document to a graph
 * with SetDoc and then draws or lays it out. The plot edges that a layout leaves in the graph are
 * what the helpers need to turn a sample into a pixel, so they are read after drawing. Incremental
 * calls depend on the layout that an earlier full drawing made for the same rectangle. Some tests
 * also save pictures for a person to look at.
 */
#include "document/docDoc.h"
#include "gui/views/testImageDC.h"
#include "support/guiSupport.h"
#include "views/grnGraph.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/overlay.h>

namespace {

// Traces are found by counting pixels of exactly these colours, so they must differ from each
// other, from the white background and from the black used for marks, cursors and text.
const wxColour RED(200, 0, 0);
const wxColour BLUE(0, 0, 200);
const wxColour GREEN(0, 150, 0);

// Googletest builds a new fixture object for each test, so no document state carries over from one
// test to the next. Within a test the loops do share m_doc unless they replace it.
class GraphRenderer : public testing::Test, protected qvtest::CtestPixels
{
protected:
    void SetUp() override
    {
        qvtest::CreateApp();
        m_doc = std::make_unique<CdocDoc>();
        // Gauges, title, grid, points and bars start switched off, so that the thin trace stands
        // alone and can be counted. A test that makes its own document loses these settings and
        // must set what it needs.
        m_doc->m_viewGauge = false;
        m_doc->m_viewTitle = false;
        m_doc->m_graph.m_heavy = false;
        m_doc->m_graph.m_grid = false;
        m_doc->m_graph.m_lines = true;
        m_doc->m_graph.m_points = false;
        m_doc->m_graph.m_bars = false;
    }

    // Shorthand for the document's channel list. It follows m_doc, so after a test replaces the
    // document it reaches the new one's channels.
    CdocFieldV& Fields() { return m_doc->m_data.m_fields; }

    // A reading-number x channel over 0 to xMax.
    CdocField& AddReading(float xMax)
    {
        // Add gives the index that GetAt needs. The tests keep the returned reference while they
        // add more channels, so a channel has to stay at its address as the list grows;
        // RemoveAllFields or a new document ends its use.
        CdocField& field = *Fields().GetAt(Fields().Add(1));
        field.InitReading(xMax, xMax, xMax);
        // Set takes the maximum first and the minimum second: Set(10, 1) elsewhere in these tests
        // means a range of 1 to 10.
        field.m_now.Set(xMax, 0.0f);
        return field;
    }
    // A manual channel over 0 to 100 in the colour.
    CdocField& AddChannel(const wxColour& colour, const char* name = "Level")
    {
        // The order of the calls matters: it decides the order of the gauges, the stacking and
        // offsets of bars, and the rows of the best-fit labels.
        CdocField& field = *Fields().GetAt(Fields().Add(1));
        field.InitManual();
        field.m_name = name;
        field.m_unit = "cm";
        field.m_now.Set(100.0f, 0.0f);
        // The document has its own colour type, so the three components are carried over one by
        // one. The trace then comes out in the very colour that the test counts.
        field.m_colour = CdocColour(colour.Red(), colour.Green(), colour.Blue());
        return field;
    }
    // Records i = 0 .. ys.size() - 1 with x = i.
    void Fill(CdocField& x, CdocField& y, const std::vector<float>& ys)
    {
        // Sample i lies at x value i, which lets the tests name a position by its record number.
        // DOC_NO_VALUE is stored as it stands and makes a missing reading. Other channels are left
        // alone and need filling by hand.
        for (size_t i = 0; i < ys.size(); ++i) {
            x.m_samples[i] = float(i);
            y.m_samples[i] = ys[i];
        }
        // The record count replaces the old one and is what tells the graph how many samples to
        // draw, so samples written beyond it do not count as records.
        m_doc->m_data.m_records = int(ys.size());
    }

    // Draws the whole graph on a white image through the test context
    // (lines not smoothed, so that pixels can be counted).
    wxImage Render(CgrnGraph& graph, const wxRect& rect, int ppi = 96)
    {
        // The image reaches to the rectangle's far corner, counted from 0, so a rectangle that
        // does not start at the origin still fits.
        wxImage image = qvtest::MakeWhiteImage(rect.x + rect.width, rect.y + rect.height);
        {
            // The inner scope ends the context before the image is returned, so nothing is still
            // drawing on it when the pixels are read.
            qvtest::CtestImageDC dc(image, ppi);
            dc.SetFont(*wxNORMAL_FONT);
            EXPECT_TRUE(graph.Draw(dc, rect, false));
        }
        return image;
    }

    // Built from two corner points, which wxRect both counts as inside: a plot from 60 to 560 is
    // 501 pixels wide. Meaningful only once the plot edges are set.
    static wxRect Plot(const CgrnGraph& graph)
    {
        return wxRect(wxPoint(graph.m_plotLeft, graph.m_plotTop), wxPoint(graph.m_plotRight, graph.m_plotBottom));
    }

    // The band above the plot, over its width.
    static wxRect Above(const CgrnGraph& graph)
    {
        // Covers rows 0 to m_plotTop - 1. The top edge row belongs to the plot, so a trace running
        // along it is not counted here.
        return wxRect(graph.m_plotLeft, 0, graph.m_plotRight - graph.m_plotLeft + 1, graph.m_plotTop);
    }

    // Compares the red, green and blue bytes only, three to a pixel; an alpha channel would not be
    // noticed.
    static bool SameImages(const wxImage& a, const wxImage& b)
    {
        // The sizes are compared first because std::equal takes its length from the first image
        // alone and would read past the end of a smaller second one.
        return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
               std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    }

    // Graphs receive this as a plain pointer, so the document has to outlive them. The tests keep
    // their graphs in a narrower scope and replace the document only when no graph still uses it.
    std::unique_ptr<CdocDoc> m_doc;
};

// Reads the colour the channel holds at the time of the call, so it has to come after any change
// of colour scheme. A colour that is not set counts as black.
wxColour grnChannelColourOf(const CdocField& field)
{
    const CdocColour& colour = field.m_colour;
    return colour.IsOk() ? wxColour(colour.Red(), colour.Green(), colour.Blue()) : *wxBLACK;
}

// The pixel the mapping puts a sample on.
wxPoint SamplePixel(const CgrnGraph& graph, const CdocField& channel, float x, float y)
{
    // The x scale's own range is used, not the x channel's, because bars widen the scale beyond
    // the channel's range.
    const CxhwMinMax& scale = graph.m_scaleX.m_range;
    // Adding 0.5 before the cast rounds positive positions to the nearest pixel. With a plot from
    // 60 to 560 and a scale of 0 to 10, x = 2.5 gives 125 + 60 + 0.5 = 185.5, hence column 185.
    const int px = int((x - scale.m_min) * float(graph.m_plotRight - graph.m_plotLeft) / (scale.m_max - scale.m_min) +
                       float(graph.m_plotLeft) + 0.5f);
    const CxhwMinMax& now = channel.m_now;
    // Top minus bottom is negative because rows grow downwards while values grow upwards. The
    // result is not limited to the plot: 1.0e7 on a range of 0 to 100 and a height of 300 gives
    // about -30 million, which still fits an int.
    const float along = (y - now.m_min) * float(graph.m_plotTop - graph.m_plotBottom) / (now.m_max - now.m_min);
    // The product is formed in float and the sum in double. The tests compare single pixels, so
    // the rounding here has to agree with the drawing. For a plot from 40 to 340 and y = 50 of
    // 100, -150 + 340 + 0.5 gives row 190.
    const int py = int(double(along) + double(graph.m_plotBottom) + 0.5);
    return wxPoint(px, py);
}

// The whole graph drawn on white, saved under the screenshots when named.
wxBitmap DrawOnWhite(CgrnGraph& graph, const wxRect& rect, const std::string& picture = std::string())
{
    // The bitmap has only the rectangle's width and height, so the rectangle is expected to start
    // at the origin; otherwise its far part would be cut off.
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
        // The inner scope deselects the bitmap when the memory context is destroyed, which has to
        // happen before the bitmap is saved or handed to the caller.
        wxMemoryDC memory(bitmap);
        // A new bitmap's contents are undefined, so it is cleared to white before the graph is
        // drawn.
        memory.SetBackground(*wxWHITE_BRUSH);
        memory.Clear();
        EXPECT_TRUE(graph.Draw(memory, rect, false)) << picture;
    }
    if (!picture.empty()) {
        // Does nothing when the folder is already there, so each named picture can ask for it.
        std::filesystem::create_directories(QV_SCREENSHOT_DIR);
        const std::string path = std::string(QV_SCREENSHOT_DIR) + "/" + picture + ".png";
        EXPECT_TRUE(bitmap.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
    }
    return bitmap;
}

// A graph that was never given a document refuses both a full and an incremental drawing, and the
// refused full drawing leaves no valid layout behind.
TEST_F(GraphRenderer, NothingWithoutADocument)
{
    CgrnGraph graph;
    wxImage image = qvtest::MakeWhiteImage(200, 100);
    On(image, [&](wxDC& dc) {
        EXPECT_FALSE(graph.Draw(dc, wxRect(0, 0, 200, 100), false));
        EXPECT_FALSE(graph.m_layoutValid);
        EXPECT_FALSE(graph.DrawSamples(dc, wxRect(0, 0, 200, 100), 0, 0));
    });
    // The count must equal the full 20000 pixels, so a single stray pixel fails the test.
    EXPECT_EQ(Count(image, *wxWHITE, wxRect(0, 0, 200, 100)), 200 * 100) << "nothing drawn";
}

// Sets the drawn trace against SamplePixel for eleven samples. The values include 0 and 100, the
// two ends of the range, so samples lying exactly on the plot's edges must not be clipped away.
TEST_F(GraphRenderer, SamplesLandOnTheMappedPixels)
{
    CdocField& x = AddReading(10.0f);
    CdocField& y = AddChannel(RED);
    // The arguments are the x channel, the left channel and the right channel; null means that
    // there is no right channel.
    m_doc->m_graph.SetAxes(&x, &y, nullptr);
    Fill(x, y, {0.0f, 12.5f, 37.0f, 81.0f, 100.0f, 64.0f, 3.0f, 55.5f, 20.0f, 99.0f, 50.0f});
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    const wxImage image = Render(graph, wxRect(0, 0, 500, 320));
    ASSERT_TRUE(graph.m_layoutValid);
    for (int i = 0; i <= 10; ++i) {
        const wxPoint p = SamplePixel(graph, y, float(i), y.m_samples[i]);
        EXPECT_EQ(At(image, p.x, p.y), RED) << "sample " << i << " at " << p.x << "," << p.y;
    }
    // The sample of 100 lies on the plot's top row, which Above leaves out, so even with that
    // sample the count has to be 0.
    EXPECT_EQ(Count(image, RED, Above(graph)), 0) << "nothing above the plot";
}

// When a record has no value, the trace joins the readings on either side of it with a straight
// segment instead of breaking off.
TEST_F(GraphRenderer, AGapIsBridgedByOneSegment)
{
    CdocField& x = AddReading(4.0f);
    CdocField& y = AddChannel(RED);
    m_doc->m_graph.SetAxes(&x, &y, nullptr);
    // The neighbours of the missing record are both 50, so the bridge is level and can be checked
    // along a single row from x = 1 to x = 3.
    Fill(x, y, {10.0f, 50.0f, DOC_NO_VALUE, 50.0f, 10.0f});
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    const wxImage image = Render(graph, wxRect(0, 0, 400, 300));
    const wxPoint a = SamplePixel(graph, y, 1.0f, 50.0f);
    const wxPoint b = SamplePixel(graph, y, 3.0f, 50.0f);
    // The loop below walks along one row, which covers the bridge only if both ends share it.
    ASSERT_EQ(a.y, b.y);
    for (int px = a.x; px <= b.x; ++px)
        EXPECT_EQ(At(image, px, a.y), RED) << "x " << px;
    // The missing record draws nothing of its own: its column holds the
    // bridge only.
    const int middle = SamplePixel(graph, y, 2.0f, 0.0f).x;
    EXPECT_EQ(Count(image, RED, wxRect(middle, graph.m_plotTop, 1, graph.m_plotBottom - graph.m_plotTop + 1)), 1);
}

// The middle sample lies far outside the range, so both segments that meet there have to be cut at
// the top edge and not merely left to run up the image.
TEST_F(GraphRenderer, ASegmentFarAboveEndsOnTheTopEdge)
{
    CdocField& x = AddReading(2.0f);
    CdocField& y = AddChannel(RED);
    m_doc->m_graph.SetAxes(&x, &y, nullptr);
    Fill(x, y, {50.0f, 1.0e7f, 50.0f});
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    const wxImage image = Render(graph, wxRect(0, 0, 400, 300));
    const wxPoint a = SamplePixel(graph, y, 0.0f, 50.0f);
    const wxPoint far = SamplePixel(graph, y, 1.0f, 1.0e7f);
    // Finds where the cut segment meets the top row. The part of the way covered is 50 / (1.0e7 -
    // 50), about 0.000005, so over some 200 columns the offset stays far below one pixel and
    // truncates to 0: the trace rises in the first sample's own column.
    const int xTop = a.x + int(double(far.x - a.x) * double(graph.m_plotTop - a.y) / double(far.y - a.y));
    EXPECT_EQ(At(image, xTop, graph.m_plotTop), RED);
    EXPECT_EQ(Count(image, RED, Above(graph)), 0) << "nothing above the plot";
}

// Clipping needs nothing but the four plot edges, so they are set by hand and neither a document
// nor a layout is used.
TEST_F(GraphRenderer, ClipSegmentCases)
{
    CgrnGraph graph;
    graph.m_plotLeft = 10;
    graph.m_plotRight = 110;
    graph.m_plotTop = 20;
    graph.m_plotBottom = 120;
    // Edges belong to the plot: row 19 is outside and row 20 inside. Two traced cases: from (0,
    // 50) to (20, 70) the left edge 10 is met halfway, at y = 60; from (30, 100) to (50, 140) the
    // bottom 120 is met halfway, at x = 40. A kept segment retains its direction, which matters
    // when segments are joined up.
    struct Case
    {
        const char* name;
        int in[4];
        bool kept;
        int out[4];
    } cases[] = {
        {"inside", {20, 30, 100, 110}, true, {20, 30, 100, 110}},
        {"on the edges", {10, 20, 110, 120}, true, {10, 20, 110, 120}},
        {"both left", {0, 30, 5, 100}, false, {}},
        {"both right", {120, 30, 200, 100}, false, {}},
        {"both above", {20, 0, 100, 19}, false, {}},
        {"both below", {20, 121, 100, 500}, false, {}},
        {"into the left edge", {0, 50, 20, 70}, true, {10, 60, 20, 70}},
        {"across both sides", {0, 50, 200, 50}, true, {10, 50, 110, 50}},
        {"far above", {60, 70, 70, -100000}, true, {60, 70, 60, 20}},
        {"from above, order kept", {70, -100000, 60, 70}, true, {60, 20, 60, 70}},
        {"out of the bottom", {30, 100, 50, 140}, true, {30, 100, 40, 120}},
        {"right to left through the right edge", {130, 40, 90, 80}, true, {110, 60, 90, 80}},
    };
    for (const Case& c : cases) {
        // ClipSegment changes its arguments in place, so it works on a copy of the case.
        int v[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        EXPECT_EQ(graph.ClipSegment(v[0], v[1], v[2], v[3]), c.kept) << c.name;
        // The end points of a rejected segment are not checked, so nothing should rely on what
        // they hold afterwards.
        if (c.kept) {
            EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>(c.out, c.out + 4)) << c.name;
        }
    }
}

// One record gives no segment to draw, so it has to appear as a dot: one pixel when thin, nine
// when heavy. A value outside either range shows nothing, not a dot moved to the edge.
TEST_F(GraphRenderer, ASingleSampleShowsOnlyWithinBothRanges)
{
    struct Case
    {
        const char* name;
        bool heavy;
        float x;
        float y;
        int pixels;
    } cases[] = {
        {"thin", false, 2.0f, 40.0f, 1},
        {"heavy", true, 2.0f, 40.0f, 9},
        {"above the channel's range", false, 2.0f, 140.0f, 0},
        {"beyond the x range", false, 12.0f, 40.0f, 0},
    };
    for (const Case& c : cases) {
        // The cases share one document, so the channels of the previous case are removed first.
        // This leaves that case's references unusable, and new ones are taken below.
        m_doc->m_data.RemoveAllFields();
        CdocField& x = AddReading(10.0f);
        CdocField& y = AddChannel(RED);
        m_doc->m_graph.SetAxes(&x, &y, nullptr);
        m_doc->m_graph.m_heavy = c.heavy;
        x.m_samples[0] = c.x;
        y.m_samples[0] = c.y;
        m_doc->m_data.m_records = 1;
        CgrnGraph graph;
        graph.SetDoc(m_doc.get());
        const wxImage image = Render(graph, wxRect(0, 0, 400, 300));
        // Counting over the whole plot also catches a dot in the wrong place; the pixel check that
        // follows fixes where it must be.
        EXPECT_EQ(Count(image, RED, Plot(graph)), c.pixels) << c.name;
        if (c.pixels > 0) {
            const wxPoint p = SamplePixel(graph, y, c.x, c.y);
            EXPECT_EQ(At(image, p.x, p.y), RED) << c.name;
        }
    }
}

// The reading number over 1 to 10, the x scale widened for bars to 0.45 to
// 10.96, on a plot 500 pixels wide: bars 27 pixels wide, the first channel's
// starting 13 pixels left of their x, the second's 8.
TEST_F(GraphRenderer, BarWidthsAndOffsets)
{
    CdocField& x = AddReading(10.0f);
    // Narrows the range to 1 to 10, so that the first bar is centred on the lower end and the
    // scale has to widen to make room for it.
    x.m_now.Set(10.0f, 1.0f);
    CdocField& a = AddChannel(RED);
    CdocField& b = AddChannel(BLUE);
    m_doc->m_graph.SetAxes(&x, &a, nullptr);
    m_doc->m_graph.m_lines = false;
    m_doc->m_graph.m_bars = true;
    for (int i = 0; i < 10; ++i) {
        x.m_samples[i] = float(i + 1);
        a.m_samples[i] = 50.0f;
        b.m_samples[i] = 50.0f;
    }
    m_doc->m_data.m_records = 10;
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    // Read straight after SetDoc, before any layout: the widened scale already depends on the
    // document's settings, so bars must be switched on before SetDoc is called.
    EXPECT_FLOAT_EQ(graph.m_scaleX.m_range.m_min, 0.45f);
    EXPECT_FLOAT_EQ(graph.m_scaleX.m_range.m_max, 10.96f);

    wxImage image = qvtest::MakeWhiteImage(700, 400);
    On(image, [&](wxDC& dc) {
        // DrawBars is called without Draw or Layout around it, so the test attaches the context
        // and sets the plot edges itself, and detaches before the context goes away.
        graph.Attach(dc);
        graph.m_plotLeft = 60;
        graph.m_plotRight = 560;
        graph.m_plotTop = 40;
        graph.m_plotBottom = 340;
        // The second channel goes first so that the first channel's bars end up on top, which the
        // colours checked below rely on.
        graph.DrawBars(b, 0, 10);
        graph.DrawBars(a, 0, 10);
        graph.Detach();
    });
    // On this plot x = 5 falls on 4.55 * 500 / 10.51 + 60.5, column 276. Its neighbours x = 4 and
    // x = 6 fall on 229 and 324, so their bars end at 247 and begin at 311, and the white pixels
    // expected at 262 and 295 are clear of them.
    const int px = graph.ValueToX(5.0f);
    // Ten rows below the bars' upper end, which puts the probe inside both bars: 50 of 100 lies on
    // row 190, so row 200 is read.
    const int mid = graph.ValueToY(a, 50.0f) + 10;
    // First channel drawn last: its bar covers px - 13 .. px + 13.
    EXPECT_EQ(At(image, px - 14, mid), *wxWHITE);
    EXPECT_EQ(At(image, px - 13, mid), RED);
    EXPECT_EQ(At(image, px + 13, mid), RED);
    // The second channel's bar, px - 8 .. px + 18, shows right of the first.
    EXPECT_EQ(At(image, px + 14, mid), BLUE);
    EXPECT_EQ(At(image, px + 18, mid), BLUE);
    EXPECT_EQ(At(image, px + 19, mid), *wxWHITE);
}

// The four widths are 1 to 4 pixels at 96 ppi and double at 192, but do not shrink below that at
// 72, where the thinnest would otherwise be less than a pixel.
TEST_F(GraphRenderer, PenWidthsFollowTheResolution)
{
    CdocField& x = AddReading(10.0f);
    CdocField& y = AddChannel(RED);
    m_doc->m_graph.SetAxes(&x, &y, nullptr);
    struct Case
    {
        int ppi;
        int w[4];
    } cases[] = {{72, {1, 2, 3, 4}}, {96, {1, 2, 3, 4}}, {192, {2, 4, 6, 8}}};
    for (const Case& c : cases) {
        // A new graph for each resolution, so that no layout made at another one can be reused.
        CgrnGraph graph;
        graph.SetDoc(m_doc.get());
        wxImage image = qvtest::MakeWhiteImage(600, 400);
        On(image, [&](wxDC& dc) { graph.Layout(dc, wxRect(0, 0, 600, 400)); }, c.ppi);
        ASSERT_TRUE(graph.m_layoutValid) << c.ppi;
        EXPECT_EQ(std::vector<int>({graph.m_w1, graph.m_w2, graph.m_w3, graph.m_w4}),
                  std::vector<int>(c.w, c.w + 4))
            << c.ppi;
        // The inner area is the whole rectangle less the third width on each side: at 192 ppi that
        // width is 6, which leaves 588 by 388 starting at (6, 6).
        EXPECT_EQ(graph.m_inner, wxRect(c.w[2], c.w[2], 600 - 2 * c.w[2], 400 - 2 * c.w[2])) << c.ppi;
    }
}

// Checks the layout alone, without drawing: gauges take their column from the right of the window
// and the plot has to end before it.
TEST_F(GraphRenderer, GaugeColumnAndPlotEdges)
{
    CdocField& x = AddReading(10.0f);
    CdocField& a = AddChannel(RED);
    AddChannel(BLUE);
    AddChannel(GREEN);
    CdocField& hidden = AddChannel(RED);
    // A hidden channel takes no gauge, and neither does the x channel, so five channels leave
    // three gauges.
    hidden.m_show = false;
    m_doc->m_graph.SetAxes(&x, &a, nullptr);
    m_doc->m_viewGauge = true;
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    wxImage image = qvtest::MakeWhiteImage(800, 500);
    On(image, [&](wxDC& dc) { graph.Layout(dc, wxRect(0, 0, 800, 500)); });
    ASSERT_TRUE(graph.m_layoutValid);
    EXPECT_EQ(graph.m_gaugeCount, 3) << "shown channels other than x";
    EXPECT_EQ(graph.m_gaugeWidth, 16);
    EXPECT_EQ(graph.m_gaugeStep, 20);
    // Counted from the last column, 799: one gauge of 16, a margin of 4 and two further steps of
    // 20 put the first gauge at column 739.
    EXPECT_EQ(graph.m_gaugeLeft, 799 - 0 - 16 - 4 - 2 * 20);
    // The inner area ends 4 pixels short of the gauges; its own left offset is taken off as well
    // because this is a width, not a position.
    EXPECT_EQ(graph.m_inner.width, graph.m_gaugeLeft - (4 + 0 + graph.m_inner.x));
    EXPECT_LT(graph.m_plotRight, graph.m_gaugeLeft);
    EXPECT_EQ(graph.m_plotTop, 3 + 2 + 0 + 2 * graph.m_textHeight);

    // Without a right channel the plot ends w2 + traceHalf + w2 from the
    // inner edge, or half the widest x label from it when that is more.
    const int rightRoom = graph.m_inner.x + graph.m_inner.width - 1 - 0 - 2 - graph.m_plotRight;
    EXPECT_GE(rightRoom, 2);
}

// Maps points to the part of the graph they fall on. The plot includes its corner pixel, and a
// step of one pixel across an edge already belongs to the neighbouring part.
TEST_F(GraphRenderer, HitAreas)
{
    CdocField& x = AddReading(10.0f);
    CdocField& a = AddChannel(RED);
    CdocField& b = AddChannel(BLUE);
    CdocField& c = AddChannel(GREEN);
    m_doc->m_graph.SetAxes(&x, &a, &b);
    m_doc->m_viewGauge = true;
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    wxImage image = qvtest::MakeWhiteImage(800, 500);
    On(image, [&](wxDC& dc) { graph.Layout(dc, wxRect(0, 0, 800, 500)); });
    ASSERT_TRUE(graph.m_layoutValid);
    const int midX = (graph.m_plotLeft + graph.m_plotRight) / 2;
    const int midY = (graph.m_plotTop + graph.m_plotBottom) / 2;
    // Gauges are 20 columns apart and 16 wide, so g + 40 + 15 is the last column of the third.
    // With g at 739 the point g + 60 + 1 is column 800, past the window's last column. The second
    // gauge is probed at row 5 to show that a gauge can also be hit near the top of the window.
    const int g = graph.m_gaugeLeft;
    struct Case
    {
        const char* name;
        int x;
        int y;
        int area;
        const CdocField* channel;
    } cases[] = {
        {"plot", midX, midY, HIT_PLOT, nullptr},
        {"plot corner", graph.m_plotLeft, graph.m_plotTop, HIT_PLOT, nullptr},
        {"above", midX, graph.m_plotTop - 1, HIT_TITLE, nullptr},
        {"below", midX, graph.m_plotBottom + 1, HIT_AXIS_X, nullptr},
        {"left", graph.m_plotLeft - 1, midY, HIT_AXIS_LEFT, nullptr},
        {"right", graph.m_plotRight + 1, midY, HIT_AXIS_RIGHT, nullptr},
        {"first gauge", g + 1, midY, HIT_GAUGE, &a},
        {"second gauge", g + 20 + 3, 5, HIT_GAUGE, &b},
        {"third gauge", g + 40 + 15, midY, HIT_GAUGE, &c},
        {"beyond the last gauge", g + 60 + 1, midY, HIT_NONE, nullptr},
    };
    for (const Case& k : cases) {
        // A new hit for each case, so that a channel found by the previous one cannot linger. Only
        // a gauge names a channel; elsewhere the pointer is null and the key 0.
        CgrnGraphHit hit;
        hit.m_x = k.x;
        hit.m_y = k.y;
        graph.HitTest(hit);
        EXPECT_EQ(hit.m_area, k.area) << k.name;
        EXPECT_EQ(hit.m_key.m_field, k.channel) << k.name;
        EXPECT_EQ(hit.m_key.m_key, k.channel ? k.channel->m_key : 0) << k.name;
        EXPECT_EQ(hit.m_key.m_index, -1) << k.name;
    }
    CgrnGraphHit corner;
    corner.m_x = graph.m_plotRight;
    corner.m_y = graph.m_plotTop;
    graph.HitTest(corner);
    // Fractions run from 0 at the left and bottom to 1 at the right and top, so the top right
    // corner is 1 in both directions although rows grow downwards.
    EXPECT_FLOAT_EQ(corner.m_fx, 1.0f);
    EXPECT_FLOAT_EQ(corner.m_fy, 1.0f);
    // One whole plot width to the left of the plot, which gives exactly -1 if the fraction is
    // carried on beyond the edge.
    corner.m_x = graph.m_plotLeft - (graph.m_plotRight - graph.m_plotLeft);
    corner.m_y = graph.m_plotBottom;
    graph.HitTest(corner);
    EXPECT_FLOAT_EQ(corner.m_fx, -1.0f) << "not clamped";
    EXPECT_FLOAT_EQ(corner.m_fy, 0.0f);
}

// With the x scale widened for bars, fractions stay fractions of the x
// channel's own range.
TEST_F(GraphRenderer, FractionsFollowTheXChannelsRange)
{
    CdocField& x = AddReading(10.0f);
    x.m_now.Set(10.0f, 1.0f);
    CdocField& a = AddChannel(RED);
    m_doc->m_graph.SetAxes(&x, &a, nullptr);
    m_doc->m_graph.m_bars = true;
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    wxImage image = qvtest::MakeWhiteImage(600, 400);
    On(image, [&](wxDC& dc) { graph.Layout(dc, wxRect(0, 0, 600, 400)); });
    for (float f : {0.0f, 0.25f, 1.0f}) {
        const int px = graph.FractionToX(f);
        // A fraction is taken of the range 1 to 10: 0.25 stands for 1 + 9 * 0.25 = 3.25, and must
        // land on the same column as that value.
        EXPECT_EQ(px, graph.ValueToX(1.0f + 9.0f * f)) << f;
        // The column is a whole number, so the way back only comes near the fraction; the
        // tolerance allows for that rounding.
        EXPECT_NEAR(graph.XToFraction(px), f, 0.01f) << f;
    }
    // Fraction 0 is x = 1, while the plot's left edge stands for 0.45.
    EXPECT_GT(graph.FractionToX(0.0f), graph.m_plotLeft) << "the widened scale starts left of the range";
}

// Records drawn one at a time as they arrive must give the trace that one full drawing of them
// gives, wherever the full drawing stopped.
TEST_F(GraphRenderer, IncrementalDrawingMatchesAFullDrawing)
{
    CdocField& x = AddReading(20.0f);
    CdocField& y = AddChannel(RED);
    m_doc->m_graph.SetAxes(&x, &y, nullptr);
    std::vector<float> ys;
    for (int i = 0; i <= 20; ++i)
        ys.push_back(50.0f + 40.0f * std::sin(float(i) * 0.7f));
    // One missing record, so that a piece added later has to reach back over the gap to the last
    // reading with a value.
    ys[12] = DOC_NO_VALUE;
    const wxRect rect(0, 0, 500, 300);

    Fill(x, y, ys);
    CgrnGraph whole;
    whole.SetDoc(m_doc.get());
    const wxImage expected = Render(whole, rect);

    // The splits are chosen around the gap at record 12. With 12 the missing record is the first
    // to be added; with 13 it is the last of the full drawing, and the next piece must start from
    // record 11. 1 and 20 leave nearly everything or only the last record to be added.
    for (int split : {1, 5, 12, 13, 20}) {
        CgrnGraph graph;
        graph.SetDoc(m_doc.get());
        m_doc->m_data.m_records = split;
        wxImage image = Render(graph, rect);
        On(image, [&](wxDC& dc) {
            for (int i = split; i <= 20; ++i) {
                // The count is raised before the record is drawn, in the order in which a new
                // reading would come in.
                m_doc->m_data.m_records = i + 1;
                EXPECT_TRUE(graph.DrawSamples(dc, rect, i, i)) << i;
            }
        });
        // The same trace; where two segments meet, the segments drawn in one
        // batch may set a pixel that they leave out when drawn one by one.
        int differing = 0;
        for (int py = 0; py < rect.height; ++py)
            for (int px = 0; px < rect.width; ++px)
                differing += At(image, px, py) != At(expected, px, py) ? 1 : 0;
        EXPECT_LE(differing, 4) << "records from " << split << " added one by one";
        // The tolerance above could hide a lost sample, so the pixel of each reading is checked on
        // its own as well; record 12 has none.
        for (int i = 0; i <= 20; ++i) {
            if (i == 12)
                continue;
            const wxPoint p = SamplePixel(graph, y, float(i), ys[size_t(i)]);
            EXPECT_EQ(At(image, p.x, p.y), RED) << "from " << split << ", sample " << i;
        }
    }
}

// The incremental calls reuse the layout of the last full drawing, so they have to refuse when the
// rectangle no longer fits it, and leave it to the caller to draw in full.
TEST_F(GraphRenderer, IncrementalCallsRefuseAChangedRectangle)
{
    CdocField& x = AddReading(10.0f);
    CdocField& y = AddChannel(RED);
    m_doc->m_graph.SetAxes(&x, &y, nullptr);
    Fill(x, y, {10.0f, 20.0f, 30.0f});
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    const wxRect rect(0, 0, 400, 300);
    wxImage image = Render(graph, rect);
    const wxImage before = image;
    On(image, [&](wxDC& dc) {
        const wxRect other(0, 0, 420, 300);
        // The refusal also discards the layout, so the calls that follow are refused for want of a
        // layout.
        EXPECT_FALSE(graph.DrawSamples(dc, other, 2, 2));
        EXPECT_FALSE(graph.m_layoutValid);
        EXPECT_FALSE(graph.DrawSamples(dc, other, 2, 2)) << "the layout must be made by a full drawing first";
        EXPECT_FALSE(graph.DrawMarks(dc, other, 0, 2));
        EXPECT_FALSE(graph.DrawToolReadouts(dc, other));
        // This call takes its rectangle by reference and returns the area it touched in it; when
        // it refuses, the caller's rectangle has to stay as it was.
        wxRect cursor = other;
        EXPECT_FALSE(graph.DrawAnnotationCursor(dc, cursor));
        EXPECT_EQ(cursor, other);
    });
    EXPECT_TRUE(SameImages(image, before)) << "nothing drawn";
    On(image, [&](wxDC& dc) {
        // Only a full drawing brings the layout back, after which the same incremental call is
        // accepted.
        EXPECT_TRUE(graph.Draw(dc, rect, false));
        EXPECT_TRUE(graph.DrawSamples(dc, rect, 2, 2));
    });

    // Setting the document discards the layout even when it is the same document again.
    graph.SetDoc(m_doc.get());
    On(image, [&](wxDC& dc) { EXPECT_FALSE(graph.DrawSamples(dc, rect, 2, 2)) << "a new document"; });
}

// last -1 redraws the gauges whose value changed, and nothing else.
TEST_F(GraphRenderer, GaugesOnlyWhenNoSampleIsGiven)
{
    CdocField& x = AddReading(10.0f);
    CdocField& a = AddChannel(RED);
    CdocField& b = AddChannel(BLUE);
    m_doc->m_graph.SetAxes(&x, &a, nullptr);
    m_doc->m_viewGauge = true;
    Fill(x, a, {10.0f, 20.0f, 30.0f});
    // Fill writes only the two channels it is given, so this one's samples are set by hand.
    b.m_samples[0] = b.m_samples[1] = b.m_samples[2] = 70.0f;
    // Gauges show the current reading, which is kept apart from the stored samples and has to be
    // set as well.
    a.m_current = 30.0f;
    b.m_current = 70.0f;
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    const wxRect rect(0, 0, 600, 400);
    wxImage image = Render(graph, rect);
    const int top = graph.m_plotTop;
    const int bottom = graph.m_plotBottom;
    const int left = graph.m_gaugeLeft;
    const int step = graph.m_gaugeStep;
    const int middle = graph.m_gaugeWidth / 2;
    // Height of a gauge's bar: the pixels of its colour in the one column through the gauge's
    // middle. Gauges are numbered from the left, so 0 is channel a and 1 is channel b.
    auto level = [&](const wxImage& picture, int gauge, const wxColour& colour) {
        return Count(picture, colour, wxRect(left + gauge * step + middle, top, 1, bottom - top + 1));
    };
    // Inside the gauge's grey frame.
    const int height = bottom - top - 1;
    EXPECT_NEAR(level(image, 0, RED), 0.3 * height, 2);
    EXPECT_NEAR(level(image, 1, BLUE), 0.7 * height, 2);

    // A new reading of a only, not yet stored; b's gauge is wiped to show
    // whether it is drawn again.
    a.m_current = 90.0f;
    a.m_samples[3] = 90.0f;
    m_doc->m_data.m_records = 4;
    image.SetRGB(wxRect(left + step, 0, graph.m_gaugeWidth, image.GetHeight()), 255, 255, 255);
    const wxImage before = image;
    // A last record of -1 means that there is no sample to draw, although the record count already
    // includes the new one.
    On(image, [&](wxDC& dc) { EXPECT_TRUE(graph.DrawSamples(dc, rect, 3, -1)); });
    EXPECT_NEAR(level(image, 0, RED), 0.9 * height, 2);
    EXPECT_EQ(level(image, 1, BLUE), 0) << "an unchanged gauge is not drawn again";
    image.SetRGB(wxRect(left, 0, graph.m_gaugeWidth, image.GetHeight()), 255, 255, 255);
    // The copy already has b's gauge wiped. With a's gauge wiped in both pictures, any difference
    // left would be something drawn outside a's gauge.
    wxImage plain = before;
    plain.SetRGB(wxRect(left, 0, graph.m_gaugeWidth, image.GetHeight()), 255, 255, 255);
    EXPECT_TRUE(SameImages(image, plain)) << "no trace drawn";
}

TEST_F(GraphRenderer, MarksOnlyInsideTheXRange)
{
    CdocField& x = AddReading(10.0f);
    CdocField& y = AddChannel(RED);
    m_doc->m_graph.SetAxes(&x, &y, nullptr);
    Fill(x, y, {10.0f, 20.0f, 30.0f, 40.0f});
    // Moves the last record beyond the x range of 0 to 10 while its y value stays in range, so
    // that only its x can keep its mark away.
    x.m_samples[3] = 12.0f;
    m_doc->m_data.m_marks[1] = 1;
    m_doc->m_data.m_marks[3] = 1;
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    const wxImage image = Render(graph, wxRect(0, 0, 500, 300));
    // The row of the arrow's tip, just above the plot: clear of it by half the trace's width and
    // one w2.
    const int e = graph.m_plotTop - graph.m_traceHalf - graph.m_w2;
    const int marked = graph.ValueToX(1.0f);
    EXPECT_EQ(At(image, marked, e), *wxBLACK);
    EXPECT_EQ(At(image, marked, e - 2), *wxBLACK);
    // The head spreads sideways as it goes up: with w3 at 3 pixels, this point lies two columns
    // left of the tip and two rows above it.
    EXPECT_EQ(At(image, marked - graph.m_w3 + 1, e - graph.m_w3 + 1), *wxBLACK) << "the arrow's head";
    EXPECT_EQ(At(image, graph.ValueToX(2.0f), e), *wxWHITE) << "no mark";
    // Black pixels over the whole plot width must equal those within ten columns of the expected
    // mark, so a second mark anywhere else would show as a difference.
    const int above = Count(image, *wxBLACK, wxRect(graph.m_plotLeft, 0, graph.m_plotRight - graph.m_plotLeft + 1,
                                                     graph.m_plotTop - 1));
    EXPECT_EQ(above, Count(image, *wxBLACK, wxRect(marked - 10, 0, 21, graph.m_plotTop - 1)))
        << "the record whose x lies beyond the range has no mark";
}

TEST_F(GraphRenderer, BestFitLinesRunBeyondThePlot)
{
    CdocField& x = AddReading(10.0f);
    CdocField& y = AddChannel(RED);
    m_doc->m_graph.SetAxes(&x, &y, nullptr);
    Fill(x, y, {0.0f, 10.0f});
    m_doc->m_state = DOC_STATE_STOPPED;
    m_doc->m_graph.m_best = true;
    m_doc->m_graph.m_lines = false;
    // The fit is written in directly instead of being worked out from the samples. The line y =
    // 20x - 50 crosses the plot from x = 2.5 at the bottom to x = 7.5 at the top.
    y.m_fitM = 20.0f;
    y.m_fitC = -50.0f;
    y.m_fitLabel = "y = 20x - 50";
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    const wxImage image = Render(graph, wxRect(0, 0, 500, 400));
    // The line leaves the plot at y = 100 (x = 7.5) and goes on above it.
    const int above = graph.m_plotTop - 5;
    // Five rows above the plot are worth 500 / height in y, and a slope of 20 turns that into 25 /
    // height in x. On a plot 300 high the line is at x = 7.583 there.
    const double xAbove = 7.5 + 25.0 / double(graph.m_plotBottom - graph.m_plotTop);
    const int px = graph.ValueToX(float(xAbove));
    // Five columns are searched, because rounding and the slope of the line can shift it by a
    // pixel or two.
    EXPECT_GT(Count(image, RED, wxRect(px - 2, above, 5, 1)), 0) << "drawn above the plot";
    EXPECT_GT(Count(image, RED, wxRect(graph.m_plotLeft + graph.m_textHeight, graph.m_plotTop + graph.m_gap, 60,
                                      graph.m_textHeight)),
              0)
        << "the label";
}

// Readings at 1 ms from 3000 s: the drawn best line lies on the line
// fitted to them, at both ends of the plot, as its label does, where the
// float sums of a large time and intercept put it pixels away.
TEST_F(GraphRenderer, ABestLineFarFromZeroLiesOnItsData)
{
    struct Case
    {
        const char* what;
        double first; // the reading at 3000 s
        double perSecond;
    };
    const Case cases[] = {
        {"a level in mm", 1115.232, 0.004},
        {"air pressure in kPa", 101.325, -0.0003},
        {"a mass in g", 999.987, 0.011},
    };
    const wxRect rect(0, 0, 500, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This document replaces the one from SetUp, so only the settings made here differ from
        // the defaults. The channels have to be added after it.
        m_doc = std::make_unique<CdocDoc>();
        m_doc->m_viewGauge = false;
        m_doc->m_viewTitle = false;
        CdocField& x = AddChannel(BLUE, "Time");
        CdocField& y = AddChannel(RED);
        // Steps of 1 ms from 0 to 1000, both ends included, which fill the x range of 3000 to 3001
        // exactly.
        constexpr int kRows = 1001;
        std::vector<long double> ts, ys;
        for (int i = 0; i < kRows; ++i) {
            // The exact times and readings are kept aside in long double. The stored floats are
            // only about 0.00024 apart near 3000, so a time in milliseconds is already rounded
            // there.
            ts.push_back(3000.0L + i / 1000.0L);
            // Readings are rounded to four decimals, as many as the channel is set to show, so the
            // data move in steps and not along a perfect line.
            ys.push_back(std::round((c.first + c.perSecond * i / 1000.0) * 10000.0) / 10000.0L);
            x.m_samples[i] = float(ts.back());
            y.m_samples[i] = float(ys.back());
        }
        x.m_places = 3;
        y.m_places = 4;
        m_doc->m_data.m_records = kRows;
        x.m_now.Set(3001.0f, 3000.0f);
        // The larger of the first and last reading is passed first, since the slope can be
        // negative, as in the air pressure case.
        y.m_now.Set(float(std::max(ys.front(), ys.back())), float(std::min(ys.front(), ys.back())));
        m_doc->m_graph.SetAxes(&x, &y, nullptr);
        m_doc->m_state = DOC_STATE_STOPPED;
        m_doc->m_graph.m_lines = false;
        m_doc->m_graph.m_best = true;
        m_doc->m_data.UpdateFits();
        // The least-squares line, exactly.
        long double mt = 0, my = 0;
        for (int i = 0; i < kRows; ++i) {
            mt += ts[size_t(i)] / kRows;
            my += ys[size_t(i)] / kRows;
        }
        long double sty = 0, stt = 0;
        for (int i = 0; i < kRows; ++i) {
            sty += (ts[size_t(i)] - mt) * (ys[size_t(i)] - my);
            stt += (ts[size_t(i)] - mt) * (ts[size_t(i)] - mt);
        }
        const long double m = sty / stt;
        CgrnGraph graph;
        graph.SetDoc(m_doc.get());
        const wxImage image = Render(graph, rect);
        const double height = graph.m_plotTop - graph.m_plotBottom;
        const double span = double(y.m_now.m_max) - double(y.m_now.m_min);
        // Looks three columns in from either end, where a wrong slope moves the line furthest from
        // its place.
        for (int px : {graph.m_plotLeft + 3, graph.m_plotRight - 3}) {
            const long double t = 3000.0L + (px - graph.m_plotLeft) / (long double)(graph.m_plotRight - graph.m_plotLeft);
            // A least-squares line passes through the point of the two means, so no large
            // intercept at time 0 is needed.
            const long double at = my + m * (t - mt);
            const int py = int(double(at - y.m_now.m_min) * height / span + graph.m_plotBottom + 0.5);
            // A window of five rows around the expected one allows two pixels of rounding and no
            // more.
            EXPECT_GT(Count(image, RED, wxRect(px, py - 2, 1, 5)), 0) << "at x " << px << ", y " << py;
        }
    }
}

// A channel whose fit had nothing to fit (no values, or a single one) has no
// line and no label; the others keep theirs where they were.
TEST_F(GraphRenderer, NoBestFitLineForAChannelWithNothingToFit)
{
    CdocField& x = AddReading(10.0f);
    CdocField& empty = AddChannel(BLUE, "Empty");
    CdocField& single = AddChannel(GREEN, "Single");
    CdocField& y = AddChannel(RED);
    m_doc->m_graph.SetAxes(&x, &y, nullptr);
    Fill(x, y, {10.0f, 20.0f, 30.0f, 40.0f, 50.0f});
    // One value only; the rest of this channel and the whole of the empty one are left as they
    // were added, which has to count as having no readings.
    single.m_samples[2] = 40.0f;
    // Ranges that would set the two lines apart, were they drawn.
    empty.m_now.Set(20.0f, 0.0f);
    single.m_now.Set(40.0f, 0.0f);
    m_doc->m_state = DOC_STATE_STOPPED;
    m_doc->m_graph.m_lines = false;
    m_doc->m_graph.m_best = true;
    m_doc->m_data.UpdateFits();
    // Makes sure that the fit really ran, as the missing lines below would otherwise prove
    // nothing.
    ASSERT_FALSE(y.m_fitLabel.empty());

    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    DrawOnWhite(graph, wxRect(0, 0, 600, 400), "graph-best-fit-nothing-to-fit");
    const wxImage image = Render(graph, wxRect(0, 0, 600, 400));
    const wxRect everywhere(0, 0, image.GetWidth(), image.GetHeight());
    EXPECT_EQ(Count(image, BLUE, everywhere), 0) << "no line for a channel without values";
    EXPECT_EQ(Count(image, GREEN, everywhere), 0) << "no line for a channel of one value";
    const wxPoint start = SamplePixel(graph, y, 0.0f, 10.0f);
    const wxPoint end = SamplePixel(graph, y, 4.0f, 50.0f);
    // The samples lie on y = 10x + 10, so the middle of the fitted line is halfway between the
    // first and the last sample's pixel, at x = 2 and y = 30.
    const wxPoint middle((start.x + end.x) / 2, (start.y + end.y) / 2);
    EXPECT_GT(Count(image, RED, wxRect(middle.x - 2, middle.y - 2, 5, 5)), 0) << "the fitted line";
    // Label rows are 1.2 text heights apart. This channel is the third, so two rows lie above it,
    // left empty by the channels without a fit: a text height of 15 puts it 36 pixels below the
    // first row.
    const int third = int(2.0f * float(graph.m_textHeight) * 1.2f + float(graph.m_gap) + float(graph.m_plotTop));
    EXPECT_GT(Count(image, RED, wxRect(graph.m_plotLeft + graph.m_textHeight, third, 60, graph.m_textHeight)), 0)
        << "its label in its own place in the list";
}

TEST_F(GraphRenderer, ToolCursorsReplaceEachOtherOnTheOverlay)
{
    CdocField& x = AddReading(10.0f);
    CdocField& y = AddChannel(RED);
    m_doc->m_graph.SetAxes(&x, &y, nullptr);
    Fill(x, y, {10.0f, 20.0f, 30.0f});
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    const wxRect rect(0, 0, 400, 300);
    wxBitmap bitmap(400, 300, 24);
    wxMemoryDC memory(bitmap);
    memory.SetBackground(*wxWHITE_BRUSH);
    memory.Clear();
    ASSERT_TRUE(graph.Draw(memory, rect, false));
    // The bitmap has to be deselected while it is turned into an image; it is selected again
    // afterwards so that drawing can go on.
    auto picture = [&] {
        memory.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        memory.SelectObject(bitmap);
        return image;
    };
    const wxImage plain = picture();

    CdocToolState& state = m_doc->m_tool.m_now;
    state.m_tool = TOOL_DIFFERENCE;
    state.m_active = true;
    // The cursor stands at fractions 0.75 and 0.5 of the ranges, the reference point at 0.25 and
    // 0.25. The two are well apart, so each line can be probed away from the others.
    state.m_fracX = 0.75f;
    state.m_fracY = 0.5f;
    state.m_fracX0 = 0.25f;
    state.m_fracY0 = 0.25f;
    // One overlay serves the calls below, because it holds what is needed to take the previous
    // cursor off again.
    wxOverlay overlay;
    graph.DrawToolCursors(memory, rect, overlay);
    // Drawn twice without a move: the second call has to leave the cursor visible and not cancel
    // out the first.
    graph.DrawToolCursors(memory, rect, overlay);
    const wxImage drawn = picture();
    const int cx = graph.FractionToX(0.75f);
    const int cy = graph.FractionToY(0.5f);
    const int cx0 = graph.FractionToX(0.25f);
    const int cy0 = graph.FractionToY(0.25f);
    EXPECT_EQ(At(drawn, cx, (graph.m_plotTop + cy) / 2), *wxBLACK) << "solid vertical line";
    EXPECT_EQ(At(drawn, (cx0 + graph.m_plotLeft) / 2, cy), *wxBLACK) << "solid horizontal line";
    const int dashes = Count(drawn, *wxBLACK, wxRect(cx0, graph.m_plotTop, 1, graph.m_plotBottom - graph.m_plotTop));
    EXPECT_GT(dashes, 0);
    // A solid line would fill the column nearly from top to bottom, so a count between 0 and that
    // shows that there are gaps.
    EXPECT_LT(dashes, graph.m_plotBottom - graph.m_plotTop - 2) << "the reference line is dashed";
    EXPECT_GT(Count(drawn, *wxBLACK, wxRect(graph.m_plotLeft, cy0, graph.m_plotRight - graph.m_plotLeft, 1)), 0);

    state.m_fracX = 0.5f;
    graph.DrawToolCursors(memory, rect, overlay);
    const wxImage moved = picture();
    // Compared with the picture taken before any cursor, so that whatever the graph has at this
    // point must be back.
    EXPECT_EQ(At(moved, cx, (graph.m_plotTop + cy) / 2), At(plain, cx, (graph.m_plotTop + cy) / 2))
        << "the old cursor is gone";
    EXPECT_EQ(At(moved, graph.FractionToX(0.5f), (graph.m_plotTop + cy) / 2), *wxBLACK);

    CgrnDC dc;
    dc.SetDC(&memory);
    // Takes the last cursor off without drawing another, after which the whole picture has to
    // match the one without cursors.
    dc.ResetXor(overlay);
    dc.SetDC(nullptr);
    EXPECT_TRUE(SameImages(picture(), plain)) << "the graph as it was";
}

TEST_F(GraphRenderer, AnnotationCursorArea)
{
    CdocField& x = AddReading(10.0f);
    CdocField& y = AddChannel(RED);
    m_doc->m_graph.SetAxes(&x, &y, nullptr);
    m_doc->m_annotations.BeginPlace("Boiling", &x, &y);
    // The two tool states hold the previous and the present position, and the area that is
    // returned has to cover the text at both, so that a caller can refresh it in one go.
    m_doc->m_tool.m_was.m_fracX = 0.1f;
    m_doc->m_tool.m_was.m_fracY = 0.2f;
    m_doc->m_tool.m_now.m_fracX = 0.6f;
    m_doc->m_tool.m_now.m_fracY = 0.9f;
    m_doc->m_tool.m_now.m_active = true;
    m_doc->m_tool.m_now.m_annotate = true;
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    const wxRect rect(0, 0, 500, 300);
    wxImage image = Render(graph, rect);
    // Goes in as the graph's rectangle and comes back as the area covered.
    wxRect area = rect;
    wxSize text;
    On(image, [&](wxDC& dc) {
        dc.SetFont(*wxNORMAL_FONT);
        EXPECT_TRUE(graph.DrawAnnotationCursor(dc, area));
    });
    // The old position is further left and the new one higher, so the left edge comes from the old
    // and the top from the new. The text is centred on its point vertically, hence half a text
    // height.
    EXPECT_EQ(area.x, graph.FractionToX(0.1f));
    EXPECT_EQ(area.y, graph.FractionToY(0.9f) - graph.m_textHeight / 2);
    EXPECT_GT(area.GetRight(), graph.FractionToX(0.6f));
    EXPECT_GT(area.GetBottom(), graph.FractionToY(0.2f) - graph.m_textHeight / 2);
    EXPECT_GT(Count(image, RED, wxRect(graph.FractionToX(0.6f), area.y, area.GetRight() - graph.FractionToX(0.6f),
                                      graph.m_textHeight)),
              0)
        << "the annotation being placed, in its channel's colour";
}

// Many samples to a pixel column: the trace covers the pixels that drawing
// every segment on its own covers.
TEST_F(GraphRenderer, ACrowdedTraceCoversItsSegments)
{
    // About eight samples or more fall on each column of an image 500 wide.
    const int n = 4001;
    CdocField& x = AddReading(float(n - 1));
    CdocField& y = AddChannel(RED);
    m_doc->m_graph.SetAxes(&x, &y, nullptr);
    std::vector<float> ys;
    // A fixed seed with unsigned arithmetic, which wraps in a defined way, so the same trace comes
    // out on each run.
    uint32_t noise = 7;
    for (int i = 0; i < n; ++i) {
        noise = noise * 1664525u + 1013904223u;
        // The top six bits give noise from -32 to 31. Together with the sine the values run from
        // about -27 to 126, beyond the range of 0 to 100 at both ends, so clipping is tested too.
        ys.push_back(50.0f + 45.0f * std::sin(float(i) * 0.004f) + float(noise >> 26) - 32.0f);
    }
    ys[1000] = DOC_NO_VALUE;
    Fill(x, y, ys);
    CgrnGraph graph;
    graph.SetDoc(m_doc.get());
    const wxRect rect(0, 0, 500, 300);
    const wxImage image = Render(graph, rect);

    // The same segments, each drawn by a line of its own.
    wxImage expected = qvtest::MakeWhiteImage(rect.width, rect.height);
    On(expected, [&](wxDC& dc) {
        wxPen pen(RED, 1, wxPENSTYLE_SOLID);
        // Projecting caps carry a line on past its end points, so the pixel at the end of a
        // segment is covered as well.
        pen.SetCap(wxCAP_PROJECTING);
        dc.SetPen(pen);
        wxPoint previous = SamplePixel(graph, y, 0.0f, ys[0]);
        for (int i = 1; i < n; ++i) {
            if (docIsNoValue(ys[size_t(i)]))
                continue;
            const wxPoint next = SamplePixel(graph, y, float(i), ys[size_t(i)]);
            // Clipping changes the points in place, so it gets copies; the next segment has to
            // start from the true position, not from the clipped one.
            wxPoint a = previous;
            wxPoint b = next;
            if (graph.ClipSegment(a.x, a.y, b.x, b.y))
                dc.DrawLine(a, b);
            // Moves on even when the segment was clipped away entirely, while a missing record is
            // skipped above and so gets bridged.
            previous = next;
        }
    });
    // Segments drawn in one stroke may set a pixel beside a steep segment
    // that the same segment drawn alone leaves out; none is lost.
    const wxRect plot = Plot(graph);
    const int traced = Count(expected, RED, plot);
    int missing = 0;
    int extra = 0;
    int astray = 0;
    for (int py = plot.y; py <= plot.GetBottom(); ++py) {
        for (int px = plot.x; px <= plot.GetRight(); ++px) {
            const bool drawn = At(image, px, py) == RED;
            const bool wanted = At(expected, px, py) == RED;
            missing += wanted && !drawn ? 1 : 0;
            if (drawn && !wanted) {
                ++extra;
                // An extra pixel is accepted only if the expected trace has a pixel directly to
                // its left or right.
                astray += At(expected, px - 1, py) != RED && At(expected, px + 1, py) != RED ? 1 : 0;
            }
        }
    }
    // Guards against a nearly empty comparison, in which nothing could be missing.
    EXPECT_GT(traced, 5000);
    EXPECT_EQ(missing, 0);
    // At most one extra pixel for 50 expected ones, so 100 for a trace of 5000.
    EXPECT_LE(extra, traced / 50) << "of " << traced << " trace pixels";
    EXPECT_EQ(astray, 0) << "extra pixels lie beside the trace";
}

// Pictures of typical graphs for a person to look at, drawn as the window
// draws them; each must hold its traces.
TEST_F(GraphRenderer, Pictures)
{
    struct Case
    {
        const char* name;
        bool lines;
        bool points;
        bool bars;
        bool heavy;
        bool grid;
        int scheme;
        int records;
    } cases[] = {
        {"graph-lines", true, false, false, false, true, 0, 201},
        {"graph-points", false, true, false, false, false, 0, 41},
        {"graph-bars", false, false, true, false, true, 0, 12},
        {"graph-heavy", true, false, false, true, false, 0, 201},
        {"graph-high-contrast", true, true, false, false, true, 1, 61},
    };
    for (const Case& c : cases) {
        // The new document has none of the settings from SetUp, so the five drawing switches are
        // all taken from the case.
        m_doc = std::make_unique<CdocDoc>();
        m_doc->m_title = "Cooling water";
        m_doc->m_viewTitle = true;
        m_doc->m_viewGauge = true;
        m_doc->m_state = DOC_STATE_STOPPED;
        // These are the document's graph settings; the object that draws is the renderer further
        // down.
        CdocGraph& graph = m_doc->m_graph;
        graph.m_lines = c.lines;
        graph.m_points = c.points;
        graph.m_bars = c.bars;
        graph.m_heavy = c.heavy;
        graph.m_grid = c.grid;
        CdocField& x = AddReading(float(c.records - 1));
        x.m_name = "Reading";
        x.m_unit = "";
        CdocField& temperature = AddChannel(RED, "Temperature");
        temperature.m_unit = "C";
        CdocField& light = AddChannel(BLUE, "Light");
        light.m_unit = "%";
        CdocField& pressure = AddChannel(GREEN, "Pressure");
        pressure.m_unit = "kPa";
        // A range of its own, 90 to 110, so this trace is scaled differently from the other two on
        // the same plot.
        pressure.m_now.Set(110.0f, 90.0f);
        for (int i = 0; i < c.records; ++i) {
            // Runs from 0 to 1 over the records, which gives the curves the same shape whatever
            // the count. It divides by one less than the count, so a case needs at least two
            // records.
            const float t = float(i) / float(c.records - 1);
            x.m_samples[i] = float(i);
            temperature.m_samples[i] = 20.0f + 60.0f * std::exp(-3.0f * t);
            light.m_samples[i] = 50.0f + 30.0f * std::sin(t * 12.0f);
            pressure.m_samples[i] = 100.0f + 4.0f * std::cos(t * 5.0f) + (i % 7 == 0 ? 2.0f : 0.0f);
        }
        // The gauges show the current reading, which filling the samples does not set; the last
        // record stands in for it.
        for (CdocField* field : {&temperature, &light, &pressure})
            field->m_current = field->m_samples[c.records - 1];
        m_doc->m_data.m_records = c.records;
        m_doc->m_data.m_marks[size_t(c.records / 3)] = 1;
        // Has to follow the adding of the channels and come before the drawing, since it acts on
        // the colours they hold.
        m_doc->m_data.SetColourScheme(c.scheme);
        graph.SetAxes(&x, &temperature, &pressure);

        CgrnGraph renderer;
        renderer.SetDoc(m_doc.get());
        const wxImage image = DrawOnWhite(renderer, wxRect(0, 0, 800, 500), c.name).ConvertToImage();
        // Looked up after the colour scheme was applied, because the channel's colour need no
        // longer be the one it was added with.
        const wxColour colour = grnChannelColourOf(light);
        EXPECT_GT(Count(image, colour, Plot(renderer)), 10) << c.name << ": the light trace";
    }
}

// A title of several lines, as a fetched file brings, keeps to the one line
// the layout leaves it above the plot: it shows as its first line would and
// nothing of it falls on the plot.
TEST_F(GraphRenderer, ATitleOfSeveralLinesKeepsAboveThePlot)
{
    CdocField& x = AddReading(10.0f);
    CdocField& y = AddChannel(RED);
    m_doc->m_graph.SetAxes(&x, &y, nullptr);
    Fill(x, y, {0.0f, 12.5f, 37.0f, 81.0f, 100.0f, 64.0f, 3.0f, 55.5f, 20.0f, 99.0f, 50.0f});
    const wxRect rect(0, 0, 800, 500);
    wxRect plot;
    // Draws with the given title and leaves the plot's position in the variable outside as a
    // second result, so plot always belongs to the latest call.
    auto draw = [&](bool shown, const wxString& title, const std::string& picture = std::string()) {
        m_doc->m_viewTitle = shown;
        m_doc->m_title = title;
        CgrnGraph graph;
        graph.SetDoc(m_doc.get());
        const wxImage image = DrawOnWhite(graph, rect, picture).ConvertToImage();
        plot = Plot(graph);
        return image;
    };
    const wxImage untitled = draw(false, wxString());
    const wxRect untitledPlot = plot;
    const struct
    {
        const char* title;
        const char* firstLine;
    } cases[] = {
        {"Simulated readings fetched\n\nThese readings were made up by the program", "Simulated readings fetched"},
        {"Pendulum\nA much longer second line under the first line of the title\nand a third", "Pendulum"},
        {"Cooling water\r\nin a beaker\r\nof 250 ml", "Cooling water"},
    };
    for (const auto& c : cases) {
        // Only the first case saves a picture. It is recognised by its address, which works
        // because the loop takes the cases by reference.
        const wxImage titled = draw(true, c.title, &c == cases ? "graph-title-of-three-lines" : "");
        // The plot must keep its place with and without a title; otherwise the sub-images compared
        // next would not show the same part of the graph.
        ASSERT_EQ(plot, untitledPlot) << c.title;
        EXPECT_TRUE(SameImages(titled.GetSubImage(plot), untitled.GetSubImage(plot))) << c.title;
        // The whole picture is compared with one titled by the first line alone, so neither a
        // later line nor a carriage return may leave a trace anywhere.
        EXPECT_TRUE(SameImages(titled, draw(true, c.firstLine))) << c.title;
        EXPECT_GT(Count(titled, *wxBLACK, wxRect(plot.x, 0, plot.width, plot.y)), 0) << c.title << ": its first line shows";
    }
}

// With the time-of-day axis the first and last moments take the place of the
// start caption.
TEST_F(GraphRenderer, TimeOfDayAxisReplacesTheStartCaption)
{
    CdocField& time = *Fields().GetAt(Fields().Add(1));
    time.InitElapsedTime();
    time.m_now.Set(7200.0f, 0.0f);
    CdocField& y = AddChannel(RED, "Temperature");
    for (int i = 0; i <= 120; ++i) {
        // One reading a minute: 120 steps of 60 s end at 7200 s, the top of the range.
        time.m_samples[i] = float(i) * 60.0f;
        y.m_samples[i] = 40.0f + 30.0f * std::sin(float(i) * 0.05f);
    }
    m_doc->m_data.m_records = 121;
    m_doc->m_data.SetStartDateTime(20240315, 93000);
    m_doc->m_graph.SetAxes(&time, &y, nullptr);
    const wxRect rect(0, 0, 800, 400);

    const struct
    {
        bool timeOfDay;
        const char* picture;
    } cases[] = {{false, "graph-elapsed-time"}, {true, "graph-time-of-day"}};
    std::vector<wxImage> images;
    for (const auto& c : cases) {
        m_doc->m_graphTimeAndDate = c.timeOfDay;
        CgrnGraph graph;
        graph.SetDoc(m_doc.get());
        images.push_back(DrawOnWhite(graph, rect, c.picture).ConvertToImage());
        // Read after the drawing, which is when the graph has settled what its axis shows.
        EXPECT_EQ(graph.m_clockActive, c.timeOfDay);
    }
    // The bottom line: "Started ..." from the left edge, or the first moment.
    wxBitmap text(rect.width, 40, 24);
    int startedWidth = 0;
    int firstWidth = 0;
    {
        wxMemoryDC memory(text);
        CgrnGraph graph;
        graph.SetDoc(m_doc.get());
        // The layout provides the font and the text of the first moment, both used for measuring
        // below. The document is still set to time of day from the last case, so that text is
        // there; the bitmap itself is never looked at.
        graph.Layout(memory, rect);
        memory.SetFont(graph.m_font);
        startedWidth = memory.GetTextExtent("Started " + m_doc->m_data.GetStartText()).x;
        firstWidth = memory.GetTextExtent(graph.m_clock.m_firstText).x;
    }
    ASSERT_GT(startedWidth, firstWidth + 10);
    // Counts black in two bands that join up, rows height - 14 to height - 3, between two columns.
    // That is where the bottom line of text runs.
    auto inked = [&](const wxImage& image, int x0, int x1) {
        return Count(image, *wxBLACK, wxRect(x0, rect.height - 8, x1 - x0, 6)) +
               Count(image, *wxBLACK, wxRect(x0, rect.height - 14, x1 - x0, 6));
    };
    // Looks to the right of where the first moment ends but still within the longer start caption,
    // the stretch in which only one of the two pictures may have ink.
    EXPECT_GT(inked(images[0], firstWidth + 8, startedWidth - 4), 0) << "the start caption";
    EXPECT_EQ(inked(images[1], firstWidth + 8, startedWidth - 4), 0) << "no start caption";
}

} // namespace
