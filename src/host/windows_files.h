#pragma once

// What the Windows file functions share. Included by *_windows.cpp only.

#include <windows.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "host/error.h"
#include "host/wide_text.h"
#include "host/windows_error.h"

namespace zelvo::host {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { close(); }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  bool close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    const bool closed = CloseHandle(handle_) != FALSE;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// Six random letters and digits, for names nobody else picks.
std::wstring random_suffix();

// Calls `create(name)` with fresh random names until one is new.
template <class Create>
Result<std::wstring> create_unique(const std::wstring& stem, Create create) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = stem + random_suffix();
    if (create(name)) return name;
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return windows_error(to_utf8(name), code);
  }
  return windows_error(to_utf8(stem), ERROR_FILE_EXISTS);
}

// ERROR_SUCCESS, or the error of the write that failed.
inline DWORD write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return GetLastError();
    bytes.remove_prefix(written);
  }
  return ERROR_SUCCESS;
}

}  // namespace zelvo::host
