/*
 * Produces the package's settings text: the qxdpdk_config section in the configuration file
 * format, less its header lines. write_qxconfig_file goes through the file itself, while
 * qxconfig_text does the same work in memory. Both fail when the section is absent.
 */
#include "apply/qxconfig_file.h"

#include "apply/kernelbypass_plan.h"
#include "config/config_file.h"
#include "config/config_format.h"
#include "host/files.h"
#include "host/utf8_path.h"

namespace zelvo::apply {

std::string write_qxconfig_file(const config::ConfigDict& config_dict, const std::filesystem::path& file,
                                std::string_view line_ending, console::Console& console) {
  const config::Section* settings = config_dict.find(config::kQxdpdkSection);
  if (settings == nullptr) return "the configuration has no section 'qxdpdk_config'";
  // Only this section is copied, because once the headers are gone nothing would tell the keys of
  // other sections apart.
  config::ConfigDict settings_dict;
  settings_dict.set(config::kQxdpdkSection, *settings);
  // The writer leaves an old file in place when it fails; filtering that one
  // would hand stale settings to the package as if they were new.
  if (!config::write_config_file(console, host::utf8_from_path(file), settings_dict)) {
    return "the settings could not be written to '" + host::utf8_from_path(file) + "'";
  }
  const Result<std::string> written = host::read_file(file);
  if (!written) return "cannot read '" + host::utf8_from_path(file) + "': " + host::reason_of(written.error());
  const std::string without_headers = drop_section_headers(written.value(), line_ending);
  // Until this replacement succeeds the file still has its header lines, so it is ready for use
  // only after an empty return.
  const Status rewritten = host::replace_file_atomically(file, without_headers);
  if (!rewritten) return "cannot rewrite '" + host::utf8_from_path(file) + "': " + host::reason_of(rewritten.error());
  return {};
}

// Failure comes back as an Error here, since a plain reason string could be taken for settings
// text.
Result<std::string> qxconfig_text(const config::ConfigDict& config_dict, std::string_view line_ending) {
  const config::Section* settings = config_dict.find(config::kQxdpdkSection);
  if (settings == nullptr) return Error{"the configuration has no section 'qxdpdk_config'"};
  config::ConfigDict settings_dict;
  settings_dict.set(config::kQxdpdkSection, *settings);
  Result<std::string> text = config::format_config_file(settings_dict, line_ending);
  if (!text) return text.error();
  return drop_section_headers(text.value(), line_ending);
}

}  // namespace zelvo::apply
