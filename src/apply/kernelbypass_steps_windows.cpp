#include <string>

#include "apply/kernelbypass_plan.h"
#include "apply/kernelbypass_steps.h"
#include "config/config_file.h"
#include "console/console.h"
#include "host/files.h"
#include "host/os.h"
#include "host/wide_text.h"

namespace zelvo::apply {
namespace {

constexpr const char* kApplyFailed = "Failed to apply the QXDPDK configuration - ";
constexpr const wchar_t* kSettingsFile = L"qxconfig.conf";

// Writes the package's settings file, then rewrites it without its section
// header, which the package does not read. The reason of a failure, or an
// empty text.
std::string write_settings_file(console::Console& console, const config::ConfigDict& config_dict,
                                const std::filesystem::path& target) {
  const config::Section* settings = config_dict.find(config::kQxdpdkSection);
  if (settings == nullptr) return "the section '" + std::string(config::kQxdpdkSection) + "' is missing";
  config::ConfigDict file;
  file.set(config::kQxdpdkSection, *settings);
  const std::string target_text = host::to_utf8(target.wstring());
  // The writer has printed why; going on would filter the old file and
  // report the old settings as applied.
  if (!config::write_config_file(console, target_text, file)) return "could not write " + target_text;

  const host::Result<std::string> written = host::read_file(target);
  if (!written) return "could not read " + written.error().message;
  const host::Status rewritten =
      host::replace_file_atomically(target, drop_section_headers(written.value(), host::end_line()));
  if (!rewritten) return "could not rewrite " + rewritten.error().message;
  return {};
}

}  // namespace

bool hand_over_kernelbypass_settings(host::RunState& state, const config::ConfigDict& config_dict,
                                     const std::filesystem::path& service_folder) {
  const std::string failure = write_settings_file(state.console, config_dict, service_folder / kSettingsFile);
  if (failure.empty()) return true;
  console::print_error(state.console, kApplyFailed + failure);
  return false;
}

}  // namespace zelvo::apply
