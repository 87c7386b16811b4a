#pragma once

#include <optional>
#include <string_view>

namespace zelvo::host {

// Whether the process has the rights the program needs (root on Linux,
// administrator on Windows).
bool has_required_rights();

// The line printed when the rights are missing.
std::string_view missing_rights_message();

}  // namespace zelvo::host
