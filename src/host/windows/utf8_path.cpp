#include "host/utf8_path.h"

#include "host/windows/wide_text.h"

namespace zelvo::host {

// The native form is UTF-16, so the conversion goes straight between UTF-8
// and UTF-16, never through the ANSI code page.
std::filesystem::path path_from_utf8(std::string_view utf8) { return std::filesystem::path(to_wide(utf8)); }

std::string utf8_from_path(const std::filesystem::path& path) { return to_utf8(path.native()); }

}  // namespace zelvo::host
