#include "TextMgr.h"

#include <cwchar>
#include <new>

#include "CcException.h"
#include "TextKeys.h"

namespace {

constexpr wchar_t kLanguageIndexFile[] = L"Language.ini";
constexpr wchar_t kLanguageIndexSection[] = L"Folder";
constexpr wchar_t kDefaultLanguageKey[] = L"Default";
constexpr wchar_t kSettingsFileName[] = L"ShortcutButton.ini";

// Builds a text in a fixed buffer of kTextChars. A piece that does not fit empties the buffer and
// makes the whole result fail: a cut path could name another file.
class FixedText {
public:
    explicit FixedText(wchar_t (&buffer)[kTextChars]) : m_buffer(buffer) { m_buffer[0] = L'\0'; }

    FixedText& Add(const wchar_t* text) {
        const size_t count = wcslen(text);
        if (m_fits && m_length + count < static_cast<size_t>(kTextChars)) {
            wmemcpy(m_buffer + m_length, text, count + 1);
            m_length += count;
        } else {
            m_fits = false;
            m_buffer[0] = L'\0';
        }
        return *this;
    }
    bool Fits() const { return m_fits; }

private:
    wchar_t (&m_buffer)[kTextChars];
    size_t m_length = 0;
    bool m_fits = true;
};

bool IsUsableFile(const wchar_t* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// <program folder><language folder>\ShortcutButton.ini, when that is an existing file.
bool TryLanguageFolder(const wchar_t* programFolder, const wchar_t* languageFolder, wchar_t (&out)[kTextChars]) {
    wchar_t candidate[kTextChars];
    if (!FixedText(candidate).Add(programFolder).Add(languageFolder).Add(L"\\").Add(kSettingsFileName).Fits() ||
        !IsUsableFile(candidate)) {
        return false;
    }
    wcscpy(out, candidate);
    return true;
}

// Whether `key` of section "NVWSGUI" came with a format after the first, so that a language file made
// before it may lack it. Keys compare without case, as the profile functions compare them.
bool MayBeMissing(const wchar_t* key) {
    for (const textkey::InterfaceKey& row : textkey::kInterfaceKeyFormats) {
        if (lstrcmpiW(row.key, key) == 0) {
            return row.format != textkey::Format::First;
        }
    }
    return false;
}

// The key of the same file whose text serves for `key` where the file lacks it, or null.
const wchar_t* StandInFor(const wchar_t* key) {
    for (const textkey::StandInText& entry : textkey::kStandInTexts) {
        if (lstrcmpiW(entry.key, key) == 0) {
            return entry.standIn;
        }
    }
    return nullptr;
}

}  // namespace

int JoinText(wchar_t (&out)[kTextChars], const wchar_t* first, const wchar_t* second) {
    return FixedText(out).Add(first).Add(second).Fits() ? 1 : 0;
}

int MakeModulePath(wchar_t (&out)[kTextChars], const wchar_t* name) {
    wchar_t executable[kTextChars];
    const DWORD length = GetModuleFileNameW(nullptr, executable, kTextChars);
    // A path that filled the whole buffer was cut short; there is no folder to build on.
    if (length == 0 || length >= static_cast<DWORD>(kTextChars)) {
        out[0] = L'\0';
        return 0;
    }
    wchar_t* lastSeparator = wcsrchr(executable, L'\\');
    if (!lastSeparator) {
        out[0] = L'\0';
        return 0;
    }
    lastSeparator[1] = L'\0';
    return FixedText(out).Add(executable).Add(name).Fits() ? 1 : 0;
}

int FindDefaultLanguageFileFor(const wchar_t* programFolder, wchar_t (&out)[kTextChars]) {
    wchar_t indexPath[kTextChars];
    if (!FixedText(indexPath).Add(programFolder).Add(kLanguageIndexFile).Fits()) {
        return 0;
    }
    wchar_t folder[kTextChars];
    GetPrivateProfileStringW(kLanguageIndexSection, kDefaultLanguageKey, L"", folder, kTextChars, indexPath);
    if (!folder[0]) {
        return 0;
    }
    return TryLanguageFolder(programFolder, folder, out) ? 1 : 0;
}

int FindLanguageFileFor(LANGID language, const wchar_t* programFolder, wchar_t (&out)[kTextChars]) {
    wchar_t indexPath[kTextChars];
    if (!FixedText(indexPath).Add(programFolder).Add(kLanguageIndexFile).Fits()) {
        return 0;
    }
    wchar_t languageKey[16];
    swprintf(languageKey, sizeof languageKey / sizeof languageKey[0], L"0x%04x", language);
    wchar_t folder[kTextChars];
    GetPrivateProfileStringW(kLanguageIndexSection, languageKey, L"", folder, kTextChars, indexPath);
    if (folder[0] && TryLanguageFolder(programFolder, folder, out)) {
        return 1;
    }
    return FindDefaultLanguageFileFor(programFolder, out);
}

int FindLanguageFile(wchar_t (&out)[kTextChars]) {
    wchar_t programFolder[kTextChars];
    if (!MakeModulePath(programFolder, L"")) {
        return 0;
    }
    return FindLanguageFileFor(GetSystemDefaultLangID(), programFolder, out);
}

int FindDefaultLanguageFile(wchar_t (&out)[kTextChars]) {
    wchar_t programFolder[kTextChars];
    if (!MakeModulePath(programFolder, L"")) {
        return 0;
    }
    return FindDefaultLanguageFileFor(programFolder, out);
}

CTextMgr::CTextMgr(const wchar_t* filePath, const wchar_t* fallbackPath)
    : m_result(nullptr), m_resultChars(kTextChars) {
    m_filePath[0] = L'\0';
    if (filePath && wcslen(filePath) < static_cast<size_t>(kTextChars)) {
        wcscpy(m_filePath, filePath);
    }
    // The chosen file itself needs no second look.
    m_fallbackPath[0] = L'\0';
    if (fallbackPath && wcslen(fallbackPath) < static_cast<size_t>(kTextChars) &&
        lstrcmpiW(fallbackPath, m_filePath) != 0) {
        wcscpy(m_fallbackPath, fallbackPath);
    }
    wcscpy(m_section, textkey::kDefaultSection);
    m_result = new (std::nothrow) wchar_t[kTextChars];
    if (!m_result) {
        throw CcExceptionMemory();
    }
    m_result[0] = L'\0';
    InitializeCriticalSection(&m_lock);
}

CTextMgr::~CTextMgr() {
    DeleteCriticalSection(&m_lock);
    delete[] m_result;
}

const wchar_t* CTextMgr::GetText(const wchar_t* key) {
    Lock lock(*this);
    m_result[0] = L'\0';
    if (!key) {
        return m_result;
    }
    ReadInto(m_filePath, key);
    if (!m_result[0] && lstrcmpiW(m_section, textkey::kDefaultSection) == 0 && MayBeMissing(key)) {
        if (const wchar_t* standIn = StandInFor(key)) {
            ReadInto(m_filePath, standIn);
        }
        if (!m_result[0]) {
            ReadInto(m_fallbackPath, key);
        }
    }
    ResolveLineBreaks(m_result);
    return m_result;
}

void CTextMgr::ReadInto(const wchar_t* path, const wchar_t* key) {
    // An empty path would make the profile functions look for a file in the Windows folder.
    if (path[0]) {
        GetPrivateProfileStringW(m_section, key, L"", m_result, static_cast<DWORD>(m_resultChars), path);
    }
}

void CTextMgr::SetSection(const wchar_t* name) {
    Lock lock(*this);
    if (!name || wcslen(name) >= static_cast<size_t>(kTextChars)) {
        return;
    }
    wcscpy(m_section, name);
}

size_t CTextMgr::CopyText(const wchar_t* key, wchar_t* out, size_t outChars) {
    if (!out || outChars == 0) {
        return 0;
    }
    Lock lock(*this);
    const wchar_t* text = GetText(key);
    const size_t length = wcsnlen(text, outChars - 1);
    wmemcpy(out, text, length);
    out[length] = L'\0';
    return length;
}

size_t CTextMgr::CopySectionText(const wchar_t* section, const wchar_t* key, wchar_t* out, size_t outChars) {
    SectionScope scope(*this, section);
    return CopyText(key, out, outChars);
}

std::wstring CTextMgr::Text(const wchar_t* key) {
    Lock lock(*this);
    return GetText(key);
}

std::wstring CTextMgr::SectionText(const wchar_t* section, const wchar_t* key) {
    SectionScope scope(*this, section);
    return GetText(key);
}

void CTextMgr::ResolveLineBreaks(wchar_t* text) {
    static constexpr wchar_t kEscape[] = L"\\r\\n";
    for (wchar_t* at = wcsstr(text, kEscape); at; at = wcsstr(at, kEscape)) {
        at[0] = L'\r';
        at[1] = L'\n';
        // Close the gap of two characters, terminator included; the scan goes on at the inserted
        // line break, which cannot begin another escape.
        wmemmove(at + 2, at + 4, wcslen(at + 4) + 1);
    }
}

CTextMgr::SectionScope::SectionScope(CTextMgr& texts, const wchar_t* section) : m_lock(texts), m_texts(texts) {
    m_texts.SetSection(section);
}

CTextMgr::SectionScope::~SectionScope() { m_texts.SetSection(textkey::kDefaultSection); }
