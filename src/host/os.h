#pragma once

#include <string_view>

namespace zelvo::host {

// The platform's own system name: "Linux", "Windows", or another name for a
// host this program does not support.
std::string_view host_os_name();

bool is_windows();

// The line ending of every file the program writes: "\r\n" on Windows, "\n" elsewhere.
std::string_view end_line();

// The message printed when an OS-variant operation has no variant for this host.
inline constexpr std::string_view kOsNotSupported = "Os not supported";

}  // namespace zelvo::host
