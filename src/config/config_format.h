#pragma once

#include <string>
#include <string_view>

#include "config/config_dict.h"
#include "base/result.h"

namespace zelvo::config {

// The bytes of a configuration file holding `config`: the header comments,
// then each section's "[name]" line, its "key = text" lines and an empty
// line; a line break inside a text continues on a line starting with a tab;
// every line ends with `line_ending`.
//
// A value that the file cannot hold so that it reads back is refused, with
// a message naming its key and section: None, a text form with a "%" that
// is neither "%%" nor a "%(name)s" reference, a carriage return (which reads
// back as a line break), or a character that UTF-8 cannot encode.
Result<std::string> format_config_file(const ConfigDict& config, std::string_view line_ending);

}  // namespace zelvo::config
