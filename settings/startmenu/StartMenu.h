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
#include "StartMenuCatalogue.h"
#include "StartMenuNames.h"

// The Start Menu as a tree view: the user's folders with the common (all users') ones merged in
// (same-named folders reused, same-named files dropped). One object per open assignment dialog.
//
// Attach fills the whole tree at once, asking the shell for every name and icon on the calling thread.
// AttachOnDemand fills one level at a time, as the user opens a folder: the names come without asking
// the shell where it would give the file's own (CStartMenuNames), and the owner window answers the
// items' images (I_IMAGECALLBACK) and passes on TVN_ITEMEXPANDING (ExpandItem).
//
// The tree does not resolve shortcuts: an item's path is that of the Start Menu file itself.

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
// answers questions about the selected item. Lives on the user-interface thread, whose entry made its
// COM apartment (the shell answers shortcuts through it).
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

    // Takes the owner window and its tree view child `treeId`, sets the system's small-icon image list
    // on the tree and fills the first level; folders show that they can be opened and are filled by
    // ExpandItem. Always 1.
    int AttachOnDemand(HWND owner, int treeId);
    // Fills an item's folder the first time it is opened (TVN_ITEMEXPANDING). 1 when the item is a folder.
    int ExpandItem(HTREEITEM item);
    // The path of the record whose tree item has `parameter` as lParam, or null; whether it is a folder.
    const wchar_t* GetPathOfParameter(LPARAM parameter, bool* folder) const;
    // On demand, a folder's items ask whether they have children (I_CHILDRENCALLBACK): whether the
    // folder, or one merged into it, holds anything the tree would show. Looked up once per folder.
    bool HasChildren(LPARAM parameter);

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
    // On demand: fills the level of record `position` (-1: the first level) from its folder and the
    // folders merged into it, and inserts its items sorted. 0 when the fill must stop.
    int FillLevel(int position);
    // On demand: opens the folders from the first level down to the record of `path`, or fills every
    // folder still closed while `found` says no (a search by title). The record's position, or -1.
    int FillTowards(const wchar_t* path);
    template <typename Found>
    int FillUntil(Found found);
    // The position of the first record that `matches`, among those made so far; -1 when none does.
    template <typename Matches>
    int FindRecord(Matches matches) const;
    // 1 with the item of record `position` in `*item` (when given); 0 for -1, or for a record whose item is
    // not made yet in a tree filled on demand.
    int GiveItemOf(int position, HTREEITEM* item) const;
    HTREEITEM InsertOnDemand(HTREEITEM parent, const CStartMenuData& record);

    std::atomic<int> m_cancel{0};
    HWND m_owner = nullptr;
    HWND m_tree = nullptr;
    CcArray<CStartMenuData, CStartMenuData&> m_entries;
    // Merge key -> record position, for every record.
    std::unordered_multimap<std::wstring, int> m_mergeIndex;
    // Levels below the Start Menu folder that ScanFolder is listing.
    int m_depth = 0;
    // Filled one level at a time (AttachOnDemand), with per record: the merged folders whose entries
    // come in when it is opened, whether it was, and its level below the Start Menu.
    bool m_onDemand = false;
    std::vector<std::vector<std::wstring>> m_mergedFolders;
    std::vector<char> m_filled;
    std::vector<signed char> m_hasChildren;  // -1 until asked
    std::vector<int> m_levels;
    std::unordered_map<HTREEITEM, int> m_positionOfItem;
    int m_counter = 0;
    CStartMenuNames m_names;
};
