#pragma once

#include <string>
#include <string_view>

namespace zelvo::console {

// `s` wrapped in the ANSI colour escape and the reset escape when `colour` is
// on, unchanged otherwise.
std::string red_str(std::string_view s, bool colour);
std::string yellow_str(std::string_view s, bool colour);
std::string blue_str(std::string_view s, bool colour);

// Whether the program colours its output: never on Windows, whose console
// may not take escapes, and never when NO_COLOR is set to a non-empty value
// (`no_color` is its value, or null when it is not set).
bool colour_wanted(bool windows, const char* no_color);

// colour_wanted for this process's own environment.
bool colour_for_this_process(bool windows);

// Number of characters (code points) of a UTF-8 text; invalid bytes count one each.
std::size_t display_length(std::string_view utf8);

}  // namespace zelvo::console
