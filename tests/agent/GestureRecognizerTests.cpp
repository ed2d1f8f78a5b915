// Telling presses, holds and double presses apart: scripts of button events on a fake clock, whose timers
// fire when they are due, against the actions started (button, gesture, repeat) and their times.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AgentNames.h"
#include "ButtonEvents.h"
#include "TestSupport.h"

using agent::CButtonEvents;
using agent::GesturePhase;
using agent::kFirstTimerId;

namespace {

struct Started {
    ULONGLONG at;  // milliseconds after the script's start
    int button;
    Gesture gesture;
    bool repeat;
    bool operator==(const Started& other) const {
        return at == other.at && button == other.button && gesture == other.gesture && repeat == other.repeat;
    }
};

void PrintTo(const Started& started, std::ostream* out) {
    static const char* const kNames[] = {"press", "long", "double"};
    *out << started.at << " ms: button " << started.button << " " << kNames[static_cast<int>(started.gesture)]
         << (started.repeat ? " (repeat)" : "");
}

// The host with a clock that moves only when the script says, and timers that fire when it passes them.
class ClockHost : public CButtonEvents::Host {
public:
    SetGestures GesturesAt(int button) override {
        ++asks[button];
        return gestures[button];
    }
    GestureTimings LoadTimings() override {
        ++timingReads;
        return timings;
    }
    void StartAction(int button, Gesture gesture, bool repeat) override {
        started.push_back({now - kStart, button, gesture, repeat});
    }
    void EndHold(int button) override { ++endHolds[button]; }
    void SetRepeatTimer(UINT timerId, UINT milliseconds) override {
        EXPECT_GE(timerId, kFirstTimerId);
        EXPECT_LT(timerId, kFirstTimerId + 5);
        armed[timerId] = now + milliseconds;
    }
    void KillRepeatTimer(UINT timerId) override { armed.erase(timerId); }
    ULONGLONG NowMs() override { return now; }

    // Moves the clock to `to` (after the start), firing each timer when it is due, earliest first; a
    // timer fires once, as WM_TIMER does for a timer that the handler kills or sets again.
    void RunUntil(ULONGLONG to, CButtonEvents& events) {
        for (;;) {
            auto next = armed.end();
            for (auto at = armed.begin(); at != armed.end(); ++at) {
                if (next == armed.end() || at->second < next->second) {
                    next = at;
                }
            }
            if (next == armed.end() || next->second > kStart + to) {
                break;
            }
            const UINT id = next->first;
            now = next->second;
            // SetTimer's timers go on firing until killed: the handler always kills or sets it again.
            armed[id] = now + 1000000;
            events.OnTimer(id);
            if (armed.count(id) && armed[id] == now + 1000000) {
                ADD_FAILURE() << "timer " << id << " was neither killed nor set again at " << now - kStart;
                armed.erase(id);
            }
        }
        now = kStart + to;
    }

    static constexpr ULONGLONG kStart = 5000000;
    ULONGLONG now = kStart;
    std::map<int, SetGestures> gestures;  // per button; press only when not named
    GestureTimings timings;
    std::vector<Started> started;
    std::map<UINT, ULONGLONG> armed;
    std::map<int, int> asks, endHolds;
    int timingReads = 0;
};

enum Kind { Press, Release, Lock, End };
struct Step {
    Kind kind;
    int button;
    ULONGLONG at;
};

SetGestures Set(bool held, bool twice) {
    SetGestures set;
    set.set[static_cast<int>(Gesture::Long)] = held;
    set.set[static_cast<int>(Gesture::Double)] = twice;
    return set;
}

constexpr bool kLong = true;
constexpr bool kDouble = true;
constexpr Gesture P = Gesture::Press;
constexpr Gesture L = Gesture::Long;
constexpr Gesture D = Gesture::Double;

class GestureRecognizerTest : public testing::Test {
protected:
    GestureRecognizerTest() {
        // The repeats: first after 500 ms, then every 100 ms.
        testsupport::WriteUtf16File(m_settingsPath,
                                    L"[NVWSGUI]\r\nTimeUntilSecondMessage=500\r\nTimeUntilThirdMessage=100\r\n");
        m_host.timings.longPressMs = 600;
        m_host.timings.doublePressMs = 300;
    }

    void Run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            m_host.RunUntil(step.at, m_events);
            switch (step.kind) {
            case Press:
                m_events.OnButtonMessage(static_cast<WPARAM>(step.button), 1);
                break;
            case Release:
                m_events.OnButtonMessage(static_cast<WPARAM>(step.button), 0);
                break;
            case Lock:
                m_events.StopRepeatTimers();
                break;
            case End:
                break;
            }
        }
    }

    testsupport::TempDir m_temp;
    std::wstring m_settingsPath = m_temp.File(L"ShortcutButton.ini");
    ClockHost m_host;
    CButtonEvents m_events{m_host, m_settingsPath.c_str()};
};

TEST_F(GestureRecognizerTest, SequencesStartTheirGesturesAtTheirTimes) {
    const struct {
        const char* what;
        SetGestures one;  // button 1's gestures; button 2 has only its press
        std::vector<Step> steps;
        std::vector<Started> expected;
    } cases[] = {
        {"press only: a tap acts at the press", Set(false, false),
         {{Press, 1, 0}, {Release, 1, 40}, {End, 0, 3000}},
         {{0, 1, P, false}}},
        {"press only: a hold repeats after 500 ms, then every 100 ms", Set(false, false),
         {{Press, 1, 0}, {Release, 1, 750}, {End, 0, 3000}},
         {{0, 1, P, false}, {500, 1, P, true}, {600, 1, P, true}, {700, 1, P, true}}},
        {"long: released before LongPressTime is a press at the release, once", Set(kLong, false),
         {{Press, 1, 0}, {Release, 1, 599}, {End, 0, 3000}},
         {{599, 1, P, false}}},
        {"long: held to LongPressTime is the long action once, nothing at the release", Set(kLong, false),
         {{Press, 1, 0}, {Release, 1, 2000}, {End, 0, 3000}},
         {{600, 1, L, false}}},
        {"double: a second press inside DoublePressTime of the release", Set(false, kDouble),
         {{Press, 1, 0}, {Release, 1, 50}, {Press, 1, 349}, {Release, 1, 400}, {End, 0, 3000}},
         {{349, 1, D, false}}},
        {"double: a second press after the wait is a press, then a gesture of its own", Set(false, kDouble),
         {{Press, 1, 0}, {Release, 1, 50}, {Press, 1, 351}, {Release, 1, 400}, {End, 0, 3000}},
         {{350, 1, P, false}, {700, 1, P, false}}},
        {"double: tap, then hold: the double at the second press, no repeats", Set(false, kDouble),
         {{Press, 1, 0}, {Release, 1, 50}, {Press, 1, 200}, {Release, 1, 1800}, {End, 0, 3000}},
         {{200, 1, D, false}}},
        {"double only, held: the press at DoublePressTime and its repeats from there", Set(false, kDouble),
         {{Press, 1, 0}, {Release, 1, 950}, {End, 0, 3000}},
         {{300, 1, P, false}, {800, 1, P, true}, {900, 1, P, true}}},
        {"long and double: a tap is a press at the end of the wait after the release", Set(kLong, kDouble),
         {{Press, 1, 0}, {Release, 1, 100}, {End, 0, 3000}},
         {{400, 1, P, false}}},
        {"long and double: a hold is the long action", Set(kLong, kDouble),
         {{Press, 1, 0}, {Release, 1, 1500}, {End, 0, 3000}},
         {{600, 1, L, false}}},
        {"long and double: two taps are the double", Set(kLong, kDouble),
         {{Press, 1, 0}, {Release, 1, 100}, {Press, 1, 300}, {Release, 1, 1500}, {End, 0, 3000}},
         {{300, 1, D, false}}},
        {"double: another button's press ends the wait: the press runs first", Set(false, kDouble),
         {{Press, 1, 0}, {Release, 1, 50}, {Press, 2, 100}, {Release, 2, 150}, {End, 0, 3000}},
         {{100, 1, P, false}, {100, 2, P, false}}},
        {"long: another button while held makes a press, which repeats while still held", Set(kLong, false),
         {{Press, 1, 0}, {Press, 2, 100}, {Release, 2, 150}, {Release, 1, 750}, {End, 0, 3000}},
         {{100, 1, P, false}, {100, 2, P, false}, {600, 1, P, true}, {700, 1, P, true}}},
        {"long and double: another button after the release makes a press, once", Set(kLong, kDouble),
         {{Press, 1, 0}, {Release, 1, 100}, {Press, 2, 200}, {Release, 2, 250}, {End, 0, 3000}},
         {{200, 1, P, false}, {200, 2, P, false}}},
        {"double only, held: another button makes the press, which repeats from then", Set(false, kDouble),
         {{Press, 1, 0}, {Press, 2, 100}, {Release, 2, 150}, {Release, 1, 750}, {End, 0, 3000}},
         {{100, 1, P, false}, {100, 2, P, false}, {600, 1, P, true}, {700, 1, P, true}}},
        {"a release of another button ends no wait", Set(false, kDouble),
         {{Press, 1, 0}, {Release, 1, 50}, {Release, 2, 100}, {End, 0, 3000}},
         {{350, 1, P, false}}},
        {"a lock during the wait for a second press drops the gesture", Set(false, kDouble),
         {{Press, 1, 0}, {Release, 1, 50}, {Lock, 0, 100}, {End, 0, 3000}},
         {}},
        {"a lock during the wait for a long hold drops it; the release does nothing", Set(kLong, kDouble),
         {{Press, 1, 0}, {Lock, 0, 300}, {Release, 1, 900}, {End, 0, 3000}},
         {}},
        {"after a lock the next press begins afresh", Set(kLong, false),
         {{Press, 1, 0}, {Lock, 0, 300}, {Press, 1, 1000}, {Release, 1, 1100}, {End, 0, 3000}},
         {{1100, 1, P, false}}},
        {"double: a press whose release was lost counts as the second press", Set(false, kDouble),
         {{Press, 1, 0}, {Press, 1, 100}, {Release, 1, 150}, {End, 0, 3000}},
         {{100, 1, D, false}}},
        {"long only: a press whose release was lost ends the first as a press and begins anew", Set(kLong, false),
         {{Press, 1, 0}, {Press, 1, 100}, {Release, 1, 1000}, {End, 0, 3000}},
         {{100, 1, P, false}, {700, 1, L, false}}},
        {"double: a repeated release keeps the wait from the first release", Set(false, kDouble),
         {{Press, 1, 0}, {Release, 1, 50}, {Release, 1, 200}, {End, 0, 3000}},
         {{350, 1, P, false}}},
        {"press only: a press of another button ends no hold of it", Set(false, false),
         {{Press, 1, 0}, {Press, 2, 100}, {Release, 2, 120}, {Release, 1, 650}, {End, 0, 3000}},
         {{0, 1, P, false}, {100, 2, P, false}, {500, 1, P, true}, {600, 1, P, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClockHost host;
        host.timings = m_host.timings;
        host.gestures[1] = c.one;
        CButtonEvents events(host, m_settingsPath.c_str());
        for (const Step& step : c.steps) {
            host.RunUntil(step.at, events);
            if (step.kind == Press || step.kind == Release) {
                events.OnButtonMessage(static_cast<WPARAM>(step.button), step.kind == Press ? 1 : 0);
            } else if (step.kind == Lock) {
                events.StopRepeatTimers();
            }
        }
        EXPECT_EQ(host.started, c.expected);
        EXPECT_TRUE(host.armed.empty()) << "a timer is still armed at the end";
        for (int button = 1; button <= 5; ++button) {
            EXPECT_EQ(events.GetPhase(button), GesturePhase::Idle) << "button " << button;
        }
    }
}

// The timings are the host's: the shortest and the longest allowed.
TEST_F(GestureRecognizerTest, TheWaitsAreTheTimingsOfTheFirstPress) {
    m_host.gestures[1] = Set(kLong, kDouble);
    m_host.timings.longPressMs = 150;
    m_host.timings.doublePressMs = 3000;
    Run({{Press, 1, 0}, {Release, 1, 149}, {End, 0, 3148}});
    EXPECT_EQ(m_host.started, std::vector<Started>{}) << "the wait for a second press ended early";
    Run({{End, 0, 3149}});
    EXPECT_EQ(m_host.started, (std::vector<Started>{{3149, 1, P, false}}));
    Run({{Press, 1, 4000}, {End, 0, 4149}});
    EXPECT_EQ(m_host.started.size(), 1u);
    // Timings changed in the middle of a gesture change nothing of it.
    m_host.timings.longPressMs = 3000;
    Run({{End, 0, 4150}, {Release, 1, 4200}, {End, 0, 8000}});
    EXPECT_EQ(m_host.started, (std::vector<Started>{{3149, 1, P, false}, {4150, 1, L, false}}));
}

// A button with only its press set costs one question per press and never a read of the timings; a
// gesture asks once at its first press, also when it is a double of two presses.
TEST_F(GestureRecognizerTest, TheGesturesAreAskedOncePerGestureAndTheTimingsOnlyWhenNeeded) {
    m_host.gestures[3] = Set(false, kDouble);
    Run({{Press, 1, 0}, {Release, 1, 50}, {Press, 1, 100}, {Release, 1, 900}, {End, 0, 1000}});
    EXPECT_EQ(m_host.asks[1], 2);
    EXPECT_EQ(m_host.timingReads, 0);
    Run({{Press, 3, 1000}, {Release, 3, 1050}, {Press, 3, 1100}, {Release, 3, 1150}, {End, 0, 2000}});
    EXPECT_EQ(m_host.asks[3], 1) << "the second press belongs to the gesture of the first";
    EXPECT_EQ(m_host.timingReads, 1);
    EXPECT_EQ(m_host.started.back(), (Started{1100, 3, D, false}));
    // Every release ends a hold for the sound, as for a button with only its press.
    EXPECT_EQ(m_host.endHolds[1], 2);
    EXPECT_EQ(m_host.endHolds[3], 2);
}

// What the host answers at the first press holds for the whole gesture: a double's second press over
// another program is still the double of the first program's setting.
TEST_F(GestureRecognizerTest, TheGesturesOfTheFirstPressHoldUntilTheGestureEnds) {
    m_host.gestures[2] = Set(false, kDouble);
    Run({{Press, 2, 0}, {Release, 2, 50}});
    m_host.gestures[2] = Set(false, false);
    Run({{Press, 2, 100}, {Release, 2, 150}, {End, 0, 1000}});
    EXPECT_EQ(m_host.started, (std::vector<Started>{{100, 2, D, false}}));
    // The next gesture asks again.
    Run({{Press, 2, 1000}, {Release, 2, 1050}, {End, 0, 2000}});
    EXPECT_EQ(m_host.started.back(), (Started{1000, 2, P, false}));
}

// Timer messages that do not end a wait: one of a button that waits for nothing, or one that comes
// after the wait ended (queued before the kill), start nothing.
TEST_F(GestureRecognizerTest, TimerMessagesOutsideAWaitStartNothing) {
    m_host.gestures[1] = Set(kLong, false);
    Run({{Press, 1, 0}, {End, 0, 700}});
    ASSERT_EQ(m_host.started.size(), 1u);
    for (int repeat = 0; repeat < 3; ++repeat) {
        m_events.OnTimer(kFirstTimerId);  // held, its long action done
        m_events.OnTimer(kFirstTimerId + 3);
    }
    Run({{Release, 1, 800}});
    m_events.OnTimer(kFirstTimerId);
    EXPECT_EQ(m_host.started, (std::vector<Started>{{600, 1, L, false}}));
    EXPECT_EQ(m_events.GetState(1).RepeatCount, 0u);
}

}  // namespace
