#pragma once

// Included by the Windows files of this folder only.
#include <windows.h>

namespace zelvo::console {

// Whether `handle` is a console, which is read and written as UTF-16, rather
// than a pipe or a file, which carry bytes.
inline bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != FALSE;
}

}  // namespace zelvo::console
