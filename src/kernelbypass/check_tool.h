#pragma once

#include <filesystem>

#include "console/console.h"

namespace zelvo::kernelbypass {

// The Windows package check, run in `service_dir`: the package's
// qxcheck_config.exe runs there with its output captured, and the working
// directory is put back afterwards. Returns true when the tool succeeds; on
// a non-zero status prints its output and that the package is not
// configured, on any other failure that it is not installed correctly.
bool run_qxcheck_tool(console::Console& console, const std::filesystem::path& service_dir);

}  // namespace zelvo::kernelbypass
