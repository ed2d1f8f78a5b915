// The user guide against the code: every INI key the programs read stands in its INI section, every
// exit code of the settings' export and import and of KeyPulse and every command-line switch or word of
// the four programs in the guide, and every picture it names lies beside it. A key, code or switch added
// to the code without its line in the guide fails here, and so does a row for a code the code lacks.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

#include "AgentNames.h"
#include "GlowAdjust.h"
#include "KeyCombination.h"
// The exit codes are constants of the header alone; keypulse_core itself is not linked.
#include "../../keypulse/KeyPulse.h"
#include "SettingsProgram.h"
#include "SettingsTransfer.h"
#include "TestSupport.h"
#include "TextKeys.h"

namespace {

// A Unix path of the build machine as this Wine process opens it.
std::wstring DosPath(const char* unixPath) {
    using ToDos = WCHAR*(CDECL*)(LPCSTR);
    const auto toDos = reinterpret_cast<ToDos>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!toDos) {
        ADD_FAILURE() << "not under Wine";
        return std::wstring();
    }
    WCHAR* dos = toDos(unixPath);
    const std::wstring path = dos ? dos : L"";
    HeapFree(GetProcessHeap(), 0, dos);
    return path;
}

std::string Utf8(const std::wstring& text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], bytes, nullptr, nullptr);
    }
    return out;
}

class UserGuide : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(DosPath(SUITE_USER_GUIDE));
        s_guide.assign(bytes.begin(), bytes.end());
    }
    // The text from the heading `heading` (a line of its own) to the next heading of its level or a
    // higher one (fewer "#"): a section ends where the guide's next part begins.
    static std::string Section(const std::string& heading) {
        const size_t start = s_guide.find("\n" + heading + "\n");
        if (start == std::string::npos) {
            ADD_FAILURE() << "no section " << heading;
            return std::string();
        }
        const size_t level = heading.find(' ');
        size_t end = s_guide.find("\n#", start + 1);
        for (; end != std::string::npos; end = s_guide.find("\n#", end + 1)) {
            const size_t text = s_guide.find_first_not_of('#', end + 1);
            if (text != std::string::npos && text - (end + 1) <= level && s_guide[text] == ' ') {
                break;
            }
        }
        return s_guide.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    // The numbers of a section's table rows that begin with a number ("| 18 | ...").
    static std::set<int> RowCodes(const std::string& text) {
        std::set<int> codes;
        for (size_t at = text.find("\n| "); at != std::string::npos; at = text.find("\n| ", at + 1)) {
            const size_t digits = at + 3;
            const size_t after = text.find_first_not_of("0123456789", digits);
            if (after != digits && after != std::string::npos && text.compare(after, 2, " |") == 0) {
                codes.insert(std::stoi(text.substr(digits, after - digits)));
            }
        }
        return codes;
    }
    static bool InCode(const std::string& text, const std::string& name) {
        return text.find("`" + name + "`") != std::string::npos;
    }
    static std::string s_guide;
};
std::string UserGuide::s_guide;

TEST_F(UserGuide, ItsIniSectionNamesEveryKeyThatTheProgramsRead) {
    ASSERT_FALSE(s_guide.empty());
    const std::string ini = Section("## INI files");
    for (const wchar_t* key : textkey::kInterfaceKeys) {
        EXPECT_TRUE(InCode(ini, Utf8(key))) << Utf8(key);
    }
    for (const wchar_t* key : textkey::kButtonDefaultKeys) {
        EXPECT_TRUE(InCode(ini, Utf8(key))) << Utf8(key);
    }
    // The indexed keys, by their first entry.
    for (const wchar_t* name : {textkey::kKeyboardEventName, textkey::kKeyboardEventExplanation,
                                textkey::kKeyboardEventValue, textkey::kKeyboardEventKeys}) {
        EXPECT_TRUE(InCode(ini, Utf8(name) + "0")) << Utf8(name);
    }
    EXPECT_TRUE(InCode(ini, "[" + Utf8(textkey::kDefaultSection) + "]"));
}

TEST_F(UserGuide, ItsExitCodeTableHasEveryCodeOfExportAndImportWithItsMessage) {
    ASSERT_FALSE(s_guide.empty());
    const std::string lines = Section("### Exit codes of `/export` and `/import`");
    for (int code = 0; code < transfer::kResultCount; ++code) {
        SCOPED_TRACE(code);
        EXPECT_NE(lines.find("\n| " + std::to_string(code) + " |"), std::string::npos) << "no row of its own";
        const wchar_t* key = transfer::MessageKey(static_cast<transfer::Result>(code));
        if (key) {
            EXPECT_TRUE(InCode(lines, Utf8(key))) << Utf8(key);
        }
    }
    EXPECT_EQ(lines.find("\n| " + std::to_string(transfer::kResultCount) + " |"), std::string::npos)
        << "a code the programs do not have";
}

// KeyPulse's codes in a table of their own: each one the program returns has its row, and no row names
// a code it does not return.
TEST_F(UserGuide, ItsKeyPulseTableHasEveryExitCodeAndNoOther) {
    ASSERT_FALSE(s_guide.empty());
    const std::string table = Section("### Exit codes of `KeyPulse.exe`");
    const struct {
        int code;
        const char* what;
    } cases[] = {
        {keypulse::kExitDone, "done, or dropped"},
        {keypulse::kExitNotACombination, "neither a number nor a combination"},
        {keypulse::kExitNotSent, "a combination not taken whole"},
    };
    std::set<int> returned;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        returned.insert(each.code);
        EXPECT_NE(table.find("\n| " + std::to_string(each.code) + " |"), std::string::npos) << "no row of its own";
    }
    for (int row : RowCodes(table)) {
        EXPECT_EQ(returned.count(row), 1u) << "a row for " << row << ", a code KeyPulse does not return";
    }
}

TEST_F(UserGuide, ItsCommandLinesNameEverySwitchAndWordOfTheFourPrograms) {
    ASSERT_FALSE(s_guide.empty());
    const std::string lines = Section("## Command lines");
    std::set<std::string> names = {Utf8(agent::kStopSwitch), Utf8(settings::kExportSwitch),
                                   Utf8(settings::kImportSwitch)};
    for (const glow::CommandWord& command : glow::kCommandWords) {
        names.insert(Utf8(command.word));
    }
    // KeyPulse's combinations: every modifier and every key by the name it reads.
    for (keys::Modifier modifier : {keys::kCtrl, keys::kShift, keys::kAlt, keys::kWin}) {
        names.insert(Utf8(keys::FormatKeyCombination({0, keys::ModifierKey(modifier)})));
    }
    for (BYTE key : keys::CombinationKeys()) {
        const std::string name = Utf8(keys::FormatKeyCombination({0, key}));
        // The letters, digits and function keys are given as ranges ("A"-"Z").
        const bool inRange = name.size() == 1 || (name[0] == 'F' && name.size() <= 3 && isdigit(name[1]));
        if (!inRange) {
            names.insert(name);
        }
    }
    for (const char* range : {"A`–`Z", "0`–`9", "F1`–`F24"}) {
        EXPECT_TRUE(InCode(lines, range)) << range;
    }
    for (const std::string& name : names) {
        EXPECT_TRUE(InCode(lines, name)) << name;
    }
}

TEST_F(UserGuide, EveryPictureItNamesLiesBesideIt) {
    ASSERT_FALSE(s_guide.empty());
    const std::wstring guide = DosPath(SUITE_USER_GUIDE);
    const std::wstring folder = guide.substr(0, guide.find_last_of(L'\\') + 1);
    int pictures = 0;
    for (size_t at = s_guide.find("](images/"); at != std::string::npos; at = s_guide.find("](images/", at + 1)) {
        const size_t end = s_guide.find(')', at);
        ASSERT_NE(end, std::string::npos);
        const std::string name = s_guide.substr(at + 2, end - at - 2);
        ++pictures;
        std::wstring path = folder;
        for (char c : name) {
            path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
        }
        const DWORD attributes = GetFileAttributesW(path.c_str());
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) << name;
    }
    EXPECT_GT(pictures, 0) << "the guide names no picture";
}

}  // namespace
