#include "host/utf8_path.h"

namespace zelvo::host {

// Paths are byte strings here: no conversion at all.
std::filesystem::path path_from_utf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string utf8_from_path(const std::filesystem::path& path) { return path.native(); }

}  // namespace zelvo::host
