#pragma once

// What the Windows file and process functions share: one owner of a handle,
// a fresh unique name, a whole write.

#include <windows.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "base/result.h"
#include "host/random_name.h"
#include "host/windows/error.h"
#include "host/windows/wide_text.h"

namespace zelvo::host {

// A handle (file, pipe, process, thread) closed when it goes out of scope.
// Null and INVALID_HANDLE_VALUE both mean no handle.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { close(); }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Closes the handle held and gives the place for a call that returns a new one.
  HANDLE* out() {
    close();
    return &handle_;
  }
  // False when CloseHandle failed; the handle is gone either way.
  bool close() {
    const bool closed = !valid() || CloseHandle(handle_) != FALSE;
    handle_ = nullptr;
    return closed;
  }

 private:
  HANDLE handle_ = nullptr;
};

// Calls `create(name)` with fresh random names until one is new.
template <class Create>
Result<std::wstring> create_unique(const std::wstring& stem, Create create) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = stem + to_wide(random_letters());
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
