/*
 * Finds the norq folder below the install location that the registry holds for a vendor. The
 * 32-bit view of the registry is asked first, then the native key; when neither has a value, the
 * error is printed and flushed before FatalExit leaves the function.
 */
#include "host/service_dir.h"

#include "console/exit_status.h"
#include "host/utf8_path.h"
#include "host/windows/registry.h"
#include "host/windows/service_dir.h"

namespace zelvo::host {

std::filesystem::path norq_path_for_vendor(console::Console& console, std::string_view vendor) {
  const std::string wow64_key = "SOFTWARE\\WOW6432Node\\" + std::string(vendor) + "\\ZelvoSuite";
  const std::string native_key = "SOFTWARE\\" + std::string(vendor) + "\\ZelvoSuite";
  auto location = get_registry_value(wow64_key);
  if (!location) location = get_registry_value(native_key);
  if (!location) {
    console::print_error(console, "Could not find the registry key " + native_key);
    console.flush();
    throw FatalExit{kExitFailure};
  }
  // The location is UTF-8 here, so it needs the explicit conversion to a path.
  return path_from_utf8(*location) / "norq";
}

std::filesystem::path get_norq_path(console::Console& console) { return norq_path_for_vendor(console, kVendorKey); }

bool is_qxdpdk_installed() { return true; }

}  // namespace zelvo::host
