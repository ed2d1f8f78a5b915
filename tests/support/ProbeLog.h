#pragma once

// Reading what the probe program recorded (tests/doubles/Probe.h). Copy the probe under the name the
// code under test starts (InstallProbe), let the code start it, then wait for its records. The probe's
// events are one per prefix: tests that wait on them or make probes stay share the CTest resource lock
// "agent".
#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// One start of a probe.
struct ProbeRecord {
    long long counter = 0;          // QueryPerformanceCounter at the probe's entry
    DWORD processId = 0;
    std::wstring currentDirectory;  // as GetCurrentDirectoryW gave it
    std::wstring folder;            // the probe's own folder, no trailing backslash
    std::wstring arguments;         // the text after the program name
};

// Copies the probe into `folder` as `fileName` ("GlowAdjust.exe", "My Tool.exe") and returns the full
// path of the copy. A log left from an earlier copy there is deleted.
std::wstring InstallProbe(const std::wstring& folder, const std::wstring& fileName);

// The records of the probe at one path ("<probe path>.log").
class ProbeLog {
public:
    explicit ProbeLog(const std::wstring& probePath);
    ~ProbeLog();
    ProbeLog(const ProbeLog&) = delete;
    ProbeLog& operator=(const ProbeLog&) = delete;

    const std::wstring& LogPath() const { return m_logPath; }

    // Every whole record so far, in the order written; empty when there is no log. A line that is not
    // a record is reported as a test failure.
    std::vector<ProbeRecord> Read() const;

    // Waits until the log holds at least `count` records, or `timeoutMs` passes; pumps this thread's
    // messages meanwhile. True when they are there; `records`, if given, gets what was read last.
    bool WaitForRecords(size_t count, DWORD timeoutMs, std::vector<ProbeRecord>* records = nullptr) const;

    // Deletes the log.
    void Clear() const;

private:
    std::wstring m_logPath;
    HANDLE m_written = nullptr;
};

// Makes every start of the probe at `probePath` stay alive after recording, until Release() or the end
// of this object (then the probes end by themselves).
class ProbeStay {
public:
    explicit ProbeStay(const std::wstring& probePath);
    ~ProbeStay();
    ProbeStay(const ProbeStay&) = delete;
    ProbeStay& operator=(const ProbeStay&) = delete;

    // Lets every staying probe end, and later starts end at once.
    void Release();

private:
    std::wstring m_stayFile;
    HANDLE m_release = nullptr;
};

}  // namespace testsupport
