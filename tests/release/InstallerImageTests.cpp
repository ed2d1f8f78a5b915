// Checks on the built installer file: what Windows and the list of installed apps read from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ProgramImage.h"
#include "SuiteVersion.h"
#include "TestSupport.h"

namespace {

std::wstring InstallerPath() { return testsupport::ModuleDirectory() + L"..\\release\\" SUITE_INSTALLER_FILE; }

std::wstring Widen(const char* text) { return std::wstring(text, text + strlen(text)); }

TEST(InstallerImage, CarriesTheSuiteVersion) {
    const testsupport::VersionInfo version = testsupport::ReadVersionInfo(InstallerPath());
    ASSERT_TRUE(version.present) << "no version information";
    EXPECT_EQ(version.fixed.dwFileVersionMS, static_cast<DWORD>(MAKELONG(SUITE_VERSION_MINOR, SUITE_VERSION_MAJOR)));
    EXPECT_EQ(version.fixed.dwFileVersionLS, static_cast<DWORD>(MAKELONG(SUITE_VERSION_BUILD, SUITE_VERSION_PATCH)));
    EXPECT_EQ(version.Text(L"FileVersion"), Widen(SUITE_VERSION_TEXT));
    EXPECT_EQ(version.Text(L"ProductVersion"), Widen(SUITE_VERSION_TEXT));
    EXPECT_EQ(version.Text(L"CompanyName"), Widen(SUITE_COMPANY_NAME));
    EXPECT_EQ(version.Text(L"ProductName"), Widen(SUITE_PRODUCT_NAME));
    EXPECT_EQ(version.Text(L"OriginalFilename"), SUITE_INSTALLER_FILE);
    EXPECT_NE(version.Text(L"FileDescription"), L"<missing>");
}

TEST(InstallerImage, AsksForNoElevation) {
    // A per-user install: Windows must not ask for an administrator, whoever starts it.
    const std::string manifest = testsupport::ReadManifest(InstallerPath());
    ASSERT_FALSE(manifest.empty()) << "no manifest resource 1";
    EXPECT_NE(manifest.find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << manifest;
}

TEST(InstallerImage, IsA64BitWindowsProgram) {
    // The 32-bit stub would not even start on the 64-bit-only systems the suite is tested on.
    const testsupport::ImageHeaders headers = testsupport::ReadImageHeaders(InstallerPath());
    ASSERT_TRUE(headers.valid);
    EXPECT_EQ(headers.machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_EQ(headers.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace
