#pragma once

// Writing a file that must never be left half written: a backup the user relies on.
#include <windows.h>

#include <functional>

// Gives the new content of a file: writes it to `file` (a fresh, empty file opened for writing) and
// says whether all of it was written.
using FileContentWriter = std::function<bool(HANDLE file)>;

// Replaces the whole content of `path` (creating the file when there is none) with what `write` writes.
// The content goes to a temporary file in the same folder, which is flushed and closed, and only then
// moved over `path` in one step. False when any step fails: `path` is then exactly as it was, and the
// temporary file is gone.
// A folder or device at `path` is refused.
bool WriteWholeFile(const wchar_t* path, const FileContentWriter& write);
// The same for bytes already in memory.
bool WriteWholeFile(const wchar_t* path, const void* bytes, size_t count);
