#pragma once

#include <filesystem>
#include <string_view>

#include "console/console.h"

namespace zelvo::host {

// The vendor's key under HKEY_LOCAL_MACHINE\SOFTWARE, written by the
// product's installer.
inline constexpr std::string_view kVendorKey = "Nostrel";

// get_norq_path for the install location kept under SOFTWARE\{vendor}.
std::filesystem::path norq_path_for_vendor(console::Console& console, std::string_view vendor);

}  // namespace zelvo::host
