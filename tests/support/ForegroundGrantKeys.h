#pragma once

#include <algorithm>
#include <vector>

#include "TestSupport.h"

namespace testsupport {

// The key-up the real agent injects before each start and each show: a recorder made with
// KeyRecorder::Grants::Recorded sees it among the keys a start sends.
constexpr DWORD kForegroundGrantKey = KeyRecorder::kForegroundGrantKey;

inline bool IsForegroundGrant(const KeyRecorder::Event& event) {
    return event.virtualKey == kForegroundGrantKey && event.IsUp();
}

// The recorded keys without the agent's grants: what the started programs sent.
inline std::vector<KeyRecorder::Event> WithoutForegroundGrants(const std::vector<KeyRecorder::Event>& events) {
    std::vector<KeyRecorder::Event> kept;
    std::copy_if(events.begin(), events.end(), std::back_inserter(kept),
                 [](const KeyRecorder::Event& event) { return !IsForegroundGrant(event); });
    return kept;
}

}  // namespace testsupport
