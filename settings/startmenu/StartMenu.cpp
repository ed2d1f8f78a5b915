#include "StartMenu.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>
#include <new>
#include <string>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CcException.h"
#include "CcHandles.h"
#include "CcString.h"

namespace {

// `folder`, a backslash unless it ends in one, and `name`, into `out`; false when that does not fit.
bool JoinPath(const wchar_t* folder, const wchar_t* name, wchar_t (&out)[kStartMenuTextChars]) {
    const size_t folderLength = wcslen(folder);
    const bool separator = folderLength > 0 && folder[folderLength - 1] != L'\\';
    const size_t nameLength = wcslen(name);
    if (folderLength + (separator ? 1 : 0) + nameLength >= kStartMenuTextChars) {
        return false;
    }
    wmemcpy(out, folder, folderLength);
    size_t at = folderLength;
    if (separator) {
        out[at++] = L'\\';
    }
    wmemcpy(out + at, name, nameLength + 1);
    return true;
}

// The file title of `path` as the C runtime's path splitting gives it into a 256-character buffer: the
// part after the last '\', '/' or drive colon, up to its last dot. False when it would not fit.
bool SplitFileTitle(const wchar_t* path, wchar_t (&title)[256]) {
    const wchar_t* name = path;
    if (path[0] != L'\0' && path[1] == L':') {
        name = path + 2;
    }
    for (const wchar_t* at = name; *at; ++at) {
        if (*at == L'\\' || *at == L'/') {
            name = at + 1;
        }
    }
    const wchar_t* dot = wcsrchr(name, L'.');
    const size_t length = dot ? static_cast<size_t>(dot - name) : wcslen(name);
    if (length >= 256) {
        return false;
    }
    wmemcpy(title, name, length);
    title[length] = L'\0';
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// CStartMenu

CStartMenu::CStartMenu() { m_entries.SetGrowBy(0); }

CStartMenu::~CStartMenu() { ClearRecords(); }

int CStartMenu::Attach(HWND owner, int treeId) {
    m_onDemand = false;
    m_owner = owner;
    m_tree = GetDlgItem(owner, treeId);
    // Any folder gives the system's small-icon image list; the temporary folder is always there.
    wchar_t folder[MAX_PATH] = L"";
    DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) {
        length = GetWindowsDirectoryW(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) {
            return 1;
        }
    }
    length = static_cast<DWORD>(wcslen(folder));
    if (length == 0) {
        return 1;
    }
    if (folder[length - 1] == L'\\') {
        folder[length - 1] = L'\0';
    }
    SHFILEINFOW info = {};
    auto images = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(folder, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (images) {
        // The list is the system's: the tree uses it and never destroys it.
        SendMessageW(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
        int counter = 0;
        Fill(&counter);
    }
    return 1;
}

void CStartMenu::ClearRecords() {
    m_cancel = 0;
    m_entries.RemoveAll();
    m_mergeIndex.clear();
    m_mergedFolders.clear();
    m_filled.clear();
    m_hasChildren.clear();
    m_levels.clear();
    m_positionOfItem.clear();
    m_counter = 0;
}

std::wstring CStartMenu::MergeKey(HTREEITEM parent, bool folder, const wchar_t* name) {
    // Same parent, same kind, and the name compared without regard to case: upper-cased here, and every
    // hit checked with lstrcmpiW as the comparison itself.
    std::wstring key = std::to_wstring(reinterpret_cast<UINT_PTR>(parent));
    key += folder ? L"|D|" : L"|F|";
    const size_t start = key.size();
    key += name;
    CharUpperBuffW(&key[start], static_cast<DWORD>(key.size() - start));
    return key;
}

int CStartMenu::FindMergeRecord(HTREEITEM parent, bool folder, const wchar_t* name) const {
    const auto range = m_mergeIndex.equal_range(MergeKey(parent, folder, name));
    // The first record in insertion order wins, as a search from the first record would find it.
    int found = -1;
    for (auto at = range.first; at != range.second; ++at) {
        if (lstrcmpiW(m_entries.ElementAt(at->second).Name, name) == 0 && (found < 0 || at->second < found)) {
            found = at->second;
        }
    }
    return found;
}

int CStartMenu::CancelAndClear() {
    m_cancel = 1;
    if (!m_tree) {
        return 0;
    }
    return static_cast<int>(SendMessageW(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
}

const CStartMenuData* CStartMenu::FindSelectedRecord() {
    if (m_cancel || !m_tree) {
        return nullptr;
    }
    auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!selected) {
        return nullptr;
    }
    TVITEMW item = {};
    item.mask = TVIF_HANDLE | TVIF_PARAM;
    item.hItem = selected;
    if (!SendMessageW(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) {
        return nullptr;
    }
    // The parameter, not the item, identifies the record: two files of one name stay apart.
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        const CStartMenuData& record = m_entries.ElementAt(i);
        if (record.Index == static_cast<int>(item.lParam)) {
            return &record;
        }
    }
    return nullptr;
}

DWORD CStartMenu::GetSelectedAttributes() {
    const CStartMenuData* record = FindSelectedRecord();
    return record ? record->Attributes : 0xFFFFFFFF;
}

int CStartMenu::CopySelected(bool name, wchar_t* out) {
    const CStartMenuData* record = FindSelectedRecord();
    if (!record || !out) {
        return 0;
    }
    const wchar_t* text = name ? record->Name : record->Path;
    const size_t length = wcslen(text);
    // The callers' buffers hold MAX_PATH characters; a longer text is refused, not cut.
    if (length >= MAX_PATH) {
        return 0;
    }
    wmemcpy(out, text, length + 1);
    return 1;
}

int CStartMenu::GetSelectedPath(wchar_t* out) { return CopySelected(false, out); }

int CStartMenu::GetSelectedName(wchar_t* out) { return CopySelected(true, out); }

template <typename Matches>
int CStartMenu::FindRecord(Matches matches) const {
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        if (matches(m_entries.ElementAt(i))) {
            return i;
        }
    }
    return -1;
}

int CStartMenu::GiveItemOf(int position, HTREEITEM* item) const {
    // Filled on demand, a record's item may not be made yet: that is no item found.
    if (position < 0 || (m_onDemand && !m_entries.ElementAt(position).Item)) {
        return 0;
    }
    if (item) {
        *item = m_entries.ElementAt(position).Item;
    }
    return 1;
}

int CStartMenu::FindItemByPath(const wchar_t* path, HTREEITEM* item) {
    if (m_cancel || !m_tree || !path) {
        return 0;
    }
    // Filled on demand, the folders down to it are opened, so that the item exists.
    const int position = m_onDemand ? FillTowards(path) : FindRecord([&](const CStartMenuData& record) {
        return lstrcmpW(record.Path, path) == 0;
    });
    return GiveItemOf(position, item);
}

int CStartMenu::FindItemByFileTitle(const wchar_t* title, HTREEITEM* item) {
    if (m_cancel || !m_tree || !title) {
        return 0;
    }
    const auto sameTitle = [&](const CStartMenuData& record) {
        wchar_t recordTitle[256];
        return SplitFileTitle(record.Path, recordTitle) && lstrcmpW(recordTitle, title) == 0;
    };
    // Filled on demand: the records in listing order, the closed folders filled one after another until
    // one has it.
    return GiveItemOf(m_onDemand ? FillUntil(sameTitle) : FindRecord(sameTitle), item);
}

HTREEITEM CStartMenu::InsertItem(HTREEITEM parent, int image, LPARAM parameter, const wchar_t* text) {
    if (m_cancel) {
        return nullptr;
    }
    if (!m_tree) {
        return nullptr;
    }
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<wchar_t*>(text);
    insert.item.cchTextMax = static_cast<int>(wcslen(text));
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = parameter;
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

int CStartMenu::ScanFolder(const wchar_t* folder, int* counter, HTREEITEM parent, int merge) {
    if (!folder || !*folder || !counter) {
        return 0;
    }
    wchar_t pattern[kStartMenuTextChars];
    if (!JoinPath(folder, L"*.*", pattern) || m_cancel) {
        return 0;
    }
    WIN32_FIND_DATAW found;
    CcFindHandle listing(FindFirstFileW(pattern, &found));
    if (!listing) {
        return 1;  // a folder that cannot be listed counts as scanned
    }
    int result = 1;
    do {
        if (m_cancel && !IsWindow(m_owner)) {
            result = 0;
            break;
        }
        // A path too long for the record could not be opened by the dialog either: left out like a
        // file that has gone.
        wchar_t full[kStartMenuTextChars];
        if (!JoinPath(folder, found.cFileName, full) || GetFileAttributesW(full) == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        const DWORD attributes = found.dwFileAttributes;
        const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!IsShownInTree(found, m_depth)) {
            continue;
        }
        // Filled on demand, the shell is asked only for names it may show otherwise; the owner answers
        // the icons as the items are drawn.
        SHFILEINFOW info = {};
        std::wstring shownName;
        if (m_onDemand) {
            shownName = m_names.NameOf(full, isFolder);
            lstrcpynW(info.szDisplayName, shownName.c_str(), MAX_PATH);
            info.iIcon = I_IMAGECALLBACK;
        } else {
            SHGetFileInfoW(full, 0, &info, sizeof info,
                           SHGFI_SYSICONINDEX | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES | SHGFI_SMALLICON);
        }
        const wchar_t* name = info.szDisplayName[0] ? info.szDisplayName : found.cFileName;

        HTREEITEM item = nullptr;
        const int known = merge ? FindMergeRecord(parent, isFolder, name) : -1;
        if (known >= 0) {
            // A folder of the same name is reused; a file of the same name is the user's copy.
            item = m_entries.ElementAt(known).Item;
            if (m_onDemand && isFolder) {
                // Its entries join the reused folder's when that is opened.
                m_mergedFolders[static_cast<size_t>(known)].emplace_back(full);
            }
        } else {
            // The tree is bounded as the catalogue is: past the limit the fill ends.
            if (m_entries.GetSize() >= static_cast<int>(kCatalogueLimit)) {
                result = 0;
                break;
            }
            // On demand the level's items are inserted together once it is listed (FillLevel).
            item = m_onDemand ? nullptr : InsertItem(parent, info.iIcon, *counter, name);
            if (!item && !m_onDemand) {
                result = 0;
                break;
            }
            CStartMenuData record;
            // On demand a record's index is its position, which the owner's questions give back.
            record.Index = m_onDemand ? m_entries.GetSize() : *counter;
            record.Attributes = attributes;
            record.Item = item;
            record.ParentItem = parent;
            lstrcpynW(record.Name, name, kStartMenuTextChars);
            wmemcpy(record.Path, full, kStartMenuTextChars);
            m_mergeIndex.emplace(MergeKey(parent, isFolder, record.Name), m_entries.Add(record));
            if (m_onDemand) {
                m_mergedFolders.emplace_back();
                m_filled.push_back(0);
                m_hasChildren.push_back(-1);
                m_levels.push_back(m_depth);
            }
        }
        if (m_owner) {
            SendMessageW(m_owner, kStartMenuProgressMessage, 0, 0);
        }
        ++*counter;
        if (isFolder && !m_onDemand) {
            ++m_depth;
            const int scanned = ScanFolder(full, counter, item, merge);
            --m_depth;
            if (!scanned) {
                result = 0;
                break;
            }
        }
    } while (FindNextFileW(listing.Get(), &found));
    return result;
}

int CStartMenu::Fill(int* counter) {
    wchar_t folder[MAX_PATH];
    if (!SHGetSpecialFolderPathW(m_tree, folder, CSIDL_STARTMENU, FALSE)) {
        return 0;
    }
    if (!ScanFolder(folder, counter, TVI_ROOT, 0)) {
        return 0;
    }
    if (m_cancel) {
        return 0;
    }
    if (!SHGetSpecialFolderPathW(m_tree, folder, CSIDL_COMMON_STARTMENU, FALSE)) {
        return 1;
    }
    return ScanFolder(folder, counter, TVI_ROOT, 1) ? 1 : 0;
}

int CStartMenu::AttachOnDemand(HWND owner, int treeId) {
    ClearRecords();
    m_onDemand = true;
    m_owner = owner;
    m_tree = GetDlgItem(owner, treeId);
    if (!m_tree) {
        return 1;
    }
    // Any folder gives the system's small-icon image list: the tree uses it and never destroys it.
    wchar_t folder[MAX_PATH] = L"";
    GetWindowsDirectoryW(folder, MAX_PATH);
    SHFILEINFOW info = {};
    auto images = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(folder, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (images) {
        SendMessageW(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    }
    FillLevel(-1);
    return 1;
}

int CStartMenu::FillLevel(int position) {
    std::vector<std::wstring> folders;
    HTREEITEM parent = TVI_ROOT;
    if (position < 0) {
        m_depth = 0;
        // The user's Start Menu, then the common one merged in. Without the user's, nothing.
        wchar_t folder[MAX_PATH];
        if (!SHGetSpecialFolderPathW(m_tree, folder, CSIDL_STARTMENU, FALSE)) {
            return 0;
        }
        folders.emplace_back(folder);
        if (SHGetSpecialFolderPathW(m_tree, folder, CSIDL_COMMON_STARTMENU, FALSE)) {
            folders.emplace_back(folder);
        }
    } else {
        const CStartMenuData& record = m_entries.ElementAt(position);
        if (m_filled[static_cast<size_t>(position)] || !(record.Attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !record.Item) {
            return 1;
        }
        m_filled[static_cast<size_t>(position)] = 1;
        parent = record.Item;
        m_depth = m_levels[static_cast<size_t>(position)] + 1;
        folders.emplace_back(record.Path);
        for (const std::wstring& merged : m_mergedFolders[static_cast<size_t>(position)]) {
            folders.push_back(merged);
        }
    }
    const int first = m_entries.GetSize();
    int result = 1;
    for (size_t i = 0; i < folders.size() && result; ++i) {
        result = ScanFolder(folders[i].c_str(), &m_counter, parent, i == 0 ? 0 : 1);
    }
    // The level's new records, inserted in descending order of their names: the tree view sorts every
    // insertion itself (TVI_SORT, from the first sibling on), so each is placed after one comparison.
    std::vector<int> level;
    for (int i = first; i < m_entries.GetSize(); ++i) {
        level.push_back(i);
    }
    std::stable_sort(level.begin(), level.end(), [&](int a, int b) {
        return lstrcmpiW(m_entries.ElementAt(a).Name, m_entries.ElementAt(b).Name) > 0;
    });
    for (int at : level) {
        CStartMenuData& record = m_entries.ElementAt(at);
        record.Item = InsertOnDemand(parent, record);
        if (record.Item) {
            m_positionOfItem[record.Item] = at;
        }
    }
    if (position >= 0) {
        m_hasChildren[static_cast<size_t>(position)] = level.empty() ? 0 : 1;
    }
    return result;
}

HTREEITEM CStartMenu::InsertOnDemand(HTREEITEM parent, const CStartMenuData& record) {
    if (m_cancel || !m_tree) {
        return nullptr;
    }
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    insert.item.pszText = const_cast<wchar_t*>(record.Name);
    insert.item.cchTextMax = static_cast<int>(wcslen(record.Name));
    insert.item.iImage = I_IMAGECALLBACK;
    insert.item.iSelectedImage = I_IMAGECALLBACK;
    insert.item.lParam = record.Index;
    // A folder's button shows when it holds something (HasChildren, asked as the item is drawn).
    insert.item.cChildren = (record.Attributes & FILE_ATTRIBUTE_DIRECTORY) ? I_CHILDRENCALLBACK : 0;
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

int CStartMenu::ExpandItem(HTREEITEM item) {
    if (!m_onDemand || m_cancel) {
        return 0;
    }
    const auto known = m_positionOfItem.find(item);
    if (known == m_positionOfItem.end() ||
        !(m_entries.ElementAt(known->second).Attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return 0;
    }
    FillLevel(known->second);
    return 1;
}

const wchar_t* CStartMenu::GetPathOfParameter(LPARAM parameter, bool* folder) const {
    // On demand a record's index is its position.
    const int position = m_onDemand ? static_cast<int>(parameter) : -1;
    if (position < 0 || position >= m_entries.GetSize()) {
        for (int i = 0; i < m_entries.GetSize(); ++i) {
            if (m_entries.ElementAt(i).Index == static_cast<int>(parameter)) {
                *folder = (m_entries.ElementAt(i).Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                return m_entries.ElementAt(i).Path;
            }
        }
        return nullptr;
    }
    *folder = (m_entries.ElementAt(position).Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return m_entries.ElementAt(position).Path;
}

bool CStartMenu::HasChildren(LPARAM parameter) {
    const int position = static_cast<int>(parameter);
    if (!m_onDemand || position < 0 || position >= m_entries.GetSize()) {
        return false;
    }
    signed char& known = m_hasChildren[static_cast<size_t>(position)];
    if (known >= 0) {
        return known != 0;
    }
    const CStartMenuData& record = m_entries.ElementAt(position);
    known = 0;
    if (!(record.Attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    // Anything the fill would list.
    const int level = m_levels[static_cast<size_t>(position)] + 1;
    std::vector<std::wstring> folders(1, record.Path);
    folders.insert(folders.end(), m_mergedFolders[static_cast<size_t>(position)].begin(),
                   m_mergedFolders[static_cast<size_t>(position)].end());
    for (const std::wstring& folder : folders) {
        WIN32_FIND_DATAW found;
        CcFindHandle listing(FindFirstFileW((folder + L"\\*.*").c_str(), &found));
        if (!listing) {
            continue;
        }
        do {
            if (IsShownInTree(found, level)) {
                known = 1;
                return true;
            }
        } while (FindNextFileW(listing.Get(), &found));
    }
    return false;
}

int CStartMenu::FillTowards(const wchar_t* path) {
    // A folder leads towards `path` when the path lies inside it or inside a folder merged into it.
    auto inside = [&](const std::wstring& folder) {
        return wcsncmp(path, folder.c_str(), folder.size()) == 0 && path[folder.size()] == L'\\';
    };
    HTREEITEM parent = TVI_ROOT;
    for (int level = 0; level <= kStartMenuDepthLimit; ++level) {
        int next = -1;
        for (int i = 0; i < m_entries.GetSize() && next < 0; ++i) {
            const CStartMenuData& record = m_entries.ElementAt(i);
            if (record.ParentItem != parent) {
                continue;
            }
            if (lstrcmpW(record.Path, path) == 0) {
                return i;
            }
            if (!(record.Attributes & FILE_ATTRIBUTE_DIRECTORY) || !record.Item) {
                continue;
            }
            bool leads = inside(record.Path);
            for (const std::wstring& merged : m_mergedFolders[static_cast<size_t>(i)]) {
                leads = leads || inside(merged);
            }
            if (leads) {
                next = i;
            }
        }
        if (next < 0) {
            return -1;
        }
        parent = m_entries.ElementAt(next).Item;
        FillLevel(next);
    }
    return -1;
}

template <typename Found>
int CStartMenu::FillUntil(Found found) {
    // The records grow as folders are filled: each pass looks at the new ones, then opens the next
    // closed folder.
    int looked = 0;
    for (;;) {
        for (; looked < m_entries.GetSize(); ++looked) {
            if (found(m_entries.ElementAt(looked))) {
                return looked;
            }
        }
        int closed = -1;
        for (int i = 0; i < m_entries.GetSize() && closed < 0; ++i) {
            const CStartMenuData& record = m_entries.ElementAt(i);
            if ((record.Attributes & FILE_ATTRIBUTE_DIRECTORY) && record.Item && !m_filled[static_cast<size_t>(i)]) {
                closed = i;
            }
        }
        if (closed < 0 || m_cancel) {
            return -1;
        }
        FillLevel(closed);
    }
}
