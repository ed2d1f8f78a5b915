// The brightness level on screen: GlowAdjust's registered message to the agent's window, the level
// window it shows (class, text, place, styles, never active), repeats, its time on screen, hostile
// notes, high contrast and the screen's DPI. The agent and its windows live on the test's thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "LevelWindowFixture.h"

using namespace leveltest;

namespace {

TEST_F(LevelWindowTest, ALevelShowsAtTheBottomCentreOfItsScreenAndNeverTakesTheFrontOrTheFocus) {
    StartAgent();
    // The front window exists before the note is posted, so a level window that took the front or
    // the focus would change what the later checks read.
    MakeFrontWindow();
    const HMONITOR monitor = PrimaryMonitor();
    PostLevel(37, PointOn(monitor));

    const std::vector<HWND> shown = VisibleLevelWindows();
    ASSERT_EQ(shown.size(), 1u);
    const HWND level = shown[0];
    EXPECT_EQ(m_agent->GetLevelWindows().WindowOf(monitor), level);
    EXPECT_EQ(testsupport::WindowTextOf(level), L"37%");

    const RECT work = WorkAreaOf(monitor);
    RECT place = {};
    GetWindowRect(level, &place);
    // StartAgent leaves the DPI to the real screen here, so the expected size is worked out from
    // that screen's own DPI rather than from g_dpi.
    const agent::LevelLayout layout = agent::LevelLayoutAt(agent::LevelWindowPlatform::MonitorDpi(monitor));
    EXPECT_EQ(place.right - place.left, layout.size.cx);
    EXPECT_EQ(place.bottom - place.top, layout.size.cy);
    // A difference of one pixel is allowed because an odd remainder cannot be halved: 1081 spare
    // pixels split into 540 and 541.
    EXPECT_LE(std::abs((place.left - work.left) - (work.right - place.right)), 1) << "not centred";
    EXPECT_EQ(work.bottom - place.bottom, layout.bottomMargin);
    EXPECT_GE(place.top, work.top);

    const LONG_PTR extended = GetWindowLongPtrW(level, GWL_EXSTYLE);
    for (const LONG_PTR style : std::initializer_list<LONG_PTR>{WS_EX_NOACTIVATE, WS_EX_TOPMOST, WS_EX_TOOLWINDOW,
                                                                WS_EX_TRANSPARENT, WS_EX_LAYERED}) {
        EXPECT_EQ(extended & style, style) << std::hex << "extended style " << style;
    }
    // Masking with both bits and comparing with WS_POPUP alone proves two things at once: the
    // popup bit is set and the child bit is clear.
    EXPECT_EQ(GetWindowLongPtrW(level, GWL_STYLE) & (WS_POPUP | WS_CHILD), static_cast<LONG_PTR>(WS_POPUP));
    // GA_PARENT gives the desktop for a top-level window, where GetParent could have returned an
    // owner instead.
    EXPECT_EQ(GetAncestor(level, GA_PARENT), GetDesktopWindow());
    // Mouse-transparent: the pointer over it reaches what lies below.
    EXPECT_EQ(SendMessageW(level, WM_NCHITTEST, 0, MAKELPARAM(place.left + 2, place.top + 2)), HTTRANSPARENT);
    EXPECT_EQ(SendMessageW(level, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(level), 0), MA_NOACTIVATE);

    // An activation may arrive by message after the window is shown, so the queue is pumped for a
    // while before the front is checked.
    testsupport::PumpUntilSignalled(nullptr, 50);
    EXPECT_EQ(GetForegroundWindow(), m_front);
    // The active window and the focus are kept per thread; these two checks see the level window's
    // effect because it lives on the same thread as m_front.
    EXPECT_EQ(GetActiveWindow(), m_front);
    EXPECT_EQ(GetFocus(), m_front);

    // A display change with the same screens keeps the window where it is.
    SendMessageW(m_window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1, 1));
    // The message claimed a screen of 1 by 1, yet the same handle must remain, with no second
    // window, shown or hidden, beside it.
    ASSERT_EQ(LevelWindows(), shown);
    RECT after = {};
    GetWindowRect(level, &after);
    EXPECT_TRUE(EqualRect(&after, &place));
    EXPECT_EQ(GetForegroundWindow(), m_front);
}

TEST_F(LevelWindowTest, ABurstOfLevelsUpdatesOneWindowInPlace) {
    StartAgent();
    const LPARAM point = PointOn(PrimaryMonitor());
    PostLevel(1, point);
    const std::vector<HWND> first = VisibleLevelWindows();
    ASSERT_EQ(first.size(), 1u);
    for (WPARAM level = 2; level <= 20; ++level) {
        PostLevel(level, point);
    }
    // LevelWindows also lists hidden windows, so a repeat that hid the old window and made a new
    // one would fail here too.
    EXPECT_EQ(LevelWindows(), first) << "a repeat made another window";
    EXPECT_TRUE(IsWindowVisible(first[0]));
    EXPECT_EQ(testsupport::WindowTextOf(first[0]), L"20%");
}

TEST_F(LevelWindowTest, TheWindowGoesNoEarlierThanItsTimeAfterTheLastChange) {
    StartAgent();
    const LPARAM point = PointOn(PrimaryMonitor());
    PostLevel(10, point);
    const std::vector<HWND> shown = VisibleLevelWindows();
    ASSERT_EQ(shown.size(), 1u);
    // About two thirds of the time on screen go by; then a change restarts it.
    const double firstPost = NowMs();
    while (NowMs() - firstPost < 1000) {
        testsupport::PumpUntilSignalled(nullptr, 10);
    }
    // The clock is read before the post, so the span measured from it is never shorter than the
    // time since the change was handled, and the lower bound below cannot fail for that reason.
    const double lastPost = NowMs();
    PostLevel(11, point);
    // Visibility is sampled before the clock. If `checked` is still within the time, the sample
    // was too; the other order could blame a window that went in between.
    const bool visible = IsWindowVisible(shown[0]) != FALSE;
    const double checked = NowMs();
    // Only a check made within the time proves anything: a late test thread proves nothing.
    if (checked - lastPost < agent::kLevelShownMs) {
        EXPECT_TRUE(visible) << "gone " << checked - lastPost << " ms after the last change";
    }
    const double hidden = WaitUntilHidden(shown[0], 10000);
    ASSERT_GE(hidden, 0) << "the window stayed";
    // A timer left running from the first post would hide the window at least 1000 ms too soon.
    // With a time of 1500 ms, say, that is about 500 ms after lastPost, which fails this check.
    EXPECT_GE(hidden - lastPost, static_cast<double>(agent::kLevelShownMs)) << "the change did not restart its time";
    // Hidden, not destroyed: the next change shows the same window again.
    PostLevel(12, point);
    EXPECT_EQ(VisibleLevelWindows(), shown);
    EXPECT_EQ(testsupport::WindowTextOf(shown[0]), L"12%");
}

TEST_F(LevelWindowTest, HostileNotesShowNothing) {
    StartAgent();
    const LPARAM onScreen = PointOn(PrimaryMonitor());
    BrightnessLevelNote offScreen;
    offScreen.point = {30000, 30000};
    BrightnessLevelNote farLeft;
    farLeft.point = {-30000, -30000};
    // With a 64-bit WPARAM the third level is 0xFFFFFFFF00000032: code that cut it to 32 bits
    // before checking the range would take it for 50 and show it.
    const struct {
        const char* what;
        WPARAM level;
        LPARAM point;
    } cases[] = {
        {"a level of 101", 101, onScreen},
        {"a level of 0xffffffff", 0xffffffffu, onScreen},
        {"a level whose low 32 bits say 50", static_cast<WPARAM>(~static_cast<WPARAM>(0xffffffffu)) | 50, onScreen},
        {"a point on no screen (30000, 30000)", 50, BrightnessLevelLParam(offScreen)},
        {"a point on no screen (-30000, -30000)", 50, BrightnessLevelLParam(farLeft)},
    };
    for (const auto& hostile : cases) {
        SCOPED_TRACE(hostile.what);
        // Each note goes in twice: sent, to read the handler's answer (0 for refused), then
        // posted, the way it comes through the message queue.
        EXPECT_EQ(SendMessageW(m_window, agent::BrightnessLevelMessage, hostile.level, hostile.point), 0);
        PostLevel(hostile.level, hostile.point);
        EXPECT_TRUE(VisibleLevelWindows().empty());
    }
    // The same agent shows the edges of the range.
    for (const WPARAM level : {static_cast<WPARAM>(0), static_cast<WPARAM>(100)}) {
        // Sending to a window of the same thread calls its procedure directly, so the level is
        // already on screen when the answer 1 comes back and nothing needs pumping.
        EXPECT_EQ(SendMessageW(m_window, agent::BrightnessLevelMessage, level, onScreen), 1);
        const std::vector<HWND> shown = VisibleLevelWindows();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(testsupport::WindowTextOf(shown[0]), std::to_wstring(level) + L"%");
    }
}

TEST_F(LevelWindowTest, HighContrastPaintsInTheSystemColours) {
    const struct {
        bool highContrast;
        COLORREF panel;
        COLORREF bar;
    } cases[] = {
        {true, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_HIGHLIGHT)},
        {false, agent::ChooseLevelColours(false).panel, agent::ChooseLevelColours(false).bar},
    };
    // The dark panel is not the system's window colour, so each case tells the two apart.
    ASSERT_NE(agent::ChooseLevelColours(false).panel, GetSysColor(COLOR_WINDOW));
    StartWithChosenScreen();
    const LPARAM point = PointOn(PrimaryMonitor());
    for (const auto& colours : cases) {
        SCOPED_TRACE(colours.highContrast ? "high contrast" : "normal");
        // The setting changes while the agent runs, so the second case passes only if the colours
        // are chosen again after the first note.
        g_highContrast = colours.highContrast;
        // At 100 % the filled part reaches past the bar's middle, where the bar's colour is read
        // below.
        PostLevel(100, point);
        const std::vector<HWND> shown = VisibleLevelWindows();
        ASSERT_EQ(shown.size(), 1u);
        // The layout matches the window because ChosenDpi hands the agent this same g_dpi,
        // whatever the real screen has.
        const agent::LevelLayout layout = agent::LevelLayoutAt(g_dpi);
        // The window paints into a memory bitmap through WM_PRINTCLIENT, so whatever covers it on
        // screen cannot alter the pixels read.
        const PaintedWindow painted(shown[0]);
        // Half of bar.left lies midway between the window's left edge and the bar, so at mid
        // height only the panel is there.
        EXPECT_EQ(painted.At(layout.bar.left / 2, layout.size.cy / 2), colours.panel) << "panel";
        EXPECT_EQ(painted.At((layout.bar.left + layout.bar.right) / 2, (layout.bar.top + layout.bar.bottom) / 2),
                  colours.bar)
            << "bar";
    }
    // At 0 % the bar's middle is its empty part: no longer the bar's colour.
    g_highContrast = false;
    PostLevel(0, point);
    const agent::LevelLayout layout = agent::LevelLayoutAt(g_dpi);
    // at(0) throws when no window is visible, which fails the test instead of reading past the end
    // of an empty vector.
    const PaintedWindow empty(VisibleLevelWindows().at(0));
    EXPECT_EQ(empty.At((layout.bar.left + layout.bar.right) / 2, (layout.bar.top + layout.bar.bottom) / 2),
              agent::ChooseLevelColours(false).track);
}

TEST_F(LevelWindowTest, TheWindowIsSizedAtItsScreensDpi) {
    StartWithChosenScreen();
    const HMONITOR monitor = PrimaryMonitor();
    const RECT work = WorkAreaOf(monitor);
    RECT base = {};
    // 96 has to come first: that pass only fills `base`, and the later ones are measured against
    // it.
    for (const UINT dpi : {96u, 144u, 192u}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        g_dpi = dpi;
        PostLevel(60, PointOn(monitor));
        const std::vector<HWND> shown = VisibleLevelWindows();
        ASSERT_EQ(shown.size(), 1u);
        RECT place = {};
        GetWindowRect(shown[0], &place);
        if (dpi == 96) {
            base = place;
            continue;
        }
        // MulDiv rounds to the nearest whole number: at 144 DPI a base of 25 gives 37.5, so 38.
        // The layout has to round its sizes the same way to match exactly.
        EXPECT_EQ(place.right - place.left, MulDiv(base.right - base.left, static_cast<int>(dpi), 96));
        EXPECT_EQ(place.bottom - place.top, MulDiv(base.bottom - base.top, static_cast<int>(dpi), 96));
        // The gap below the window scales as well, while the work area stays as it was read before
        // the loop.
        EXPECT_EQ(work.bottom - place.bottom, MulDiv(work.bottom - base.bottom, static_cast<int>(dpi), 96));
        EXPECT_LE(std::abs((place.left - work.left) - (work.right - place.right)), 1) << "not centred";
    }
}

TEST_F(LevelWindowTest, TheAgentsEndDestroysItsLevelWindows) {
    StartAgent();
    PostLevel(80, PointOn(PrimaryMonitor()));
    // Without a window on screen first, the empty list after the agent's end would prove nothing.
    ASSERT_EQ(VisibleLevelWindows().size(), 1u);
    EndAgent();
    // Hidden windows count here, so merely hiding the window at the end would not pass.
    EXPECT_TRUE(LevelWindows().empty());
}

}  // namespace
