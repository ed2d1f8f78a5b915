#include "StartMenu.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>
#include <new>
#include <string>

#include "CcException.h"
#include "CcString.h"

ProgramCatalogue g_programCatalogue;

namespace {

// A scan begun ahead and not yet waited for; only the user-interface thread touches it.
HANDLE g_pendingScan = nullptr;

bool IsDotName(const wchar_t* name) { return lstrcmpiW(name, L".") == 0 || lstrcmpiW(name, L"..") == 0; }

// A junction or symbolic link may lead back to a folder above it, and a chain of them makes the listing
// endless: such folders are never entered, and nothing below kStartMenuDepthLimit levels is listed.
bool IsFolderToEnter(DWORD attributes, int depth) {
    return !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && depth < kStartMenuDepthLimit;
}

wchar_t* CopyText(const wchar_t* text) {
    const size_t length = wcslen(text);
    auto* copy = new (std::nothrow) wchar_t[length + 1];
    if (!copy) {
        throw CcExceptionMemory();
    }
    wmemcpy(copy, text, length + 1);
    return copy;
}

DWORD WINAPI ScanThread(void*) {
    wchar_t path[MAX_PATH];
    // The common Start Menu first: its entries come before the user's.
    if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_STARTMENU, FALSE)) {
        ScanProgramFolder(path, L"*.*");
    }
    if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_STARTMENU, FALSE)) {
        ScanProgramFolder(path, L"*.*");
    }
    return 0;
}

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
// The flat catalogue

int BeginStartMenuScan() {
    if (!g_pendingScan) {
        g_pendingScan = CreateThread(nullptr, 0, ScanThread, nullptr, 0, nullptr);
    }
    return g_pendingScan ? 1 : 0;
}

int ScanStartMenuPrograms() {
    HANDLE thread = g_pendingScan ? g_pendingScan : CreateThread(nullptr, 0, ScanThread, nullptr, 0, nullptr);
    g_pendingScan = nullptr;
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    return 1;
}

int ScanProgramFolder(const wchar_t* folder, const wchar_t* pattern, int depth) {
    CcStringPath path(folder);
    path.AddBackslash();
    path.Append(pattern);

    // First the folder's own files, in listing order.
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileW(path.GetString(), &found);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            if (IsDotName(found.cFileName)) {
                continue;
            }
            const DWORD attributes = found.dwFileAttributes;
            if ((attributes & FILE_ATTRIBUTE_SYSTEM) ||
                ((attributes & FILE_ATTRIBUTE_HIDDEN) && (attributes & FILE_ATTRIBUTE_READONLY))) {
                continue;
            }
            path = path.GetDirectory();
            path.AddBackslash();
            path.Append(found.cFileName);
            // The limit is tested before the folder test: once the table is full, any further entry
            // that passed the filter ends the scan.
            if (g_programCatalogue.count == kCatalogueLimit) {
                FindClose(listing);
                return 0;
            }
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                AddCatalogueEntry(path.GetString());
            }
        } while (FindNextFileW(listing, &found));
        FindClose(listing);
    }

    // Then every subfolder, hidden and system ones included.
    path = path.GetDirectory();
    path.AddBackslash();
    path.Append(L"*.*");
    listing = FindFirstFileW(path.GetString(), &found);
    if (listing == INVALID_HANDLE_VALUE) {
        return 1;
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDotName(found.cFileName) ||
            !IsFolderToEnter(found.dwFileAttributes, depth)) {
            continue;
        }
        path = path.GetDirectory();
        path.AddBackslash();
        path.Append(found.cFileName);
        if (!ScanProgramFolder(path.GetString(), pattern, depth + 1)) {
            FindClose(listing);
            return 0;
        }
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    return 1;
}

int AddCatalogueEntry(const wchar_t* path) {
    if (g_programCatalogue.count >= kCatalogueLimit) {
        return 0;
    }
    CatalogueEntry& entry = g_programCatalogue.entries[g_programCatalogue.count];
    // A slot left from an earlier scan still owns its texts.
    delete[] entry.DisplayName;
    delete[] entry.Path;
    entry.DisplayName = nullptr;
    entry.Path = nullptr;
    entry.Path = CopyText(path);
    ++g_programCatalogue.count;
    return 1;
}

void ClearProgramCatalogue() { g_programCatalogue.count = 0; }

// ---------------------------------------------------------------------------------------------------
// CStartMenu

CStartMenu::CStartMenu() : m_comResult(CoInitialize(nullptr)) { m_entries.SetGrowBy(0); }

CStartMenu::~CStartMenu() {
    Detach();
    if (SUCCEEDED(m_comResult)) {
        CoUninitialize();
    }
}

int CStartMenu::Attach(HWND owner, int treeId) {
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

void CStartMenu::Detach() {
    m_cancel = 0;
    m_entries.RemoveAll();
    m_mergeIndex.clear();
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

int CStartMenu::FindItemByPath(const wchar_t* path, HTREEITEM* item) {
    if (m_cancel || !m_tree || !path) {
        return 0;
    }
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        const CStartMenuData& record = m_entries.ElementAt(i);
        if (lstrcmpW(record.Path, path) == 0) {
            if (item) {
                *item = record.Item;
            }
            return 1;
        }
    }
    return 0;
}

int CStartMenu::FindItemByFileTitle(const wchar_t* title, HTREEITEM* item) {
    if (m_cancel || !m_tree || !title) {
        return 0;
    }
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        const CStartMenuData& record = m_entries.ElementAt(i);
        wchar_t recordTitle[256];
        if (SplitFileTitle(record.Path, recordTitle) && lstrcmpW(recordTitle, title) == 0) {
            if (item) {
                *item = record.Item;
            }
            return 1;
        }
    }
    return 0;
}

HTREEITEM CStartMenu::InsertItem(HTREEITEM parent, int image, LPARAM parameter, const wchar_t* text) {
    if (m_cancel || !m_tree) {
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
    HANDLE listing = FindFirstFileW(pattern, &found);
    if (listing == INVALID_HANDLE_VALUE) {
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
        if ((attributes & FILE_ATTRIBUTE_HIDDEN) || (isFolder && IsDotName(found.cFileName)) ||
            (isFolder && !IsFolderToEnter(attributes, m_depth))) {
            continue;
        }
        SHFILEINFOW info = {};
        SHGetFileInfoW(full, 0, &info, sizeof info,
                       SHGFI_SYSICONINDEX | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES | SHGFI_SMALLICON);
        const wchar_t* name = info.szDisplayName[0] ? info.szDisplayName : found.cFileName;

        HTREEITEM item = nullptr;
        const int known = merge ? FindMergeRecord(parent, isFolder, name) : -1;
        if (known >= 0) {
            // A folder of the same name is reused; a file of the same name is the user's copy.
            item = m_entries.ElementAt(known).Item;
        } else {
            // The tree is bounded as the catalogue is: past the limit the fill ends.
            if (m_entries.GetSize() >= static_cast<int>(kCatalogueLimit)) {
                result = 0;
                break;
            }
            item = InsertItem(parent, info.iIcon, *counter, name);
            if (!item) {
                result = 0;
                break;
            }
            CStartMenuData record;
            record.Index = *counter;
            record.Attributes = attributes;
            record.Item = item;
            record.ParentItem = parent;
            lstrcpynW(record.Name, name, kStartMenuTextChars);
            wmemcpy(record.Path, full, kStartMenuTextChars);
            m_mergeIndex.emplace(MergeKey(parent, isFolder, record.Name), m_entries.Add(record));
        }
        if (m_owner) {
            SendMessageW(m_owner, kStartMenuProgressMessage, 0, 0);
        }
        ++*counter;
        if (isFolder) {
            ++m_depth;
            const int scanned = ScanFolder(full, counter, item, merge);
            --m_depth;
            if (!scanned) {
                result = 0;
                break;
            }
        }
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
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
