// The parts of the file functions that are the same on every host.
#include "host/files.h"

#include <system_error>

namespace zelvo::host {

Status replace_file_atomically(const std::filesystem::path& path, std::string_view contents) {
  return replace_file_atomically_with(path, [contents](const WriteBytes& write) { write(contents); });
}

Error error_for(const std::string& what, int code) { return Error{what + ": " + describe_error(code), code}; }

std::string reason_of(const Error& error) { return error.code != 0 ? describe_error(error.code) : error.message; }

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace zelvo::host
