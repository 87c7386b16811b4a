/*
 * Reads a key's default text from the registry in two calls, one for the size and one for the
 * data, and starts over when the value outgrows its buffer in between.
 */
#include "host/windows/registry.h"

#include <windows.h>

#include "host/windows/wide_text.h"

namespace zelvo::host {

std::optional<std::string> get_registry_value(std::string_view key_path) {
  const std::wstring key = to_wide(key_path);
  for (;;) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    // The size is in bytes: 10 bytes give 5 units, plus one spare.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    DWORD filled = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    const LSTATUS status =
        RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &filled);
    if (status == ERROR_MORE_DATA) continue;  // the value grew between the two reads
    if (status != ERROR_SUCCESS) return std::nullopt;
    // The byte count includes the terminator, which must not reach the text.
    value.resize(filled / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return to_utf8(value);
  }
}

}  // namespace zelvo::host
