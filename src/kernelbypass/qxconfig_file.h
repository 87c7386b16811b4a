#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "config/config_dict.h"
#include "console/console.h"

namespace zelvo::kernelbypass {

inline constexpr const char* kQxconfigFile = "qxconfig.conf";

// Where the package's settings file lies in the service folder.
std::filesystem::path qxconfig_path(const std::filesystem::path& service_folder);

// Writes the record's qxdpdk_config section as the package's settings file
// `file` with the configuration writer (which prints "Config saved to
// {path}"), then rewrites it without section header lines, every line ended
// with `line_ending`. Returns the reason of a failure, or an empty text.
std::string write_qxconfig_file(const config::ConfigDict& config_dict, const std::filesystem::path& file,
                                std::string_view line_ending, console::Console& console);

// The bytes that write_qxconfig_file leaves in the file, without writing
// anything: the configuration writer's text of the qxdpdk_config section
// without its section header lines. Fails, with the reason, when the record
// has no such section or the writer refuses a value.
Result<std::string> qxconfig_text(const config::ConfigDict& config_dict, std::string_view line_ending);

// A settings file without its section header lines (those beginning with
// "["), every remaining line ended with `line_ending`. Lines may end with
// "\r\n", "\n" or "\r".
std::string drop_section_headers(std::string_view file_text, std::string_view line_ending);

}  // namespace zelvo::kernelbypass
