#pragma once

#include <filesystem>
#include <memory>

#include "console/console.h"
#include "kernelbypass/package.h"

namespace zelvo::kernelbypass {

// The folder the package's Python modules are loaded from.
inline constexpr const char* kPackageToolsDir = "/usr/share/nostrel/qxdpdk/tools";

// Whether the co-process may write Python byte code (__pycache__) beside the
// modules it loads. A dry run changes nothing on the host, its children
// included, so it starts the co-process with byte code turned off.
enum class ByteCode { kWritten, kNotWritten };

// Starts the package in a python3 co-process sharing the console and loads
// its modules from `tools_dir`. No python3 on PATH, or a module (or one it
// needs) not found: prints "QXDPDK is not installed correctly on your
// system" and returns null; any other load failure prints one error line
// naming it and returns null. The co-process lives as long as the Package.
std::unique_ptr<Package> start_package_bridge(console::Console& console, const std::filesystem::path& tools_dir,
                                              ByteCode byte_code = ByteCode::kWritten);

}  // namespace zelvo::kernelbypass
