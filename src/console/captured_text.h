#pragma once

#include <string>
#include <string_view>

namespace zelvo::console {

// A child's captured output read as text for the console: invalid UTF-8
// becomes U+FFFD and every carriage return before a line feed is dropped,
// since the console writes its own line ending for each line feed (on
// Windows a CRLF line would otherwise reach the screen as CR CR LF).
std::string captured_text(std::string_view bytes);

// `text` with every carriage return before a line feed dropped.
std::string crlf_to_lf(std::string_view text);

}  // namespace zelvo::console
