/*
 * Turns the probe's log into records and waits for new ones through named events. A read cuts the
 * file at line feeds and each line at tabs, and only then undoes the escapes, so an escaped tab or
 * line feed inside a field cannot split it. Waiting alternates such a read with a manual-reset
 * event. The stay object steers the probes with a marker file and a second event.
 */
#include "ProbeLog.h"

#include <gtest/gtest.h>

#include "Probe.h"
#include "TestSupport.h"

namespace testsupport {

namespace {

std::wstring Wide(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    // The first call only measures. The byte count is passed explicitly, so the length has no
    // terminator in it.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(length > 0 ? static_cast<size_t>(length) : 0, L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], length);
    }
    return result;
}

// Undoes the probe's escapes; false for an escape it never writes.
bool Unescape(const std::wstring& text, std::wstring* result) {
    result->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\\') {
            *result += text[i];
            continue;
        }
        // Steps on to the character after the backslash: a, backslash, t, b gives a, tab, b. A
        // backslash at the very end escapes nothing and is refused.
        if (++i == text.size()) {
            return false;
        }
        switch (text[i]) {
        case L'\\': *result += L'\\'; break;
        case L't': *result += L'\t'; break;
        case L'n': *result += L'\n'; break;
        case L'r': *result += L'\r'; break;
        default: return false;
        }
    }
    return true;
}

bool ParseRecord(const std::wstring& line, ProbeRecord* record) {
    std::vector<std::wstring> fields;
    size_t begin = 0;
    for (size_t tab; (tab = line.find(L'\t', begin)) != std::wstring::npos; begin = tab + 1) {
        fields.push_back(line.substr(begin, tab - begin));
    }
    // The text after the last tab is a field too, even when empty, so a record without arguments
    // still has four tabs and five fields.
    fields.push_back(line.substr(begin));
    if (fields.size() != 5 || fields[0].empty() || fields[1].empty()) {
        return false;
    }
    size_t used = 0;
    try {
        record->counter = std::stoll(fields[0], &used);
        // std::stoll stops at the first character that is no digit; without this check "12x" would
        // pass as 12.
        if (used != fields[0].size()) {
            return false;
        }
        const unsigned long id = std::stoul(fields[1], &used);
        if (used != fields[1].size()) {
            return false;
        }
        record->processId = static_cast<DWORD>(id);
    } catch (const std::exception&) {
        // std::stoll and std::stoul throw for text that holds no number and for one out of range.
        return false;
    }
    return Unescape(fields[2], &record->currentDirectory) && Unescape(fields[3], &record->folder) &&
           Unescape(fields[4], &record->arguments);
}

}  // namespace

std::wstring InstallProbe(const std::wstring& folder, const std::wstring& fileName) {
    const std::wstring path = folder + L"\\" + fileName;
    CopyFileOrFail(TestDoublePath(L"probe.exe"), path);
    DeleteFileW((path + probe::kLogSuffix).c_str());
    return path;
}

ProbeLog::ProbeLog(const std::wstring& probePath)
    : m_logPath(probePath + probe::kLogSuffix),
      m_written(CreateEventW(nullptr, TRUE, FALSE, probe::kWrittenEventName)) {
    EXPECT_NE(m_written, nullptr) << "cannot open the probe's event";
}

ProbeLog::~ProbeLog() {
    if (m_written) {
        CloseHandle(m_written);
    }
}

std::vector<ProbeRecord> ProbeLog::Read() const {
    std::vector<ProbeRecord> records;
    const std::vector<unsigned char> bytes = ReadFileBytes(m_logPath);
    const std::string text(bytes.begin(), bytes.end());
    size_t begin = 0;
    // A line is whole once its line feed is there; the probe writes each in one piece.
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        ProbeRecord record;
        const std::wstring line = Wide(text.substr(begin, end - begin));
        if (ParseRecord(line, &record)) {
            records.push_back(record);
        } else {
            ADD_FAILURE() << "not a probe record: \"" << text.substr(begin, end - begin) << "\"";
        }
    }
    return records;
}

bool ProbeLog::WaitForRecords(size_t count, DWORD timeoutMs, std::vector<ProbeRecord>* records) const {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // Reset before reading: a record written after the read sets the event again.
        ResetEvent(m_written);
        std::vector<ProbeRecord> read = Read();
        const bool enough = read.size() >= count;
        if (records) {
            *records = std::move(read);
        }
        const ULONGLONG now = GetTickCount64();
        // The log was read before the clock is looked at, so a timeout of 0 still gets one look.
        // Returning once the deadline is reached also keeps the unsigned subtraction below from
        // wrapping.
        if (enough || now >= deadline || !m_written) {
            return enough;
        }
        PumpUntilSignalled(m_written, static_cast<DWORD>(deadline - now));
    }
}

void ProbeLog::Clear() const { DeleteFileW(m_logPath.c_str()); }

ProbeStay::ProbeStay(const std::wstring& probePath)
    : m_stayFile(probePath + probe::kStaySuffix),
      m_release(CreateEventW(nullptr, TRUE, FALSE, probe::kReleaseEventName)) {
    EXPECT_NE(m_release, nullptr) << "cannot open the probe's release event";
    if (m_release) {
        // CreateEventW opens an event that already exists and leaves its state alone, so a signal
        // from an earlier Release() has to be cleared here.
        ResetEvent(m_release);
    }
    WriteUtf16File(m_stayFile, L"");
}

ProbeStay::~ProbeStay() {
    Release();
    if (m_release) {
        CloseHandle(m_release);
    }
}

void ProbeStay::Release() {
    // The file goes before the signal: the other way round, a probe starting in between would
    // still find the file. A second call, as from the destructor, changes nothing more.
    DeleteFileW(m_stayFile.c_str());
    if (m_release) {
        SetEvent(m_release);
    }
}

}  // namespace testsupport
