#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <unordered_map>

#include "CcArray.h"

// The two catalogues of the Start Menu behind the button assignment dialog's program views.
//
// ProgramCatalogue: a flat, process-wide table of the Start Menu's files, the common (all users') Start
// Menu's first, then the user's; built once by a scan thread while the main dialog initialises. The
// list views show it and the program choice maps their items back to paths through it.
//
// CStartMenu: the Start Menu as a tree view, the user's folders with the common ones merged in; one
// object per open assignment dialog.
//
// Neither resolves shortcuts: an entry's path is that of the Start Menu file itself.

// One catalogue entry. The position of an entry is its identity: the list view uses it as item index
// and image index.
struct CatalogueEntry {
    wchar_t* DisplayName;  // the shell's display name, set when the program views are created; may be null
    wchar_t* Path;         // full path, owned
};

inline constexpr unsigned kCatalogueSlots = 2024;
inline constexpr unsigned kCatalogueLimit = 2022;
// Both scans list a Start Menu's folder and its subfolders down to this many levels below it.
inline constexpr int kStartMenuDepthLimit = 16;

struct ProgramCatalogue {
    CatalogueEntry entries[kCatalogueSlots];
    unsigned count;
};

// The process's catalogue; zero at process start. Only the user-interface thread reads or changes it,
// except while the scan thread fills it and that thread waits for the scan.
extern ProgramCatalogue g_programCatalogue;

// Starts the scan thread, waits for it without a time-out and closes it. Always 1. When the program
// began the scan ahead (BeginStartMenuScan), this waits for that scan instead of starting another.
int ScanStartMenuPrograms();
// Starts the scan thread without waiting for it, so that the listing runs while the main dialog's
// window is still being created; the dialog then waits for it in ScanStartMenuPrograms. Nothing may read
// the catalogue before that wait. 1 when the thread runs, 0 when it could not be started (then
// ScanStartMenuPrograms starts one itself).
int BeginStartMenuScan();
// Lists the files matching `pattern` in `folder`, then those of its subfolders, into the catalogue.
// 1 when everything was scanned, 0 when the scan stopped at the entry limit. Folders that are junctions
// or links are not entered, nor folders `depth` + 1 levels below the Start Menu at kStartMenuDepthLimit.
int ScanProgramFolder(const wchar_t* folder, const wchar_t* pattern, int depth = 0);
// Appends one entry with a copy of `path`. The caller keeps the count below the limit. Always 1.
int AddCatalogueEntry(const wchar_t* path);
// Empties the catalogue (the main dialog does so when it is destroyed).
void ClearProgramCatalogue();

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
    // Detaches and undoes the COM initialisation of the constructor.
    ~CStartMenu();

    // Takes the owner window and its tree view child `treeId`, sets the system's small-icon image list
    // on the tree and fills it. Always 1.
    virtual int Attach(HWND owner, int treeId);
    // Clears the cancel flag and removes every record.
    virtual void Detach();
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

    HRESULT m_comResult;
    int m_cancel = 0;
    HWND m_owner = nullptr;
    HWND m_tree = nullptr;
    CcArray<CStartMenuData, CStartMenuData&> m_entries;
    // Merge key -> record position, for every record.
    std::unordered_multimap<std::wstring, int> m_mergeIndex;
    // Levels below the Start Menu folder that ScanFolder is listing.
    int m_depth = 0;
};
