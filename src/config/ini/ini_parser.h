#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/ini/ini_document.h"

namespace zelvo::config {

// The sections and keys of a configuration file's text, or the description
// of what is wrong with it (a section or key given twice, malformed lines).
struct IniParseOutcome {
  std::optional<RawDocument> document;
  std::string error;          // without the "Parsing config file" prefix
  bool missing_header = false;  // a key came before any section header
};

// Parses `text` line by line. With `implicit_section`, the text is read as if
// a header of that name stood before its first line.
IniParseOutcome parse_ini_lines(std::string_view text, std::string_view file_path,
                                const std::string* implicit_section);

}  // namespace zelvo::config
