#pragma once

// The two ways an agent finds no usable touch-panel library, as the agent's tests go through them.
#include <optional>

#include "TpadApiMonitor.h"

namespace librarycases {

inline const char* Name(bool incomplete) { return incomplete ? "incomplete library" : "no library"; }

// Leaves `library` as the case has it: none installed, or the one that lacks an export, in its usual folder.
inline void Install(std::optional<testsupport::TpadApiInstall>& library, bool incomplete) {
    library.reset();
    if (incomplete) {
        library.emplace(testsupport::TpadVariant::Incomplete, testsupport::TpadFolder::USBTab);
    }
}

}  // namespace librarycases
