// The parts of the file functions that are the same on every host.
#include "host/files.h"

namespace zelvo::host {

Status replace_file_atomically(const std::filesystem::path& path, std::string_view contents) {
  return replace_file_atomically_with(path, [contents](const WriteBytes& write) { write(contents); });
}

}  // namespace zelvo::host
