#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What Windows reads from a program file before any of its code runs: the application manifest and the
// version information. For the checks on the built programs and on the installer.
namespace testsupport {

// Resource 1 of type RT_MANIFEST as text; empty when the file has none or cannot be loaded.
std::string ReadManifest(const std::wstring& program);

struct VersionInfo {
    bool present = false;  // the file has a VERSIONINFO that the version API reads
    VS_FIXEDFILEINFO fixed = {};
    // The text of a StringFileInfo entry of the first translation; "<missing>" when it has none.
    std::wstring Text(const std::wstring& name) const;

    std::vector<unsigned char> block;
    std::wstring translation;  // e.g. "040904b0"
};
VersionInfo ReadVersionInfo(const std::wstring& program);

// The PE headers' machine and subsystem; `valid` is false when the file is no 64-bit PE image.
struct ImageHeaders {
    bool valid = false;
    WORD machine = 0;
    WORD subsystem = 0;
};
ImageHeaders ReadImageHeaders(const std::wstring& program);

}  // namespace testsupport
