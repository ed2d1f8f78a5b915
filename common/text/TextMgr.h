#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// Paths, texts and settings travel in fixed buffers of MAX_PATH characters, terminator included.
inline constexpr int kTextChars = MAX_PATH;

// Writes `first` followed by `second`. 1 on success; 0 with `out` empty when the result would not fit: a
// path cut short could name another file.
int JoinText(wchar_t (&out)[kTextChars], const wchar_t* first, const wchar_t* second);

// Writes the folder of the running executable, with its trailing backslash, followed by `name`.
// 1 on success; 0 with `out` empty when the result would not fit.
int MakeModulePath(wchar_t (&out)[kTextChars], const wchar_t* name);

// Chooses the per-language settings file from "Language.ini" beside the program, by the system's
// default language. 1 with the full path in `out`, or 0 with `out` unchanged.
int FindLanguageFile(wchar_t (&out)[kTextChars]);
// The same choice for a given language and program folder (with its trailing backslash).
int FindLanguageFileFor(LANGID language, const wchar_t* programFolder, wchar_t (&out)[kTextChars]);
// The default language's file ("Default" in "Language.ini"), where the texts that the chosen file lacks
// are looked up (CTextMgr's fallback). 1 with the full path in `out`, or 0 with `out` unchanged.
int FindDefaultLanguageFile(wchar_t (&out)[kTextChars]);
int FindDefaultLanguageFileFor(const wchar_t* programFolder, wchar_t (&out)[kTextChars]);

// Looks up texts by key in the per-language settings file. Each program has exactly one instance.
//
// GetText returns the instance's single result buffer, so a caller on a shared instance must hold a
// Lock from the lookup until it has copied the text; CopyText and CopySectionText do both in one step.
// The lock is recursive: a thread that holds it may call every operation.
class CTextMgr {
public:
    // `fallbackPath`, when given, is the default language's file: a key of section "NVWSGUI" of a format
    // after textkey::Format::First that `filePath` lacks (or leaves empty) is read from it, unless the
    // key's stand-in text (textkey::kStandInTexts) in `filePath` serves.
    explicit CTextMgr(const wchar_t* filePath, const wchar_t* fallbackPath = nullptr);
    CTextMgr(const CTextMgr&) = delete;
    CTextMgr& operator=(const CTextMgr&) = delete;
    virtual ~CTextMgr();

    // The text of `key` in the current section, "\r\n" escapes turned into line breaks; empty when the
    // key, the section or the file is missing (for a key of a format after the first, see the constructor).
    // Valid until the next GetText on this instance.
    const wchar_t* GetText(const wchar_t* key);
    void SetSection(const wchar_t* name);

    // GetText and the copy of its result, under the lock. Returns the length copied.
    size_t CopyText(const wchar_t* key, wchar_t* out, size_t outChars);
    // Under the lock: switch to `section`, look `key` up, copy it, and return to the default section.
    size_t CopySectionText(const wchar_t* section, const wchar_t* key, wchar_t* out, size_t outChars);
    // The same lookups as a string of its own, whole however long: for callers that build a line or hand
    // a text to a window and need no buffer of their own.
    std::wstring Text(const wchar_t* key);
    std::wstring SectionText(const wchar_t* section, const wchar_t* key);

    const wchar_t* GetFilePath() const { return m_filePath; }
    const wchar_t* GetSection() const { return m_section; }

    class Lock {
    public:
        explicit Lock(CTextMgr& texts) : m_texts(texts) { EnterCriticalSection(&m_texts.m_lock); }
        ~Lock() { LeaveCriticalSection(&m_texts.m_lock); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        CTextMgr& m_texts;
    };

    // Holds the lock with `section` current, and returns to the default section when it goes.
    class SectionScope {
    public:
        SectionScope(CTextMgr& texts, const wchar_t* section);
        ~SectionScope();
        SectionScope(const SectionScope&) = delete;
        SectionScope& operator=(const SectionScope&) = delete;

    private:
        Lock m_lock;
        CTextMgr& m_texts;
    };

private:
    static void ResolveLineBreaks(wchar_t* text);
    // Reads `key` of the current section from `path` into the result buffer.
    void ReadInto(const wchar_t* path, const wchar_t* key);

    wchar_t m_filePath[kTextChars];
    wchar_t m_fallbackPath[kTextChars];
    wchar_t m_section[kTextChars];
    wchar_t* m_result;
    int m_resultChars;
    CRITICAL_SECTION m_lock;
};
