#pragma once

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CcArray.h"
#include "CcHandles.h"

// The two catalogues of the Start Menu behind the button assignment dialog's program views.
//
// CProgramCatalogue: a flat table of the Start Menu's files, the common (all users') Start Menu's first,
// then the user's, owned by the settings program. Its scan thread lists the files when the program
// starts and then, still off the window's thread, asks the shell for every entry's display name and
// icons and for the tree's names and system icon indices, keeping the results. The list views show it
// and the program choice maps their items back to paths through it.
//
// CStartMenu: the Start Menu as a tree view, the user's folders with the common ones merged in; one
// object per open assignment dialog, filled from the catalogue's tree listing (or, on its own, by
// asking the shell itself on the calling thread).
//
// Neither resolves shortcuts: an entry's path is that of the Start Menu file itself.

// One catalogue entry. The position of an entry is its identity: the list view uses it as item index
// and image index.
struct CatalogueEntry {
    wchar_t* DisplayName;  // the shell's display name, set by the catalogue's loading; may be null
    wchar_t* Path;         // full path, owned
};

inline constexpr unsigned kCatalogueSlots = 2024;
inline constexpr unsigned kCatalogueLimit = 2022;
// Both scans list a Start Menu's folder and its subfolders down to this many levels below it.
inline constexpr int kStartMenuDepthLimit = 16;

class CStartMenu;

// The progress signal that the tree fill sends its owner window for every entry.
inline constexpr UINT kStartMenuProgressMessage = WM_APP + 0x66;
inline constexpr int kStartMenuTextChars = 521;

// One tree entry: a plain record, copied by value.
struct CStartMenuData {
    int Index = 0;  // the fill counter at its insertion, also the tree item's lParam
    DWORD Attributes = 0xFFFFFFFF;
    wchar_t Path[kStartMenuTextChars] = {};
    wchar_t Name[kStartMenuTextChars] = {};
    HTREEITEM Item = nullptr;
    HTREEITEM ParentItem = nullptr;
};

// The tree catalogue. It fills a tree view with the user's Start Menu, merges the common Start Menu
// into it (same-named folders reused, same-named files dropped), keeps one record per inserted item and
// answers questions about the selected item. Lives on the user-interface thread.
class CStartMenu {
public:
    CStartMenu();
    CStartMenu(const CStartMenu&) = delete;
    CStartMenu& operator=(const CStartMenu&) = delete;
    // Clears the records.
    ~CStartMenu();

    // Takes the owner window and its tree view child `treeId`, sets the system's small-icon image list
    // on the tree and fills it. Always 1.
    virtual int Attach(HWND owner, int treeId);
    // Clears the cancel flag and removes every record; the tree's items stay.
    virtual void ClearRecords();
    // Sets the cancel flag (every query fails from now on) and deletes all tree items; the result of
    // the deletion.
    virtual int CancelAndClear();

    // Attributes of the selected item's record, -1 (all bits) when there is none.
    virtual DWORD GetSelectedAttributes();
    // The selected item's path or name into a buffer of MAX_PATH characters: 1, or 0 with `out`
    // untouched when there is no selection or the text does not fit.
    virtual int GetSelectedPath(wchar_t* out);
    virtual int GetSelectedName(wchar_t* out);
    // The item whose record's path equals `path` (case-sensitive), or whose path's file title equals
    // `title` (case-sensitive); 1 with `item` set, or 0 with `item` untouched.
    virtual int FindItemByPath(const wchar_t* path, HTREEITEM* item);
    virtual int FindItemByFileTitle(const wchar_t* title, HTREEITEM* item);

    // Inserts one item, sorted among its siblings; null on failure.
    virtual HTREEITEM InsertItem(HTREEITEM parent, int image, LPARAM parameter, const wchar_t* text);
    // Adds the entries of `folder` under `parent`, recursively; with `merge` same-named folders are
    // reused and same-named files left out. Junctions and links are left out, and so is everything
    // kStartMenuDepthLimit levels down. 0 when the fill must stop, also at kCatalogueLimit records.
    virtual int ScanFolder(const wchar_t* folder, int* counter, HTREEITEM parent, int merge);
    // The user's Start Menu, then the common one merged in. 1 on success.
    virtual int Fill(int* counter);

    // A listing without a tree: the shell's names and system icon indices of every entry, merged as a
    // fill merges them, for a tree filled later on another thread (AttachListing). Each record's Item is
    // a token (its position + 1) until then. Runs on the calling thread; 1 when complete.
    int List();
    // Takes the owner window and its tree view child `treeId` and fills the tree from `listing` without
    // asking the shell anything. Always 1.
    int AttachListing(HWND owner, int treeId, const CStartMenu& listing);
    // The system icon index of record `position` in a listing.
    int GetListedImage(int position) const;
    HIMAGELIST GetSystemImages() const { return m_systemImages; }

    HWND GetOwnerWindow() const { return m_owner; }
    HWND GetTreeWindow() const { return m_tree; }
    int IsCancelled() const { return m_cancel; }
    const CcArray<CStartMenuData, CStartMenuData&>& GetEntries() const { return m_entries; }

private:
    // The record of the selected item, or null.
    const CStartMenuData* FindSelectedRecord();
    // The merge's question: the first record of that kind and name (without regard to case) under
    // `parent`, or -1. Answered from an index, not by searching all records for every entry.
    static std::wstring MergeKey(HTREEITEM parent, bool folder, const wchar_t* name);
    int FindMergeRecord(HTREEITEM parent, bool folder, const wchar_t* name) const;
    int CopySelected(bool name, wchar_t* out);

    CcComInit m_com;  // first: COM outlasts everything else of the object
    std::atomic<int> m_cancel{0};
    HWND m_owner = nullptr;
    HWND m_tree = nullptr;
    CcArray<CStartMenuData, CStartMenuData&> m_entries;
    // Merge key -> record position, for every record.
    std::unordered_multimap<std::wstring, int> m_mergeIndex;
    // Levels below the Start Menu folder that ScanFolder is listing.
    int m_depth = 0;
    // A listing (List): records without tree items, with their system icon indices here.
    bool m_listing = false;
    std::vector<int> m_listedImages;
    HIMAGELIST m_systemImages = nullptr;
};

// Posted to the windows that asked for it (Subscribe) when more entries have their icons; at most one
// is waiting at a time for each window (the next comes after IconsTaken).
inline constexpr UINT kCatalogueIconsMessage = WM_APP + 0x67;

// The scan thread's phases, in the order it takes them.
enum class CataloguePhase { Listing, Names, Icons };

class CProgramCatalogue {
public:
    CProgramCatalogue();
    // Stops the scan thread (between two shell requests) and waits for it.
    ~CProgramCatalogue();
    CProgramCatalogue(const CProgramCatalogue&) = delete;
    CProgramCatalogue& operator=(const CProgramCatalogue&) = delete;

    // Starts the scan thread, which lists the Start Menus and then loads names, the tree and icons,
    // without waiting for it. 1 when it runs (or ran), 0 when it could not be started.
    int BeginStartMenuScan();
    // Waits for the listing without a time-out; when no scan was begun, lists on a thread of its own
    // (names and icons are loaded later, at the first WaitForNames). Always 1.
    int ScanStartMenuPrograms();
    // Lists the files matching `pattern` in `folder`, then those of its subfolders. 1 when everything
    // was scanned, 0 when the scan stopped at the entry limit. Folders that are junctions or links are
    // not entered, nor folders at kStartMenuDepthLimit levels below the Start Menu.
    int ScanProgramFolder(const wchar_t* folder, const wchar_t* pattern, int depth = 0);
    // Appends one entry with a copy of `path`; 0 past the limit.
    int AddCatalogueEntry(const wchar_t* path);
    // Stops the scan and empties the catalogue (the main dialog does so when it is destroyed).
    void ClearProgramCatalogue();

    unsigned GetCount() const { return m_count; }
    const CatalogueEntry& GetEntry(unsigned index) const { return m_entries[index]; }

    // Waits until every entry has its display name and the tree listing is complete, beginning the
    // loading first when only the listing was made. Always 1.
    int WaitForNames();
    // The Start Menu tree as the scan thread listed it (after WaitForNames).
    const CStartMenu& GetTreeListing() const { return *m_tree; }
    // Entries [0, GetIconsLoaded()) have their icons in the image lists, or have none (HasNoIcons).
    unsigned GetIconsLoaded() const;
    // True when the entry's file was gone when its name or icons were asked for.
    bool HasNoIcons(unsigned index) const;
    // Entry `index`'s icon index in the system's image lists (the same in all sizes); -1 when it has none
    // or its names are not loaded yet (WaitForNames).
    int GetSystemImage(unsigned index) const {
        return index < m_images.size() ? m_images[index] : -1;
    }
    // Waits up to `milliseconds` for every entry's icons; true when they are all loaded.
    bool WaitForIcons(DWORD milliseconds) const;

    // Copies of the two image lists (32 and 16 pixels, one image per entry at the entry's position, a
    // neutral placeholder where the icons are not loaded yet); the caller owns them. `loaded` receives
    // GetIconsLoaded() as the copies have it. 0 before WaitForNames or when a copy fails.
    int CopyImageLists(HIMAGELIST* large, HIMAGELIST* small, unsigned* loaded);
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

private:
    static DWORD WINAPI ScanThread(void* self);
    int StartThread(bool list, bool load);
    void StopThread();
    void ListStartMenus();
    void Load();
    void LoadNamesAndTree();
    void LoadIcons();
    void NotifySubscribers();
    // Waits at the gate of `phase`, if a test set one; false when the scan was stopped meanwhile.
    bool PassGate(CataloguePhase phase) const;

    CatalogueEntry m_entries[kCatalogueSlots] = {};
    unsigned m_count = 0;

    struct Shared;  // what the scan thread and the window's thread share, behind one lock
    std::unique_ptr<Shared> m_shared;
    std::unique_ptr<CStartMenu> m_tree;
    std::vector<int> m_images;  // each entry's system icon index, -1 for none
    CcScopedHandle m_thread;  // the scan thread, waited for by StartThread and StopThread
    bool m_listStarted = false;
    bool m_loadStarted = false;
};
