#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zelvo::host {

// Conversions between the program's UTF-8 texts and file system paths. A
// path built straight from a std::string, or turned back with .string(),
// goes through the ANSI code page on Windows and garbles any character
// outside it; these keep every character. On Linux the bytes pass as they are.
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace zelvo::host
