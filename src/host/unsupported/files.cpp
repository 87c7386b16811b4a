// Files through the standard library alone, for hosts without a variant of
// their own: the program refuses to run there, but it must still build.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/files.h"
#include "host/random_name.h"

namespace zelvo::host {
namespace {

Error error_for(const std::string& what, const std::error_code& code) {
  return Error{what + ": " + code.message(), code.value()};
}

}  // namespace

Status replace_file_atomically_with(const std::filesystem::path& path,
                                    const std::function<void(const WriteBytes&)>& produce) {
  // The temporary name is the target's path plus a dot and random letters, so both lie in the same
  // folder and the rename need not cross file systems.
  const std::filesystem::path temp = path.string() + "." + random_letters();
  {
    // The inner scope closes the stream before the rename below.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    produce([&out](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
    // A failed write leaves the stream in a failed state that flush does not clear, so this one
    // test covers every piece produced.
    if (!out.flush()) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return Error{path.string() + ": cannot write", EIO};
    }
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  if (error) {
    // A separate code for the removal keeps the rename's error intact for the report.
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return error_for(path.string(), error);
  }
  return ok_status();
}

std::string describe_error(int code) { return std::strerror(code); }

Result<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{path.string() + ": cannot open", ENOENT};
  std::string contents;
  char buffer[65536];
  // The last read usually comes up short and fails, yet gcount still tells its bytes: 70000 bytes
  // arrive as 65536 and then 4464.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    contents.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked after each chunk, so a file of exactly max_bytes is accepted and a larger one is
    // given up at the first chunk that passes the limit.
    if (contents.size() > max_bytes) return error_for(path.string(), EFBIG);
  }
  return contents;
}

Result<std::filesystem::path> create_private_temp_file(std::string_view prefix) {
  std::error_code error;
  const auto folder = std::filesystem::temp_directory_path(error);
  if (error) return error_for("temporary folder", error);
  const auto path = folder / (std::string(prefix) + random_letters());
  // Opening the stream creates the file; it is closed, still empty, on return.
  std::ofstream out(path, std::ios::binary);
  if (!out) return Error{path.string() + ": cannot create", EIO};
  return path;
}

Result<TempDir> TempDir::create(std::string_view prefix) {
  std::error_code error;
  const auto folder = std::filesystem::temp_directory_path(error);
  if (error) return error_for("temporary folder", error);
  const auto path = folder / (std::string(prefix) + random_letters());
  if (!std::filesystem::create_directory(path, error)) return error_for(path.string(), error);
  return TempDir(path);
}

}  // namespace zelvo::host
