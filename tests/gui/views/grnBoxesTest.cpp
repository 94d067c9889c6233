// The boxes renderer: which boxes and in what order, their layout at several
// resolutions, squares, digits and ticks, texts by run state, the timing
// band and gates, the incremental pass and the hit test, drawn into images.
#include "common/gumStringIds.h"
#include "app/gumApp.h"
#include "document/docDoc.h"
#include "gui/views/testImageDC.h"
#include "devices/identity/xhwBoxTypes.h"
#include "support/guiSupport.h"
#include "views/grnBoxes.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <wx/image.h>

namespace {

// The first three are given to channels, so counting their pixels finds those channels' texts. The
// last three are the colours looked for in the tick, the gates' phase marks and the texts of
// hidden channels.
const wxColour BLUE(0, 0, 200);
const wxColour BROWN(140, 90, 20);
const wxColour PURPLE(150, 0, 150);
const wxColour TICK_GREEN(0, 128, 0);
const wxColour GATE_RED(255, 0, 0);
const wxColour LIGHT_GREY(192, 192, 192);

// Sets up a document by hand, with no logger and no main window. The tests change its state
// directly, draw it into white images, and check either the pixels or the renderer's own layout
// members, from which the expected places are worked out.
class BoxesRenderer : public testing::Test, protected qvtest::CtestPixels
{
protected:
    void SetUp() override
    {
        CgumApp& app = qvtest::CreateApp();
        // The built-in pictures are PNG images.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        ASSERT_TRUE(app.m_res.Load());
        app.m_options.SetUserLevel(4);
        m_doc = std::make_unique<CdocDoc>();
        m_doc->m_boxInfo.m_info.m_hardware = BOX_TYPE_SIMULATED;
        m_doc->m_boxInfo.m_info.m_maxSensors = 3;
        m_doc->m_state = DOC_STATE_STOPPED;
    }

    CdocFieldV& Fields() { return m_doc->m_data.m_fields; }

    // Tests keep the returned references while they add further channels, so they rely on a field
    // staying where it is as the list grows.
    CdocField& AddTime()
    {
        CdocField& field = *Fields().GetAt(Fields().Add(1));
        field.InitElapsedTime();
        return field;
    }
    // The input counts from 0 but the name from 1: AddSensor(2, ...) gives "Input 3". The channel
    // is shown and has a reading of 1.25 unless the test changes it.
    CdocField& AddSensor(int input, const wxColour& colour, const char* units = "V")
    {
        CxhwSensor sensor;
        sensor.m_idCode = 20;
        sensor.m_calib.m_ident = 20;
        sensor.m_calib.m_name = wxString::Format("Input %d", input + 1);
        sensor.m_calib.m_units = units;
        sensor.m_calib.m_places = 2;
        CdocField& field = *Fields().GetAt(Fields().Add(1));
        field.InitSensor(input, sensor);
        field.m_show = true;
        field.m_colour = CdocColour(colour.Red(), colour.Green(), colour.Blue());
        field.m_current = 1.25f;
        return field;
    }
    CdocField& AddFormula(const wxColour& colour)
    {
        CdocField& field = *Fields().GetAt(Fields().Add(1));
        field.InitFormula();
        field.m_name = "Sum";
        field.m_colour = CdocColour(colour.Red(), colour.Green(), colour.Blue());
        field.m_show = true;
        return field;
    }
    // This adds a box but no channel, which is why the order test expects the key 0 for it.
    void AllowTimeAndDate()
    {
        m_doc->m_viewTimeAndDate = true;
        m_doc->m_data.m_startDate = 20240305;
        m_doc->m_data.m_startTime = 93005;
    }

    // A full draw that must succeed. It also leaves the renderer's layout made for this size and
    // resolution, which the rectangle helpers below and DrawChanges depend on.
    wxImage Render(CgrnBoxes& boxes, const wxSize& size, int ppi = 96)
    {
        wxImage image = qvtest::MakeWhiteImage(size.x, size.y);
        On(image, [&](wxDC& dc) { EXPECT_TRUE(boxes.Draw(dc, wxRect(wxPoint(0, 0), size))); }, ppi);
        return image;
    }

    // The smallest rectangle holding every pixel that differs; empty when none.
    static wxRect Changed(const wxImage& a, const wxImage& b)
    {
        // An empty wxRect takes over the other rectangle in Union, so the corner at 0, 0 is not
        // drawn into the result. Both images must have the same size, as the loops follow the
        // first.
        wxRect changed;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                if (At(a, x, y) != At(b, x, y))
                    changed.Union(wxRect(x, y, 1, 1));
        return changed;
    }

    // The tops kept by the renderer are those of box 0; box i lies i pitches lower. With a pitch
    // of 42, the line of box 2 starts 84 pixels below that of box 0.
    static wxRect UpperLine(const CgrnBoxes& b, int i)
    {
        return wxRect(b.m_textLeft, b.m_upperTop + i * b.m_pitch, b.m_textWidth, b.m_ch);
    }
    static wxRect LowerLine(const CgrnBoxes& b, int i)
    {
        return wxRect(b.m_textLeft, b.m_lowerTop + i * b.m_pitch, b.m_textWidth, b.m_ch);
    }
    // The square is centred in the height of the box and then moved down by m_u2. In a box 38
    // high, a square of 24 at 96 ppi starts 2 + (38 - 24) / 2 = 9 pixels below the top.
    static wxRect Symbol(const CgrnBoxes& b, int i)
    {
        const int s = b.m_symbolSize;
        return wxRect(b.m_symbolLeft, b.GetBoxTop(i) + b.m_u2 + (b.m_boxHeight - s) / 2, s, s);
    }

    // Returns the part that was hit; the key is copied out only for callers that pass a place for
    // it.
    int Hit(CgrnBoxes& boxes, int x, int y, CdocFieldKey* key = nullptr)
    {
        CgrnBoxesHit hit;
        hit.m_x = x;
        hit.m_y = y;
        boxes.HitTest(hit);
        if (key)
            *key = hit.m_key;
        return hit.m_kind;
    }

    std::unique_ptr<CdocDoc> m_doc;
};

TEST_F(BoxesRenderer, NothingWithoutADocument)
{
    CgrnBoxes boxes;
    wxImage image = qvtest::MakeWhiteImage(100, 100);
    // No SetDoc has been called: both ways of drawing must refuse, and Prepare must return without
    // making a layout. The image staying white shows that not even a background is painted.
    On(image, [&](wxDC& dc) {
        EXPECT_FALSE(boxes.Draw(dc, wxRect(0, 0, 100, 100)));
        EXPECT_FALSE(boxes.DrawChanges(dc, wxRect(0, 0, 100, 100)));
        boxes.Prepare(dc, wxRect(0, 0, 100, 100));
    });
    EXPECT_FALSE(boxes.m_layoutValid);
    EXPECT_EQ(Count(image, *wxWHITE, wxRect(0, 0, 100, 100)), 100 * 100);
}

TEST_F(BoxesRenderer, BoxesInTheirOrder)
{
    // The channels are added with a sensor before the elapsed time, so the expected order cannot
    // come from the order of adding alone.
    CdocField& s1 = AddSensor(0, BLUE);
    CdocField& time = AddTime();
    CdocField& s2 = AddSensor(1, BROWN);
    CdocField& f = AddFormula(PURPLE);
    CgrnBoxes boxes;
    boxes.SetDoc(m_doc.get());
    Render(boxes, wxSize(200, 400));
    auto keys = [&boxes] {
        std::vector<int> k;
        for (int i = 0; i < boxes.m_count; ++i)
            k.push_back(boxes.m_boxes[size_t(i)].m_key);
        return k;
    };
    // Elapsed time moves to the front; the two sensors and the formula follow in the order they
    // were added.
    EXPECT_EQ(keys(), (std::vector<int>{time.m_key, s1.m_key, s2.m_key, f.m_key}));

    AllowTimeAndDate();
    boxes.SetDoc(m_doc.get());
    Render(boxes, wxSize(200, 400));
    // The time and date box comes second, right after elapsed time, and pushes the channels down
    // by one.
    EXPECT_EQ(keys(), (std::vector<int>{time.m_key, 0, s1.m_key, s2.m_key, f.m_key}));

    // 20 channels and the time and date fill all 21 boxes.
    while (Fields().GetCount() < DOC_MAX_FIELDS)
        AddFormula(PURPLE);
    boxes.SetDoc(m_doc.get());
    Render(boxes, wxSize(200, 400));
    EXPECT_EQ(boxes.m_count, 21);
}

TEST_F(BoxesRenderer, AReadingNumberLeadsWithoutElapsedTime)
{
    CdocField& s1 = AddSensor(0, BLUE);
    // Added after the sensor, yet expected first: with no elapsed time in the document the reading
    // number takes the leading box.
    CdocField& reading = *Fields().GetAt(Fields().Add(1));
    reading.InitReading(10.0f, 10.0f, 10.0f);
    CgrnBoxes boxes;
    boxes.SetDoc(m_doc.get());
    Render(boxes, wxSize(200, 200));
    ASSERT_EQ(boxes.m_count, 2);
    EXPECT_EQ(boxes.m_boxes[0].m_key, reading.m_key);
    EXPECT_EQ(boxes.m_boxes[1].m_key, s1.m_key);
}

TEST_F(BoxesRenderer, LayoutFollowsTheResolution)
{
    AddSensor(0, BLUE);
    // The three units are the margins and gaps that the layout is built from. They are the same at
    // 72 and 96 ppi and grow at the higher resolutions.
    const struct
    {
        int ppi;
        int u2;
        int u3;
        int u4;
    } cases[] = {{72, 2, 3, 4}, {96, 2, 3, 4}, {180, 4, 6, 8}, {300, 6, 10, 13}};
    for (const auto& c : cases) {
        CgrnBoxes boxes;
        boxes.SetDoc(m_doc.get());
        Render(boxes, wxSize(300, 300), c.ppi);
        SCOPED_TRACE(c.ppi);
        EXPECT_EQ(boxes.m_u2, c.u2);
        EXPECT_EQ(boxes.m_u3, c.u3);
        EXPECT_EQ(boxes.m_u4, c.u4);
        // The line height depends on the font, so it is read from the renderer and the other sizes
        // are checked against it. With a height of 16 at 96 ppi, a box is 2 * (16 + 3) = 38 high,
        // the pitch 42 and the square 24; the text starts at 2 + 3 + 24 + 2 = 31 and ends at 300 -
        // 2 - 3 = 295.
        const int ch = boxes.m_ch;
        ASSERT_GT(ch, 0);
        EXPECT_EQ(boxes.m_inner, wxRect(c.u2, c.u2, 300 - 2 * c.u2, 300 - 2 * c.u2));
        EXPECT_EQ(boxes.m_boxHeight, 2 * (ch + c.u3));
        EXPECT_EQ(boxes.m_pitch, 2 * (ch + c.u3) + c.u4);
        EXPECT_EQ(boxes.m_symbolSize, int(1.5 * ch));
        EXPECT_EQ(boxes.m_textLeft, c.u2 + c.u3 + boxes.m_symbolSize + c.u2);
        EXPECT_EQ(boxes.m_textLeft + boxes.m_textWidth, 300 - c.u2 - c.u3);
        EXPECT_EQ(boxes.m_lowerTop - boxes.m_upperTop, ch);
    }
}

TEST_F(BoxesRenderer, ARectangleTooNarrowGivesBoxesOfNoWidth)
{
    AddSensor(0, BLUE);
    CgrnBoxes boxes;
    boxes.SetDoc(m_doc.get());
    wxImage image = qvtest::MakeWhiteImage(50, 100);
    // The rectangle is 3 wide, less than the two side margins together. The width must stop at 0
    // instead of going negative, and the left edge comes to the middle, 10 + 3 / 2 = 11, as
    // wxRect::Deflate gives it.
    On(image, [&](wxDC& dc) { boxes.Prepare(dc, wxRect(10, 0, 3, 100)); });
    ASSERT_TRUE(boxes.m_layoutValid);
    EXPECT_EQ(boxes.m_boxWidth, 0);
    EXPECT_EQ(boxes.m_boxLeft, 11);
}

TEST_F(BoxesRenderer, SquaresCarryTheInputAndTheTick)
{
    CdocField& time = AddTime();
    CdocField& first = AddSensor(0, BLUE);
    CdocField& third = AddSensor(2, BROWN);
    CdocField& formula = AddFormula(PURPLE);
    CdocField& axis = AddSensor(1, BLUE);
    // The second sensor becomes the graph's x channel and the first one a y channel. Being the x
    // channel is what takes the square away from box 4.
    m_doc->m_graph.SetAxes(&axis, &first, nullptr);
    // Hidden channels: the digits alone, no tick over them.
    first.m_show = false;
    third.m_show = false;
    CgrnBoxes boxes;
    boxes.SetDoc(m_doc.get());
    const wxImage image = Render(boxes, wxSize(240, 400));
    ASSERT_EQ(boxes.m_count, 5);
    ASSERT_EQ(boxes.m_boxes[4].m_key, axis.m_key);

    // Looks at the square's left edge, two pixels below its top corner, where the black outline
    // runs if there is a square.
    auto square = [&](int i) { return At(image, Symbol(boxes, i).x, Symbol(boxes, i).y + 2); };
    EXPECT_NE(square(0), *wxBLACK) << "elapsed time has no square";
    EXPECT_EQ(square(1), *wxBLACK);
    EXPECT_EQ(square(2), *wxBLACK);
    EXPECT_EQ(square(3), *wxBLACK);
    EXPECT_NE(square(4), *wxBLACK) << "the graph's x channel has no square";

    // The digit's strokes at the square's lower right: "1" has a vertical
    // stroke at a + 1, "3" at a + 2; the formula's square holds none.
    auto anchor = [&](int i) {
        // The point is measured back from the square's lower right corner. At 96 ppi the units are
        // 2, 3 and 4, so for a square of 24 it lies at 23 - 2 - 3 = 18 across and 23 - 3 - 4 = 16
        // down.
        const wxRect s = Symbol(boxes, i);
        return wxPoint(s.x + s.width - 1 - boxes.m_u2 - boxes.m_u3, s.y + s.height - 1 - boxes.m_u3 - boxes.m_u4);
    };
    const wxPoint one = anchor(1);
    EXPECT_EQ(At(image, one.x + 1, one.y + 2), *wxBLACK);
    EXPECT_EQ(At(image, one.x + 2, one.y + 2), *wxWHITE);
    // Box 2 belongs to input 2, counted from 0, so its digit is 3. The black pixel on the right
    // and the white one on the left tell it from a digit with a stroke on the left there.
    const wxPoint three = anchor(2);
    EXPECT_EQ(At(image, three.x + 2, three.y + 1), *wxBLACK);
    EXPECT_EQ(At(image, three.x, three.y + 1), *wxWHITE);
    const wxRect f = Symbol(boxes, 3);
    // The tick may reach above the square, so the area searched starts m_u4 higher.
    EXPECT_GT(Count(image, TICK_GREEN, wxRect(f.x, f.y - boxes.m_u4, f.width, f.height + boxes.m_u4)), 0)
        << "the shown formula's tick";
    // One pixel is left out on each side to skip the outline; black inside it would be a digit,
    // and a formula has no input to number.
    EXPECT_EQ(Count(image, *wxBLACK, wxRect(f.x + 1, f.y + 1, f.width - 2, f.height - 2)), 0);
    for (int i : {1, 2})
        EXPECT_EQ(Count(image, TICK_GREEN, Symbol(boxes, i)), 0) << "hidden " << i;
    (void)time;
    (void)formula;
}

// Three cases by box: a shown channel is written in its own colour, a hidden one in light grey
// with none of its own colour left, and one whose colour was not set in black.
TEST_F(BoxesRenderer, AHiddenChannelIsWrittenInGrey)
{
    CdocField& shown = AddSensor(0, BLUE);
    CdocField& hidden = AddSensor(1, BROWN);
    hidden.m_show = false;
    CdocField& unset = AddSensor(2, BLUE);
    unset.m_colour = CdocColour();
    CgrnBoxes boxes;
    boxes.SetDoc(m_doc.get());
    const wxImage image = Render(boxes, wxSize(240, 300));
    EXPECT_GT(Count(image, BLUE, UpperLine(boxes, 0)), 0);
    EXPECT_EQ(Count(image, BROWN, UpperLine(boxes, 1)), 0);
    EXPECT_GT(Count(image, LIGHT_GREY, UpperLine(boxes, 1)), 0);
    EXPECT_GT(Count(image, *wxBLACK, UpperLine(boxes, 2)), 0);
    (void)shown;
}

// A name or units wider than the room beside the square are cut with an
// ellipsis at the end; nothing is written over the square.
TEST_F(BoxesRenderer, ALongNameStaysBesideTheSquare)
{
    CdocField& sensor = AddSensor(0, BLUE, "degrees Celsius in the large beaker");
    sensor.m_name = "Water temperature in the large beaker";
    CgrnBoxes boxes;
    boxes.SetDoc(m_doc.get());
    const wxSize size(160, 200);
    const wxImage image = Render(boxes, size);
    ASSERT_EQ(boxes.m_count, 1);
    // Without room beside the square there would be no text to count, and the comparison below
    // would say nothing.
    ASSERT_GT(boxes.m_textWidth, 0);
    for (const wxRect& line : {UpperLine(boxes, 0), LowerLine(boxes, 0)}) {
        SCOPED_TRACE(line.y);
        // The same line across the whole image. Equal counts of blue here and in the text's room
        // mean that no blue lies to the left, over the square, or to the right.
        const wxRect row(0, line.y, size.x, line.height);
        EXPECT_GT(Count(image, BLUE, line), 0);
        EXPECT_EQ(Count(image, BLUE, row), Count(image, BLUE, line)) << "written outside its room";
    }
}

TEST_F(BoxesRenderer, TextsByRunState)
{
    CdocField& time = AddTime();
    time.m_current = 2.5f;
    CdocField& volts = AddSensor(0, BLUE, "V");
    CdocField& bare = AddSensor(1, BLUE, "");
    const wxString waiting = wxGetApp().m_res.GetString(STR_WAITING);
    wxString current;
    // The expected reading comes from the channel's own formatting, so the table checks which text
    // is chosen and not how a number is written.
    volts.GetCurrentText(current);
    // Stopped, or with the oscilloscope, a box gives the name over the units in brackets; without
    // units the brackets go too. Running or fetching gives the reading over the bare units. The
    // waiting text needs a fast run with no records and the elapsed time channel; a sensor in the
    // same run still gives its reading.
    struct Case
    {
        const char* name;
        int state;
        int activity;
        int records;
        CdocField* channel;
        wxString upper;
        wxString lower;
    } cases[] = {
        {"stopped", DOC_STATE_STOPPED, ACTIVITY_AUTOLOG, 5, &volts, "Input 1", "(V)"},
        {"stopped, no units", DOC_STATE_STOPPED, ACTIVITY_AUTOLOG, 5, &bare, "Input 2", ""},
        {"running", DOC_STATE_RUNNING, ACTIVITY_AUTOLOG, 5, &volts, current, "V"},
        {"fetching", DOC_STATE_FETCHING, ACTIVITY_PERIODIC, 5, &volts, current, "V"},
        {"oscilloscope", DOC_STATE_RUNNING, ACTIVITY_SCOPE, 5, &volts, "Input 1", "(V)"},
        {"fast before the first reading", DOC_STATE_RUNNING, ACTIVITY_FAST, 0, &time, waiting, time.m_unit},
        {"fast, a sensor before the first reading", DOC_STATE_RUNNING, ACTIVITY_FAST, 0, &volts, current, "V"},
    };
    CgrnBoxes boxes;
    boxes.SetDoc(m_doc.get());
    for (const Case& c : cases) {
        // GetTexts is called without any drawing in between, so it has to go by the document's
        // state at the time of the call.
        m_doc->m_state = c.state;
        m_doc->m_activity = c.activity;
        m_doc->m_data.m_records = c.records;
        wxString upper;
        wxString lower;
        boxes.GetTexts(*c.channel, upper, lower);
        EXPECT_EQ(upper, c.upper) << c.name;
        EXPECT_EQ(lower, c.lower) << c.name;
    }
}

TEST_F(BoxesRenderer, TheIncrementalPassRedrawsOnlyWhatChanged)
{
    AddTime();
    CdocField& first = AddSensor(0, BLUE);
    AddSensor(1, BROWN);
    m_doc->m_state = DOC_STATE_RUNNING;
    CgrnBoxes boxes;
    boxes.SetDoc(m_doc.get());
    const wxRect rect(0, 0, 240, 300);
    // The full draw comes first because the incremental pass compares with what was last drawn.
    // Each pass below then paints over a copy of this image, so that the difference is what the
    // pass itself drew.
    const wxImage before = Render(boxes, rect.GetSize());

    // Nothing changed: nothing drawn.
    wxImage same = before.Copy();
    // The pass returns true even with nothing to draw: true means the layout still fits, not that
    // something was painted.
    On(same, [&](wxDC& dc) { EXPECT_TRUE(boxes.DrawChanges(dc, rect)); });
    EXPECT_TRUE(Changed(before, same).IsEmpty());

    // One value changed: exactly its line.
    first.m_current = 3.75f;
    wxImage after = before.Copy();
    On(after, [&](wxDC& dc) { EXPECT_TRUE(boxes.DrawChanges(dc, rect)); });
    const wxRect changed = Changed(before, after);
    ASSERT_FALSE(changed.IsEmpty());
    // Elapsed time has box 0, so the first sensor's value is the upper line of box 1.
    EXPECT_TRUE(UpperLine(boxes, 1).Contains(changed)) << changed.x << "," << changed.y << " " << changed.width
                                                       << "x" << changed.height;

    // A new size: refused, nothing drawn, and the layout made again later.
    wxImage resized = before.Copy();
    // False tells the caller that a full Draw is needed. The narrower rectangle does not match the
    // layout, which is therefore dropped.
    On(resized, [&](wxDC& dc) { EXPECT_FALSE(boxes.DrawChanges(dc, wxRect(0, 0, 200, 300))); });
    EXPECT_TRUE(Changed(before, resized).IsEmpty());
    EXPECT_FALSE(boxes.m_layoutValid);
}

// Follows the red mark under gate 1 through the events of a card with three bars. The mark moves
// one third along with each event and starts over after the third. In the last third it also
// depends on the gate: once the gate is back in its starting state, no mark is left.
TEST_F(BoxesRenderer, GatesShowTheirStateAndPhase)
{
    AddTime();
    AddSensor(0, BLUE);
    m_doc->m_state = DOC_STATE_RUNNING;
    m_doc->m_activity = ACTIVITY_TIMING;
    m_doc->m_setup.m_bars = 3;
    // Only bit 0 is set, so gate 1 is the one timing input; gates 2 and 3 are drawn but must never
    // carry a mark.
    m_doc->m_boxInfo.m_boxTimingIdentify = 0x1;
    m_doc->m_timing.m_stateText = "Timing";
    CdocTiming& timing = m_doc->m_timing;
    timing.m_stateLast = 0x2;
    timing.m_stateStart = 0x0;
    const wxSize size(240, 300);

    // The phase is (count - 1) % 3, so counts 1, 2, 3 and 4 give 0, 1, 2 and 0. At count 3, a
    // state of 0x3 has bit 0 differing from the start state 0x0 and keeps the mark; 0x2 has it
    // equal again, written here as -1.
    struct Case
    {
        const char* name;
        int count;
        int stateLast;
        int phase;
    } cases[] = {
        {"first event", 1, 0x2, 0},
        {"second event", 2, 0x2, 1},
        {"third event, gate still changed", 3, 0x3, 2},
        {"third event, gate back", 3, 0x2, -1},
        {"fourth event", 4, 0x2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timing.m_cardCount[0] = c.count;
        timing.m_stateLast = c.stateLast;
        // A new renderer for each case, so nothing drawn for the case before can carry over.
        CgrnBoxes boxes;
        boxes.SetDoc(m_doc.get());
        const wxImage image = Render(boxes, size);
        const wxRect inner = boxes.m_inner;
        const int m = 3;
        // Works out the gates' places apart from the renderer: squares a little higher than a line
        // of text, with equal gaps between them and at both ends. For a line height of 16 at 96
        // ppi, the side is 20, the inner width 236, the gap (236 - 60) / 4 = 44 and a third of the
        // mark's run 19 / 3 = 6.
        const int side = boxes.m_ch + 2 * boxes.m_u2;
        const int gap = (inner.width - m * side) / (m + 1);
        const int k = (side - 1) / 3;
        const int gy = inner.y + inner.height - 1 - boxes.m_u2 - side;
        auto gx = [&](int i) { return inner.x + gap + i * (side + gap); };
        for (int i = 0; i < m; ++i) {
            const bool set = (c.stateLast >> i) & 1;
            // One pixel in from the corner lies inside the outline and clear of the number, so it
            // shows the fill: black when the gate's bit is set, white when not.
            EXPECT_EQ(At(image, gx(i) + 1, gy + 1), set ? *wxBLACK : *wxWHITE) << "gate " << i + 1;
            // Its number, in the other colour.
            EXPECT_GT(Count(image, set ? *wxWHITE : *wxBLACK, wxRect(gx(i) + 2, gy + 2, side - 4, side - 4)), 0);
        }
        // The mark takes the two pixel rows directly under the gate's square.
        const int row = gy + side;
        const int red = Count(image, GATE_RED, wxRect(gx(0), row, side + 1, 2));
        if (c.phase < 0) {
            EXPECT_EQ(red, 0);
        } else {
            EXPECT_EQ(At(image, gx(0) + c.phase * k + 1, row), GATE_RED);
            EXPECT_EQ(At(image, gx(0) + c.phase * k + 1, row + 1), GATE_RED);
            // Two rows of at most k + 2 pixels keep the mark to a single third. With k = 6 that is
            // 16 pixels at most, while a mark under the whole gate would have about 40.
            EXPECT_LE(red, 2 * (k + 2));
        }
        EXPECT_EQ(Count(image, GATE_RED, wxRect(gx(1), row, side + 1, 2)), 0) << "not a timing input";
        // The status band above the gates.
        EXPECT_GT(Count(image, *wxBLACK, wxRect(inner.x, gy - boxes.m_ch - boxes.m_u4, inner.width, boxes.m_ch)),
                  0);
    }
}

// Going from 0x1 to 0x3 changes bit 1 alone, so the first gate, the third gate and the status band
// must keep their pixels.
TEST_F(BoxesRenderer, GatesRedrawOnlyWhatChanged)
{
    AddTime();
    m_doc->m_state = DOC_STATE_RUNNING;
    m_doc->m_activity = ACTIVITY_TIMING;
    m_doc->m_setup.m_bars = 2;
    m_doc->m_timing.m_stateText = "Timing";
    m_doc->m_timing.m_stateLast = 0x1;
    CgrnBoxes boxes;
    boxes.SetDoc(m_doc.get());
    const wxRect rect(0, 0, 240, 300);
    const wxImage before = Render(boxes, rect.GetSize());
    m_doc->m_timing.m_stateLast = 0x3;
    wxImage after = before.Copy();
    On(after, [&](wxDC& dc) { EXPECT_TRUE(boxes.DrawChanges(dc, rect)); });
    const wxRect changed = Changed(before, after);
    const wxRect inner = boxes.m_inner;
    const int side = boxes.m_ch + 2 * boxes.m_u2;
    const int gap = (inner.width - 3 * side) / 4;
    // The second gate's square: past the first gap, the first gate and the second gap. Three gates
    // leave four gaps, hence the division by 4 above.
    const wxRect second(inner.x + gap + side + gap, inner.y + inner.height - 1 - boxes.m_u2 - side, side, side);
    EXPECT_TRUE(second.Contains(changed)) << "only the second gate";
    // The renderer has taken over the new word, so the next pass compares with 0x3 and does not
    // draw the gate again.
    EXPECT_EQ(boxes.m_gateWord, 0x3);
}

TEST_F(BoxesRenderer, HitTestFindsTheBoxAndItsPart)
{
    CdocField& time = AddTime();
    CdocField& sensor = AddSensor(0, BLUE);
    AllowTimeAndDate();
    CgrnBoxes boxes;
    boxes.SetDoc(m_doc.get());
    Render(boxes, wxSize(240, 300));
    ASSERT_EQ(boxes.m_count, 3); // elapsed time, time and date, the sensor
    const CgrnBoxes& b = boxes;
    const int textX = b.m_textLeft + 5;
    const int squareX = b.m_symbolLeft + 1;
    // The parts leave no dead space between boxes: the gap under a box counts as its lower line,
    // and the strip just above the first box as its upper line. The square's column counts as the
    // symbol over the height of the box, but only where the box has a square. Time and date has no
    // channel and gives no hit, nor do places below the last box or more than a pitch above the
    // first.
    struct Case
    {
        const char* name;
        int x;
        int y;
        int kind;
        int key;
    } cases[] = {
        {"elapsed time, upper", textX, b.GetBoxTop(0) + b.m_u3 + 1, BOXES_HIT_UPPER, time.m_key},
        {"elapsed time, left edge: no square", squareX, b.m_lowerTop + 1, BOXES_HIT_LOWER, time.m_key},
        {"a little above the first box", textX, b.m_firstBoxTop - 2, BOXES_HIT_UPPER, time.m_key},
        {"time and date", textX, b.GetBoxTop(1) + 5, BOXES_HIT_NONE, 0},
        {"sensor's square", squareX, b.GetBoxTop(2) + b.m_boxHeight / 2, BOXES_HIT_SYMBOL, sensor.m_key},
        {"above the square", squareX, b.GetBoxTop(2) + 1, BOXES_HIT_SYMBOL, sensor.m_key},
        {"sensor's upper line", textX, b.m_upperTop + 2 * b.m_pitch, BOXES_HIT_UPPER, sensor.m_key},
        {"sensor's lower line", textX, b.m_lowerTop + 2 * b.m_pitch, BOXES_HIT_LOWER, sensor.m_key},
        {"the gap below a box", textX, b.GetBoxTop(2) + b.m_boxHeight + 1, BOXES_HIT_LOWER, sensor.m_key},
        {"below the last box", textX, b.GetBoxTop(3) + 1, BOXES_HIT_NONE, 0},
        {"far above", textX, b.m_firstBoxTop - b.m_pitch - 1, BOXES_HIT_NONE, 0},
    };
    for (const Case& c : cases) {
        CdocFieldKey key;
        EXPECT_EQ(Hit(boxes, c.x, c.y, &key), c.kind) << c.name;
        // A miss is checked by its kind alone; the key is compared only where a channel was hit.
        if (c.kind != BOXES_HIT_NONE) {
            EXPECT_EQ(key.m_key, c.key) << c.name;
        }
    }
}

TEST_F(BoxesRenderer, ASetUpWithoutBarsOrWithTooManyInputsStillDraws)
{
    // A file may carry no bars and a logger any input count: drawn as one
    // bar and at most six gates.
    AddTime();
    m_doc->m_state = DOC_STATE_RUNNING;
    m_doc->m_activity = ACTIVITY_TIMING;
    m_doc->m_setup.m_bars = 0;
    // Nine inputs, with all nine bits set in the two words below, so the limit of six has to come
    // from the drawing and not from the data.
    m_doc->m_boxInfo.m_info.m_maxSensors = 9;
    m_doc->m_boxInfo.m_boxTimingIdentify = 0x1FF;
    m_doc->m_timing.m_stateLast = 0x1FF;
    // A count below zero must still lead to a mark inside the gates' row; the test asks for some
    // red there and leaves open in which third.
    m_doc->m_timing.m_cardCount[0] = -4;
    CgrnBoxes boxes;
    boxes.SetDoc(m_doc.get());
    const wxImage image = Render(boxes, wxSize(300, 300));
    const wxRect inner = boxes.m_inner;
    const int side = boxes.m_ch + 2 * boxes.m_u2;
    // Six gates share the width with seven gaps. With a side of 20 in an inner width of 296, the
    // gap is (296 - 120) / 7 = 25, and the sixth gate starts 25 + 5 * 45 = 250 pixels into the
    // inner rectangle.
    const int gap = (inner.width - 6 * side) / 7;
    const int gy = inner.y + inner.height - 1 - boxes.m_u2 - side;
    EXPECT_EQ(At(image, inner.x + gap + 5 * (side + gap) + 1, gy + 1), *wxBLACK) << "the sixth gate";
    EXPECT_GT(Count(image, GATE_RED, wxRect(inner.x, gy + side, inner.width, 2)), 0);
}

// A timing channel shows its measurement's running time until the row is
// stored; a channel without a measurement shows its current value.
TEST_F(BoxesRenderer, TimingChannelsShowTheirRunningTime)
{
    CdocField& gate = AddSensor(0, BLUE);
    CdocField& other = AddSensor(1, BLUE);
    other.m_current = 1.5f;
    m_doc->m_state = DOC_STATE_RUNNING;
    m_doc->m_activity = ACTIVITY_TIMING;
    // Both inputs are timing inputs, so it is the lack of a running timer, and not the kind of
    // input, that makes the second channel show its current value.
    m_doc->m_boxInfo.m_boxTimingIdentify = 0x3;
    m_doc->m_boxInfo.m_boxTimingTicksPerSecond = 1000.0;
    CdocTiming& timing = m_doc->m_timing;
    // Start is given the timing, so the input, its bit and the number of events are filled in
    // before it is called.
    timing.m_input = 0;
    timing.m_inputBit = 1;
    timing.m_eventsNeeded = 1;
    CdocTimer* timer = timing.m_timers.AddTimer();
    timer->Start(timing);
    // The running time is both counts together: (300 + 120) ticks at 1000 ticks a second make 0.42
    // s. Leaving out the pending ticks would show 0.3.
    timer->m_elapsedTicks = 300;
    timer->m_pendingTicks = 120;
    CgrnBoxes boxes;
    boxes.SetDoc(m_doc.get());
    wxString upper, lower;
    boxes.GetTexts(gate, upper, lower);
    EXPECT_EQ(upper, "0.42");
    // The unit is seconds while the timer runs, although the channel's own unit is V.
    EXPECT_EQ(lower, "s");
    boxes.GetTexts(other, upper, lower);
    EXPECT_EQ(upper, other.GetValueText(-1, 1.5f));
    EXPECT_EQ(lower, other.m_unit);
    timing.m_timers.DeleteAll();
}

} // namespace
