#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvo::host {

// The default (unnamed) text value of `key_path` under HKEY_LOCAL_MACHINE,
// or no value when the key or its default value is missing or unreadable.
std::optional<std::string> get_registry_value(std::string_view key_path);

}  // namespace zelvo::host
