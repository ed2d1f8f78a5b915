// The thread group that the agent's workers and sound player start their threads through: counts, the
// wait with a time limit, and a group that goes while a thread still runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "CcHandles.h"
#include "CcThreadGroup.h"

namespace {

constexpr DWORD kWait = 10000;

// A gate the bodies wait at, and a count of the bodies that have reached it.
struct Gate {
    CcScopedHandle open{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CcScopedHandle reached{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
};

TEST(ThreadGroup, CountsItsThreadsAndWaitsForThemWithALimit) {
    Gate gate;
    CcThreadGroup group;
    EXPECT_TRUE(group.WaitForAll(0)) << "no thread yet";
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(group.Start([&gate] {
            SetEvent(gate.reached.Get());
            WaitForSingleObject(gate.open.Get(), INFINITE);
        }));
        ASSERT_EQ(WaitForSingleObject(gate.reached.Get(), kWait), WAIT_OBJECT_0);
    }
    EXPECT_EQ(group.Live(), 3);
    EXPECT_EQ(group.Peak(), 3);
    const ULONGLONG before = GetTickCount64();
    EXPECT_FALSE(group.WaitForAll(100)) << "the threads wait at the gate";
    EXPECT_GE(GetTickCount64() - before, 100u - 16u);  // the tick may be as coarse as the system timer's
    SetEvent(gate.open.Get());
    EXPECT_TRUE(group.WaitForAll(kWait));
    EXPECT_EQ(group.Live(), 0);
    EXPECT_EQ(group.Peak(), 3);
}

// A group that goes while its thread runs: the thread ends later without it, and what its body held is
// let go once the body is done.
TEST(ThreadGroup, AThreadOutlivesItsGroupSafely) {
    Gate gate;
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    {
        CcThreadGroup group;
        ASSERT_TRUE(group.Start([&gate, held] {
            SetEvent(gate.reached.Get());
            WaitForSingleObject(gate.open.Get(), INFINITE);
        }));
        ASSERT_EQ(WaitForSingleObject(gate.reached.Get(), kWait), WAIT_OBJECT_0);
        EXPECT_FALSE(group.WaitForAll(0));
    }
    held.reset();
    EXPECT_FALSE(watch.expired()) << "the running body holds it";
    SetEvent(gate.open.Get());
    const ULONGLONG deadline = GetTickCount64() + kWait;
    while (!watch.expired() && GetTickCount64() < deadline) {
        Sleep(1);
    }
    EXPECT_TRUE(watch.expired()) << "the body's captures go when it is done";
}

}  // namespace
