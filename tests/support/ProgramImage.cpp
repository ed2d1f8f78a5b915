/*
 * Reads the manifest, the version information and the PE headers out of a program file without
 * running it. The readers check each step and return early when one fails, leaving the text empty
 * or the result's flag false, so callers look at that first. The version block is kept in its
 * result because strings are looked up in it later.
 */
#include "ProgramImage.h"

#include "TestSupport.h"

#include <cwchar>
#include <vector>

namespace testsupport {

std::string ReadManifest(const std::wstring& program) {
    // Mapped as data, the file's entry point is not called and its imports are not loaded, but its
    // resources can be found.
    HMODULE image = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image) {
        return std::string();
    }
    std::string manifest;
    HRSRC resource = FindResourceW(image, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    HGLOBAL loaded = resource ? LoadResource(image, resource) : nullptr;
    if (loaded) {
        // The resource has no terminator to rely on, so its size is asked for. The text is copied
        // before FreeLibrary takes the mapping away.
        manifest.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(image, resource));
    }
    FreeLibrary(image);
    return manifest;
}

VersionInfo ReadVersionInfo(const std::wstring& program) {
    VersionInfo info;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    if (size == 0) {
        return info;
    }
    info.block.resize(size);
    if (!GetFileVersionInfoW(program.c_str(), 0, size, info.block.data())) {
        return info;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return info;
    }
    // `fixed` points into the block; copying the structure keeps the result valid when it is moved
    // or copied.
    info.fixed = *fixed;
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    if (VerQueryValueW(info.block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                       &length) &&
        translations && length >= sizeof(Translation)) {
        wchar_t text[16];
        // Language and code page name the string table: 0x0409 and 0x04b0 give "040904b0".
        swprintf(text, 16, L"%04x%04x", translations[0].language, translations[0].codePage);
        info.translation = text;
    }
    info.present = true;
    return info;
}

std::wstring VersionInfo::Text(const std::wstring& name) const {
    if (!present || translation.empty()) {
        return L"<missing>";
    }
    void* text = nullptr;
    UINT length = 0;
    const std::wstring path = L"\\StringFileInfo\\" + translation + L"\\" + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &text, &length) || !text || length == 0) {
        return L"<missing>";
    }
    // The length may count the terminator, so the text ends at the first null, or at the length
    // when there is none.
    return std::wstring(static_cast<const wchar_t*>(text), wcsnlen(static_cast<const wchar_t*>(text), length));
}

ImageHeaders ReadImageHeaders(const std::wstring& program) {
    ImageHeaders headers;
    const std::vector<unsigned char> bytes = ReadFileBytes(program);
    if (bytes.size() <= sizeof(IMAGE_DOS_HEADER)) {
        return headers;
    }
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
    // The header offset is signed and comes from the file: a negative one would turn into a huge
    // size_t, so the sign is checked before the range.
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0 ||
        static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64) >= bytes.size()) {
        return headers;
    }
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
    // 32-bit images carry the same signature; the optional header's magic tells them apart, and
    // their fields lie elsewhere.
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        return headers;
    }
    headers.valid = true;
    headers.machine = nt->FileHeader.Machine;
    headers.subsystem = nt->OptionalHeader.Subsystem;
    return headers;
}

}  // namespace testsupport
