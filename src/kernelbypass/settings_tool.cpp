/*
 * Generates settings by running an external tool that writes them to a file, then reading that
 * file back. The host functions come in through SettingsToolParts, so the sequence can be driven
 * with replacements. A failed step leaves its text in one `reason` string, and the later steps are
 * skipped while it is not empty. The working directory of the whole process changes on the way, so
 * other code that relies on relative paths must not run at the same time.
 */
#include "kernelbypass/settings_tool.h"

#include <system_error>

#include "config/config_file.h"
#include "console/exit_status.h"
#include "host/files.h"
#include "host/process.h"
#include "host/service_dir.h"
#include "host/utf8_path.h"
#include "host/windows_command_line.h"

namespace zelvo::kernelbypass {
namespace {

constexpr const char* kSetupTool = "qxconfig_setup.exe";
constexpr const char* kSettingsFileName = "qxtempconf.conf";

// Runs the setup tool from the service folder, then returns to where we were.
// Empty when it succeeded, else why not.
std::string run_setup_tool(const SettingsToolParts& parts, const std::filesystem::path& norq,
                           const std::filesystem::path& settings_file) {
  std::error_code error;
  // The old directory is read before it is left, since it could not be restored otherwise.
  const std::filesystem::path previous = std::filesystem::current_path(error);
  if (error) return "cannot read the working directory: " + error.message();
  std::filesystem::current_path(norq, error);
  if (error) return "cannot enter " + host::utf8_from_path(norq) + ": " + error.message();

  // Only the path is quoted, as a temporary folder's name may contain spaces; the other words are
  // fixed. The tool is named without a folder, which is why the service folder is entered first.
  const std::string command_line = std::string(kSetupTool) + " --output-file " +
                                   parts.quote_argument(host::utf8_from_path(settings_file)) + " --zelvo-silent";
  const auto status = parts.run_shell(command_line);
  // Going back happens before the status is examined, so a run that failed returns to the old
  // directory too.
  std::filesystem::current_path(previous, error);
  // Not being able to run the tool and a nonzero status are told apart, because only the second
  // has a number to show.
  if (!status) return std::string(kSetupTool) + " could not be run: " + status.error().message;
  if (status.value() != 0) return std::string(kSetupTool) + " ended with status " + std::to_string(status.value());
  return {};
}

}  // namespace

config::Section generate_qxdpdk_settings(console::Console& console, const SettingsToolParts& parts) {
  std::string reason;
  // Declared outside the block below so that the settings outlive the temporary folder they are
  // read from.
  config::Section settings;
  {
    // `temp` owns the folder, and the file must be read while it is in scope.
    auto temp = host::TempDir::create("zelvo-qxdpdk-");
    if (!temp) {
      reason = "cannot create a temporary folder: " + temp.error().message;
    } else {
      const std::filesystem::path settings_file = temp->path() / kSettingsFileName;
      const std::filesystem::path norq = parts.get_norq_path(console);
      reason = run_setup_tool(parts, norq, settings_file);
      if (reason.empty()) {
        auto read = parts.read_config_file(console, host::utf8_from_path(settings_file));
        if (!read) {
          // The reader yields no value on failure and gives no reason, so the message can name
          // only the file.
          reason = "Could not read " + host::utf8_from_path(settings_file);
        } else if (config::Section* found = read->find(config::kDefaultSection)) {
          // The section belongs to the local `read`, which is not used afterwards, so it can be
          // moved out instead of copied.
          settings = std::move(*found);
        } else {
          reason = "no settings in " + host::utf8_from_path(settings_file);
        }
      }
      if (reason.empty()) {
        // The service folder stays the working directory: a relative file
        // name given to the save question lands there.
        std::error_code error;
        // run_setup_tool has gone back to the previous directory, so the service folder must be
        // entered again. A failure here also counts as a failed generation, although the settings
        // were read.
        std::filesystem::current_path(norq, error);
        if (error) reason = "cannot enter " + host::utf8_from_path(norq) + ": " + error.message();
      }
    }
  }  // the temporary folder is gone from here on, whatever happened
  // Reporting waits until the block has ended, so one place serves every reason and the throw
  // leaves no folder behind.
  if (!reason.empty()) {
    console::print_error(console, "Could not generate DPDK config - " + reason);
    throw FatalExit{kExitFailure};
  }
  return settings;
}

SettingsToolParts real_settings_tool_parts() {
  SettingsToolParts parts;
  parts.get_norq_path = [](console::Console& console) { return host::get_norq_path(console); };
  parts.run_shell = [](const std::string& command_line) -> Result<int> {
    // The tool talks to the operator on the console.
    const auto ran = host::run_shell_command(command_line, {host::Output::kInherit, host::Output::kInherit});
    // An error means the shell could not be run; a tool that ran and failed yields its nonzero
    // status as a value.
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
