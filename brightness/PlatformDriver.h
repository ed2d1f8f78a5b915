#pragma once

#include <windows.h>

#include <memory>

#include "BrightnessAction.h"
#include "CcDriver.h"
#include "CcHandles.h"
#include "CcString.h"

// The notebook platform's own brightness road: its hotkey utility (found through the registry) and its
// backlight driver, with the fallback library "VNvk02b1.dll" when the driver's device cannot be opened.

// Where the hotkey utility's library lies: HKEY_LOCAL_MACHINE, folder and file name.
inline constexpr wchar_t kUtilityKey[] = L"SOFTWARE\\Norvane\\NVK02E3";
inline constexpr wchar_t kUtilityFolderValue[] = L"InstPath";
inline constexpr wchar_t kUtilityFileValue[] = L"DllName";
inline constexpr int kUtilityPathChars = 520;
inline constexpr DWORD kUtilityMinimumVersion = 0x311;
inline constexpr DWORD kUtilityBrightnessBit = 0x4000;

// The utility library's path as the registry gives it: "InstPath", a backslash unless it ends with one,
// and "DllName". Empty when the key or both values are missing, or when longer than kUtilityPathChars.
CcStringPath ReadUtilityPath();

// Finds, loads and asks the hotkey utility's library whether it handles brightness.
class CNVK02E3 {
public:
    // Why loading did not succeed, as LoadUtility leaves it.
    enum Status : LONG {
        kStatusUndetermined = -1,  // nothing said why (file missing, a query missing or failing)
        kStatusNoBrightness = 0,   // the utility is there but does not handle brightness
        kStatusLoadFailed = 1,     // its library did not load
        kStatusTooOld = 2,         // it reports a version below kUtilityMinimumVersion
        kStatusNoLocation = 4,     // the registry names no library, or a path longer than kUtilityPathChars
    };

    CNVK02E3() = default;
    CNVK02E3(const CNVK02E3&) = delete;
    CNVK02E3& operator=(const CNVK02E3&) = delete;
    virtual ~CNVK02E3() = default;

    // The support flag, loading the utility first when it is not loaded; 0 when that fails.
    virtual DWORD IsSupported();
    // 1 when the utility answered both queries (check the support flag); 0 when it could not be used
    // or is already loaded. Keeps the library loaded only when it handles brightness.
    virtual int LoadUtility();

    LONG GetStatus() const { return m_status; }
    DWORD GetSupportFlag() const { return m_supported; }
    HMODULE GetLibrary() const { return m_library.Get(); }
    void ReleaseLibrary() { m_library.Reset(); }

private:
    LONG m_status = kStatusUndetermined;
    CcScopedModule m_library;
    DWORD m_supported = 0;
};

// The process-wide binding to the backlight driver, made at most once per start and kept until exit.
class CPSUNVK02B1 {
public:
    // Backlight driver requests (FILE_DEVICE_UNKNOWN, METHOD_BUFFERED, FILE_ANY_ACCESS), each with a
    // 4-byte input and output.
    static constexpr DWORD kRequestLevelCount = 0x220200;
    static constexpr DWORD kRequestCurrentLevel = 0x220204;
    static constexpr DWORD kRequestSetLevel = 0x220208;
    static constexpr DWORD kRequestCapabilities = 0x220220;
    static constexpr DWORD kCapabilityBrightness = 0x1;

    CPSUNVK02B1() = default;
    CPSUNVK02B1(const CPSUNVK02B1&) = delete;
    CPSUNVK02B1& operator=(const CPSUNVK02B1&) = delete;
    // Closes the driver; with the fallback library loaded, calls its "UnHook" and releases it.
    virtual ~CPSUNVK02B1();

    // 1 when bound, to the device or to the fallback library; 0 when neither worked (a later call
    // tries again).
    int OpenPlatformDriver();
    int IsPlatformPathUsable();
    // 0 when the path is not usable, else 1.
    int SetPlatformBrightness(BrightnessAction action);

    bool IsBound() const { return m_bound != 0; }
    DWORD GetCapabilities() const { return m_capabilities; }
    bool HasFallbackLibrary() const { return static_cast<bool>(m_fallback); }
    bool HasOpenDevice() const { return m_driver && m_driver->IsOpen(); }

private:
    // The level requests refuse, sending nothing, while the fallback library stands in or before a
    // binding to the device is made.
    int SendLevelRequest(DWORD code, DWORD input, DWORD& output);

    using FallbackEntry = void(__cdecl*)();

    DWORD m_bound = 0;
    DWORD m_capabilities = 0;
    std::unique_ptr<CcDriver> m_driver;
    CcScopedModule m_fallback;
    FallbackEntry m_hook = nullptr;
    FallbackEntry m_unhook = nullptr;
};

inline constexpr wchar_t kFallbackLibrary[] = L"VNvk02b1.dll";

namespace glow {

// The tool's one binding, alive from before wWinMain until the process ends.
CPSUNVK02B1& PlatformBinding();

// SetPlatformBrightness on the tool's binding.
int SetPlatformBrightness(BrightnessAction action);

}  // namespace glow
