// The monitor configuration stand-in as a program finds it: the system folder's "dxva2.dll", which the
// harness installed and made Wine prefer to its own. Its physical monitors, their brightness and their
// refusals follow HKCU\Software\SentrelSim\Monitors (simmonitors). The "panel" lock: that state is the
// brightness tool's tests' too.
#include <gtest/gtest.h>

#include <windows.h>

#include <physicalmonitorenumerationapi.h>
#include <highlevelmonitorconfigurationapi.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CcHandles.h"
#include "MonitorSim.h"
#include "SimMonitors.h"
#include "TestSupport.h"

using simmonitors::kDisplay1;
using simmonitors::kDisplay2;
using simmonitors::SimMonitor;
using simmonitors::SimMonitorsScope;

namespace {

// The library's exports, looked up as a program of the suite does: the system folder only.
struct MonitorConfiguration {
    HMODULE module = nullptr;
    decltype(&::GetNumberOfPhysicalMonitorsFromHMONITOR) getNumber = nullptr;
    decltype(&::GetPhysicalMonitorsFromHMONITOR) getMonitors = nullptr;
    decltype(&::DestroyPhysicalMonitors) destroyMonitors = nullptr;
    decltype(&::DestroyPhysicalMonitor) destroyMonitor = nullptr;
    decltype(&::GetMonitorBrightness) getBrightness = nullptr;
    decltype(&::SetMonitorBrightness) setBrightness = nullptr;
    decltype(&::GetMonitorCapabilities) getCapabilities = nullptr;

    bool Complete() const {
        return getNumber && getMonitors && destroyMonitors && destroyMonitor && getBrightness && setBrightness &&
               getCapabilities;
    }
};

template <typename Function>
void LookUpExport(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    EXPECT_NE(function, nullptr) << "dxva2.dll has no " << name;
}

MonitorConfiguration LoadFromSystemFolder() {
    MonitorConfiguration library;
    library.module = LoadLibraryExW(L"dxva2.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    EXPECT_NE(library.module, nullptr) << "error " << GetLastError();
    if (!library.module) {
        return library;
    }
    LookUpExport(library.module, "GetNumberOfPhysicalMonitorsFromHMONITOR", library.getNumber);
    LookUpExport(library.module, "GetPhysicalMonitorsFromHMONITOR", library.getMonitors);
    LookUpExport(library.module, "DestroyPhysicalMonitors", library.destroyMonitors);
    LookUpExport(library.module, "DestroyPhysicalMonitor", library.destroyMonitor);
    LookUpExport(library.module, "GetMonitorBrightness", library.getBrightness);
    LookUpExport(library.module, "SetMonitorBrightness", library.setBrightness);
    LookUpExport(library.module, "GetMonitorCapabilities", library.getCapabilities);
    return library;
}

HMONITOR PrimaryScreen() {
    return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

// The physical monitors of a screen, destroyed when the object goes.
class PhysicalMonitors {
public:
    PhysicalMonitors(const MonitorConfiguration& library, HMONITOR screen) : m_library(library) {
        DWORD count = 0;
        if (!library.getNumber(screen, &count)) {
            ADD_FAILURE() << "GetNumberOfPhysicalMonitorsFromHMONITOR failed: " << GetLastError();
            return;
        }
        m_monitors.resize(count);
        if (count == 0 || !library.getMonitors(screen, count, m_monitors.data())) {
            ADD_FAILURE() << "GetPhysicalMonitorsFromHMONITOR failed for " << count << ": " << GetLastError();
            m_monitors.clear();
        }
    }
    ~PhysicalMonitors() {
        if (!m_monitors.empty()) {
            EXPECT_TRUE(m_library.destroyMonitors(static_cast<DWORD>(m_monitors.size()), m_monitors.data()));
        }
    }
    PhysicalMonitors(const PhysicalMonitors&) = delete;
    PhysicalMonitors& operator=(const PhysicalMonitors&) = delete;

    size_t Count() const { return m_monitors.size(); }
    HANDLE Handle(size_t i) const { return m_monitors.at(i).hPhysicalMonitor; }
    std::wstring Description(size_t i) const { return m_monitors.at(i).szPhysicalMonitorDescription; }
    // Gives the handles up: the test destroys them itself.
    void Release() { m_monitors.clear(); }

private:
    const MonitorConfiguration& m_library;
    std::vector<PHYSICAL_MONITOR> m_monitors;
};

struct Brightness {
    DWORD minimum = 0xDEAD;
    DWORD current = 0xDEAD;
    DWORD maximum = 0xDEAD;
    bool operator==(const Brightness& other) const {
        return minimum == other.minimum && current == other.current && maximum == other.maximum;
    }
};

std::ostream& operator<<(std::ostream& out, const Brightness& brightness) {
    return out << brightness.minimum << "-" << brightness.current << "-" << brightness.maximum;
}

class MonitorConfigSim : public testing::Test {
protected:
    void SetUp() override {
        simmonitors::Clear();
        m_library = LoadFromSystemFolder();
        ASSERT_TRUE(m_library.Complete());
    }
    void TearDown() override {
        if (m_library.module) {
            FreeLibrary(m_library.module);
        }
    }

    // GetMonitorBrightness that must succeed.
    Brightness Read(HANDLE monitor) const {
        Brightness brightness;
        EXPECT_TRUE(m_library.getBrightness(monitor, &brightness.minimum, &brightness.current, &brightness.maximum))
            << "error " << GetLastError();
        return brightness;
    }

    SimMonitorsScope m_scope;
    MonitorConfiguration m_library;
};

TEST_F(MonitorConfigSim, TheSystemFoldersDxva2IsTheStandInAndAnswersFromTheKey) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(m_library.module, path, MAX_PATH);
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
    wchar_t system[MAX_PATH];
    const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_TRUE(systemLength > 0 && systemLength < MAX_PATH);
    EXPECT_EQ(lstrcmpiW(path, (std::wstring(system) + L"\\dxva2.dll").c_str()), 0) << testing::PrintToString(path);

    // Wine's own library knows nothing of the key: three monitors configured on the screen are three.
    simmonitors::Configure({{kDisplay1, 0, 100, 10, 1, 1}, {kDisplay1, 0, 100, 20, 1, 1}, {kDisplay1, 0, 100, 30, 1, 1}});
    DWORD count = 0;
    ASSERT_TRUE(m_library.getNumber(PrimaryScreen(), &count)) << GetLastError();
    EXPECT_EQ(count, 3u);
    PhysicalMonitors monitors(m_library, PrimaryScreen());
    ASSERT_EQ(monitors.Count(), 3u);
    EXPECT_EQ(Read(monitors.Handle(2)), (Brightness{0, 30, 100}));
}

TEST_F(MonitorConfigSim, AScreensPhysicalMonitorsAreTheConfiguredOnesOnItsDisplayInOrder) {
    struct Case {
        const char* name;
        bool configured;
        std::vector<SimMonitor> monitors;
        std::vector<std::wstring> descriptions;  // of the primary screen, "\\.\DISPLAY1"
    };
    const std::wstring refusing = monitorsim::kRefusingMonitorDescription;
    const Case cases[] = {
        {"no key: the screen's own refusing monitor", false, {}, {refusing}},
        {"an empty key", true, {}, {refusing}},
        {"monitors only on another screen", true, {{kDisplay2, 0, 100, 50, 1, 1}}, {refusing}},
        {"the other screen's first", true,
         {{kDisplay2, 0, 100, 50, 1, 1}, {kDisplay1, 0, 100, 50, 1, 1}, {kDisplay1, 20, 80, 50, 1, 0}},
         {L"Simulated monitor 2", L"Simulated monitor 3"}},
        {"the device name in other case", true, {{L"\\\\.\\display1", 0, 100, 50, 1, 1}}, {L"Simulated monitor 1"}},
        {"a device name that only begins alike", true,
         {{L"\\\\.\\DISPLAY10", 0, 100, 50, 1, 1}, {kDisplay1, 0, 100, 50, 1, 1}}, {L"Simulated monitor 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.configured) {
            simmonitors::Configure(c.monitors);
            if (c.monitors.empty()) {
                HKEY key = nullptr;
                ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, monitorsim::kMonitorsKey, 0, nullptr, 0, KEY_READ, nullptr,
                                          &key, nullptr),
                          ERROR_SUCCESS);
                RegCloseKey(key);
            }
        } else {
            simmonitors::Clear();
        }
        DWORD count = 0xDEAD;
        ASSERT_TRUE(m_library.getNumber(PrimaryScreen(), &count)) << GetLastError();
        EXPECT_EQ(count, c.descriptions.size());
        PhysicalMonitors monitors(m_library, PrimaryScreen());
        ASSERT_EQ(monitors.Count(), c.descriptions.size());
        for (size_t i = 0; i < monitors.Count(); ++i) {
            EXPECT_EQ(monitors.Description(i), c.descriptions[i]) << "monitor " << i;
            EXPECT_NE(monitors.Handle(i), nullptr);
            for (size_t j = 0; j < i; ++j) {
                EXPECT_NE(monitors.Handle(i), monitors.Handle(j)) << "two monitors with one handle";
            }
        }
    }
}

TEST_F(MonitorConfigSim, TheEnumerationRefusesWrongArguments) {
    simmonitors::Configure({{kDisplay1, 0, 100, 50, 1, 1}, {kDisplay1, 0, 100, 50, 1, 1}});
    PHYSICAL_MONITOR room[2] = {};
    DWORD count = 0;
    const MonitorConfiguration& library = m_library;
    struct Case {
        const char* name;
        std::function<BOOL()> call;
        DWORD error;
    };
    const Case cases[] = {
        {"count of no screen", [&] { return library.getNumber(nullptr, &count); }, ERROR_INVALID_HANDLE},
        {"count of a made-up screen",
         [&] { return library.getNumber(reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(0x7654)), &count); },
         ERROR_INVALID_HANDLE},
        {"count without a place for it", [&] { return library.getNumber(PrimaryScreen(), nullptr); },
         ERROR_INVALID_PARAMETER},
        {"monitors of no screen", [&] { return library.getMonitors(nullptr, 2, room); }, ERROR_INVALID_HANDLE},
        {"monitors without an array", [&] { return library.getMonitors(PrimaryScreen(), 2, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"an array too small", [&] { return library.getMonitors(PrimaryScreen(), 1, room); }, ERROR_INVALID_PARAMETER},
        {"destroying no array", [&] { return library.destroyMonitors(2, nullptr); }, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(room[0].hPhysicalMonitor, nullptr) << "a refused call hands out no handle";
    EXPECT_EQ(room[1].hPhysicalMonitor, nullptr) << "a refused call hands out no handle";
}

TEST_F(MonitorConfigSim, EachMonitorReadsAndSetsItsOwnRange) {
    simmonitors::Configure({{kDisplay1, 0, 100, 30, 1, 1}, {kDisplay1, 20, 80, 50, 1, 1}});
    PhysicalMonitors monitors(m_library, PrimaryScreen());
    ASSERT_EQ(monitors.Count(), 2u);
    EXPECT_EQ(Read(monitors.Handle(0)), (Brightness{0, 30, 100}));
    EXPECT_EQ(Read(monitors.Handle(1)), (Brightness{20, 50, 80}));

    struct Step {
        int monitor;  // 1-based
        DWORD level;
    };
    // Both ends of each range and a value inside; each step leaves the other monitor as it was.
    const Step steps[] = {{1, 0}, {1, 100}, {2, 20}, {2, 80}, {1, 57}, {2, 33}, {2, 33}};
    DWORD levels[2] = {30, 50};
    DWORD sets[2] = {0, 0};
    const Brightness ranges[2] = {{0, 0, 100}, {20, 0, 80}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "monitor " << step.monitor << " to " << step.level);
        const int index = step.monitor - 1;
        SetLastError(0);
        EXPECT_TRUE(m_library.setBrightness(monitors.Handle(index), step.level)) << GetLastError();
        levels[index] = step.level;
        ++sets[index];
        for (int n = 1; n <= 2; ++n) {
            EXPECT_EQ(simmonitors::Level(n), levels[n - 1]) << "monitor " << n;
            EXPECT_EQ(simmonitors::Sets(n), sets[n - 1]) << "monitor " << n;
            EXPECT_EQ(Read(monitors.Handle(n - 1)),
                      (Brightness{ranges[n - 1].minimum, levels[n - 1], ranges[n - 1].maximum}))
                << "monitor " << n;
        }
    }
}

TEST_F(MonitorConfigSim, AValueOutsideTheMonitorsRangeIsRefusedButCounted) {
    struct Case {
        DWORD minimum, maximum, value;
    };
    const Case cases[] = {{20, 80, 19}, {20, 80, 81}, {20, 80, 0}, {20, 80, 0xFFFFFFFF}, {0, 100, 101}, {10, 10, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << "-" << c.maximum << ": " << c.value);
        simmonitors::Configure({{kDisplay1, c.minimum, c.maximum, c.minimum, 1, 1}});
        PhysicalMonitors monitors(m_library, PrimaryScreen());
        ASSERT_EQ(monitors.Count(), 1u);
        SetLastError(0);
        EXPECT_FALSE(m_library.setBrightness(monitors.Handle(0), c.value));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(simmonitors::Level(1), c.minimum) << "the level stays";
        EXPECT_EQ(simmonitors::Sets(1), 1u) << "the call reached the monitor";
        EXPECT_EQ(Read(monitors.Handle(0)), (Brightness{c.minimum, c.minimum, c.maximum}));
    }
}

TEST_F(MonitorConfigSim, AMonitorThatRefusesDdcciFailsEveryBrightnessCall) {
    struct Case {
        const char* name;
        std::vector<SimMonitor> monitors;
        bool counted;  // a configured monitor counts the Set calls that reach it
    };
    const Case cases[] = {
        {"configured to refuse", {{kDisplay1, 0, 100, 40, 1, 0}}, true},
        {"the screen's own monitor", {{kDisplay2, 0, 100, 40, 1, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simmonitors::Configure(c.monitors);
        PhysicalMonitors monitors(m_library, PrimaryScreen());
        ASSERT_EQ(monitors.Count(), 1u);
        Brightness brightness;
        SetLastError(0);
        EXPECT_FALSE(m_library.getBrightness(monitors.Handle(0), &brightness.minimum, &brightness.current,
                                             &brightness.maximum));
        EXPECT_EQ(GetLastError(), monitorsim::kI2cErrorTransmittingData);
        SetLastError(0);
        EXPECT_FALSE(m_library.setBrightness(monitors.Handle(0), 60));
        EXPECT_EQ(GetLastError(), monitorsim::kI2cErrorTransmittingData);
        DWORD capabilities = 0xDEAD;
        DWORD temperatures = 0xDEAD;
        SetLastError(0);
        EXPECT_FALSE(m_library.getCapabilities(monitors.Handle(0), &capabilities, &temperatures));
        EXPECT_EQ(GetLastError(), monitorsim::kDdcciInvalidMessageCommand);
        EXPECT_EQ(simmonitors::Level(1), 40u) << "no monitor's level changed";
        EXPECT_EQ(simmonitors::Sets(1), c.counted ? 1u : 0u);
    }
}

TEST_F(MonitorConfigSim, AnAnsweringMonitorHasTheBrightnessCapability) {
    simmonitors::Configure({{kDisplay1, 20, 80, 40, 1, 1}});
    PhysicalMonitors monitors(m_library, PrimaryScreen());
    ASSERT_EQ(monitors.Count(), 1u);
    DWORD capabilities = 0;
    DWORD temperatures = 0xDEAD;
    ASSERT_TRUE(m_library.getCapabilities(monitors.Handle(0), &capabilities, &temperatures)) << GetLastError();
    EXPECT_NE(capabilities & MC_CAPS_BRIGHTNESS, 0u);
    EXPECT_EQ(temperatures, static_cast<DWORD>(MC_SUPPORTED_COLOR_TEMPERATURE_NONE));
}

TEST_F(MonitorConfigSim, ABadOrDestroyedHandleIsRefusedWithoutHarm) {
    enum class Kind { Null, NeverHandedOut, KernelObject, DestroyedAlone, DestroyedInItsArray };
    struct Case {
        const char* name;
        Kind kind;
    };
    const Case cases[] = {
        {"null", Kind::Null},
        {"never handed out", Kind::NeverHandedOut},
        {"an event's handle", Kind::KernelObject},
        {"destroyed by DestroyPhysicalMonitor", Kind::DestroyedAlone},
        {"destroyed by DestroyPhysicalMonitors", Kind::DestroyedInItsArray},
    };
    CcScopedHandle eventOwner(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(eventOwner);
    HANDLE event = eventOwner.Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simmonitors::Configure({{kDisplay1, 0, 100, 40, 1, 1}});
        HANDLE handle = nullptr;
        switch (c.kind) {
        case Kind::Null:
            break;
        case Kind::NeverHandedOut:
            handle = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(0x1234));
            break;
        case Kind::KernelObject:
            handle = event;
            break;
        case Kind::DestroyedAlone:
        case Kind::DestroyedInItsArray: {
            PhysicalMonitors monitors(m_library, PrimaryScreen());
            ASSERT_EQ(monitors.Count(), 1u);
            handle = monitors.Handle(0);
            if (c.kind == Kind::DestroyedAlone) {
                monitors.Release();
                ASSERT_TRUE(m_library.destroyMonitor(handle)) << GetLastError();
            }
            break;  // the array is destroyed here, with `monitors`
        }
        default:
            break;
        }
        Brightness brightness;
        SetLastError(0);
        EXPECT_FALSE(m_library.getBrightness(handle, &brightness.minimum, &brightness.current, &brightness.maximum));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(0);
        EXPECT_FALSE(m_library.setBrightness(handle, 60));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        DWORD capabilities = 0;
        DWORD temperatures = 0;
        SetLastError(0);
        EXPECT_FALSE(m_library.getCapabilities(handle, &capabilities, &temperatures));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(0);
        EXPECT_FALSE(m_library.destroyMonitor(handle));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        PHYSICAL_MONITOR array[1] = {};
        array[0].hPhysicalMonitor = handle;
        SetLastError(0);
        EXPECT_FALSE(m_library.destroyMonitors(1, array));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(simmonitors::Level(1), 40u);
        EXPECT_EQ(simmonitors::Sets(1), 0u) << "no call reached the monitor";
    }
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the event was left alone";
}

TEST_F(MonitorConfigSim, AMonitorGoneFromTheKeyFailsLikeAnUnpluggedOneAndIsNotMadeAgain) {
    simmonitors::Configure({{kDisplay1, 0, 100, 40, 1, 1}});
    PhysicalMonitors monitors(m_library, PrimaryScreen());
    ASSERT_EQ(monitors.Count(), 1u);
    simmonitors::Clear();
    Brightness brightness;
    SetLastError(0);
    EXPECT_FALSE(m_library.getBrightness(monitors.Handle(0), &brightness.minimum, &brightness.current,
                                         &brightness.maximum));
    EXPECT_EQ(GetLastError(), monitorsim::kI2cErrorTransmittingData);
    SetLastError(0);
    EXPECT_FALSE(m_library.setBrightness(monitors.Handle(0), 60));
    EXPECT_EQ(GetLastError(), monitorsim::kI2cErrorTransmittingData);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, monitorsim::kMonitorsKey, 0, KEY_READ, &key),
              static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
    if (key) {
        RegCloseKey(key);
    }
}

// One thread per monitor, as the brightness tool steps them: both threads are at the gate before either
// calls, so their calls overlap, and each monitor ends with its own level and count.
TEST_F(MonitorConfigSim, TwoThreadsOnTwoMonitorsAtOnceEachSetTheirOwn) {
    simmonitors::Configure({{kDisplay1, 0, 100, 30, 40, 1}, {kDisplay1, 20, 80, 50, 40, 1}});
    PhysicalMonitors monitors(m_library, PrimaryScreen());
    ASSERT_EQ(monitors.Count(), 2u);
    constexpr int kRounds = 5;
    const DWORD targets[2][kRounds] = {{10, 90, 0, 100, 64}, {20, 80, 21, 79, 66}};

    CcScopedHandle gateOwner(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CcScopedHandle readyOwners[2] = {CcScopedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
                                     CcScopedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr))};
    ASSERT_TRUE(gateOwner && readyOwners[0] && readyOwners[1]);
    HANDLE gate = gateOwner.Get();
    HANDLE ready[2] = {readyOwners[0].Get(), readyOwners[1].Get()};
    struct Outcome {
        int setsDone = 0;
        std::vector<Brightness> reads;
    } outcomes[2];
    const MonitorConfiguration& library = m_library;
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            SetEvent(ready[i]);
            WaitForSingleObject(gate, INFINITE);
            for (int round = 0; round < kRounds; ++round) {
                if (library.setBrightness(monitors.Handle(i), targets[i][round])) {
                    ++outcomes[i].setsDone;
                }
                Brightness brightness;
                if (library.getBrightness(monitors.Handle(i), &brightness.minimum, &brightness.current,
                                          &brightness.maximum)) {
                    outcomes[i].reads.push_back(brightness);
                }
            }
        });
    }
    EXPECT_EQ(WaitForMultipleObjects(2, ready, TRUE, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    SetEvent(gate);
    for (std::thread& thread : threads) {
        thread.join();
    }
    const Brightness ranges[2] = {{0, 0, 100}, {20, 0, 80}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "monitor " << i + 1);
        EXPECT_EQ(outcomes[i].setsDone, kRounds);
        ASSERT_EQ(outcomes[i].reads.size(), static_cast<size_t>(kRounds));
        for (int round = 0; round < kRounds; ++round) {
            EXPECT_EQ(outcomes[i].reads[round], (Brightness{ranges[i].minimum, targets[i][round], ranges[i].maximum}))
                << "round " << round << ": each thread reads what it set, never the other's";
        }
        EXPECT_EQ(simmonitors::Level(i + 1), targets[i][kRounds - 1]);
        EXPECT_EQ(simmonitors::Sets(i + 1), static_cast<DWORD>(kRounds));
    }
}

// A call held on one monitor's bus (the stand-in's test gate) holds no call of another monitor: the two
// monitors' calls run at once, not one after the other.
TEST_F(MonitorConfigSim, ACallHeldOnOneMonitorHoldsNoCallOfTheOther) {
    for (const int held : {1, 2}) {
        const int other = 3 - held;
        SCOPED_TRACE(testing::Message() << "held on monitor " << held);
        simmonitors::Configure({{kDisplay1, 0, 100, 30, 1, 1}, {kDisplay1, 20, 80, 50, 1, 1}});
        const DWORD levelsBefore[2] = {30, 50};
        PhysicalMonitors monitors(m_library, PrimaryScreen());
        ASSERT_EQ(monitors.Count(), 2u);
        const MonitorConfiguration& library = m_library;

        simmonitors::MonitorCallGate gate(held);
        CcScopedHandle heldDone(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        CcScopedHandle otherDone(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(heldDone && otherDone);
        BOOL heldSet = FALSE;
        BOOL otherGet = FALSE;
        BOOL otherSet = FALSE;
        Brightness otherRead;
        std::thread heldThread([&] {
            heldSet = library.setBrightness(monitors.Handle(held - 1), 60);
            SetEvent(heldDone.Get());
        });
        const bool arrived = gate.WaitForArrival(10000);
        EXPECT_TRUE(arrived) << "the held call never reached the gate";
        std::thread otherThread;
        if (arrived) {
            // On a thread of its own: a stand-in that made it wait must not hang the test.
            otherThread = std::thread([&] {
                otherGet = library.getBrightness(monitors.Handle(other - 1), &otherRead.minimum, &otherRead.current,
                                                 &otherRead.maximum);
                otherSet = library.setBrightness(monitors.Handle(other - 1), 70);
                SetEvent(otherDone.Get());
            });
            EXPECT_EQ(WaitForSingleObject(otherDone.Get(), 10000), static_cast<DWORD>(WAIT_OBJECT_0))
                << "the other monitor's calls waited for the held one";
            EXPECT_EQ(WaitForSingleObject(heldDone.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
                << "the held call went through the closed gate";
            EXPECT_EQ(simmonitors::Level(held), levelsBefore[held - 1]);
            EXPECT_EQ(simmonitors::Sets(held), 0u);
            EXPECT_EQ(simmonitors::Level(other), 70u);
            EXPECT_EQ(simmonitors::Sets(other), 1u);
        }
        gate.Open();
        heldThread.join();
        if (otherThread.joinable()) {
            otherThread.join();
        }
        EXPECT_TRUE(heldSet);
        EXPECT_TRUE(otherGet);
        EXPECT_TRUE(otherSet);
        EXPECT_EQ(otherRead, (Brightness{other == 1 ? 0u : 20u, levelsBefore[other - 1], other == 1 ? 100u : 80u}));
        EXPECT_EQ(simmonitors::Level(held), 60u);
        EXPECT_EQ(simmonitors::Sets(held), 1u);
    }
}

}  // namespace
