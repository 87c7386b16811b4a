/*
 * Builds the norq path of an installed suite from the registry. get_norq_path passes the vendor
 * key to norq_path_for_vendor, which reads the default value of up to two keys through
 * get_registry_value and appends norq to the first one found. If neither can be read, it prints an
 * error and throws FatalExit.
 */
#include <windows.h>

#include "console/exit_status.h"
#include "host/install_registry.h"
#include "host/service_dir.h"
#include "host/utf8_path.h"
#include "host/wide_text.h"

namespace zelvo::host {

std::optional<std::string> get_registry_value(std::string_view key_path) {
  const std::wstring key = to_wide(key_path);
  for (;;) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    // The size is in bytes: 20 bytes give 20 / 2 + 1 = 11 characters, one of them spare.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    DWORD filled = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    const LSTATUS status =
        RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &filled);
    if (status == ERROR_MORE_DATA) continue;  // the value grew between the two reads
    if (status != ERROR_SUCCESS) return std::nullopt;
    // The byte count includes the terminating null, which the loop below strips so that it does
    // not end up inside the path.
    value.resize(filled / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return to_utf8(value);
  }
}

std::filesystem::path norq_path_for_vendor(console::Console& console, std::string_view vendor) {
  const std::string wow64_key = "SOFTWARE\\WOW6432Node\\" + std::string(vendor) + "\\ZelvoSuite";
  const std::string native_key = "SOFTWARE\\" + std::string(vendor) + "\\ZelvoSuite";
  auto location = get_registry_value(wow64_key);
  // The native key is read only when the WOW6432Node one gives nothing, so the latter wins if both
  // exist.
  if (!location) location = get_registry_value(native_key);
  if (!location) {
    console::print_error(console, "Could not find the registry key " + native_key);
    console.flush();
    throw FatalExit{kExitFailure};
  }
  return path_from_utf8(*location) / "norq";
}

std::filesystem::path get_norq_path(console::Console& console) { return norq_path_for_vendor(console, kVendorKey); }

bool is_qxdpdk_installed() { return true; }

}  // namespace zelvo::host
