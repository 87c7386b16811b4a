// Writing over an existing node: the way left where no replacement can work.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/files.h"
#include "host/linux/file_writing.h"

namespace zelvo::host {
namespace {

// Writes the bytes [from, to) of `made` at the same offsets of `fd`.
int write_range(int fd, const MadeBytes& made, off_t from, off_t to) {
  char buffer[65536];
  while (from < to) {
    const auto wanted = static_cast<std::size_t>(std::min<off_t>(to - from, sizeof buffer));
    std::string_view piece;
    if (made.fd >= 0) {
      const ssize_t count = ::pread(made.fd, buffer, wanted, from);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return errno;
      if (count == 0) return EIO;  // the made bytes are shorter than their size
      piece = std::string_view(buffer, static_cast<std::size_t>(count));
    } else {
      piece = std::string_view(made.memory).substr(static_cast<std::size_t>(from), wanted);
    }
    while (!piece.empty()) {
      const ssize_t count = ::pwrite(fd, piece.data(), piece.size(), from);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return errno;
      piece.remove_prefix(static_cast<std::size_t>(count));
      from += count;
    }
  }
  return 0;
}

// The process's file size limit refuses a longer file half way through a
// write (EFBIG, with SIGXFSZ); it is known before anything is written.
bool beyond_size_limit(off_t size) {
  rlimit limit{};
  return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
         static_cast<rlim_t>(size) > limit.rlim_cur;
}

// Makes room for the bytes past the old end without changing what the file
// holds: blocks allocated beyond its length, or, where the file system
// cannot allocate ahead, the new tail written first and cut off again if it
// does not fit. `tail_written` says which.
int reserve(int fd, const MadeBytes& made, off_t old_size, bool& tail_written) {
  tail_written = false;
  if (made.size <= old_size) return 0;
  if (beyond_size_limit(made.size)) return EFBIG;
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, old_size, made.size - old_size) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) {
    const int code = errno;
    // Gives back what was allocated past the end; the allocation's error is the one to report.
    [[maybe_unused]] const int cut = ::ftruncate(fd, old_size);
    return code;
  }
  if (const int code = write_range(fd, made, old_size, made.size)) {
    // The tail's error is the one to report; the cut puts the old length back.
    [[maybe_unused]] const int cut = ::ftruncate(fd, old_size);
    return code;
  }
  tail_written = true;
  return 0;
}

int write_regular(int fd, const MadeBytes& made, off_t old_size) {
  bool tail_written = false;
  if (const int code = reserve(fd, made, old_size, tail_written)) return code;
  if (const int code = write_range(fd, made, 0, tail_written ? old_size : made.size)) return code;
  if (::ftruncate(fd, made.size) != 0) return errno;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// A device or a pipe takes the bytes as a stream.
int write_stream(int fd, const MadeBytes& made) {
  off_t offset = 0;
  char buffer[65536];
  while (offset < made.size) {
    std::string_view piece;
    if (made.fd >= 0) {
      const auto wanted = static_cast<std::size_t>(std::min<off_t>(made.size - offset, sizeof buffer));
      const ssize_t count = ::pread(made.fd, buffer, wanted, offset);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return count < 0 ? errno : EIO;
      piece = std::string_view(buffer, static_cast<std::size_t>(count));
    } else {
      piece = made.memory;
    }
    if (const int code = write_all(fd, piece)) return code;
    offset += static_cast<off_t>(piece.size());
  }
  // Pipes and devices cannot be synced (EINVAL).
  return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

}  // namespace

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return 0;
}

Status write_in_place(const std::filesystem::path& path, const MadeBytes& made) {
  // O_NONBLOCK: an open of a FIFO for writing would wait for a reader for
  // ever; without one it fails at once with ENXIO.
  Fd file(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return error_for(path.string(), errno);
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return error_for(path.string(), errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return error_for(path.string(), errno);
  const int code =
      S_ISREG(info.st_mode) ? write_regular(file.get(), made, info.st_size) : write_stream(file.get(), made);
  if (code != 0) return error_for(path.string(), code);
  if (const int close_code = file.close()) return error_for(path.string(), close_code);
  return ok_status();
}

}  // namespace zelvo::host
