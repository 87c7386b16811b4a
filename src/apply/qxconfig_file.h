#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "config/config_dict.h"
#include "console/console.h"

namespace zelvo::apply {

inline constexpr const char* kQxconfigFile = "qxconfig.conf";

// Writes the record's qxdpdk_config section as the package's settings file
// `file` with the configuration writer (which prints "Config saved to
// {path}"), then rewrites it without section header lines, every line ended
// with `line_ending`. Returns the reason of a failure, or an empty text.
std::string write_qxconfig_file(const config::ConfigDict& config_dict, const std::filesystem::path& file,
                                std::string_view line_ending, console::Console& console);

}  // namespace zelvo::apply
