#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "config/config_dict.h"
#include "console/console.h"

namespace zelvo::config {

// The most bytes a configuration file may hold: far above any real record,
// it keeps a device that never ends (/dev/zero) from filling the memory.
inline constexpr std::size_t kConfigFileByteLimit = std::size_t{64} << 20;

// Reads a configuration file (UTF-8 text). Prints one error line and yields
// no value when the file is missing, cannot be read, is larger than
// kConfigFileByteLimit, is not valid UTF-8, or is malformed (see
// parse_config_text).
std::optional<ConfigDict> read_config_file(console::Console& console, const std::string& file_path);

// Writes `config` to `file_path`, replacing the file atomically, and prints
// "Config saved to {absolute path}". On failure prints one error line,
// returns false, and leaves any old file as it was; a value that cannot be
// written is refused before the file is touched.
bool write_config_file(console::Console& console, const std::string& file_path, const ConfigDict& config);

}  // namespace zelvo::config
