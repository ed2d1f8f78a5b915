#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "CcHandles.h"
#include "StartMenuNames.h"
#include "StartMenuRules.h"

// The flat catalogue of the Start Menu behind the assignment dialog's list view: the Start Menu's files,
// the common (all users') Start Menu's first, then the user's, owned by the settings program.
//
// Its scan thread lists the files when the program starts (the listing), then, still off the window's
// thread, the names the shell would show, the icons and the tree's icons (the loading). Views never wait
// for the loading: a name not loaded yet is worked out on the asking thread, the same text the loading
// gives, and an icon a view shows is asked for ahead of the others (WantIcon, WantTreeIcon). The entries
// are never resolved: an entry's path is that of the Start Menu file itself.

// A text owned by its holder; null until set.
class CatalogueText {
public:
    void Set(const wchar_t* text);
    void Reset() { m_text.reset(); }
    const wchar_t* Get() const { return m_text.get(); }
    operator const wchar_t*() const { return m_text.get(); }

private:
    std::unique_ptr<wchar_t[]> m_text;
};

// One catalogue entry. The position of an entry is its identity: the list view uses it as item index
// and image index.
struct CatalogueEntry {
    CatalogueText DisplayName;  // the loading's name (NameOf gives one before it); may be null
    CatalogueText Path;         // full path
};

inline constexpr unsigned kCatalogueSlots = 2024;
inline constexpr unsigned kCatalogueLimit = 2022;
// The listing looks at no more than this many files and folders, entries or not: a Start Menu of
// endless empty folders ends there as one of endless files ends at the entry limit.
inline constexpr unsigned kCatalogueScanBudget = 8192;

// Posted to the windows that asked for it (Subscribe) when icons arrive; at most one is waiting at a
// time for each window (the next comes after IconsTaken).
inline constexpr UINT kCatalogueIconsMessage = WM_APP + 0x67;

// The scan thread's phases, in the order it takes them.
enum class CataloguePhase { Listing, Names, Icons, Tree };
inline constexpr int kCataloguePhases = 4;

class CStartMenuCatalogue {
public:
    CStartMenuCatalogue();
    // Stops the scan thread (between two shell requests) and waits for it.
    ~CStartMenuCatalogue();
    CStartMenuCatalogue(const CStartMenuCatalogue&) = delete;
    CStartMenuCatalogue& operator=(const CStartMenuCatalogue&) = delete;

    // Starts the scan thread, which lists the Start Menus and then loads names, icons and the tree's
    // icons, without waiting for it. 1 when it runs (or ran), 0 when it could not be started.
    int BeginStartMenuScan();
    // Waits for the listing, answering the messages sent to the calling thread's windows meanwhile; when
    // no scan was begun, lists on a thread of its own (the loading begins at the first WaitForNames or
    // StartLoading). Always 1.
    int ScanStartMenuEntries();
    // Lists the files matching `pattern` in `folder`, then those of its subfolders. 1 when everything
    // was scanned, 0 when the scan stopped at the entry limit, at the scan budget or when the scan was
    // stopped. Folders that are junctions or links are not entered, nor folders at kStartMenuDepthLimit
    // levels below the Start Menu.
    int ScanEntryFolder(const wchar_t* folder, const wchar_t* pattern, int depth = 0);
    // Appends one entry with a copy of `path`; 0 past the limit.
    int AddCatalogueEntry(const wchar_t* path);
    // Stops the scan thread between two steps of its phase and waits for it; what it did stays.
    void StopScan();
    // Stops the scan and empties the catalogue (the main dialog does so when it is destroyed).
    void ClearCatalogue();

    unsigned GetCount() const { return m_count; }
    const CatalogueEntry& GetEntry(unsigned index) const { return m_entries[index]; }
    // Files and folders the last listing looked at (at most kCatalogueScanBudget).
    unsigned GetScanned() const { return m_scanned; }

    // Begins the loading after a listing made without it. The listing must be complete.
    void StartLoading();
    // Waits until every entry has its loaded name, beginning the loading first when only the listing
    // was made. Always 1.
    int WaitForNames();
    // Entry `index`'s name as the shell shows it: the loaded one, or worked out on this thread (the
    // window's: one thread asks) and kept. Empty past the count.
    const wchar_t* NameOf(unsigned index) const;

    // How many entries have their icons in the image lists, or have none (HasNoIcons).
    unsigned GetIconsLoaded() const;
    // True when the entry's icons are in the image lists or it has none.
    bool IsIconSettled(unsigned index) const;
    // True when the entry's file was gone, or gave no icon, when its icons were asked for.
    bool HasNoIcons(unsigned index) const;
    // Entry `index`'s icon index in the system's image lists (the same in all sizes); -1 when it has none
    // or its icons are not loaded yet.
    int GetSystemImage(unsigned index) const;
    // Waits up to `milliseconds` for every entry's icons; true when they are all loaded.
    bool WaitForIcons(DWORD milliseconds) const;
    // The next icons to load are these, the latest asked first: a view asks for what it shows.
    void WantIcon(unsigned index);
    // The entries whose icons were settled since `*position` (0 at first), in the order they were;
    // `*position` moves past them.
    void TakeArrivals(size_t* position, std::vector<unsigned>* arrived) const;

    // The system's small-icon index of a tree item (a Start Menu file or folder), -1 when not loaded yet.
    int GetTreeImage(const wchar_t* path) const;
    // Loads that tree item's icon next.
    void WantTreeIcon(const wchar_t* path);

    // Copies of the two image lists (32 and 16 pixels, one image per entry at the entry's position, a
    // neutral placeholder where the icons are not loaded yet); the caller owns them. `loaded` receives
    // GetIconsLoaded() as the copies have it; `arrivalPosition` the TakeArrivals position after the
    // icons in the copies and `settled` which entries' icons are settled in them. 0 before the loading
    // began or when a copy fails.
    int CopyImageLists(CcImageList& large, CcImageList& small, unsigned* loaded, size_t* arrivalPosition = nullptr,
                       std::vector<char>* settled = nullptr);
    // Copies the images of entries [from, to) into the same positions of the caller's lists.
    void CopyIcons(HIMAGELIST large, HIMAGELIST small, unsigned from, unsigned to);

    // `window` is posted kCatalogueIconsMessage as icons arrive, until Unsubscribe.
    void Subscribe(HWND window);
    void Unsubscribe(HWND window);
    // The window took what its last message announced: the next arrival posts again.
    void IconsTaken(HWND window);

    // For tests of work that races the scan thread: before `phase` begins, the thread waits until
    // `gate` (an event; the catalogue keeps its own duplicate) is signalled or the scan is stopped.
    // Holds for every later scan until set again with a null gate. 1 when the gate is set.
    int HoldPhaseAt(CataloguePhase phase, HANDLE gate);
    // For tests: signalled when the scan thread has begun `phase` (after its gate).
    HANDLE GetPhaseBegun(CataloguePhase phase) const;
    // For tests of a stop within a phase: the thread waits before step `step` of `phase` (the files and
    // folders looked at in the listing and the tree, the entries in the names and icons) until `gate`
    // is signalled or the scan is stopped, answering the views' requests meanwhile; GetStepHeld() is
    // signalled once it waits there. One such
    // gate at a time; a null gate removes it. 1 when set.
    int HoldStepAt(CataloguePhase phase, unsigned step, HANDLE gate);
    HANDLE GetStepHeld() const;
    // The tree's icons loaded so far (files and folders).
    size_t GetTreeIconCount() const;

private:
    struct Shared;  // what the scan thread and the window's thread share, behind one lock

    static DWORD WINAPI ScanThread(void* self);
    int StartThread(bool list, bool load);
    void StopThread();
    bool IsStopping() const;
    void ListStartMenus();
    void Load();
    void LoadNames();
    void LoadIcons();
    void LoadTreeIcons();
    // Loads the icons the views asked for, while there are any; false when the scan was stopped.
    bool ServeWanted();
    // Loads entry `index`'s icons unless they are settled; true when this call settled them.
    bool LoadEntryIcons(unsigned index);
    void LoadTreeIcon(const std::wstring& path);
    void NotifySubscribers();
    // Waits at the gate of `phase`, if a test set one; false when the scan was stopped meanwhile.
    bool PassGate(CataloguePhase phase) const;
    // Before each step of a phase: false when the scan was stopped (after the test's gate, if any).
    bool PassStep(CataloguePhase phase, unsigned step);

    CatalogueEntry m_entries[kCatalogueSlots];
    unsigned m_count = 0;
    unsigned m_scanned = 0;

    std::unique_ptr<Shared> m_shared;
    CcScopedHandle m_thread;  // the scan thread, waited for by StartThread and StopThread
    bool m_listStarted = false;
    bool m_loadStarted = false;
    // The scan thread's own: which folders have a desktop.ini.
    CStartMenuNames m_loadNames;
    // The window's thread's own: names worked out before the loading gave them.
    mutable CStartMenuNames m_askedNames;
    mutable std::vector<std::wstring> m_askedTexts;
    mutable std::vector<char> m_asked;
};
