// Replacing a file through the standard library alone, for hosts without a
// variant of their own: the program refuses to run there, but it must build.
#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

#include "host/files.h"

namespace zelvo::host {
namespace {

std::string random_suffix() {
  std::random_device device;
  return std::to_string(device());
}

Error error_for(const std::string& what, const std::error_code& code) {
  return Error{what + ": " + code.message(), code.value()};
}

}  // namespace

Status replace_file_atomically_with(const std::filesystem::path& path,
                                    const std::function<void(const WriteBytes&)>& produce) {
  const std::filesystem::path temp = path.string() + "." + random_suffix();
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    produce([&out](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
    if (!out.flush()) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return Error{path.string() + ": cannot write", EIO};
    }
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return error_for(path.string(), error);
  }
  return ok_status();
}

}  // namespace zelvo::host
