// Checks on the built program files themselves: what Windows reads from them before any code runs.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace {

// Every program the suite installs.
const wchar_t* const kPrograms[] = {L"KeyPulse.exe"};

std::string ReadManifest(const std::wstring& program) {
    HMODULE image = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image) {
        ADD_FAILURE() << "cannot load the program image";
        return std::string();
    }
    std::string manifest;
    HRSRC resource = FindResourceW(image, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    HGLOBAL loaded = resource ? LoadResource(image, resource) : nullptr;
    if (loaded) {
        manifest.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(image, resource));
    }
    FreeLibrary(image);
    return manifest;
}

TEST(ProgramImage, CarriesTheApplicationManifest) {
    for (const wchar_t* program : kPrograms) {
        SCOPED_TRACE(testing::Message() << program);
        const std::string manifest = ReadManifest(testsupport::SuiteBinPath(program));
        ASSERT_FALSE(manifest.empty()) << "no manifest resource 1";
        EXPECT_NE(manifest.find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
        EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
                  std::string::npos);
    }
}

TEST(ProgramImage, IsAWindowsSubsystemProgram) {
    for (const wchar_t* program : kPrograms) {
        SCOPED_TRACE(testing::Message() << program);
        const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(testsupport::SuiteBinPath(program));
        ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
        ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
        ASSERT_LT(static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64), bytes.size());
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
        ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
        EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
        EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI) << "no console window may open";
    }
}

}  // namespace
