#include "AgentFacts.h"

#include <cwchar>

#include "TextKeys.h"

namespace agentfacts {

int DriverLibraryPathIn(const wchar_t* programFiles, CTextMgr& texts, wchar_t (&out)[kTextChars]) {
    out[0] = L'\0';
    if (!programFiles || !programFiles[0]) {
        return 0;
    }
    wchar_t flag[kTextChars];
    texts.CopySectionText(textkey::kDefaultSection, textkey::kSecondDisplayFlag, flag, kTextChars);
    const wchar_t* relative = wcscmp(flag, L"1") == 0 ? kDriverLibraryRtp : kDriverLibraryTab;
    return JoinText(out, programFiles, relative);
}

}  // namespace agentfacts
