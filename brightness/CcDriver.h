#pragma once

#include <windows.h>

#include "CcHandles.h"

// The binding to the platform's backlight driver: the first present device of its device interface
// class, opened for exclusive synchronous use. The destructor closes it.
class CcDriver {
public:
    // {92C94020-DA95-11D1-9135-00000E6982C2}
    static const GUID kInterfaceClass;

    CcDriver() = default;
    CcDriver(const CcDriver&) = delete;
    CcDriver& operator=(const CcDriver&) = delete;
    virtual ~CcDriver() = default;

    // 1 with the device open; 0 with the last error ERROR_FILE_NOT_FOUND when there is none to open
    // (or an open device could not be closed first).
    int OpenDevice();
    // The result of closing the device; 0 with ERROR_INVALID_HANDLE when none is open.
    int CloseDevice();
    bool IsOpen() const { return m_device.IsValid(); }

    // Sends one request with a 4-byte input and a 4-byte output. 1 when the driver accepted it and
    // answered with the 4 bytes, which land in `output`; 0 otherwise (output untouched).
    int Request(DWORD code, DWORD input, DWORD& output);

private:
    CcScopedHandle m_device;
};
