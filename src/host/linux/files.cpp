/*
 * Reads whole files into memory under a byte limit, and creates private temporary files and
 * folders under TMPDIR or /tmp. Reading checks the limit twice, against the reported size and
 * against the bytes received. A failed open, read or creation returns its errno through error_for.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/files.h"

namespace zelvo::host {
namespace {

std::string temp_root() {
  const char* root = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return (root != nullptr && *root != '\0') ? root : "/tmp";
}

}  // namespace

std::string describe_error(int code) { return std::strerror(code); }

Result<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return error_for(path.string(), errno);
  std::string contents;
  // Room for a regular file's size up front: a large template is then read
  // into one buffer instead of a chain of doubling copies.
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size > max_bytes) {
      ::close(fd);
      return error_for(path.string(), EFBIG);
    }
    if (size > 65536) contents.reserve(size);
  }
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      // Saved before close, which may overwrite errno.
      const int code = errno;
      ::close(fd);
      return error_for(path.string(), code);
    }
    contents.append(buffer, static_cast<std::size_t>(count));
    // Catches pipes, which report no size, and files that grew after fstat; contents exceeds the
    // limit by at most one buffer.
    if (contents.size() > max_bytes) {
      ::close(fd);
      return error_for(path.string(), EFBIG);
    }
  }
  ::close(fd);
  return contents;
}

Result<std::filesystem::path> create_private_temp_file(std::string_view prefix) {
  std::string name = temp_root() + "/" + std::string(prefix) + "XXXXXX";
  // Fills in the six X within name, which afterwards holds the real path; closing leaves the empty
  // file in place.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return error_for(name, errno);
  ::close(fd);
  return std::filesystem::path(name);
}

Result<TempDir> TempDir::create(std::string_view prefix) {
  std::string name = temp_root() + "/" + std::string(prefix) + "XXXXXX";
  if (::mkdtemp(name.data()) == nullptr) return error_for(name, errno);  // mode 0700
  return TempDir(std::filesystem::path(name));
}

}  // namespace zelvo::host
