// GlowAdjust's screens, external monitors and level notes, through a system of the test's own
// (FakeGlowSystem): no Wine state is touched, so these tests take no lock.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "CcHandles.h"
#include "FakeGlowSystem.h"
#include "GlowSettings.h"
#include "MonitorSteps.h"
#include "PanelScreen.h"
#include "ScreenSteps.h"
#include "TestSupport.h"

using glowtest::FakeGlowSystem;
using glowtest::FakeMonitor;
using glowtest::FakePost;

namespace {

// Checks how GlowAdjust chooses its screens, steps their monitors and posts level notes, along
// with the plain calculations underneath and the reading of the settings. The screen tests fill a
// FakeGlowSystem with screens and monitors, adjust its state or hooks, run StepScreens on the
// system it hands out, and then compare the recorded sets, destroyed handles, call counts and
// posts. Hooks run on the monitors' threads while the test's own thread is inside StepScreens, so
// what they share is atomic or an event, held by shared pointers. The calculations are called
// directly from tables of cases, and the settings are read from a registry key made for the test.
constexpr RECT kScreen1 = {0, 0, 1280, 1024};
// Adjoins the first screen's right edge and is smaller, so the two centres, (640, 512) and (1792,
// 384), differ in both coordinates and a note sent to the wrong screen shows up.
constexpr RECT kScreen2 = {1280, 0, 2304, 768};
constexpr BrightnessAction kUp = BrightnessAction::Up;
constexpr BrightnessAction kDown = BrightnessAction::Down;
constexpr BrightnessAction kMax = BrightnessAction::Max;
constexpr BrightnessAction kMiddle = BrightnessAction::Middle;
constexpr BrightnessAction kOff = BrightnessAction::Off;

// Used for the trace text of failing cases. The switch has no default, and the question mark is
// reached only by a value outside the enumeration.
const char* NameOf(BrightnessAction action) {
    switch (action) {
    case BrightnessAction::Up: return "UP";
    case BrightnessAction::Down: return "DOWN";
    case BrightnessAction::Max: return "MAX";
    case BrightnessAction::Middle: return "MIDDLE";
    case BrightnessAction::Off: return "OFF";
    }
    return "?";
}

// The cast takes the number as it is, without a range check, so a caller must pass a mode
// StepScreens knows: 0, 1 or 2 in these tests. The default step and show flag equal what
// ReadGlowSettings gives when nothing is stored.
BrightnessSettings Settings(DWORD screens, DWORD step = 10, bool show = true) {
    BrightnessSettings settings;
    settings.screens = static_cast<BrightnessScreens>(screens);
    settings.stepPercent = step;
    settings.showLevel = show;
    return settings;
}

// The level stands between the two ends in the argument order, so Monitor(4, 20, 20, 80) is handle
// 4 at the bottom of 20..80. Whether it answers or takes a set stays at FakeMonitor's defaults; a
// test that wants a refusal changes that afterwards.
FakeMonitor Monitor(int n, DWORD minimum, DWORD level, DWORD maximum) {
    FakeMonitor monitor;
    monitor.handle = FakeGlowSystem::Handle(n);
    monitor.minimum = minimum;
    monitor.level = level;
    monitor.maximum = maximum;
    return monitor;
}

// A manual-reset event that the test owns; a gate's waits are bounded so a wrong road fails, not hangs.
struct Gate {
    // Manual reset matters: once opened, the event stays signalled, so several threads can pass
    // and one that arrives late does not block. An auto-reset event would release a single waiter.
    CcScopedHandle event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    void Open() const { SetEvent(event.Get()); }
    // False means the time ran out or the wait itself failed; the tests treat both as the gate not
    // having opened.
    bool Wait(DWORD ms = 10000) const { return WaitForSingleObject(event.Get(), ms) == WAIT_OBJECT_0; }
};

// Traced for 20..80 at 50 with a step of 10: the range is 60, 10 % of it is 6, so up gives 56 and
// down 44. With a step of 1 the share is 0.6, which rounds to 1 and gives 51. A result past an end
// stops at that end, as 78 + 6 does at 80.
TEST(MonitorStep, StepsWithinTheMonitorsOwnRange) {
    static const struct {
        DWORD minimum, current, maximum, step;
        BrightnessAction action;
        DWORD expected;
    } cases[] = {
        // 0 to 100, steps of 1, 10 and 50.
        {0, 50, 100, 10, kUp, 60}, {0, 50, 100, 1, kUp, 51}, {0, 50, 100, 50, kUp, 100},
        {0, 95, 100, 10, kUp, 100}, {0, 100, 100, 10, kUp, 100},
        {0, 50, 100, 10, kDown, 40}, {0, 50, 100, 1, kDown, 49}, {0, 50, 100, 50, kDown, 0},
        {0, 5, 100, 10, kDown, 0}, {0, 0, 100, 10, kDown, 0},
        {0, 50, 100, 10, kMax, 100}, {0, 50, 100, 10, kOff, 0}, {0, 50, 100, 10, kMiddle, 50},
        {0, 100, 100, 10, kMiddle, 50}, {0, 0, 100, 10, kMax, 100}, {0, 100, 100, 10, kOff, 0},
        // 20 to 80: a step is a share of the range of 60, not of 100.
        {20, 50, 80, 10, kUp, 56}, {20, 50, 80, 1, kUp, 51}, {20, 50, 80, 50, kUp, 80},
        {20, 50, 80, 10, kDown, 44}, {20, 22, 80, 10, kDown, 20}, {20, 20, 80, 50, kDown, 20},
        {20, 78, 80, 10, kUp, 80}, {20, 50, 80, 10, kMax, 80}, {20, 50, 80, 10, kOff, 20},
        {20, 50, 80, 10, kMiddle, 50},
        // A current level outside the range counts as its nearest end.
        {20, 10, 80, 10, kUp, 26}, {20, 90, 80, 10, kDown, 74}, {20, 90, 80, 10, kUp, 80},
        // 0 to 1: every step is at least one level.
        {0, 0, 1, 10, kUp, 1}, {0, 1, 1, 10, kUp, 1}, {0, 1, 1, 10, kDown, 0}, {0, 0, 1, 50, kDown, 0},
        {0, 0, 1, 10, kMiddle, 1}, {0, 0, 1, 10, kMax, 1}, {0, 1, 1, 10, kOff, 0},
        // One level only: every word stays there.
        {30, 30, 30, 10, kUp, 30}, {30, 30, 30, 10, kDown, 30}, {30, 30, 30, 10, kMax, 30},
        {30, 30, 30, 10, kMiddle, 30}, {30, 30, 30, 10, kOff, 30}, {30, 40, 30, 10, kUp, 30},
        // The step is rounded to the nearest: 10 % of 15 is 1.5, so 2; 10 % of 14 is 1.4, so 1.
        {0, 0, 15, 10, kUp, 2}, {0, 0, 14, 10, kUp, 1}, {0, 10, 15, 10, kDown, 8},
        // A range as wide as a DWORD goes: no overflow.
        {0, 0xF0000000u, 0xFFFFFFFFu, 50, kUp, 0xFFFFFFFFu}, {0, 0x10000000u, 0xFFFFFFFFu, 50, kDown, 0},
        {0, 0, 0xFFFFFFFFu, 10, kMiddle, 0x80000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.action) << " from " << c.current << " in " << c.minimum << ".."
                                        << c.maximum << ", step " << c.step);
        // The widest rows need more than 32 bits on the way: half of 0xFFFFFFFF added to
        // 0xF0000000 would wrap to a small number instead of stopping at the maximum. The middle
        // rounds up, so 0..1 gives 1 and the full range gives 0x80000000.
        EXPECT_EQ(glow::NextMonitorLevel(c.action, {c.minimum, c.current, c.maximum}, c.step), c.expected);
    }
}

// googletest builds a new fixture object for each test, so the fake's records start afresh. Tests
// that loop over a table make a local fake per row instead, because counts and posts would
// otherwise add up from row to row.
class ScreenSteps : public testing::Test {
protected:
    // Screen 1 is the primary one (and so the panel's), screen 2 beside it.
    void TwoScreens(std::vector<FakeMonitor> first, std::vector<FakeMonitor> second) {
        // The number given here is the one FakeGlowSystem::Screen takes later. The primary flag is
        // what makes this the panel's screen as long as no internal display is named.
        m_fake.AddScreen(1, kScreen1, true, std::move(first));
        m_fake.AddScreen(2, kScreen2, false, std::move(second));
    }

    FakeGlowSystem m_fake;
};

// Proves that the monitors are asked in parallel: the gate opens on the fourth request, so it can
// open in time only if four Gets are in progress at once.
TEST_F(ScreenSteps, EveryMonitorIsAskedBeforeAnyAnswers) {
    // Each Get waits until all four monitors have been asked: a road that asks one after the other never
    // gets past the first, whose Get then fails and leaves it unstepped.
    TwoScreens({Monitor(1, 0, 10, 100), Monitor(2, 0, 20, 100), Monitor(3, 0, 30, 100)}, {Monitor(4, 20, 20, 80)});
    // The hook captures these by value as shared pointers, so a monitor's thread still holds valid
    // objects even if it runs on after the test body has left.
    auto gate = std::make_shared<Gate>();
    auto asked = std::make_shared<std::atomic<int>>(0);
    auto gateHeld = std::make_shared<std::atomic<bool>>(true);
    auto& state = m_fake.Get();
    state.beforeGet = [gate, asked, gateHeld](HANDLE) {
        // The increment is atomic and returns the new count, so exactly one thread sees 4 and
        // opens the gate, whatever order the threads arrive in.
        if (++*asked == 4) {
            gate->Open();
        }
        // The wait ends after the gate's ten seconds at the latest, so a sequential road shows up
        // as a failed expectation rather than a test that never ends.
        if (!gate->Wait()) {
            *gateHeld = false;
        }
    };
    // The panel is stepped while the monitors are still waiting at the gate.
    state.panel = {true, 60, 60};
    // INFINITE takes the time limit out of the picture: the call waits for the monitors, so the
    // sets and destroyed handles can be checked right after it.
    glow::StepScreens(m_fake.System(), kUp, Settings(1), INFINITE);
    EXPECT_TRUE(*gateHeld) << "a monitor was asked only after another had answered";
    EXPECT_EQ(m_fake.SetsOf(FakeGlowSystem::Handle(1)), std::vector<DWORD>{20});
    EXPECT_EQ(m_fake.SetsOf(FakeGlowSystem::Handle(2)), std::vector<DWORD>{30});
    EXPECT_EQ(m_fake.SetsOf(FakeGlowSystem::Handle(3)), std::vector<DWORD>{40});
    // A tenth of the range of 60 is 6, so 20 becomes 26, while the three monitors of 0..100 move
    // by 10.
    EXPECT_EQ(m_fake.SetsOf(FakeGlowSystem::Handle(4)), std::vector<DWORD>{26});
    EXPECT_EQ(state.panelSteps, 1);
    // Monitors that finished within the bound must have their handles given back, on both screens.
    for (int n = 1; n <= 4; ++n) {
        EXPECT_TRUE(m_fake.Destroyed(FakeGlowSystem::Handle(n))) << "monitor " << n;
    }
}

// If the panel were stepped only after the monitors had finished, the Get would wait out its ten
// seconds and record false. The order is thus checked by the outcome of a wait, not by comparing
// times.
TEST_F(ScreenSteps, TheMonitorsStartBeforeThePanelIsStepped) {
    // The monitor's Get waits until the panel has been stepped: it must already be running by then.
    TwoScreens({Monitor(1, 0, 10, 100)}, {});
    auto panelStepped = std::make_shared<Gate>();
    auto waitedForPanel = std::make_shared<std::atomic<bool>>(false);
    auto& state = m_fake.Get();
    state.beforeGet = [panelStepped, waitedForPanel](HANDLE) { *waitedForPanel = panelStepped->Wait(); };
    glow::GlowSystem system = m_fake.System();
    // The fake's own function is kept so that the wrapper below still steps the fake panel and
    // passes on its level; only the signal is added.
    const auto stepPanel = system.stepPanel;
    system.stepPanel = [stepPanel, panelStepped](BrightnessAction action) {
        const glow::PanelLevel level = stepPanel(action);
        // Opened after the step has returned, so a Get that gets through the gate proves the panel
        // was already done.
        panelStepped->Open();
        return level;
    };
    glow::StepScreens(system, kUp, Settings(1), INFINITE);
    EXPECT_TRUE(*waitedForPanel);
    EXPECT_EQ(m_fake.SetsOf(FakeGlowSystem::Handle(1)), std::vector<DWORD>{20});
}

// Covers who owns a monitor once the wait is over: StepScreens destroys the handles of finished
// monitors, but must leave one that a thread is still using.
TEST_F(ScreenSteps, AMonitorStillAtWorkAfterTheBoundIsLeftToItsThread) {
    // Monitor 2 hangs until the test lets it go, after the road has returned.
    TwoScreens({Monitor(1, 0, 30, 100)}, {Monitor(2, 0, 50, 100), Monitor(3, 20, 20, 80)});
    auto release = std::make_shared<Gate>();
    auto setDone = std::make_shared<Gate>();
    auto& state = m_fake.Get();
    state.beforeGet = [release](HANDLE handle) {
        if (handle == FakeGlowSystem::Handle(2)) {
            // Longer than the gate's usual ten seconds, so the monitor stays stuck well past the
            // road's return, yet its thread still ends if the test never opens the gate.
            release->Wait(30000);
        }
    };
    // StepScreens no longer waits for this thread, so the test needs its own signal that the late
    // set has happened.
    state.afterSet = [setDone](HANDLE handle) {
        if (handle == FakeGlowSystem::Handle(2)) {
            setDone->Open();
        }
    };
    state.panel = {true, 60, 60};
    // No time is passed, so the default bound applies; that bound is what lets this call return
    // while monitor 2 is still held.
    glow::StepScreens(m_fake.System(), kUp, Settings(1));

    EXPECT_EQ(m_fake.SetsOf(FakeGlowSystem::Handle(1)), std::vector<DWORD>{40});
    EXPECT_EQ(m_fake.SetsOf(FakeGlowSystem::Handle(3)), std::vector<DWORD>{26});
    // Reliable without a race, because the thread is held in beforeGet and cannot reach its set
    // until the gate opens.
    EXPECT_TRUE(m_fake.SetsOf(FakeGlowSystem::Handle(2)).empty());
    EXPECT_TRUE(m_fake.Destroyed(FakeGlowSystem::Handle(1)));
    EXPECT_TRUE(m_fake.Destroyed(FakeGlowSystem::Handle(3)));
    EXPECT_FALSE(m_fake.Destroyed(FakeGlowSystem::Handle(2))) << "its thread may still use it";
    // Screen 2 shows the level of its first monitor that is done (monitor 3: 26 of 20..80 is 10 %).
    const std::vector<FakePost> posts = m_fake.Posts();
    ASSERT_EQ(posts.size(), 2u);
    // The panel's screen shows the panel's level, 60, and not the 40 its external monitor was just
    // set to.
    EXPECT_EQ(posts[0].Percent(), 60u);
    EXPECT_EQ(posts[1].Percent(), 10u);
    EXPECT_EQ(posts[1].X(), 1792);

    // Let go, the thread finishes its step on its own; nobody destroys the monitor any more.
    release->Open();
    // The checks below read what the other thread records, so they must not run before this
    // signal. ASSERT stops the test here if the set never came.
    ASSERT_TRUE(setDone->Wait(30000));
    // The late step is a normal one: 50 plus 10 % of 100 is 60.
    EXPECT_EQ(m_fake.SetsOf(FakeGlowSystem::Handle(2)), std::vector<DWORD>{60});
    EXPECT_FALSE(m_fake.Destroyed(FakeGlowSystem::Handle(2)));
    // The late finish adds no note; the notes had been posted from what was known when the bound
    // ran out.
    EXPECT_EQ(m_fake.Posts().size(), 2u);
}

// The five monitors sit on one screen in a deliberate order, so that the note also shows which of
// them are passed over before one supplies the level.
TEST_F(ScreenSteps, MonitorsThatRefuseAreSkipped) {
    FakeMonitor refusesGet = Monitor(1, 0, 40, 100);
    // Without an answer there is no range or current level to work from, so no set may be tried.
    refusesGet.answers = false;
    FakeMonitor refusesSet = Monitor(2, 0, 40, 100);
    // The fake still records the attempted set, which is why 50 is expected for this monitor below
    // although it was refused.
    refusesSet.takesSet = false;
    // Its new level equals its current one, so nothing is sent, but it still counts as holding a
    // known level.
    FakeMonitor atTheTop = Monitor(3, 0, 100, 100);
    FakeMonitor inverted = Monitor(4, 80, 50, 20);  // a maximum below its minimum: no range to step in
    FakeMonitor stepped = Monitor(5, 0, 40, 100);
    TwoScreens({}, {refusesGet, refusesSet, atTheTop, inverted, stepped});
    glow::StepScreens(m_fake.System(), kUp, Settings(1));

    EXPECT_TRUE(m_fake.SetsOf(FakeGlowSystem::Handle(1)).empty());
    EXPECT_EQ(m_fake.SetsOf(FakeGlowSystem::Handle(2)), std::vector<DWORD>{50});
    EXPECT_TRUE(m_fake.SetsOf(FakeGlowSystem::Handle(3)).empty()) << "already at the new level";
    EXPECT_TRUE(m_fake.SetsOf(FakeGlowSystem::Handle(4)).empty());
    EXPECT_EQ(m_fake.SetsOf(FakeGlowSystem::Handle(5)), std::vector<DWORD>{50});
    for (int n = 1; n <= 5; ++n) {
        EXPECT_TRUE(m_fake.Destroyed(FakeGlowSystem::Handle(n))) << "monitor " << n;
    }
    // Screen 2's level is that of its first monitor that answered and holds its level: monitor 3.
    const std::vector<FakePost> posts = m_fake.Posts();
    // Screen 1 has no monitors here, so its note comes from the panel; the second note is the one
    // under test.
    ASSERT_EQ(posts.size(), 2u);
    // Monitor 1 did not answer and monitor 2 refused its new level, so both are passed over;
    // monitor 3 stands at 100 of 0..100.
    EXPECT_EQ(posts[1].Percent(), 100u);
    EXPECT_EQ(posts[1].X(), 1792);
}

// Mode 0 steps the panel alone, mode 1 every screen, mode 2 the pointer's screen. In mode 2 the
// panel is stepped only when the pointer is on its screen, so naming DISPLAY2 as internal moves
// the panel along with screen 2.
TEST_F(ScreenSteps, TheSettingChoosesTheScreens) {
    static const struct {
        const char* what;
        DWORD mode;
        int pointer;  // the pointer's screen; 0: it cannot be read
        std::vector<std::wstring> internal;
        bool user32, monitorConfig;
        bool panel, first, second;  // stepped: the panel, screen 1's monitor, screen 2's
    } cases[] = {
        {"the panel only", 0, 2, {}, true, true, true, false, false},
        {"every screen", 1, 1, {}, true, true, true, true, true},
        {"the pointer on the panel's screen", 2, 1, {}, true, true, true, true, false},
        {"the pointer on the other screen", 2, 2, {}, true, true, false, false, true},
        {"the pointer on the internal display's screen", 2, 2, {L"\\\\.\\DISPLAY2"}, true, true, true, false, true},
        {"the pointer beside the internal display", 2, 1, {L"\\\\.\\DISPLAY2"}, true, true, false, true, false},
        {"the pointer on no screen counts as the panel's", 2, 0, {}, true, true, true, true, false},
        {"no user32: the panel as before", 1, 1, {}, false, true, true, false, false},
        {"no user32 with the pointer's screen: the panel", 2, 2, {}, false, true, true, false, false},
        {"no monitor library", 1, 1, {}, true, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGlowSystem fake;
        fake.AddScreen(1, kScreen1, true, {Monitor(1, 0, 30, 100)});
        fake.AddScreen(2, kScreen2, false, {Monitor(2, 0, 70, 100)});
        auto& state = fake.Get();
        // A null screen stands for a pointer that cannot be read or lies on no screen, which the
        // expected results treat as being on the panel's screen.
        state.pointer = c.pointer ? FakeGlowSystem::Screen(c.pointer) : nullptr;
        state.internalDisplays = c.internal;
        state.user32 = c.user32;
        state.monitorConfig = c.monitorConfig;
        // With no agent there are no notes, so the count of openScreens below reflects the
        // stepping alone; a note needs user32 even in mode 0.
        state.agentRunning = false;
        // Down by 10 takes 30 to 20 and 70 to 60. The different starting levels keep the two
        // monitors' results apart.
        glow::StepScreens(fake.System(), kDown, Settings(c.mode));
        EXPECT_EQ(state.panelSteps, c.panel ? 1 : 0);
        if (c.panel) {
            EXPECT_EQ(state.panelAction, kDown);
        }
        EXPECT_EQ(fake.SetsOf(FakeGlowSystem::Handle(1)), c.first ? std::vector<DWORD>{20} : std::vector<DWORD>{});
        EXPECT_EQ(fake.SetsOf(FakeGlowSystem::Handle(2)), c.second ? std::vector<DWORD>{60} : std::vector<DWORD>{});
        // The pointer matters to mode 2 alone, and it cannot be asked for when user32 did not
        // open.
        EXPECT_EQ(fake.Count("pointerScreen"), c.mode == 2 && c.user32 ? 1 : 0);
        if (c.mode == 0) {
            EXPECT_EQ(fake.Count("openScreens"), 0) << "no user32 for the panel alone";
            EXPECT_EQ(fake.Count("openMonitorConfig"), 0);
        }
    }
}

// The panel's level is given as a valid flag, the mains level and the battery level. On mains
// {true, 70, 45} shows 70, on battery 45. Without a valid level the panel's screen falls back to
// its monitor, 40 here, and in mode 0, where no monitor is asked, there is no note at all.
TEST_F(ScreenSteps, EachSteppedScreenGetsItsLevelAtItsCentre) {
    struct Expected {
        DWORD percent;
        LONG x, y;
    };
    static const struct {
        const char* what;
        DWORD mode;
        int pointer;
        std::vector<std::wstring> internal;
        glow::PanelLevel panel;
        bool battery;
        std::vector<Expected> posts;
    } cases[] = {
        // Screen 1's monitor goes from 30 to 40 of 0..100, screen 2's from 50 to 56 of 20..80 (60 %).
        {"every screen on mains", 1, 1, {}, {true, 70, 45}, false, {{70, 640, 512}, {60, 1792, 384}}},
        {"every screen on battery", 1, 1, {}, {true, 70, 45}, true, {{45, 640, 512}, {60, 1792, 384}}},
        {"no panel level: the panel screen's monitor", 1, 1, {}, {false, 0, 0}, false,
         {{40, 640, 512}, {60, 1792, 384}}},
        {"the pointer's screen", 2, 2, {}, {true, 70, 45}, false, {{60, 1792, 384}}},
        {"the pointer on the panel's screen", 2, 1, {}, {true, 70, 45}, false, {{70, 640, 512}}},
        {"the panel alone", 0, 1, {}, {true, 70, 45}, false, {{70, 640, 512}}},
        {"the panel alone on the internal display", 0, 1, {L"\\\\.\\DISPLAY2"}, {true, 70, 45}, false,
         {{70, 1792, 384}}},
        {"the panel alone, no level", 0, 1, {}, {false, 0, 0}, false, {}},
        {"a panel level above 100 is not shown", 0, 1, {}, {true, 200, 200}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGlowSystem fake;
        fake.AddScreen(1, kScreen1, true, {Monitor(1, 0, 30, 100)});
        fake.AddScreen(2, kScreen2, false, {Monitor(2, 20, 50, 80)});
        auto& state = fake.Get();
        state.pointer = FakeGlowSystem::Screen(c.pointer);
        // In mode 0 this decides just the place of the note: with DISPLAY2 internal, the panel's
        // 70 appears at screen 2's centre.
        state.internalDisplays = c.internal;
        state.panel = c.panel;
        state.onBattery = c.battery;
        glow::StepScreens(fake.System(), kUp, Settings(c.mode));
        const std::vector<FakePost> posts = fake.Posts();
        // ASSERT rather than EXPECT, because the loop below indexes the expected posts by the
        // actual count and would read past their end if there were more.
        ASSERT_EQ(posts.size(), c.posts.size());
        for (size_t i = 0; i < posts.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "post " << i);
            EXPECT_EQ(posts[i].message, FakeGlowSystem::kMessage);
            EXPECT_EQ(posts[i].Percent(), c.posts[i].percent);
            EXPECT_EQ(posts[i].X(), c.posts[i].x);
            EXPECT_EQ(posts[i].Y(), c.posts[i].y);
        }
    }
}

// Each row removes one thing a note needs. The openScreens counts show the order of the checks:
// with the panel alone, the setting and the agent are looked at before user32 is opened, and a
// missing window is found only after that.
TEST_F(ScreenSteps, NothingIsPostedWithoutAnAgentOrWhenTheLevelIsNotShown) {
    static const struct {
        const char* what;
        DWORD mode;
        bool show, agentRunning, window, message;
        int openScreens;  // how often user32 is asked for
    } cases[] = {
        {"level not shown, the panel alone", 0, false, true, true, true, 0},
        {"no agent, the panel alone", 0, true, false, true, true, 0},
        {"level not shown, every screen", 1, false, true, true, true, 1},
        {"no agent, every screen", 1, true, false, true, true, 1},
        {"the agent's window not found", 1, true, true, false, true, 1},
        {"the message not registered", 1, true, true, true, false, 1},
        {"the agent's window not found, the panel alone", 0, true, true, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGlowSystem fake;
        fake.AddScreen(1, kScreen1, true, {Monitor(1, 0, 30, 100)});
        auto& state = fake.Get();
        state.agentRunning = c.agentRunning;
        state.agentWindow = c.window ? FakeGlowSystem::AgentWindow() : nullptr;
        // Zero is what RegisterWindowMessageW returns on failure, so it must be treated as no
        // message rather than posted.
        state.message = c.message ? FakeGlowSystem::kMessage : 0;
        glow::StepScreens(fake.System(), kUp, Settings(c.mode, 10, c.show));
        EXPECT_TRUE(fake.Posts().empty());
        EXPECT_EQ(fake.Count("post"), 0);
        EXPECT_EQ(state.panelSteps, 1) << "the step happens all the same";
        // Mode 1 still takes the monitor from 30 to 40; mode 0 leaves it alone. The missing note
        // must not change either.
        EXPECT_EQ(fake.SetsOf(FakeGlowSystem::Handle(1)), c.mode == 1 ? std::vector<DWORD>{40} : std::vector<DWORD>{});
        EXPECT_EQ(fake.Count("openScreens"), c.openScreens);
        // With the level hidden, the agent's presence makes no difference, so it must not even be
        // asked for.
        if (!c.show) {
            EXPECT_EQ(fake.Count("agentRunning"), 0);
        }
    }
}

// The expected values are zero-based positions in the screen list, not display numbers: DISPLAY3
// is 2.
TEST(PanelScreen, TheInternalDisplaysScreenElseThePrimary) {
    auto screen = [](const wchar_t* device, bool primary) {
        glow::ScreenInfo info;
        info.device = device;
        info.primary = primary;
        return info;
    };
    // The primary screen is put second on purpose, so falling back to the primary (1) can be told
    // from merely taking the first (0).
    const std::vector<glow::ScreenInfo> secondPrimary = {screen(L"\\\\.\\DISPLAY1", false),
                                                         screen(L"\\\\.\\DISPLAY2", true),
                                                         screen(L"\\\\.\\DISPLAY3", false)};
    static const struct {
        const char* what;
        std::vector<std::wstring> internal;
        int expected;
    } cases[] = {
        {"no internal path: the primary screen", {}, 1},
        {"the internal path's screen", {L"\\\\.\\DISPLAY3"}, 2},
        {"device names compare without case", {L"\\\\.\\display1"}, 0},
        {"an internal path on no screen: the primary", {L"\\\\.\\DISPLAY9"}, 1},
        {"the first internal path with a screen", {L"\\\\.\\DISPLAY9", L"\\\\.\\DISPLAY3", L"\\\\.\\DISPLAY1"}, 2},
        {"a prefix of a name is not that name", {L"\\\\.\\DISPLAY"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The order of the internal paths decides, not that of the screens: for DISPLAY9,
        // DISPLAY3, DISPLAY1 the first has no screen, so DISPLAY3 wins with 2 although DISPLAY1
        // comes earlier in the screen list.
        EXPECT_EQ(glow::PanelScreenIndex(secondPrimary, c.internal), c.expected);
    }
    EXPECT_EQ(glow::PanelScreenIndex({screen(L"\\\\.\\DISPLAY1", false), screen(L"\\\\.\\DISPLAY2", false)}, {}), 0)
        << "no primary flagged: the first";
    // With no screens there is no valid position, even if an internal display is named; a caller
    // has to check for -1 before indexing.
    EXPECT_EQ(glow::PanelScreenIndex({}, {L"\\\\.\\DISPLAY1"}), -1);
}

// Screens left of or above the primary have negative coordinates: -1920..0 centres on -960, and
// -200..880 on 340. In the last row left plus right does not fit a 32-bit LONG, whereas left plus
// half the width does: 0x7FFF0000 + 0x7FFF = 0x7FFF7FFF.
TEST(PanelScreen, TheCentreLiesOnTheScreen) {
    static const struct {
        RECT rect;
        LONG x, y;
    } cases[] = {
        {{0, 0, 1280, 1024}, 640, 512},
        {{1280, 0, 2304, 768}, 1792, 384},
        {{-1920, -200, 0, 880}, -960, 340},
        {{0x7FFF0000, 0, 0x7FFFFFFF, 2}, 0x7FFF7FFF, 1},
    };
    for (const auto& c : cases) {
        const POINT centre = glow::ScreenCentre(c.rect);
        EXPECT_EQ(centre.x, c.x);
        EXPECT_EQ(centre.y, c.y);
    }
}

// A value counts only if its type, its size and its range all fit; otherwise that setting alone
// takes its default of 0, 10 or shown. The high-bits row would pass if the value were cut to its
// low byte: 0x80000001 would read as 1 and 0x10000005 as 5.
TEST(GlowSettings, HostileValuesReadAsTheDefaults) {
    struct Stored {
        const wchar_t* name;
        DWORD type;
        std::vector<unsigned char> bytes;
    };
    // Lays the number out lowest byte first, as REG_DWORD is stored, so 25 becomes 25, 0, 0, 0.
    auto dword = [](const wchar_t* name, DWORD value) {
        return Stored{name, REG_DWORD, {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                        static_cast<unsigned char>(value >> 16),
                                        static_cast<unsigned char>(value >> 24)}};
    };
    const struct {
        const char* what;
        std::vector<Stored> values;
        DWORD screens, step;
        bool show;
    } cases[] = {
        {"nothing stored", {}, 0, 10, true},
        {"every value in range", {dword(L"BrightnessScreens", 2), dword(L"BrightnessStep", 25),
                                  dword(L"ShowBrightnessLevel", 0)}, 2, 25, false},
        {"the ends of the ranges", {dword(L"BrightnessScreens", 1), dword(L"BrightnessStep", 1),
                                    dword(L"ShowBrightnessLevel", 1)}, 1, 1, true},
        {"step 50", {dword(L"BrightnessStep", 50)}, 0, 50, true},
        {"out of range", {dword(L"BrightnessScreens", 3), dword(L"BrightnessStep", 51),
                          dword(L"ShowBrightnessLevel", 2)}, 0, 10, true},
        {"step 0", {dword(L"BrightnessStep", 0)}, 0, 10, true},
        {"high bits", {dword(L"BrightnessScreens", 0x80000001u), dword(L"BrightnessStep", 0x10000005u),
                       dword(L"ShowBrightnessLevel", 0x01000000u)}, 0, 10, true},
        {"text", {{L"BrightnessScreens", REG_SZ, {'1', 0, 0, 0}}, {L"BrightnessStep", REG_SZ, {'2', 0, '0', 0, 0, 0}}},
         0, 10, true},
        {"four bytes of another type", {{L"BrightnessScreens", REG_BINARY, {1, 0, 0, 0}}}, 0, 10, true},
        {"a REG_DWORD of eight bytes", {{L"BrightnessScreens", REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}}}, 0, 10, true},
        {"a REG_DWORD of two bytes", {{L"BrightnessScreens", REG_DWORD, {1, 0}}}, 0, 10, true},
        {"a big-endian number", {{L"BrightnessStep", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 20}}}, 0, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TestRegistryKey key;
        key.SetDword(L"Unrelated", 1);  // the key exists even when nothing of ours is stored
        for (const Stored& value : c.values) {
            // Written raw so that type and length can disagree, such as a REG_DWORD of two or
            // eight bytes, which a plain DWORD write could not produce.
            key.SetRaw(value.name, value.type, value.bytes.data(), static_cast<DWORD>(value.bytes.size()));
        }
        const BrightnessSettings settings = glow::ReadGlowSettings(key.SubKey().c_str());
        EXPECT_EQ(static_cast<DWORD>(settings.screens), c.screens);
        EXPECT_EQ(settings.stepPercent, c.step);
        EXPECT_EQ(settings.showLevel, c.show);
    }
    // A key that cannot be opened must give the same defaults as an existing key without these
    // values.
    const BrightnessSettings missing = glow::ReadGlowSettings(L"Software\\SentrelTests\\NoSuchKey\\Settings");
    EXPECT_EQ(missing.screens, BrightnessScreens::Panel);
    EXPECT_EQ(missing.stepPercent, 10u);
    EXPECT_TRUE(missing.showLevel);
}

}  // namespace
