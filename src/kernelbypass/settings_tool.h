#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "config/config_dict.h"
#include "console/console.h"

namespace zelvo::kernelbypass {

// What generating the kernel-bypass settings needs of the host; tests
// replace the tool runner to play Windows on Linux.
struct SettingsToolParts {
  std::function<std::filesystem::path(console::Console&)> get_norq_path;
  // Runs a command line through the system command shell, on the console,
  // and yields its exit status.
  std::function<Result<int>(const std::string& command_line)> run_shell;
  // Quotes one argument for that command line.
  std::function<std::string(const std::string&)> quote_argument;
  std::function<std::optional<config::ConfigDict>(console::Console&, const std::string&)> read_config_file;
};

// The real parts. The tool exists on Windows only, and only a Windows run
// asks for it.
SettingsToolParts real_settings_tool_parts();

// Has the package's setup tool write its settings into a private temporary
// folder, reads them back and returns them. The service folder is left as the
// working directory. On failure prints "Could not generate DPDK config -
// {reason}" and ends the run (FatalExit 1); the temporary folder is removed
// in every case.
config::Section generate_qxdpdk_settings(console::Console& console, const SettingsToolParts& parts);

}  // namespace zelvo::kernelbypass
