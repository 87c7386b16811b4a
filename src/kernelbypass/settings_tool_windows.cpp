/*
 * Supplies the host functions that settings generation calls through SettingsToolParts. The
 * lambdas capture nothing and take the console as an argument, so the parts do not depend on the
 * lifetime of any console.
 */
#include "kernelbypass/settings_tool.h"

#include "config/config_file.h"
#include "host/process.h"
#include "host/service_dir.h"
#include "host/windows_command_line.h"

namespace zelvo::kernelbypass {

SettingsToolParts real_settings_tool_parts() {
  SettingsToolParts parts;
  parts.get_norq_path = [](console::Console& console) { return host::get_norq_path(console); };
  parts.run_shell = [](const std::string& command_line) -> Result<int> {
    // The tool talks to the operator on the console.
    const auto ran = host::run_shell_command(command_line, {host::Output::kInherit, host::Output::kInherit});
    // A run that could not start stays an error, while a tool that ended badly is a value the
    // caller compares with 0.
    if (!ran) return ran.error();
    return ran.value().status;
  };
  // The command line goes through the shell.
  parts.quote_argument = [](const std::string& argument) { return host::quote_shell_argument(argument); };
  parts.read_config_file = [](console::Console& console, const std::string& path) {
    return config::read_config_file(console, path);
  };
  return parts;
}

}  // namespace zelvo::kernelbypass
