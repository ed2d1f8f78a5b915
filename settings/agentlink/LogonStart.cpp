#include "LogonStart.h"

#include <string>
#include <vector>

#include "CcRegistry.h"

namespace settings {

namespace {

// A Run value is a command line: no longer than CreateProcess takes.
constexpr DWORD kMaxCommandBytes = 32768 * sizeof(wchar_t);

bool FullPath(const std::wstring& path, std::wstring& out) {
    wchar_t buffer[MAX_PATH * 2];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr);
    if (length == 0 || length >= MAX_PATH * 2) {
        return false;
    }
    out.assign(buffer, length);
    return true;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

bool CommandStartsProgram(const wchar_t* command, const wchar_t* agentProgram) {
    if (!command || !agentProgram || !agentProgram[0]) {
        return false;
    }
    std::wstring text = command;
    size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin])) {
        ++begin;
    }
    std::wstring program;
    if (begin < text.size() && text[begin] == L'"') {
        const size_t close = text.find(L'"', begin + 1);
        if (close == std::wstring::npos) {
            return false;
        }
        program = text.substr(begin + 1, close - begin - 1);
    } else {
        size_t end = text.size();
        while (end > begin && IsBlank(text[end - 1])) {
            --end;
        }
        program = text.substr(begin, end - begin);
    }
    std::wstring stored;
    std::wstring agent;
    if (program.empty() || !FullPath(program, stored) || !FullPath(agentProgram, agent)) {
        return false;
    }
    return CompareStringOrdinal(stored.c_str(), static_cast<int>(stored.size()), agent.c_str(),
                                static_cast<int>(agent.size()), TRUE) == CSTR_EQUAL;
}

bool IsLogonStartInPlace(const wchar_t* runKey, const wchar_t* agentProgram) {
    CcRegistry key;
    if (!key.Open(runKey, KEY_QUERY_VALUE)) {
        return false;
    }
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (key.ReadRaw(kLogonStartValue, kMaxCommandBytes, type, data) != CcRegistry::RawRead::Found ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return false;
    }
    // The stored bytes need not end with a terminator.
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    text.resize(wcsnlen(text.c_str(), text.size()));
    if (type == REG_EXPAND_SZ) {
        const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
        if (needed == 0 || needed > kMaxCommandBytes / sizeof(wchar_t)) {
            return false;
        }
        std::wstring expanded(needed, L'\0');
        const DWORD written = ExpandEnvironmentStringsW(text.c_str(), &expanded[0], needed);
        if (written == 0 || written > needed) {
            return false;
        }
        expanded.resize(written - 1);
        text = expanded;
    }
    return CommandStartsProgram(text.c_str(), agentProgram);
}

bool WriteLogonStart(const wchar_t* runKey, const wchar_t* agentProgram) {
    if (!agentProgram || !agentProgram[0]) {
        return false;
    }
    CcRegistry key;
    if (!key.Create(runKey, KEY_SET_VALUE)) {
        return false;
    }
    const std::wstring command = L"\"" + std::wstring(agentProgram) + L"\"";
    return key.SetString(kLogonStartValue, command.c_str()) != 0;
}

}  // namespace settings
