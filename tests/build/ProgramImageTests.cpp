// Checks on the built program files themselves: what Windows reads from them before any code runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ProgramImage.h"
#include "SuiteVersion.h"
#include "TestSupport.h"

namespace {

// Every program the suite installs.
const wchar_t* const kPrograms[] = {L"KeyPulse.exe", L"SentrelBtnCtrlHideWindow.exe", L"GlowAdjust.exe",
                                    L"SentrelBtnCtrlGuiDlg.exe"};

// The names of the DLLs that a 64-bit program image imports, read from its import directory.
std::vector<std::string> ImportedDlls(const std::vector<unsigned char>& image) {
    std::vector<std::string> names;
    // The walk starts from the DOS header at offset 0, whose e_lfanew gives the offset of the NT
    // headers. The structure chosen is the 64-bit one, so the data directories are found at the
    // right place only for a 64-bit image. The headers are read straight from the buffer, which is
    // why both callers first assert that more than 4096 bytes were read.
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(image.data() + dos->e_lfanew);
    const auto* sections = IMAGE_FIRST_SECTION(nt);
    // Import tables hold addresses as they are once the image is loaded, while the buffer has the
    // layout of the file, so each address is moved from its section's virtual start to its raw
    // start. With VirtualAddress 0x3000 and PointerToRawData 0x1200, the address 0x3010 becomes
    // file offset 0x1210.
    auto fileOffset = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& section = sections[i];
            // The upper bound is the size stored in the file, not the size in memory: an address
            // in the part that is only zero-filled at load has no bytes here and counts as not
            // found.
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData) {
                return rva - section.VirtualAddress + section.PointerToRawData;
            }
        }
        // The file size serves as the "not found" result. No offset in the file equals it, so it
        // ends the descriptor loop before its first pass and fails the range check on a name.
        return image.size();
    };
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The condition keeps the whole descriptor inside the buffer before it is read. If the
    // directory's address lies in no section, the loop does not run and the list comes back empty,
    // which both callers report as a failure.
    for (size_t at = fileOffset(directory.VirtualAddress); at + sizeof(IMAGE_IMPORT_DESCRIPTOR) <= image.size();
         at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image.data() + at);
        // The descriptor array has no count; it ends with a zeroed entry. A real entry names its
        // DLL, so a zero Name marks the end.
        if (descriptor->Name == 0) {
            break;
        }
        const size_t name = fileOffset(descriptor->Name);
        if (name >= image.size()) {
            ADD_FAILURE() << "an import name lies outside the file";
            break;
        }
        // The length is capped at the bytes left in the file, so a name without a terminator ends
        // at the end of the buffer and is not read beyond it.
        std::string text(reinterpret_cast<const char*>(image.data() + name),
                         strnlen(reinterpret_cast<const char*>(image.data() + name), image.size() - name));
        // Linkers keep the library's own spelling, such as KERNEL32.dll, while both tests compare
        // exactly with lower-case names. The parameter is unsigned char because tolower is defined
        // only for that range and EOF.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        names.push_back(text);
    }
    return names;
}

// The list is closed: a DLL that is not in it fails the test even when it belongs to Windows, so a
// new import has to be added here too. Only the import directory is examined, so a library that a
// program loads while running does not appear.
TEST(ProgramImage, ImportsOnlySystemLibraries) {
    // The C and C++ runtimes are linked in statically: no mingw DLL has to ship beside the programs.
    static const char* const kSystemDlls[] = {
        "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "shlwapi.dll",
        "comctl32.dll", "ole32.dll", "oleaut32.dll", "winmm.dll", "setupapi.dll", "wtsapi32.dll", "powrprof.dll",
        "version.dll", "msvcrt.dll",
    };
    for (const wchar_t* program : kPrograms) {
        SCOPED_TRACE(testing::Message() << program);
        const std::vector<unsigned char> image = testsupport::ReadFileBytes(testsupport::SuiteBinPath(program));
        // This must be an ASSERT: ImportedDlls follows offsets found in the buffer. It ends the
        // whole test, so the programs later in the list are then not examined.
        ASSERT_GT(image.size(), 4096u);
        const std::vector<std::string> imports = ImportedDlls(image);
        // Without this check an image whose imports could not be found would pass, because the
        // loop below would have nothing to compare.
        EXPECT_FALSE(imports.empty());
        for (const std::string& dll : imports) {
            EXPECT_NE(std::find_if(std::begin(kSystemDlls), std::end(kSystemDlls),
                                   [&](const char* known) { return dll == known; }),
                      std::end(kSystemDlls))
                << dll << " is not a system library";
        }
    }
}

// The loader maps each DLL in the import directory before the program's own code runs, so every
// name there costs time at each start. A library loaded on demand is not in that directory and
// passes. Only GlowAdjust's own imports are looked at, not what those DLLs import in turn.
TEST(ProgramImage, BrightnessToolStartsWithoutItsRarePathLibraries) {
    // GlowAdjust starts once per auto-repeat step of a held button: the message box (user32), the device
    // enumeration (setupapi), the registry of the checking mode (advapi32) and the external monitors (dxva2)
    // are loaded when needed.
    const std::vector<unsigned char> image = testsupport::ReadFileBytes(testsupport::SuiteBinPath(L"GlowAdjust.exe"));
    ASSERT_GT(image.size(), 4096u);
    const std::vector<std::string> imports = ImportedDlls(image);
    EXPECT_FALSE(imports.empty());
    for (const char* rare : {"user32.dll", "setupapi.dll", "advapi32.dll", "dxva2.dll"}) {
        EXPECT_EQ(std::find(imports.begin(), imports.end(), rare), imports.end()) << rare << " is imported at start";
    }
}

// This test searches the manifest as plain text, so the order of the attributes, the quotes and
// the spacing must match too. asInvoker starts a program with its caller's rights and without an
// elevation prompt; the version 6 dependency is what gives it the themed common controls.
TEST(ProgramImage, CarriesTheApplicationManifest) {
    for (const wchar_t* program : kPrograms) {
        SCOPED_TRACE(testing::Message() << program);
        const std::string manifest = testsupport::ReadManifest(testsupport::SuiteBinPath(program));
        ASSERT_FALSE(manifest.empty()) << "no manifest resource 1";
        EXPECT_NE(manifest.find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
        EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
                  std::string::npos);
    }
}

// A program's manifest as the platform reads it: the activation context made from its resource 1.
class ManifestContext {
public:
    // The string needs to live only until CreateActCtxW returns, so a temporary may be passed, as
    // the test below does. A failure is not reported here but kept as INVALID_HANDLE_VALUE for
    // Valid().
    explicit ManifestContext(const std::wstring& program) {
        ACTCTXW request = {};
        request.cbSize = sizeof request;
        // Without this flag lpResourceName is ignored and the call does not know which resource to
        // take.
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = program.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(1);
        context_ = CreateActCtxW(&request);
    }
    ~ManifestContext() {
        // CreateActCtxW reports failure with INVALID_HANDLE_VALUE and not with null, so that is
        // the value to compare with before releasing.
        if (context_ != INVALID_HANDLE_VALUE) {
            ReleaseActCtx(context_);
        }
    }
    // The object owns one reference to the context. A copy would release the same handle a second
    // time.
    ManifestContext(const ManifestContext&) = delete;
    ManifestContext& operator=(const ManifestContext&) = delete;

    // Ask this before the two queries below: they pass the handle on without looking at it.
    bool Valid() const { return context_ != INVALID_HANDLE_VALUE; }
    // A windowsSettings value of that namespace; empty when the manifest has none.
    std::wstring Setting(const wchar_t* space, const wchar_t* name) const {
        wchar_t value[256] = L"";
        SIZE_T written = 0;
        // A failed query and an absent setting both give an empty text, so either one shows up in
        // the test as a mismatch with the expected value. The array is copied into the returned
        // string before it goes out of scope.
        return QueryActCtxSettingsW(0, context_, space, name, value, 256, &written) ? value : L"";
    }
    // The systems the manifest declares support for (supportedOS).
    std::vector<GUID> SupportedSystems() const {
        std::vector<GUID> systems;
        std::vector<unsigned char> buffer(4096);
        SIZE_T needed = 0;
        // A failed query gives an empty list, and the test then names each expected system as
        // missing.
        if (!QueryActCtxW(0, context_, nullptr, CompatibilityInformationInActivationContext, buffer.data(),
                          buffer.size(), &needed)) {
            return systems;
        }
        // The count, then the elements: a GUID and a type, followed on newer systems (and Wine) by the
        // 64-bit "maxversiontested", which also aligns the elements to 8 bytes. The size written tells
        // which layout came.
        DWORD count = 0;
        memcpy(&count, buffer.data(), sizeof count);
        if (count == 0) {
            return systems;
        }
        // An element of the longer layout takes 16 + 4 + 4 + 8 = 32 bytes, the second 4 being
        // padding; one of the shorter layout takes 20. For four elements that makes 8 + 4 * 32 =
        // 136 bytes against 4 + 4 * 20 = 84, so the size written decides between them. The shorter
        // total stays below the longer one for every count.
        const size_t withVersion = 8 + count * (sizeof(GUID) + 4 + 4 + 8);
        const size_t first = needed >= withVersion ? 8 : 4;
        const size_t stride = needed >= withVersion ? sizeof(GUID) + 4 + 4 + 8 : sizeof(GUID) + 4;
        // The second condition stops at the end of the buffer, so a large count cannot lead the
        // copies past it.
        for (DWORD i = 0; i < count && first + (i + 1) * stride <= buffer.size(); ++i) {
            GUID id;
            DWORD type = 0;
            memcpy(&id, buffer.data() + first + i * stride, sizeof id);
            memcpy(&type, buffer.data() + first + i * stride + sizeof id, sizeof type);
            // The same list can hold elements of other kinds, whose GUIDs do not name a system.
            if (type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) {
                systems.push_back(id);
            }
        }
        return systems;
    }

private:
    // It starts as the failure value, so the destructor has nothing to release unless a context
    // was made.
    HANDLE context_ = INVALID_HANDLE_VALUE;
};

TEST(ProgramImage, DeclaresDpiAwarenessAndTheSupportedSystems) {
    struct System {
        const char* name;
        GUID id;
    };
    const System systems[] = {
        {"Windows 7", {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}},
        {"Windows 8", {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}},
        {"Windows 8.1", {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}},
        {"Windows 10 and 11", {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}},
    };
    for (const wchar_t* program : kPrograms) {
        SCOPED_TRACE(testing::Message() << program);
        ManifestContext manifest(testsupport::SuiteBinPath(program));
        ASSERT_TRUE(manifest.Valid()) << "the manifest does not make an activation context: " << GetLastError();
        // Each in the namespace that the systems reading it look in: a value in another one is not seen.
        EXPECT_EQ(manifest.Setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true");
        // The value is a list in order of preference, from which a system takes the first entry it
        // knows. The comparison is exact, including the space after the comma.
        EXPECT_EQ(manifest.Setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
                  L"PerMonitorV2, System");
        const std::vector<GUID> declared = manifest.SupportedSystems();
        for (const System& system : systems) {
            // Only missing systems fail. A manifest that declares further ones passes.
            EXPECT_NE(std::find_if(declared.begin(), declared.end(),
                                   [&](const GUID& id) { return IsEqualGUID(id, system.id) != FALSE; }),
                      declared.end())
                << system.name << " is not among the supported systems";
        }
    }
}

// Each char becomes one wchar_t of the same value, without a code page conversion, so this fits
// plain ASCII texts only.
std::wstring Widen(const char* text) { return std::wstring(text, text + strlen(text)); }

TEST(ProgramImage, CarriesTheSuiteVersion) {
    // Explorer's properties and the list of installed apps show these; all four programs carry one version.
    const DWORD expectedMs = MAKELONG(SUITE_VERSION_MINOR, SUITE_VERSION_MAJOR);
    const DWORD expectedLs = MAKELONG(SUITE_VERSION_BUILD, SUITE_VERSION_PATCH);
    // Filled across all passes of the loop, so that a description used by two programs is noticed
    // at the second one.
    std::set<std::wstring> descriptions;
    for (const wchar_t* program : kPrograms) {
        SCOPED_TRACE(testing::Message() << program);
        const testsupport::VersionInfo version = testsupport::ReadVersionInfo(testsupport::SuiteBinPath(program));
        ASSERT_TRUE(version.present) << "no version information";
        const VS_FIXEDFILEINFO& fixed = version.fixed;
        EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixed.dwFileVersionMS, expectedMs);
        EXPECT_EQ(fixed.dwFileVersionLS, expectedLs);
        EXPECT_EQ(fixed.dwProductVersionMS, expectedMs);
        EXPECT_EQ(fixed.dwProductVersionLS, expectedLs);
        EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));

        EXPECT_EQ(version.translation, L"040904b0");
        EXPECT_EQ(version.Text(L"FileVersion"), Widen(SUITE_VERSION_TEXT));
        EXPECT_EQ(version.Text(L"ProductVersion"), Widen(SUITE_VERSION_TEXT));
        EXPECT_EQ(version.Text(L"CompanyName"), Widen(SUITE_COMPANY_NAME));
        EXPECT_EQ(version.Text(L"ProductName"), Widen(SUITE_PRODUCT_NAME));
        EXPECT_EQ(version.Text(L"OriginalFilename"), program);
        const std::wstring description = version.Text(L"FileDescription");
        // Needed beside the uniqueness check: a single program without a description would pass
        // that one.
        EXPECT_NE(description, L"<missing>");
        EXPECT_TRUE(descriptions.insert(description).second) << "another program has the same description";
    }
}

TEST(ProgramImage, IsAWindowsSubsystemProgram) {
    for (const wchar_t* program : kPrograms) {
        SCOPED_TRACE(testing::Message() << program);
        const testsupport::ImageHeaders headers = testsupport::ReadImageHeaders(testsupport::SuiteBinPath(program));
        // The two fields below are worth comparing only when the headers were read, so an
        // unreadable image ends the test here.
        ASSERT_TRUE(headers.valid);
        // ImportedDlls depends on this as well, since it reads the images through the 64-bit
        // header structure.
        EXPECT_EQ(headers.machine, IMAGE_FILE_MACHINE_AMD64);
        EXPECT_EQ(headers.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI) << "no console window may open";
    }
}

}  // namespace
