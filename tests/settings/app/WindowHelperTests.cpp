#include <gtest/gtest.h>

#include "SettingsProgram.h"

namespace {

using settings::BringWindowToForeground;
using settings::CenterWindowOver;

// A hidden top-level window at the given place.
class Popup {
public:
    Popup(int x, int y, int width, int height)
        : window_(CreateWindowExW(0, L"Static", L"popup", WS_POPUP, x, y, width, height, nullptr, nullptr, nullptr,
                                  nullptr)) {}
    ~Popup() { DestroyWindow(window_); }
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;
    HWND Get() const { return window_; }
    RECT Rect() const {
        RECT rect = {};
        GetWindowRect(window_, &rect);
        return rect;
    }

private:
    HWND window_;
};

TEST(CenterWindowOver, CentresOverTheReferenceRoundingTowardZero) {
    const struct {
        RECT reference;
        SIZE size;
        POINT expected;
    } cases[] = {
        {{100, 100, 500, 400}, {100, 50}, {250, 225}},
        {{100, 100, 501, 401}, {100, 50}, {250, 225}},  // (401 - 100) / 2 = 150
        {{100, 100, 200, 150}, {301, 151}, {0, 50}},    // -201 / 2 = -100 and -101 / 2 = -50: toward zero
        {{-300, -200, -100, -100}, {50, 30}, {-225, -165}},
    };
    for (const auto& c : cases) {
        Popup reference(c.reference.left, c.reference.top, c.reference.right - c.reference.left,
                        c.reference.bottom - c.reference.top);
        Popup moved(7, 7, c.size.cx, c.size.cy);
        EXPECT_EQ(CenterWindowOver(reference.Get(), moved.Get(), 0), 1);
        const RECT rect = moved.Rect();
        EXPECT_EQ(rect.left, c.expected.x);
        EXPECT_EQ(rect.top, c.expected.y);
        EXPECT_EQ(rect.right - rect.left, c.size.cx) << "the size stays";
        EXPECT_EQ(rect.bottom - rect.top, c.size.cy);
    }
}

TEST(CenterWindowOver, ClampingKeepsTheWindowOnTheDesktop) {
    RECT desktop = {};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    // Centred over a window in the bottom right corner, it would stick out past both edges.
    Popup corner(desktop.right - 20, desktop.bottom - 20, 40, 40);
    Popup moved(0, 0, 200, 100);
    EXPECT_EQ(CenterWindowOver(corner.Get(), moved.Get(), 1), 1);
    RECT rect = moved.Rect();
    EXPECT_EQ(rect.right, desktop.right);
    EXPECT_EQ(rect.bottom, desktop.bottom);
    // Past the top left corner.
    Popup topLeft(desktop.left - 20, desktop.top - 20, 40, 40);
    EXPECT_EQ(CenterWindowOver(topLeft.Get(), moved.Get(), 1), 1);
    rect = moved.Rect();
    EXPECT_EQ(rect.left, desktop.left);
    EXPECT_EQ(rect.top, desktop.top);
    // Larger than the desktop: the desktop's top left corner.
    Popup huge(0, 0, desktop.right - desktop.left + 300, desktop.bottom - desktop.top + 200);
    EXPECT_EQ(CenterWindowOver(corner.Get(), huge.Get(), 1), 1);
    rect = huge.Rect();
    EXPECT_EQ(rect.left, desktop.left);
    EXPECT_EQ(rect.top, desktop.top);
}

TEST(CenterWindowOver, WithoutAReferenceNothingMoves) {
    Popup moved(33, 44, 100, 50);
    EXPECT_EQ(CenterWindowOver(nullptr, moved.Get(), 1), 0);
    EXPECT_EQ(CenterWindowOver(moved.Get(), nullptr, 1), 0);
    const RECT rect = moved.Rect();
    EXPECT_EQ(rect.left, 33);
    EXPECT_EQ(rect.top, 44);
}

TEST(BringWindowToForeground, RefusesANullOrDeadWindow) {
    EXPECT_EQ(BringWindowToForeground(nullptr), 0);
    HWND gone = CreateWindowExW(0, L"Static", L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_EQ(BringWindowToForeground(gone), 0);
}

TEST(BringWindowToForeground, TakesTheForegroundFromAnotherWindow) {
    HWND first = CreateWindowExW(0, L"Static", L"first", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND second = CreateWindowExW(0, L"Static", L"second", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, nullptr, nullptr,
                                  nullptr, nullptr);
    SetForegroundWindow(first);
    ASSERT_EQ(GetForegroundWindow(), first);
    EXPECT_NE(BringWindowToForeground(second), 0);
    EXPECT_EQ(GetForegroundWindow(), second);
    EXPECT_EQ(BringWindowToForeground(second), 1) << "already in front";
    DestroyWindow(second);
    DestroyWindow(first);
}

}  // namespace
