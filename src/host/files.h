#pragma once

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "base/result.h"

namespace zelvo::host {

// Writes `contents` as the file at `path`, as an open for writing would
// reach it, and atomically wherever the path allows. A regular file (or a
// new one) is replaced: the bytes go to a private temporary file beside the
// last name of the path's link chain, which is flushed to disk, given the
// old file's owner, mode, ACL and other extended attributes and put in that
// name's place; links stay links, and a dangling link gets its target. The
// temporary file's name has a fixed length, so any name the system accepts
// can be written. On Linux the temporary file has no name until it is
// complete, so a killed process leaves nothing behind.
// Where a replacement cannot work (a device or FIFO, a file mounted over
// the path, a folder that refuses new files, on Windows a file another
// process holds open) the existing node is written in place instead, which
// is not atomic: the whole contents are made first, the new size of a file
// is reserved (a full disk leaves the old file whole) and the bytes are
// then copied in one pass, with no temporary file left named. A FIFO that
// no process reads is an error (ENXIO), not a wait. A failed replacement
// leaves the old file byte for byte as it was and no temporary file. A
// directory is refused with EISDIR; an existing file the caller may not
// write with the system's reason (EACCES, EPERM for an immutable file,
// EROFS for a read-only mount), even where a rename could replace it. On
// Windows EBUSY means another process holds the file.
Status replace_file_atomically(const std::filesystem::path& path, std::string_view contents);

// Receives the bytes of a file in order.
using WriteBytes = std::function<void(std::string_view)>;

// The same, with the contents handed over in pieces: `produce` is called once
// and passes every piece to the function it is given, so a large file never
// has to be held in memory whole. After a failed write the rest is ignored
// and the failure reported.
Status replace_file_atomically_with(const std::filesystem::path& path, const std::function<void(const WriteBytes&)>& produce);

// The whole content of a file. Past `max_bytes` bytes the read stops with
// EFBIG, having read at most one byte more: a file that never ends (a
// device such as /dev/zero) costs no more than the bound.
Result<std::string> read_file(const std::filesystem::path& path,
                              std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

// A new, empty file in the host's temporary folder that only the current
// user can read and write. It is not removed by this call's owner's
// destruction: the caller decides.
Result<std::filesystem::path> create_private_temp_file(std::string_view prefix);

// A private (0700) temporary folder, removed with its contents when the
// object is destroyed, whatever the way out.
class TempDir {
 public:
  static Result<TempDir> create(std::string_view prefix);
  TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TempDir& operator=(TempDir&&) = delete;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TempDir(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// One-line description of a system error number.
std::string describe_error(int code);

// The Error "{what}: {description of code}" for a failed system call.
Error error_for(const std::string& what, int code);

// Why a file operation failed, for an error line: the system's words for its
// error number, else its message.
std::string reason_of(const Error& error);

}  // namespace zelvo::host
