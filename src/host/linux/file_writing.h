#pragma once

// The pieces of writing a file on Linux that the replacement routine
// (files_replace.cpp) puts together.

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace zelvo::host {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  int get() const { return fd_; }
  // 0, or the errno of a failed close: a late write error shows up here.
  int close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// The complete new contents of a file, made before the file is touched:
// held in an open (temporary) file or in memory.
struct MadeBytes {
  int fd = -1;         // read from here with pread when not negative
  std::string memory;  // else these are the bytes
  off_t size = 0;
};

// Writes all of `bytes` to `fd`; the errno of the first failure, or 0.
int write_all(int fd, std::string_view bytes);

// Opens the existing node at `path` for writing, never waiting for a reader
// (a FIFO nobody reads fails with ENXIO), and writes `made` over it. A
// regular file gets the space for its new size first (a full file system
// or the file size limit leaves the old bytes whole), then the bytes in one
// pass from its start, then its new length, then a flush to disk. Not
// atomic: a crash during that pass leaves a mix of old and new bytes.
Status write_in_place(const std::filesystem::path& path, const MadeBytes& made);

// Gives the new file `fd` what the old file `old_file` (a path) had: owner,
// group and mode, then its extended attributes (POSIX ACL, security label,
// user and trusted attributes). `old_info` is null for a new file, which
// gets the mode 0644 less the umask. An attribute the new file's file
// system does not support is left out; any other failure is returned.
int take_metadata(int fd, const std::filesystem::path& old_file, const struct stat* old_info);

}  // namespace zelvo::host
