// The repeat state machine: button, timer and session events in, the calls it makes out, compared with
// a table of expected calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AgentNames.h"
#include "ButtonEvents.h"
#include "TestSupport.h"

using agent::CButtonEvents;
using agent::kFirstTimerId;

namespace {

// One recorded host call. Calls without a delay leave milliseconds at 0, so the comparison can
// cover all three members for every kind.
struct Call {
    enum Kind { Action, EndHold, Arm, Kill } kind;
    UINT what;  // button for Action and EndHold, timer id for Arm and Kill
    UINT milliseconds = 0;
    bool operator==(const Call& other) const {
        return kind == other.kind && what == other.what && milliseconds == other.milliseconds;
    }
};

// GoogleTest finds this through the argument's type and uses it to print mismatched lists. kNames
// is indexed by Kind, so its order must follow the enum.
void PrintTo(const Call& call, std::ostream* out) {
    static const char* const kNames[] = {"Action", "EndHold", "Arm", "Kill"};
    *out << kNames[call.kind] << "(" << call.what;
    if (call.kind == Call::Arm) *out << ", " << call.milliseconds << " ms";
    *out << ")";
}

class RecordingHost : public CButtonEvents::Host {
public:
    // A button with only its press set, as every button of these cases.
    SetGestures GesturesAt(int) override { return SetGestures(); }
    GestureTimings LoadTimings() override {
        ADD_FAILURE() << "the timings were read for a button with only its press set";
        return GestureTimings();
    }
    void StartAction(int button, ::Gesture gesture, bool repeat) override {
        EXPECT_EQ(gesture, ::Gesture::Press);
        calls.push_back({Call::Action, static_cast<UINT>(button)});
        repeats.push_back(repeat);
    }
    void EndHold(int button) override { calls.push_back({Call::EndHold, static_cast<UINT>(button)}); }
    void SetRepeatTimer(UINT timerId, UINT milliseconds) override {
        calls.push_back({Call::Arm, timerId, milliseconds});
        fireAt[timerId - kFirstTimerId] = now + milliseconds;
    }
    void KillRepeatTimer(UINT timerId) override { calls.push_back({Call::Kill, timerId}); }
    ULONGLONG NowMs() override { return now; }
    std::vector<Call> calls;
    std::vector<bool> repeats;  // of each action started: a repeat, or a press
    ULONGLONG now = 1000000;
    ULONGLONG fireAt[5] = {};  // when each button's armed timer is due
};

// These two must match the numbers written to the settings file by the fixture's constructor.
constexpr UINT kFirst = 500;
constexpr UINT kLater = 100;

class ButtonEventsTest : public testing::Test {
protected:
    // Runs after m_events is built, so the file appears later than the object that reads it. That
    // works because the intervals are read at each press and repeat.
    ButtonEventsTest() { WriteIntervals(L"TimeUntilSecondMessage=500\r\nTimeUntilThirdMessage=100\r\n"); }

    // Tests call this again in mid-run and count on the new lines replacing the old: an empty
    // argument must leave neither interval set.
    void WriteIntervals(const std::wstring& lines) {
        testsupport::WriteUtf16File(m_settingsPath, L"[NVWSGUI]\r\n" + lines);
    }
    // The calls made since the last look.
    std::vector<Call> Calls() {
        std::vector<Call> calls;
        // Swapping empties the host's list, so a bare Calls() serves to discard the setup's calls.
        // The repeats list is not cleared.
        calls.swap(m_host.calls);
        return calls;
    }
    // The button's timer message, `lateMs` after the time it was armed for.
    void Fire(UINT button, long long lateMs = 0) {
        // The clock must move before OnTimer runs, because the next wait is worked out from the
        // time the message arrives. Buttons count from 1, array slots and timer ids from an offset
        // of 0.
        m_host.now = m_host.fireAt[button - 1] + lateMs;
        m_events.OnTimer(kFirstTimerId + button - 1);
    }
    static Call Action(UINT button) { return {Call::Action, button}; }
    static Call EndHold(UINT button) { return {Call::EndHold, button}; }
    static Call Arm(UINT button, UINT ms) { return {Call::Arm, kFirstTimerId + button - 1, ms}; }
    static Call Kill(UINT button) { return {Call::Kill, kFirstTimerId + button - 1}; }

    // Declaration order matters: the path needs the directory, and m_events needs the path and the
    // host. Destruction runs in reverse, so m_events goes first.
    testsupport::TempDir m_temp;
    std::wstring m_settingsPath = m_temp.File(L"ShortcutButton.ini");
    RecordingHost m_host;
    CButtonEvents m_events{m_host, m_settingsPath.c_str()};
};

TEST_F(ButtonEventsTest, AHoldActsAtThePressThenAfterTheFirstDelayThenAtEveryInterval) {
    m_events.OnButtonMessage(2, 1);
    EXPECT_EQ(Calls(), (std::vector<Call>{Kill(2), Action(2), Arm(2, kFirst)}));
    EXPECT_EQ(m_events.GetState(2).RepeatCount, 1u);
    EXPECT_EQ(m_events.GetState(2).TimerId, kFirstTimerId + 1);
    for (UINT repeat = 2; repeat <= 4; ++repeat) {
        Fire(2);
        EXPECT_EQ(Calls(), (std::vector<Call>{Kill(2), Action(2), Arm(2, kLater)}));
        EXPECT_EQ(m_events.GetState(2).RepeatCount, repeat);
    }
    m_events.OnButtonMessage(2, 0);
    EXPECT_EQ(Calls(), (std::vector<Call>{Kill(2), EndHold(2)}));
    EXPECT_EQ(m_events.GetState(2).RepeatCount, 0u);
}

TEST_F(ButtonEventsTest, EventsOutsideTheFiveButtonsChangeNothing) {
    m_events.OnButtonMessage(1, 1);
    Calls();
    // WPARAM is unsigned, so -1 becomes its largest value. 0 and 6 are the neighbours of the valid
    // range 1 to 5.
    for (WPARAM button : {WPARAM(0), WPARAM(6), WPARAM(-1)}) {
        m_events.OnButtonMessage(button, 1);
        m_events.OnButtonMessage(button, 0);
    }
    for (UINT_PTR timer : {UINT_PTR(0), UINT_PTR(1), UINT_PTR(kFirstTimerId - 1), UINT_PTR(kFirstTimerId + 5)}) {
        m_events.OnTimer(timer);
    }
    EXPECT_EQ(Calls(), std::vector<Call>{});
    EXPECT_EQ(m_events.GetState(1).RepeatCount, 1u);
    for (int button = 2; button <= 5; ++button) {
        EXPECT_EQ(m_events.GetState(button).RepeatCount, 0u);
        // A TimerId still at 0 shows that no event reached the button, since even a lone release
        // assigns the id.
        EXPECT_EQ(m_events.GetState(button).TimerId, 0u);
    }
}

TEST_F(ButtonEventsTest, TimerMessagesOfButtonsNotHeldStartNothing) {
    // Button 1 is held; 2 was released; 3 to 5 never had an event. A timer message for any but 1, as
    // another program could post it, must start nothing.
    m_events.OnButtonMessage(1, 1);
    // Leaves button 2 with a timer id but a count of 0, whereas 3 to 5 have no id either. Both
    // kinds of idle button must ignore the message.
    m_events.OnButtonMessage(2, 1);
    m_events.OnButtonMessage(2, 0);
    Calls();
    for (UINT button = 2; button <= 5; ++button) {
        m_events.OnTimer(kFirstTimerId + button - 1);
    }
    EXPECT_EQ(Calls(), std::vector<Call>{});
    for (int button = 2; button <= 5; ++button) {
        EXPECT_EQ(m_events.GetState(button).RepeatCount, 0u);
    }
    Fire(1);
    EXPECT_EQ(Calls(), (std::vector<Call>{Kill(1), Action(1), Arm(1, kLater)}));
}

TEST_F(ButtonEventsTest, APressWithoutAReleaseStartsAFreshHold) {
    m_events.OnButtonMessage(3, 1);
    // Two repeats bring the count to 3, so the 1 and the long first delay expected below can only
    // come from a restart.
    Fire(3);
    Fire(3);
    Calls();
    m_events.OnButtonMessage(3, 1);
    EXPECT_EQ(Calls(), (std::vector<Call>{Kill(3), Action(3), Arm(3, kFirst)}));
    EXPECT_EQ(m_events.GetState(3).RepeatCount, 1u);
}

TEST_F(ButtonEventsTest, EveryStateButOneIsARelease) {
    // 0x10001 has 1 in its low 16 bits, so it would pass for a press if the state were cut down to
    // a word.
    for (LPARAM state : {LPARAM(0), LPARAM(2), LPARAM(-1), LPARAM(0x10001)}) {
        SCOPED_TRACE(state);
        m_events.OnButtonMessage(4, 1);
        Calls();
        m_events.OnButtonMessage(4, state);
        EXPECT_EQ(Calls(), (std::vector<Call>{Kill(4), EndHold(4)}));
        EXPECT_EQ(m_events.GetState(4).RepeatCount, 0u);
    }
}

TEST_F(ButtonEventsTest, AReleaseOfAButtonNeverPressedOnlyEndsItsHold) {
    // The kill already carries button 5's real id, so the id is assigned before the timer is
    // killed, on a release as on a press.
    m_events.OnButtonMessage(5, 0);
    EXPECT_EQ(Calls(), (std::vector<Call>{Kill(5), EndHold(5)}));
    EXPECT_EQ(m_events.GetState(5).TimerId, kFirstTimerId + 4);
}

TEST_F(ButtonEventsTest, ButtonsRepeatIndependently) {
    m_events.OnButtonMessage(1, 1);
    m_events.OnButtonMessage(5, 1);
    Fire(1);
    m_events.OnButtonMessage(5, 0);
    Fire(1);
    EXPECT_EQ(Calls(), (std::vector<Call>{Kill(1), Action(1), Arm(1, kFirst), Kill(5), Action(5), Arm(5, kFirst),
                                          Kill(1), Action(1), Arm(1, kLater), Kill(5), EndHold(5), Kill(1),
                                          Action(1), Arm(1, kLater)}));
    EXPECT_EQ(m_events.GetState(1).RepeatCount, 3u);
}

TEST_F(ButtonEventsTest, StoppingTheRepeatsEndsEveryHoldButKeepsTheSoundState) {
    m_events.OnButtonMessage(1, 1);
    m_events.OnButtonMessage(2, 1);
    Fire(2);
    Calls();
    // Kills all five timers in button order and resets the counts, but makes no EndHold call to
    // the host.
    m_events.StopRepeatTimers();
    // Buttons that never had an event have no timer yet: their id is still 0.
    EXPECT_EQ(Calls(), (std::vector<Call>{Kill(1), Kill(2), {Call::Kill, 0}, {Call::Kill, 0}, {Call::Kill, 0}}));
    for (int button = 1; button <= 5; ++button) {
        EXPECT_EQ(m_events.GetState(button).RepeatCount, 0u);
    }
    // A timer message already queued before the stop finds no armed timer: it starts nothing.
    m_events.OnTimer(kFirstTimerId);
    EXPECT_EQ(Calls(), std::vector<Call>{});
    EXPECT_EQ(m_events.GetState(1).RepeatCount, 0u);
}

TEST_F(ButtonEventsTest, LateTimerMessagesDoNotDelayTheFollowingRepeats) {
    m_events.OnButtonMessage(1, 1);
    Calls();
    // Each wait aims at the planned time, not the arrival. With a repeat due at 1000600 and
    // arriving at 1000607, the next stays due at 1000700, so the wait is 93. A message 3 ms early
    // waits 103. At 99 late the wait is 1, so kMinRepeatMs limits the interval and not this
    // corrected wait.
    const struct {
        long long lateMs;
        UINT nextWait;
    } ticks[] = {{0, kLater}, {7, kLater - 7}, {0, kLater}, {-3, kLater + 3}, {99, 1},
                 {100, kLater},  // a whole interval late: no catching up
                 {250, kLater}, {12, kLater - 12}};
    for (const auto& tick : ticks) {
        SCOPED_TRACE(tick.lateMs);
        Fire(1, tick.lateMs);
        EXPECT_EQ(Calls(), (std::vector<Call>{Kill(1), Action(1), Arm(1, tick.nextWait)}));
    }
    // The first repeat counts from the press, whatever the hold before it did.
    m_events.OnButtonMessage(1, 1);
    EXPECT_EQ(Calls(), (std::vector<Call>{Kill(1), Action(1), Arm(1, kFirst)}));
    Fire(1, 30);
    EXPECT_EQ(Calls(), (std::vector<Call>{Kill(1), Action(1), Arm(1, kLater - 30)}));
}

TEST_F(ButtonEventsTest, IntervalsAreReadAfreshAtEveryPressAndRepeat) {
    m_events.OnButtonMessage(1, 1);
    // The 500 ms timer is already armed and stays as it is. The new 60 shows at the repeat, and
    // the new 700 only at the next press.
    WriteIntervals(L"TimeUntilSecondMessage=700\r\nTimeUntilThirdMessage=60\r\n");
    Fire(1);
    m_events.OnButtonMessage(1, 1);
    EXPECT_EQ(Calls(), (std::vector<Call>{Kill(1), Action(1), Arm(1, 500), Kill(1), Action(1), Arm(1, 60), Kill(1),
                                          Action(1), Arm(1, 700)}));
}

TEST_F(ButtonEventsTest, EachActionSaysWhetherItIsAPressOrARepeat) {
    m_events.OnButtonMessage(1, 1);
    Fire(1);
    Fire(1);
    m_events.OnButtonMessage(2, 1);
    m_events.OnButtonMessage(1, 1);  // a press without a release: a fresh hold
    Fire(2);
    m_events.OnButtonMessage(1, 0);
    m_events.OnButtonMessage(1, 1);
    // In order: press of 1, its two repeats, press of 2, second press of 1, repeat of 2, and press
    // of 1 after its release.
    EXPECT_EQ(m_host.repeats, (std::vector<bool>{false, true, true, false, false, true, false}));
}

// However short the settings file makes them, a held button repeats no faster than every kMinRepeatMs.
TEST_F(ButtonEventsTest, MissingOrTinyIntervalsArmTheShortestAllowedTimer) {
    constexpr UINT kMin = CButtonEvents::kMinRepeatMs;
    // The rows with 49, 50 and 51 sit around the limit. Each interval is raised on its own, so one
    // may keep its value while the other becomes kMin. Text that is not a number, like a missing
    // key, gives the minimum.
    const struct {
        const wchar_t* lines;
        UINT first;
        UINT later;
    } cases[] = {
        {L"", kMin, kMin},
        {L"TimeUntilSecondMessage=0\r\nTimeUntilThirdMessage=0\r\n", kMin, kMin},
        {L"TimeUntilSecondMessage=1\r\nTimeUntilThirdMessage=10\r\n", kMin, kMin},
        {L"TimeUntilSecondMessage=49\r\nTimeUntilThirdMessage=50\r\n", kMin, kMin},
        {L"TimeUntilSecondMessage=51\r\nTimeUntilThirdMessage=20\r\n", 51, kMin},
        {L"TimeUntilSecondMessage=x\r\nTimeUntilThirdMessage=75\r\n", kMin, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.lines)));
        WriteIntervals(c.lines);
        m_events.OnButtonMessage(1, 1);
        // Fires exactly on time, so the wait armed next is the full later interval with no
        // correction for lateness.
        Fire(1);
        m_events.OnButtonMessage(1, 0);
        EXPECT_EQ(Calls(), (std::vector<Call>{Kill(1), Action(1), Arm(1, c.first), Kill(1), Action(1),
                                              Arm(1, c.later), Kill(1), EndHold(1)}));
    }

    // A host of its own keeps these calls apart from those of the fixture's machine.
    RecordingHost host;
    CButtonEvents withoutFile(host, L"");
    withoutFile.OnButtonMessage(1, 1);
    EXPECT_EQ(host.calls, (std::vector<Call>{Kill(1), Action(1), Arm(1, kMin)}));
}

}  // namespace
