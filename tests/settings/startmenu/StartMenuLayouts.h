#pragma once

// Start Menu layouts that the flat catalogue's and the tree's tests both build.
#include <memory>
#include <string>
#include <vector>

#include "StartMenuFixture.h"

namespace settingstest {

// A Start Menu whose "Programs" folder holds a link back to the common Start Menu itself, and a chain
// of nested folders deeper than the scans go, each with one file: "Deep\L01\F01" ... "Deep\L01\...\L20\F20".
struct LoopAndDepth {
    explicit LoopAndDepth(const testsupport::StartMenuFixture& menus) {
        const std::wstring& common = menus.Common();
        programs = menus.MakeFolder(common, L"Programs");
        plain = menus.MakeFile(common, L"Programs\\Plain.lnk");
        std::wstring relative = L"Deep";
        menus.MakeFolder(common, relative);
        for (int level = 1; level <= 20; ++level) {
            const std::wstring number = (level < 10 ? L"0" : L"") + std::to_wstring(level);
            relative += L"\\L" + number;
            menus.MakeFolder(common, relative);
            levels.push_back(menus.MakeFile(common, relative + L"\\F" + number));
        }
        link = std::make_unique<testsupport::FolderLink>(programs + L"\\Loop", common);
    }
    std::wstring programs;
    std::wstring plain;
    // levels[k - 1] is the file of L<k>; the folder L<k> is listed by a scan that is k levels below the
    // Start Menu, so it is entered when k < kStartMenuDepthLimit.
    std::vector<std::wstring> levels;
    std::unique_ptr<testsupport::FolderLink> link;
};

}  // namespace settingstest
