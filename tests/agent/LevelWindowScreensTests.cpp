// The level windows on two screens (the harness's two-screen state: screen 1 1280x1024 at 0,0, screen 2
// 1024x768 at 1280,0): a note for a point on a screen shows there, and each screen has a window of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "LevelWindowFixture.h"

using namespace leveltest;

namespace {

struct ScreenFound {
    HMONITOR monitor;
    RECT work;
};

BOOL CALLBACK CollectScreen(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        reinterpret_cast<std::vector<ScreenFound>*>(context)->push_back({monitor, info.rcWork});
    }
    return TRUE;
}

// The screens, the primary first.
std::vector<ScreenFound> Screens() {
    std::vector<ScreenFound> screens;
    EnumDisplayMonitors(nullptr, nullptr, CollectScreen, reinterpret_cast<LPARAM>(&screens));
    std::stable_sort(screens.begin(), screens.end(), [](const ScreenFound& a, const ScreenFound& b) {
        return a.work.left < b.work.left;
    });
    return screens;
}

// The window lies within `work`, at its bottom centre.
void ExpectAtBottomCentre(HWND window, const RECT& work) {
    RECT place = {};
    ASSERT_TRUE(GetWindowRect(window, &place));
    EXPECT_GE(place.left, work.left);
    EXPECT_LE(place.right, work.right);
    EXPECT_GE(place.top, work.top);
    EXPECT_LE(place.bottom, work.bottom);
    EXPECT_LE(std::abs((place.left - work.left) - (work.right - place.right)), 1) << "not centred";
    EXPECT_GT(place.bottom, (work.top + work.bottom) / 2) << "not in the bottom part";
}

class LevelWindowScreens : public LevelWindowTest {
protected:
    void SetUp() override {
        m_screens = Screens();
        ASSERT_EQ(m_screens.size(), 2u) << "the two-screen state is not there";
        StartAgent();
    }
    std::vector<ScreenFound> m_screens;
};

TEST_F(LevelWindowScreens, ANoteForAPointOnAScreenShowsOnThatScreen) {
    for (size_t index : {static_cast<size_t>(1), static_cast<size_t>(0)}) {
        SCOPED_TRACE(testing::Message() << "screen " << index + 1);
        const ScreenFound& screen = m_screens[index];
        const ScreenFound& other = m_screens[1 - index];
        // A point away from the screen's centre: any point inside it names the screen.
        BrightnessLevelNote note;
        note.point = {screen.work.left + 20, screen.work.top + 20};
        PostLevel(25 + index, BrightnessLevelLParam(note));
        const HWND window = m_agent->GetLevelWindows().WindowOf(screen.monitor);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(testsupport::WindowTextOf(window), std::to_wstring(25 + index) + L"%");
        ExpectAtBottomCentre(window, screen.work);
        if (index == 1) {
            EXPECT_EQ(m_agent->GetLevelWindows().WindowOf(other.monitor), nullptr) << "the other screen has one";
            EXPECT_EQ(VisibleLevelWindows().size(), 1u);
        }
        EndAgent();
        StartAgent();
    }
}

TEST_F(LevelWindowScreens, EachScreenHasAWindowOfItsOwn) {
    for (const ScreenFound& screen : m_screens) {
        PostLevel(40, PointOn(screen.monitor));
    }
    const HWND first = m_agent->GetLevelWindows().WindowOf(m_screens[0].monitor);
    const HWND second = m_agent->GetLevelWindows().WindowOf(m_screens[1].monitor);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(VisibleLevelWindows().size(), 2u);
    ExpectAtBottomCentre(first, m_screens[0].work);
    ExpectAtBottomCentre(second, m_screens[1].work);
    // A change on the second screen updates its window only.
    PostLevel(90, PointOn(m_screens[1].monitor));
    EXPECT_EQ(LevelWindows().size(), 2u);
    EXPECT_EQ(testsupport::WindowTextOf(second), L"90%");
    EXPECT_EQ(testsupport::WindowTextOf(first), L"40%");
    // A display change with both screens still there keeps both windows on their screens.
    SendMessageW(m_window, WM_DISPLAYCHANGE, 32, MAKELPARAM(2304, 1024));
    EXPECT_EQ(m_agent->GetLevelWindows().WindowOf(m_screens[1].monitor), second);
    ExpectAtBottomCentre(second, m_screens[1].work);
}

}  // namespace
