#include "CcDriver.h"

#include <setupapi.h>

#include <cstddef>
#include <cwchar>

#include "TextMgr.h"

const GUID CcDriver::kInterfaceClass = {0x92C94020, 0xDA95, 0x11D1, {0x91, 0x35, 0x00, 0x00, 0x0E, 0x69, 0x82, 0xC2}};

namespace {

// Device interface enumeration lives in setupapi, which only this rare path needs: the library is
// loaded here, from the system folder alone, instead of at every start of the tool.
class SetupApi {
public:
    SetupApi() : m_module(LoadLibraryExW(L"setupapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        getClassDevs = m_module.GetProc<decltype(getClassDevs)>("SetupDiGetClassDevsW");
        enumInterfaces = m_module.GetProc<decltype(enumInterfaces)>("SetupDiEnumDeviceInterfaces");
        getInterfaceDetail = m_module.GetProc<decltype(getInterfaceDetail)>("SetupDiGetDeviceInterfaceDetailW");
        destroyList = m_module.GetProc<decltype(destroyList)>("SetupDiDestroyDeviceInfoList");
    }
    bool IsUsable() const { return getClassDevs && enumInterfaces && getInterfaceDetail && destroyList; }

    HDEVINFO(WINAPI* getClassDevs)(const GUID*, PCWSTR, HWND, DWORD) = nullptr;
    BOOL(WINAPI* enumInterfaces)(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD, PSP_DEVICE_INTERFACE_DATA) = nullptr;
    BOOL(WINAPI* getInterfaceDetail)(HDEVINFO, PSP_DEVICE_INTERFACE_DATA, PSP_DEVICE_INTERFACE_DETAIL_DATA_W, DWORD,
                                     PDWORD, PSP_DEVINFO_DATA) = nullptr;
    BOOL(WINAPI* destroyList)(HDEVINFO) = nullptr;

private:
    CcScopedModule m_module;
};

// The device path of the first present interface of the class, in `path`; false when there is none or
// it does not fit (a cut path would name another device).
bool FindFirstDevicePath(wchar_t (&path)[kTextChars]) {
    SetupApi api;
    if (!api.IsUsable()) {
        return false;
    }
    HDEVINFO set = api.getClassDevs(&CcDriver::kInterfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool found = false;
    SP_DEVICE_INTERFACE_DATA interfaceData = {};
    interfaceData.cbSize = sizeof interfaceData;
    if (api.enumInterfaces(set, nullptr, &CcDriver::kInterfaceClass, 0, &interfaceData)) {
        // The detail record: its size field, then the path; room for a path of kTextChars characters.
        union {
            SP_DEVICE_INTERFACE_DETAIL_DATA_W detail;
            BYTE bytes[offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + kTextChars * sizeof(wchar_t)];
        } record = {};
        DWORD needed = 0;
        api.getInterfaceDetail(set, &interfaceData, nullptr, 0, &needed, nullptr);
        if (needed > sizeof record.detail.cbSize && needed <= sizeof record) {
            record.detail.cbSize = sizeof record.detail;
            if (api.getInterfaceDetail(set, &interfaceData, &record.detail, sizeof record, nullptr, nullptr)) {
                const wchar_t* devicePath = record.detail.DevicePath;
                const size_t maxChars = (sizeof record - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) /
                                        sizeof(wchar_t);
                const size_t length = wcsnlen(devicePath, maxChars);
                if (length > 0 && length < static_cast<size_t>(kTextChars)) {
                    wmemcpy(path, devicePath, length);
                    path[length] = L'\0';
                    found = true;
                }
            }
        }
    }
    api.destroyList(set);
    return found;
}

}  // namespace

int CcDriver::OpenDevice() {
    if (m_device.IsValid() && !CloseDevice()) {
        return 0;
    }
    wchar_t path[kTextChars];
    if (FindFirstDevicePath(path)) {
        // No sharing, and no overlapped flag: a request completes before DeviceIoControl returns.
        m_device.Reset(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    if (!m_device.IsValid()) {
        m_device.Detach();  // INVALID_HANDLE_VALUE from a failed open is nothing to close
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return 1;
}

int CcDriver::CloseDevice() {
    if (!m_device.IsValid()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // CloseHandle leaves its own last error, which the caller may read.
    return m_device.Reset();
}

int CcDriver::Request(DWORD code, DWORD input, DWORD& output) {
    if (!m_device.IsValid()) {
        return 0;
    }
    DWORD answer = 0;
    DWORD returned = 0;
    if (!DeviceIoControl(m_device.Get(), code, &input, sizeof input, &answer, sizeof answer, &returned, nullptr) ||
        returned != sizeof answer) {
        return 0;
    }
    output = answer;
    return 1;
}
