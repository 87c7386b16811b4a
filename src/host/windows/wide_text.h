#pragma once

#include <string>
#include <string_view>

namespace zelvo::host {

// Conversions between the program's UTF-8 texts and the UTF-16 texts of the
// Windows API. Invalid input becomes U+FFFD rather than failing.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace zelvo::host
