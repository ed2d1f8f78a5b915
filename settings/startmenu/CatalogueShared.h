#pragma once

// What the catalogue's two threads share (StartMenuCatalogue.cpp: the window's side; CatalogueScan.cpp: the
// scan thread's); only those two files include this.

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "CcHandles.h"
#include "StartMenuCatalogue.h"

namespace catalogue {

// An entry's icons: not asked for yet, in the image lists, or none to be had.
enum IconState : unsigned char { kIconPending = 0, kIconLoaded = 1, kIconNone = 2 };

}  // namespace catalogue

struct CStartMenuCatalogue::Shared {
    // Guards the image lists (a device context is used by one thread at a time: Wine refuses a call
    // on a DC that another thread is in), the subscribers, the requests, the arrivals and the tree's
    // icons.
    std::mutex lock;
    CcImageList large;
    CcImageList small;
    // Per entry: its IconState, published with release after its image and system index are in place.
    std::atomic<unsigned char> iconState[kCatalogueSlots] = {};
    int systemImage[kCatalogueSlots] = {};
    std::atomic<unsigned> iconsLoaded{0};
    // Entries [0, named) have their loaded names.
    std::atomic<unsigned> named{0};
    std::vector<unsigned> arrivals;
    // What the views asked for, the latest last; an entry is asked for once.
    std::vector<unsigned> wantedEntries;
    char entryWanted[kCatalogueSlots] = {};
    std::vector<std::wstring> wantedPaths;
    std::unordered_map<std::wstring, int> treeImages;
    struct Subscriber {
        HWND window;
        bool posted;
    };
    std::vector<Subscriber> subscribers;
    std::atomic<bool> stop{false};
    // Set with `stop`, for the waits that a flag cannot end.
    CcScopedHandle stopped{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // Set when a view asks for an icon.
    CcScopedHandle wanted{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    CcScopedHandle gates[kCataloguePhases];
    CcScopedHandle stepGate;
    int stepPhase = -1;
    unsigned step = 0;
    CcScopedHandle stepHeld{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CcScopedHandle begun[kCataloguePhases] = {
        CcScopedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        CcScopedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        CcScopedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        CcScopedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr))};
    CcScopedHandle listed{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CcScopedHandle listsMade{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CcScopedHandle namesDone{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CcScopedHandle iconsDone{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // The system's image lists that the icons come from (never destroyed: they are the system's).
    HIMAGELIST systemLarge = nullptr;
    HIMAGELIST systemSmall = nullptr;
    bool list = false;
    bool load = false;
};
