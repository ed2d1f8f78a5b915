#include "PlatformDriver.h"

#include <cwctype>

#include "CcRegistry.h"
#include "CcString.h"
#include "DisplayBrightness.h"

namespace {

// Both utility queries: fill the value pointed to; 0 means success.
using UtilityQuery = int(__cdecl*)(DWORD*);

}  // namespace

CcStringPath ReadUtilityPath() {
    CcRegistry key;
    if (!key.OpenReadOnly(kUtilityKey)) {
        return CcStringPath();
    }
    CcStringPath path(key.QueryStringOrEmpty(kUtilityFolderValue));
    path.AddBackslash();
    const CcString file = key.QueryStringOrEmpty(kUtilityFileValue);
    path.Append(file.GetLength(), file.GetString());
    key.Close();
    if (path.GetLength() < 1 || path.GetLength() > kUtilityPathChars) {
        return CcStringPath();
    }
    return path;
}

namespace {

bool IsFullyQualified(const wchar_t* path) {
    const bool drive = std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
    const bool unc = path[0] == L'\\' && path[1] == L'\\';
    return drive || unc;
}

bool HasFolder(const wchar_t* path) { return wcschr(path, L'\\') || wcschr(path, L'/') || wcschr(path, L':'); }

// Loads the utility's library from where the registry says, and from nowhere else: a full path exactly
// (its own imports from its folder or the system folder), a bare file name beside this program or in the
// system folder, never from the current directory or PATH. A relative path is not loaded.
HMODULE LoadUtilityLibrary(const wchar_t* path) {
    if (IsFullyQualified(path)) {
        return LoadLibraryExW(path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    if (!HasFolder(path)) {
        return LoadLibraryBesideProgram(path);
    }
    return nullptr;
}

// Runs one utility query; true with `value` filled when the export exists and reports success.
bool AskUtility(const CcScopedModule& library, const char* exportName, DWORD& value) {
    const auto query = library.GetProc<UtilityQuery>(exportName);
    if (!query) {
        return false;
    }
    value = 0;
    return query(&value) == 0;
}

}  // namespace

DWORD CNVK02E3::IsSupported() {
    if (!m_library && !LoadUtility()) {
        return 0;
    }
    return m_supported;
}

int CNVK02E3::LoadUtility() {
    if (m_library) {
        return 0;
    }
    const CcStringPath path = ReadUtilityPath();
    if (path.IsEmpty()) {
        m_status = kStatusNoLocation;
        return 0;
    }
    // A full path can be checked before loading; a bare name is looked for by the load itself.
    if (IsFullyQualified(path.GetString())) {
        const DWORD attributes = GetFileAttributesW(path.GetString());
        if (attributes == INVALID_FILE_ATTRIBUTES || attributes == 0) {
            return 0;
        }
    }
    m_library.Reset(LoadUtilityLibrary(path.GetString()));
    if (!m_library) {
        m_status = kStatusLoadFailed;
        return 0;
    }
    DWORD version = 0;
    if (!AskUtility(m_library, "GetVersionInfo", version)) {
        m_library.Reset();
        return 0;
    }
    if (version < kUtilityMinimumVersion) {
        m_library.Reset();
        m_status = kStatusTooOld;
        return 0;
    }
    DWORD ledInfo = 0;
    if (!AskUtility(m_library, "GetLEDInfo", ledInfo)) {
        m_library.Reset();
        return 0;
    }
    if (ledInfo & kUtilityBrightnessBit) {
        m_supported = 1;
        return 1;
    }
    m_library.Reset();
    m_status = kStatusNoBrightness;
    return 1;
}

CPSUNVK02B1::~CPSUNVK02B1() {
    m_driver.reset();
    if (m_fallback) {
        if (m_unhook) {
            m_unhook();
        }
        m_fallback.Reset();
    }
}

int CPSUNVK02B1::OpenPlatformDriver() {
    if (m_bound) {
        return 1;
    }
    m_driver.reset();
    m_fallback.Reset();
    m_hook = m_unhook = nullptr;

    m_driver.reset(new CcDriver());
    if (m_driver->OpenDevice()) {
        DWORD capabilities = m_capabilities;
        m_capabilities = m_driver->Request(kRequestCapabilities, m_capabilities, capabilities) ? capabilities : 0;
    } else {
        m_fallback.Reset(LoadLibraryBesideProgram(kFallbackLibrary));
        if (!m_fallback) {
            return 0;
        }
        m_hook = m_fallback.GetProc<FallbackEntry>("Hook");
        m_unhook = m_fallback.GetProc<FallbackEntry>("UnHook");
    }
    m_bound = 1;
    return 1;
}

int CPSUNVK02B1::SendLevelRequest(DWORD code, DWORD input, DWORD& output) {
    if (m_fallback || !m_bound || !m_driver) {
        return 0;
    }
    return m_driver->Request(code, input, output);
}

int CPSUNVK02B1::IsPlatformPathUsable() {
    if (glow::GetSystemMajorVersion() >= 6) {
        return 0;
    }
    if (!OpenPlatformDriver() || !m_bound) {
        return 0;
    }
    if (!(m_capabilities & kCapabilityBrightness)) {
        return 0;
    }
    DWORD count = 0;
    return SendLevelRequest(kRequestLevelCount, 0, count) && count > 1 ? 1 : 0;
}

int CPSUNVK02B1::SetPlatformBrightness(BrightnessAction action) {
    if (!IsPlatformPathUsable()) {
        return 0;
    }
    DWORD current = 0;
    SendLevelRequest(kRequestCurrentLevel, 0, current);
    DWORD ignored = 0;
    DWORD count = 0;
    switch (action) {
    case BrightnessAction::Up:
        // No upper check: the driver refuses or clamps a level beyond its range.
        SendLevelRequest(kRequestSetLevel, current + 1, ignored);
        break;
    case BrightnessAction::Down:
        if (current != 0) {
            SendLevelRequest(kRequestSetLevel, current - 1, ignored);
        }
        break;
    case BrightnessAction::Max:
        // A count that cannot be read gives no level to aim at.
        if (SendLevelRequest(kRequestLevelCount, 0, count) && count > 0) {
            SendLevelRequest(kRequestSetLevel, count - 1, ignored);
        }
        break;
    case BrightnessAction::Middle:
        if (SendLevelRequest(kRequestLevelCount, 0, count)) {
            SendLevelRequest(kRequestSetLevel, count / 2, ignored);
        }
        break;
    case BrightnessAction::Off:
        break;
    }
    return 1;
}

namespace glow {

namespace {
// Constructed before wWinMain runs and destroyed at exit, when the fallback library gets its "UnHook".
CPSUNVK02B1 g_platform;
}  // namespace

CPSUNVK02B1& PlatformBinding() { return g_platform; }

int SetPlatformBrightness(BrightnessAction action) { return g_platform.SetPlatformBrightness(action); }

}  // namespace glow
