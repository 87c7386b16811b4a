/*
 * Turns Windows error codes into the program's Error values. windows_error first asks
 * errno_for_windows_error for a matching errno number; if there is one, both the wording and the
 * code come from it, otherwise system_description supplies the text and the code is EIO.
 */
#include "host/windows/error.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "host/windows/wide_text.h"

namespace zelvo::host {
namespace {

// The system's own description, without the line break it ends with.
std::string system_description(unsigned long win32_code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through this
  // argument, hence the cast and the LocalFree below. IGNORE_INSERTS leaves placeholders such as
  // %1 alone, as no arguments are passed to fill them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      win32_code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 ? to_utf8(std::wstring_view(buffer, length)) : std::string();
  if (buffer != nullptr) LocalFree(buffer);
  // The final full stop goes too, since the text ends a longer message: "The handle is invalid."
  // loses its dot and line break.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) text = "Windows error " + std::to_string(win32_code);
  return text;
}

}  // namespace

int errno_for_windows_error(unsigned long win32_code) {
  switch (win32_code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_BAD_EXE_FORMAT:
      return ENOEXEC;
    default:
      // Zero tells windows_error to use the system's text instead.
      return 0;
  }
}

Error windows_error(const std::string& what, unsigned long win32_code) {
  const int code = errno_for_windows_error(win32_code);
  const std::string description = code != 0 ? std::strerror(code) : system_description(win32_code);
  return Error{what + ": " + description, code != 0 ? code : EIO};
}

}  // namespace zelvo::host
