/*
 * Reads, replaces and creates files through POSIX and Linux calls. A replacement is written to a
 * temporary file beside the target, given its mode and owner, synced and then renamed over it, so
 * a reader opening the path finds either the old contents or the new. Where cleanup follows a
 * failure, errno is saved first, because the cleanup calls can change it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/files.h"

namespace zelvo::host {
namespace {

Error error_for(const std::string& what, int code) { return Error{what + ": " + describe_error(code), code}; }

// write may take only part of the bytes, so the loop drops what was taken and goes on. On false,
// errno still holds the reason.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      // A signal came before any byte was written; the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

mode_t current_umask() {
  // umask can only be read by setting it; put it back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

std::string temp_root() {
  const char* root = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return (root != nullptr && *root != '\0') ? root : "/tmp";
}

}  // namespace

Status replace_file_atomically_with(const std::filesystem::path& path,
                                    const std::function<void(const WriteBytes&)>& produce) {
  const std::string target = path.string();
  struct stat old_info {};
  const bool exists = ::stat(target.c_str(), &old_info) == 0;
  if (exists && S_ISDIR(old_info.st_mode)) return error_for(target, EISDIR);
  // rename needs write permission on the folder, not on the file, so without this test a read-only
  // file would be replaced.
  if (exists && ::access(target.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
    return error_for(target, EACCES);
  }

  // A bare file name has no parent path and lies in the current folder. The temporary file shares
  // the target's folder because rename cannot cross file systems.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkostemp replaces the Xs in place, so from here on temp holds the real name that cleanup and
  // rename need.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return error_for(target, errno);

  auto fail = [&](int code) {
    ::close(fd);
    ::unlink(temp.c_str());
    return Status(error_for(target, code));
  };
  // mkostemp creates the file with mode 0600 and fchmod ignores the umask, so a new file's mode is
  // worked out here: 0644 under a umask of 027 gives 0640.
  const mode_t mode = exists ? (old_info.st_mode & 07777) : static_cast<mode_t>(0644 & ~current_umask());
  int write_error = 0;
  produce([&](std::string_view piece) {
    // The first error is kept and later pieces are dropped, as `produce` is not told of a failure.
    if (write_error == 0 && !write_all(fd, piece)) write_error = errno;
  });
  if (write_error != 0) return fail(write_error);
  if (::fchmod(fd, mode) != 0) return fail(errno);
  if (exists) {
    // Keep the owner too; only root can give a file away, and then it matters.
    if (::fchown(fd, old_info.st_uid, old_info.st_gid) != 0 && errno != EPERM) return fail(errno);
  }
  // The bytes must reach the disk before the rename, or a crash could leave the target's name on
  // an incomplete file.
  if (::fsync(fd) != 0) return fail(errno);
  // close can report a delayed write error. The descriptor is gone even then, so `fail`, which
  // would close it again, is not used.
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    return error_for(target, code);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    return error_for(target, code);
  }
  // Make the rename itself durable.
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so failing to open the folder is not reported as an error.
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return ok_status();
}

Result<std::string> read_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return error_for(path.string(), errno);
  std::string contents;
  // Room for a regular file's size up front: a large template is then read
  // into one buffer instead of a chain of doubling copies.
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 65536) {
    contents.reserve(static_cast<std::size_t>(status.st_size));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    // The end is where read gives 0, not where the size says: files under /proc report size 0 yet
    // have contents.
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return error_for(path.string(), code);
    }
    contents.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return contents;
}

Result<std::filesystem::path> create_private_temp_file(std::string_view prefix) {
  std::string name = temp_root() + "/" + std::string(prefix) + "XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return error_for(name, errno);
  ::close(fd);
  return std::filesystem::path(name);
}

Result<TempDir> TempDir::create(std::string_view prefix) {
  std::string name = temp_root() + "/" + std::string(prefix) + "XXXXXX";
  // mkdtemp writes the final name into `name`, which the returned object then owns and removes.
  if (::mkdtemp(name.data()) == nullptr) return error_for(name, errno);  // mode 0700
  return TempDir(std::filesystem::path(name));
}

TempDir::~TempDir() {
  // An empty path marks an object that was moved from and has nothing to remove.
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace zelvo::host
