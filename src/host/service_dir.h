#pragma once

#include <filesystem>

#include "console/console.h"

namespace zelvo::host {

// The NORQ service folder. On Windows the install location comes from the
// registry; when neither key exists an error line is printed and the run
// ends with status 1 (FatalExit).
std::filesystem::path get_norq_path(console::Console& console);

// Whether the kernel-bypass package is present: the marker library on Linux,
// always true on Windows (its absence is found by the package check).
bool is_qxdpdk_installed();

}  // namespace zelvo::host
