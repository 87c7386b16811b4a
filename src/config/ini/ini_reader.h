#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/config_dict.h"

namespace zelvo::config {

// What reading a configuration file's text gave: the record, or the message
// of the one error line that explains why there is none.
struct IniReadResult {
  std::optional<ConfigDict> config;
  std::string error;
};

// Reads the text of a configuration file (already decoded): sections, keys,
// continued values, comments, DEFAULT, a file without section headers read
// as the section "default", percent references, and each value through the
// literal notation. `file_path` only names the file in error messages.
IniReadResult parse_config_text(std::string_view text, std::string_view file_path);

}  // namespace zelvo::config
