/*
 * Produces the package's settings file from one section of the configuration. The section is
 * copied into a dictionary of its own, turned into text by the configuration writer, and then
 * stripped of its header lines. Writing to disk and building the text in memory share the first
 * and the last step, which keeps a preview in line with the real file.
 */
#include "kernelbypass/qxconfig_file.h"

#include "config/config_file.h"
#include "config/config_format.h"
#include "host/files.h"
#include "host/utf8_path.h"

namespace zelvo::kernelbypass {
namespace {

// The record's qxdpdk_config section alone, as the settings file holds it.
Result<config::ConfigDict> settings_of(const config::ConfigDict& config_dict) {
  const config::Section* settings = config_dict.find(config::kQxdpdkSection);
  // A missing section is reported before anything is written, so an existing settings file stays
  // as it was.
  if (settings == nullptr) return Error{"the configuration has no section 'qxdpdk_config'"};
  config::ConfigDict settings_dict;
  settings_dict.set(config::kQxdpdkSection, *settings);
  return settings_dict;
}

}  // namespace

std::filesystem::path qxconfig_path(const std::filesystem::path& service_folder) {
  return service_folder / kQxconfigFile;
}

std::string write_qxconfig_file(const config::ConfigDict& config_dict, const std::filesystem::path& file,
                                std::string_view line_ending, console::Console& console) {
  const Result<config::ConfigDict> settings_dict = settings_of(config_dict);
  if (!settings_dict) return settings_dict.error().message;
  // The writer leaves an old file in place when it fails; filtering that one
  // would hand stale settings to the package as if they were new.
  if (!config::write_config_file(console, host::utf8_from_path(file), settings_dict.value())) {
    return "the settings could not be written to '" + host::utf8_from_path(file) + "'";
  }
  // The headers are removed from what the writer saved, so a failure from here on comes after the
  // file has already been written with them.
  const Result<std::string> written = host::read_file(file);
  if (!written) return "cannot read '" + host::utf8_from_path(file) + "': " + host::reason_of(written.error());
  const std::string without_headers = drop_section_headers(written.value(), line_ending);
  const Status rewritten = host::replace_file_atomically(file, without_headers);
  if (!rewritten) return "cannot rewrite '" + host::utf8_from_path(file) + "': " + host::reason_of(rewritten.error());
  return {};
}

Result<std::string> qxconfig_text(const config::ConfigDict& config_dict, std::string_view line_ending) {
  const Result<config::ConfigDict> settings_dict = settings_of(config_dict);
  if (!settings_dict) return settings_dict.error();
  Result<std::string> text = config::format_config_file(settings_dict.value(), line_ending);
  if (!text) return text.error();
  return drop_section_headers(text.value(), line_ending);
}

std::string drop_section_headers(std::string_view file_text, std::string_view line_ending) {
  std::string out;
  std::size_t start = 0;
  // Each round handles one line and then its line break. With "\n" as the ending, "[s]\r\na = 1"
  // gives "a = 1\n": the header is dropped, and the last line gains the ending it lacked.
  while (start < file_text.size()) {
    std::size_t end = file_text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = file_text.size();
    const std::string_view line = file_text.substr(start, end - start);
    // Only a bracket in the first column marks a header; an indented one is kept, and so are blank
    // lines.
    if (!line.starts_with('[')) {
      out += line;
      out += line_ending;
    }
    start = end;
    if (start < file_text.size()) {
      // A "\r\n" pair is stepped over as one break; taken singly, its "\n" would add an empty line
      // to the output.
      const bool crlf = file_text[start] == '\r' && start + 1 < file_text.size() && file_text[start + 1] == '\n';
      start += crlf ? 2 : 1;
    }
  }
  return out;
}

}  // namespace zelvo::kernelbypass
