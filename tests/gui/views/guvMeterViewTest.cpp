// The meter panel's view: the mouse over the meter (cursor state, tool tips,
// the pressed button, input switches and channel menus), its hints and its
// screens, on a window of its own; and the meter of the running program.
#include "common/gumStringIds.h"
#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "app/gumWin.h"
#include "docview/gumDoc.h"
#include "gui/views/testImageDC.h"
#include "gui/views/testMeterDoc.h"
#include "gui/views/testViewOnWindow.h"
#include "devices/identity/xhwBoxTypes.h"
#include "support/appTest.h"
#include "support/guiSupport.h"
#include "views/guvMeterPanel.h"
#include "views/guvMeterView.h"
#include "views/guvMeterWin.h"
#include "common/gumIds.h"
#include "common/gumResCore.h"
#include "support/testEnvironment.h"
#include "support/testLivingProcess.h"
#include "emulators/emuPty.h"
#include "transport/zxSerialLock.h"
#include "transport/zxUSBSimDevice.h"
#include "transport/zxUSBSimHost.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <algorithm>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace {

const wxColour BLUE(0, 0, 200);
const wxColour GREEN(0, 150, 0);

// The meter view on a window of the fixture, with the document's answers to
// clicks recorded instead of carried out.
class TestMeterView : public qvtest::CtestViewOnWindow<CguvMeterView>
{
public:
    // Only the key's number is kept and nothing in the document changes, so a test can click the
    // same channel again and again from the same state.
    void ToggleChannelInput(const CdocFieldKey& key) override { m_toggled.push_back(key.m_key); }
    void ShowChannelMenu(const CdocFieldKey& key) override { m_menus.push_back(key.m_key); }

    std::vector<int> m_toggled;
    std::vector<int> m_menus;
};

// The meter's window, keeping what it is asked to repaint.
class CountingMeterWin : public CguvMeterWin
{
public:
    using CguvMeterWin::CguvMeterWin;

    // A null rect asks for the whole window and is counted; a given one is kept in the order
    // asked. The base class is called in both cases, so the window really repaints and its pixels
    // can be compared afterwards. Both records grow until a test clears them.
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        if (rect)
            m_parts.push_back(*rect);
        else
            ++m_whole;
        CguvMeterWin::Refresh(erase, rect);
    }

    std::vector<wxRect> m_parts;
    int m_whole = 0;
};

// What the window shows on the display (drawing it anew, as a screenshot
// does, would not tell).
wxImage OnScreen(wxWindow* window)
{
    // The pixels are copied from the window's client area, so a repaint still pending is not in
    // the picture: wait for the frame before calling this. The inner block ends the memory DC
    // before the conversion, because the bitmap is selected into it until then.
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC memory(bitmap);
        wxClientDC screen(window);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    return bitmap.ConvertToImage();
}

bool SameImage(const wxImage& a, const wxImage& b)
{
    // The sizes are compared first because std::equal takes its length from a alone and would read
    // past the end of a smaller b. The data is three bytes a pixel, so images of 10 by 4 compare
    // 120 bytes.
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * size_t(a.GetHeight()) * 3, b.GetData());
}

class MeterView : public qvtest::CtestViewFrame<TestMeterView, CountingMeterWin>
{
protected:
    void SetUp() override
    {
        // A fatal failure inside OpenFrame only returns from OpenFrame, so it is asked for here
        // before the document and the view are used.
        OpenFrame("Meter", wxSize(760, 520));
        if (HasFatalFailure())
            return;
        qvtest::SetUpMeterDoc(Doc());
        // The helpers return references and the tests keep their addresses: setting
        // m_sensor->m_current later changes the very reading the view draws. Both channels are in
        // place before ShowView.
        m_sensor = &qvtest::AddMeterSensor(Doc(), 0, BLUE, 62.5f);
        m_manual = &qvtest::AddMeterExtra(Doc(), false, GREEN, 30.0f);
        ShowView();
    }

    // The points below are worked out from the renderer's layout at the moment they are asked for,
    // so they need a layout that has been made. After a hint that drops it, call EnsureLayout
    // first.
    const CgrnMeter& R() { return m_view->m_renderer; }

    void Click(const wxPoint& p)
    {
        // The motion comes first because it is what sets the view's hover key and hit area; a
        // press without it would act on wherever the mouse was before.
        Mouse(wxEVT_MOTION, p);
        Mouse(wxEVT_LEFT_DOWN, p);
        Mouse(wxEVT_LEFT_UP, p);
    }

    // Points of box i: on the bar, the scale labels, the caption rows, the
    // strip above the scale, the sensor icon and the drop-down arrow.
    wxPoint Bar(int i) { return wxPoint(R().m_barLeft + i * R().m_boxWidth + 1, R().m_scaleTop + 20); }
    wxPoint Scale(int i) { return wxPoint(R().m_scaleRight + i * R().m_boxWidth - 3, R().m_scaleTop + 20); }
    wxPoint Caption(int i) { return wxPoint(R().m_ix + i * R().m_boxWidth + 2, R().m_nameLine + 1); }
    wxPoint Strip(int i)
    {
        // The left end of the label column, one pixel above the top of the scale.
        return wxPoint(R().m_scaleRight + i * R().m_boxWidth - R().m_labelWidth, R().m_scaleTop - 1);
    }
    wxPoint ButtonLeft(int i, bool withSensor)
    {
        // The button's width is the icon (32, if there is one), the arrow (64 / 3 = 21) and 3
        // pixels of margin on either side: 59 with a sensor, 27 without. Half of it is taken from
        // the middle of the bar, so the left edge lies 29 or 13 pixels left of that middle. These
        // numbers must follow the renderer's.
        const int w = (withSensor ? 32 : 0) + (2 * 32) / 3 + 6;
        return wxPoint(R().m_barLeft + i * R().m_boxWidth + R().m_barWidth / 2 - w / 2, R().m_buttonBottom - 5);
    }
    wxPoint Sensor(int i) { return ButtonLeft(i, true) + wxPoint(5, 0); }
    // Past the left margin of 3 and the icon of 32, then 5 pixels into the arrow: 40 from the
    // button's left edge, where the arrow covers 35 to 55.
    wxPoint Arrow(int i) { return ButtonLeft(i, true) + wxPoint(3 + 32 + 5, 0); }
    wxPoint Power() { return wxPoint(R().m_powerRight - 5, R().m_powerY + 5); }
    wxPoint Logger() { return wxPoint(R().m_ix + 2, R().m_iy + 2); }
    // The extra box follows the three input boxes.
    int ExtraBox() { return R().m_inputBoxes; }

    CdocField* m_sensor = nullptr;
    CdocField* m_manual = nullptr;
};

TEST_F(MeterView, AClickOnTheBarSwitchesTheInput)
{
    // The motion alone finds the channel; the press captures the mouse, and the input is switched
    // only on the release, which also gives the capture back.
    Mouse(wxEVT_MOTION, Bar(0));
    EXPECT_EQ(m_view->m_hoverKey.m_key, m_sensor->m_key);
    EXPECT_FALSE(m_view->m_armed);
    Mouse(wxEVT_LEFT_DOWN, Bar(0));
    EXPECT_TRUE(m_view->m_pressed);
    EXPECT_TRUE(m_window->HasCapture());
    Mouse(wxEVT_LEFT_UP, Bar(0));
    EXPECT_EQ(m_view->m_toggled, std::vector<int>{m_sensor->m_key});
    EXPECT_TRUE(m_view->m_menus.empty());
    EXPECT_FALSE(m_view->m_pressed);
    EXPECT_FALSE(m_window->HasCapture());

    // The scale, the strip and the sensor icon switch it too.
    for (const wxPoint& p : {Scale(0), Strip(0), Sensor(0)})
        Click(p);
    // One click from the steps above and three from the loop; the list is not cleared in between.
    EXPECT_EQ(m_view->m_toggled.size(), 4u);
}

TEST_F(MeterView, ThePressedButtonIsDrawnWhileTheMouseIsHeld)
{
    Mouse(wxEVT_MOTION, Sensor(0));
    Mouse(wxEVT_LEFT_DOWN, Sensor(0));
    ASSERT_TRUE(m_view->m_pressed);
    wxBitmap bitmap(m_window->GetClientSize());
    {
        wxMemoryDC dc(bitmap);
        // OnDraw is called directly, outside a paint event, so the window's painting flag is set
        // by hand around it and taken back before anything else runs.
        m_window->m_painting = true;
        m_view->OnDraw(&dc);
        m_window->m_painting = false;
    }
    const wxImage image = bitmap.ConvertToImage();
    const wxPoint left = ButtonLeft(0, true);
    // The top row of the button: the icon's 32 pixels and the margin of 3 above the button's
    // bottom. The pixel read is 4 to the right of the left edge, and it must be black while the
    // button is held.
    const int top = R().m_buttonBottom - 32 - 3;
    EXPECT_EQ(wxColour(image.GetRed(left.x + 4, top), image.GetGreen(left.x + 4, top), image.GetBlue(left.x + 4, top)),
              *wxBLACK);
    EXPECT_TRUE(m_view->m_renderer.m_pressedKey.IsEmpty()) << "only for that drawing";
    // The release ends the capture, so the window does not go into the teardown still holding the
    // mouse.
    Mouse(wxEVT_LEFT_UP, Sensor(0));
}

TEST_F(MeterView, LeavingThePartsOfThePressCancelsTheClick)
{
    struct Case
    {
        const char* name;
        // Functions rather than points, so that each place is worked out when it is used, from the
        // layout of that moment.
        std::function<wxPoint()> from;
        std::function<wxPoint()> to;
    } cases[] = {
        {"bar to button", [this] { return Bar(0); }, [this] { return Sensor(0); }},
        {"button to bar", [this] { return Arrow(0); }, [this] { return Bar(0); }},
        {"to another channel", [this] { return Bar(0); }, [this] { return Bar(ExtraBox()); }},
        {"to nothing", [this] { return Bar(0); }, [this] { return wxPoint(1, 1); }},
    };
    for (const Case& c : cases) {
        Mouse(wxEVT_MOTION, c.from());
        Mouse(wxEVT_LEFT_DOWN, c.from());
        ASSERT_TRUE(m_view->m_pressed) << c.name;
        // The press is dropped by the motion itself, not by the release that follows. The first
        // two cases stay on the same channel, so the part of the box counts as well as the
        // channel.
        Mouse(wxEVT_MOTION, c.to());
        EXPECT_FALSE(m_view->m_pressed) << c.name;
        EXPECT_FALSE(m_window->HasCapture()) << c.name;
        // With the press gone, the release must do nothing. The two lists are not cleared between
        // cases, so a click that slips through also fails the cases after it.
        Mouse(wxEVT_LEFT_UP, c.to());
        EXPECT_TRUE(m_view->m_toggled.empty()) << c.name;
        EXPECT_TRUE(m_view->m_menus.empty()) << c.name;
    }
}

TEST_F(MeterView, TheRightButtonOpensTheChannelMenu)
{
    struct Case
    {
        const char* name;
        wxPoint at;
        // The channel whose menu is expected; 0 where no menu may open.
        int key;
    } cases[] = {
        {"scale", Scale(0), m_sensor->m_key},
        {"bar", Bar(0), m_sensor->m_key},
        {"sensor icon", Sensor(0), m_sensor->m_key},
        {"arrow", Arrow(0), m_sensor->m_key},
        {"strip", Strip(0), m_sensor->m_key},
        {"extra box's bar", Bar(ExtraBox()), m_manual->m_key},
        {"caption rows", Caption(0), 0},
        {"power icon", Power(), 0},
        {"empty input box", Bar(1), 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison shows exactly one menu or none. The toggled
        // list is left to gather over all cases and is checked once at the end.
        m_view->m_menus.clear();
        Mouse(wxEVT_MOTION, c.at);
        Mouse(wxEVT_RIGHT_DOWN, c.at);
        Mouse(wxEVT_RIGHT_UP, c.at);
        EXPECT_EQ(m_view->m_menus, c.key ? std::vector<int>{c.key} : std::vector<int>{}) << c.name;
    }
    EXPECT_TRUE(m_view->m_toggled.empty());
}

TEST_F(MeterView, AClickOnTheArrowOpensTheMenu)
{
    // The arrow is part of the button but opens the menu where the icon beside it switches the
    // input. m_armed is still set after the click, as the mouse has not left the arrow; over the
    // bar it is not.
    Click(Arrow(0));
    EXPECT_EQ(m_view->m_menus, std::vector<int>{m_sensor->m_key});
    EXPECT_TRUE(m_view->m_toggled.empty());
    EXPECT_TRUE(m_view->m_armed);
}

TEST_F(MeterView, ToolTipsByArea)
{
    const CgumRes& res = wxGetApp().m_res;
    // The tip is worked out on a motion, so a changed document shows in it only after the mouse is
    // moved again, even to the same point.
    auto tipAt = [this](const wxPoint& p) {
        Mouse(wxEVT_MOTION, p);
        return m_view->m_toolTip;
    };
    // One field holds both the battery's level and special values: 45 reads as a half full battery
    // and 101 as mains, 103 gives no tip at all, and 104 gives the word with nothing in brackets.
    // The space at the end of that last text is part of what is compared.
    Doc().m_boxInfo.m_boxPower = 45;
    EXPECT_EQ(tipAt(Power()), res.GetString(STR_POWER) + " (" + res.GetString(STR_POWER_BATTERY_HALF) + ")");
    Doc().m_boxInfo.m_boxPower = 103;
    EXPECT_EQ(tipAt(Power()), wxString());
    Doc().m_boxInfo.m_boxPower = 101;
    EXPECT_EQ(tipAt(Power()), res.GetString(STR_POWER) + " (" + res.GetString(STR_POWER_MAINS) + ")");
    Doc().m_boxInfo.m_boxPower = 104;
    EXPECT_EQ(tipAt(Power()), res.GetString(STR_POWER) + " ");

    wxString name;
    xhwGetBoxName(name, 0, Doc().m_boxInfo.m_info);
    EXPECT_EQ(tipAt(Logger()), name);
    EXPECT_EQ(tipAt(Sensor(0)), m_sensor->GetListTitle());
    // Moving from the icon to the bar must take the icon's tip away, both from the view and from
    // the window itself.
    EXPECT_EQ(tipAt(Bar(0)), wxString());
    EXPECT_EQ(m_window->GetToolTipText(), wxString());
}

TEST_F(MeterView, ABusyLoggerLeavesOnlyTheHeaderAlive)
{
    Doc().m_boxInfo.m_info.m_loggerBusy = true;
    CdocHint hint(HINT_BOX_STATUS, nullptr);
    m_view->OnUpdate(nullptr, &hint);
    // The status hint drops the layout. It is made again here because the points in the loop are
    // read from it and must be those of the busy screen.
    ASSERT_TRUE(m_view->EnsureLayout());
    for (const wxPoint& p : {Bar(0), Sensor(0), Arrow(0), Scale(0)}) {
        Mouse(wxEVT_MOTION, p);
        // With no area hit there is no hover key either, so the presses and releases that follow
        // have no channel to act on.
        EXPECT_EQ(m_view->m_hit.m_area, METER_HIT_NONE);
        EXPECT_TRUE(m_view->m_hoverKey.IsEmpty());
        EXPECT_EQ(m_view->m_toolTip, wxString());
        Mouse(wxEVT_LEFT_DOWN, p);
        Mouse(wxEVT_LEFT_UP, p);
        Mouse(wxEVT_RIGHT_UP, p);
    }
    EXPECT_TRUE(m_view->m_toggled.empty());
    EXPECT_TRUE(m_view->m_menus.empty());
    Mouse(wxEVT_MOTION, Power());
    EXPECT_NE(m_view->m_toolTip, wxString());
    Mouse(wxEVT_MOTION, Logger());
    EXPECT_NE(m_view->m_toolTip, wxString());
}

TEST_F(MeterView, LosingTheMouseReleasesTheButton)
{
    Mouse(wxEVT_MOTION, Sensor(0));
    Mouse(wxEVT_LEFT_DOWN, Sensor(0));
    ASSERT_TRUE(m_view->m_pressed);
    // The capture is given up before the event is sent, since a window told of a lost capture no
    // longer has it. The view must then forget the press without releasing the mouse a second
    // time.
    m_window->ReleaseMouse();
    wxMouseCaptureLostEvent lost(m_window->GetId());
    lost.SetEventObject(m_window);
    m_window->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(m_view->m_pressed);
    EXPECT_FALSE(m_view->m_armed);
    // The button comes up over the same icon where it went down, which would be a click if the
    // press were still remembered.
    Mouse(wxEVT_LEFT_UP, Sensor(0));
    EXPECT_TRUE(m_view->m_toggled.empty());
}

TEST_F(MeterView, HintsThatLayTheMeterOutAgain)
{
    // (New readings, HINT_BOX_VALUES, lay it out again only when more than
    // the readings changed: see below.)
    const int again[] = {HINT_BOX_LINKED, HINT_BOX_SENSORS, HINT_BOX_STATUS, HINT_OPTIONS,
                         HINT_RESCAN, HINT_CHANNEL_CHANGED, HINT_CHANNEL_VALUES, HINT_CHANNEL_LAYOUT};
    const int kept[] = {HINT_NEW_DATA, HINT_STORE_COMPACTED, HINT_TOOL, HINT_VALUE_EDITED, HINT_RUN_STARTED,
                        HINT_VIEW_GAUGE};
    for (int code : again) {
        // The layout is made valid before every hint, so that an invalid one afterwards comes from
        // this code and not from the one before it.
        ASSERT_TRUE(m_view->EnsureLayout());
        CdocHint hint(code, nullptr);
        m_view->OnUpdate(nullptr, &hint);
        EXPECT_FALSE(m_view->m_renderer.m_layoutValid) << code;
    }
    for (int code : kept) {
        ASSERT_TRUE(m_view->EnsureLayout());
        CdocHint hint(code, nullptr);
        m_view->OnUpdate(nullptr, &hint);
        EXPECT_TRUE(m_view->m_renderer.m_layoutValid) << code;
    }
}

TEST_F(MeterView, NewReadingsRepaintOnlyTheBarsAndValuesThatChanged)
{
    m_window->Refresh();
    // Refresh only asks for a repaint; the picture may be taken once the frame has been drawn.
    ASSERT_TRUE(qvtest::WaitForFrame(m_window));
    const wxImage before = OnScreen(m_window);
    auto newReadings = [this] {
        // The records are emptied just before the hint, so what they hold afterwards was asked for
        // by this update alone.
        m_window->m_parts.clear();
        m_window->m_whole = 0;
        CdocHint hint(HINT_BOX_VALUES, nullptr);
        m_view->OnUpdate(nullptr, &hint);
    };

    // The same readings again: nothing to repaint, the layout kept.
    newReadings();
    EXPECT_EQ(m_window->m_whole, 0);
    EXPECT_TRUE(m_window->m_parts.empty());
    EXPECT_TRUE(R().m_layoutValid);

    // A new reading of the sensor: its bar and its value, not its scale, the
    // header or the other boxes.
    m_sensor->m_current = 20.0f;
    newReadings();
    EXPECT_EQ(m_window->m_whole, 0);
    EXPECT_TRUE(R().m_layoutValid);
    ASSERT_FALSE(m_window->m_parts.empty());
    const int scaleHeight = R().m_scaleBottom - R().m_scaleTop;
    const wxRect header(R().m_ix, R().m_iy, R().m_iw, R().m_channelTop - R().m_iy);
    const wxRect scale(R().m_scaleRight - R().m_labelWidth, R().m_scaleTop, R().m_labelWidth, scaleHeight);
    // The middle half of the second box, from a quarter of its width to three quarters: in a box
    // 200 wide, pixels 50 to 150. The quarters at its sides are left out of the check.
    const wxRect nextBox(R().m_ix + R().m_boxWidth + R().m_boxWidth / 4, R().m_scaleTop, R().m_boxWidth / 2,
                         R().m_iy + R().m_ih - R().m_scaleTop);
    const wxRect bar(R().m_barLeft, R().m_scaleTop, R().m_barWidth, scaleHeight);
    bool barRepainted = false;
    for (const wxRect& part : m_window->m_parts) {
        EXPECT_FALSE(part.Intersects(header)) << part.x << "," << part.y << " " << part.width << "x" << part.height;
        EXPECT_FALSE(part.Intersects(scale)) << part.x << "," << part.y << " " << part.width << "x" << part.height;
        EXPECT_FALSE(part.Intersects(nextBox)) << part.x << "," << part.y << " " << part.width << "x" << part.height;
        // A single part has to cover the whole bar; several that cover it only together do not
        // count.
        barRepainted = barRepainted || part.Contains(bar);
    }
    EXPECT_TRUE(barRepainted);

    // The window then shows what a whole repaint shows.
    ASSERT_TRUE(qvtest::WaitForFrame(m_window));
    const wxImage partly = OnScreen(m_window);
    EXPECT_FALSE(SameImage(partly, before)) << "the new reading shows";
    // A whole repaint must change no pixel. If it did, the parts repainted before would have left
    // something old on the window.
    m_window->Refresh();
    ASSERT_TRUE(qvtest::WaitForFrame(m_window));
    EXPECT_TRUE(SameImage(OnScreen(m_window), partly));

    // Anything else that changed with the readings repaints all of it.
    Doc().m_boxInfo.m_boxPower = 10;
    m_sensor->m_current = 40.0f;
    newReadings();
    EXPECT_EQ(m_window->m_whole, 1);
    EXPECT_FALSE(R().m_layoutValid);
}

TEST_F(MeterView, StatusScreens)
{
    const struct
    {
        const char* name;
        std::function<void(CdocDoc&)> set;
    } screens[] = {
        {"boxes", [](CdocDoc&) {}},
        {"waiting", [](CdocDoc& d) { d.m_waitingForFind = true; }},
        {"no-logger", [](CdocDoc& d) { d.m_boxInfo.m_info.m_hardware = BOX_TYPE_NONE; }},
        {"installing",
         [](CdocDoc& d) {
             d.m_boxInfo.m_install.m_stage = 3;
             d.m_boxInfo.m_install.m_progress = 0.6f;
         }},
        {"bootstrap", [](CdocDoc& d) { d.m_boxInfo.m_info.m_bootstrapFlag = true; }},
        {"busy", [](CdocDoc& d) { d.m_boxInfo.m_info.m_loggerBusy = true; }},
        {"no-sensors",
         [](CdocDoc& d) {
             // A code of 0 stands for no sensor, so all six places are emptied.
             for (int i = 0; i < 6; ++i)
                 d.m_boxInfo.m_sensors[i].m_idCode = 0;
         }},
    };
    for (const auto& screen : screens) {
        CdocDoc& doc = Doc();
        // One document serves all the screens in turn. It is set up anew, and the flags, the
        // install stage and the first sensor are put back by hand, so that a screen shows its own
        // change and not those before it. A new screen that sets another field must see that it is
        // put back too.
        qvtest::SetUpMeterDoc(doc);
        doc.m_boxInfo.m_info.m_loggerBusy = false;
        doc.m_boxInfo.m_info.m_bootstrapFlag = false;
        doc.m_boxInfo.m_install.m_stage = 0;
        doc.m_boxInfo.m_sensors[0].m_idCode = 20;
        screen.set(doc);
        CdocHint hint(HINT_BOX_STATUS, nullptr);
        m_view->OnUpdate(nullptr, &hint);
        // Paints at once instead of waiting for the event loop, before the screenshot is taken.
        // The test checks only that a picture was saved, not what is on it.
        m_window->Update();
        const std::string path = qvtest::SaveScreenshot(m_window, std::string("meter-") + screen.name);
        EXPECT_FALSE(path.empty()) << screen.name;
    }
}

// The meter of the running program, with the simulated logger.
class MeterInProgram : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        ::setenv("QUORVANTI_SIMULATE", "1", 1);
        // The variable is set before the program starts and removed only after it has ended, so
        // the program sees it for its whole life and the tests after this one do not.
        CappTest::SetUp();
    }
    void TearDown() override
    {
        CappTest::TearDown();
        ::unsetenv("QUORVANTI_SIMULATE");
    }
};

TEST_F(MeterInProgram, ShowsTheSimulatedLogger)
{
    CgumDoc* doc = m_app->GetCurrentDocument();
    ASSERT_TRUE(doc);
    // The logger is found while events are handled, so the test pumps them until the document
    // names it; the window and the layout are waited for in the same way.
    ASSERT_TRUE(qvtest::PumpUntil([doc] { return doc->m_doc.m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED; }));
    CguvMeterWin* window = m_frame->m_content->m_meterPanel->m_window;
    ASSERT_TRUE(qvtest::PumpUntil([window] { return window->IsShownOnScreen(); }));
    auto* view = dynamic_cast<CguvMeterView*>(window->m_view);
    ASSERT_TRUE(view);
    ASSERT_TRUE(qvtest::PumpUntil([view] { return view->EnsureLayout(); }));
    EXPECT_EQ(view->m_renderer.m_inputBoxes, doc->m_doc.m_boxInfo.m_info.m_maxSensors);
    EXPECT_FALSE(qvtest::SaveScreenshot(m_frame, "meter-simulated-logger").empty());
}

// The running program with a USB logger plugged in that the system does not
// let this user open (no device rule), and no serial port.
class RefusedUsbLogger : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        // Refused before the logger is put on the bus and before the program starts, so that even
        // the first try to open it fails.
        m_logger->RefuseOpen(EACCES);
        m_path = m_bus.Add(m_logger);
        // The prefix points into a new, empty folder, so the program finds no serial port of the
        // machine the test runs on.
        m_dir = qvtest::MakeTempDir("refused-usb");
        ::setenv("QUORVANTI_SERIAL_PREFIX", (m_dir + "/tty").c_str(), 1);
        CappTest::SetUp();
    }
    void TearDown() override
    {
        CappTest::TearDown();
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    }

    // The texts the start page draws, in order.
    std::vector<std::string> StartPage()
    {
        // The page is drawn into an image through a DC that notes each text, so the words can be
        // compared without reading pixels. Long lines come back as the renderer wrapped them, one
        // entry for each piece drawn.
        CguvMeterWin* window = m_frame->m_content->m_meterPanel->m_window;
        auto* view = dynamic_cast<CguvMeterView*>(window->m_view);
        if (!view)
            return {};
        const wxSize size = window->GetClientSize();
        wxImage image = qvtest::MakeWhiteImage(size.x, size.y);
        std::vector<qvtest::CtestTextDC::Text> texts;
        {
            qvtest::CtestTextDC dc(image, texts);
            view->m_renderer.Draw(dc, wxRect(wxPoint(0, 0), size));
        }
        std::vector<std::string> lines;
        for (const auto& text : texts)
            lines.push_back(text.text.utf8_string());
        return lines;
    }

    std::vector<std::string> Said() const
    {
        // The texts of the message boxes recorded so far, oldest first; clear m_calls before the
        // command to be tested.
        std::vector<std::string> texts;
        for (const CzxBoxCall& call : m_boxes->m_calls)
            texts.push_back(call.text.utf8_string());
        return texts;
    }

    std::shared_ptr<CzxUSBSimDevice> m_logger = std::make_shared<CzxUSBSimDevice>(0x3A7C, 0x0010);
    CzxUSBSimHost m_bus;
    // Declared after the bus it refers to, so it is made after it and ended before it. As members
    // they exist before SetUp starts the program.
    CzxUSBHostScope m_scope{m_bus};
    wxString m_path;
    std::string m_dir;
};

// The start page and a Start name the USB logger this user may not open,
// with the system's reason, and tell what to ask the administrator for: the
// program's device rule, by the command that installs it. Once the user may
// open it, the start page says no more of it.
TEST_F(RefusedUsbLogger, TheStartPageAndAStartSayWhichDeviceWhyAndWhatToAsk)
{
    CgumDoc* doc = m_app->GetCurrentDocument();
    ASSERT_TRUE(doc);
    const std::string user = zxUserName().utf8_string();
    const std::vector<std::string> refused = {
        "The USB logger " + m_path.utf8_string() + " may not be opened by " + user + ": Permission denied.",
        "Ask the administrator to install the program's device rule for USB loggers, as root:",
        CgumResCore::GetResourcesDir().utf8_string() + "/install-device-rule.sh"};
    // The first two lines are the page without any refusal, and the end of the test compares with
    // just these.
    std::vector<std::string> page = {"No logger or sensors found", "Please plug in a logger and/or a sensor"};
    page.insert(page.end(), refused.begin(), refused.end());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return StartPage() == page; })) << testing::PrintToString(StartPage());
    EXPECT_FALSE(qvtest::SaveScreenshot(m_frame, "meter-refused-usb-logger").empty());

    m_boxes->m_calls.clear();
    // The message is the same text as on the page, but with its own first line and a line break
    // between the parts.
    Command(ID_START);
    EXPECT_EQ(Said(), std::vector<std::string>{"No logger found\n" + refused[0] + "\n" + refused[1] + "\n" + refused[2]});
    EXPECT_NE(doc->m_doc.m_state, DOC_STATE_RUNNING);

    // The device rule installed: the logger opens, and the start page is as
    // without it.
    m_logger->RefuseOpen(0);
    // The count is taken so that the wait below needs a new opening as well as the shorter page;
    // the page alone would not show that the logger was really opened.
    const int opened = m_logger->GetOpenCount();
    EXPECT_TRUE(qvtest::PumpUntil([&] {
        return m_logger->GetOpenCount() > opened
               && StartPage() == std::vector<std::string>(page.begin(), page.begin() + 2);
    })) << testing::PrintToString(StartPage());
}

// The logger's serial port held by a terminal program under its lock file:
// the start page and a Start name it first, with what to do, then that no
// logger was found, then the device this user may not open.
TEST_F(RefusedUsbLogger, TheStartPageAndAStartNameAHeldPortFirst)
{
    CemuPty pty;
    ASSERT_TRUE(pty.IsOpen());
    const std::string port = m_dir + "/tty1";
    // The pseudo terminal gets a name under the prefix the program searches, so it is found as
    // serial port 1.
    ASSERT_EQ(::symlink(pty.SlavePath().c_str(), port.c_str()), 0);
    // It must live until the end of the test: the lock file names its process, and by custom a
    // lock whose process is gone counts as left behind.
    const CtestLivingProcess holder;
    const pid_t minicom = holder.Pid();
    ASSERT_GT(minicom, 0);
    const std::string lock = m_dir + "/LCK..tty1";
    // The stream is a temporary, closed at the end of the statement, so the number is in the file
    // before the program reads it.
    std::ofstream(lock) << minicom << "\n";
    const std::vector<std::string> isolated = zxSerialLockFolders();
    // Locks are looked for only in the test's folder, away from those of the system. The folders
    // are put back at the end, and the checks until then are EXPECTs because a failed ASSERT would
    // return before that.
    zxSetSerialLockFolders({m_dir});
    const std::string user = ::getpwuid(::geteuid())->pw_name;
    const std::vector<std::string> held = {"Serial port 1 (" + port + ") is in use by minicom of " + user +
                                               ", process " + std::to_string(minicom) + ", as its lock file " +
                                               lock + " says.",
                                           "Close minicom to use the port."};
    const std::vector<std::string> refused = {
        "The USB logger " + m_path.utf8_string() + " may not be opened by " + zxUserName().utf8_string() +
            ": Permission denied.",
        "Ask the administrator to install the program's device rule for USB loggers, as root:",
        CgumResCore::GetResourcesDir().utf8_string() + "/install-device-rule.sh"};
    std::vector<std::string> page = held;
    page.insert(page.end(), {"No logger or sensors found", "Please plug in a logger and/or a sensor"});
    page.insert(page.end(), refused.begin(), refused.end());
    // The lines as wrapped, joined by spaces.
    const auto joined = [](const std::vector<std::string>& lines) {
        // The paths can make a line long enough to wrap, at a place that depends on the window.
        // Joined, the pieces "a b" and "c" equal "a" and "b c", so only the words and their order
        // are compared.
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : " ") + line;
        return text;
    };
    EXPECT_TRUE(qvtest::PumpUntil([&] { return joined(StartPage()) == joined(page); }))
        << testing::PrintToString(StartPage());

    m_boxes->m_calls.clear();
    Command(ID_START);
    // The message box gets its text unwrapped, so here the line breaks are compared as well.
    EXPECT_EQ(Said(), std::vector<std::string>{held[0] + "\n" + held[1] + "\nNo logger found\n" + refused[0] + "\n" +
                                               refused[1] + "\n" + refused[2]});
    zxSetSerialLockFolders(isolated);
    ::unlink(lock.c_str());
    ::unlink(port.c_str());
}

} // namespace
