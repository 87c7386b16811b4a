#pragma once

#include <string>
#include <string_view>

namespace zelvo::console {

// `s` wrapped in the ANSI colour escape and the reset escape when `colour` is
// on, unchanged otherwise.
std::string red_str(std::string_view s, bool colour);
std::string yellow_str(std::string_view s, bool colour);
std::string blue_str(std::string_view s, bool colour);

// Number of characters (code points) of a UTF-8 text; invalid bytes count one each.
std::size_t display_length(std::string_view utf8);

}  // namespace zelvo::console
