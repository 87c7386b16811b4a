#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace zelvo::host {

// The vendor's key under HKEY_LOCAL_MACHINE\SOFTWARE, written by the
// product's installer.
inline constexpr std::string_view kVendorKey = "Nostrel";

// The default (unnamed) text value of `key_path` under HKEY_LOCAL_MACHINE,
// or no value when the key or its default value is missing or unreadable.
std::optional<std::string> get_registry_value(std::string_view key_path);

// get_norq_path for the install location kept under SOFTWARE\{vendor}.
std::filesystem::path norq_path_for_vendor(console::Console& console, std::string_view vendor);

}  // namespace zelvo::host
