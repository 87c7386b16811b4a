// Writing a file whatever is at its path. What to do is decided in
// write_plan; this file gathers the facts and makes the calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>
#include <utility>

#include "host/files.h"
#include "host/write_plan.h"

namespace zelvo::host {
namespace {

using Produce = std::function<void(const WriteBytes&)>;
// Fills an open file; the errno of the first failure, or 0.
using Fill = std::function<int(int fd)>;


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

// What is at the path, found as an open for writing would find it.
struct Target {
  std::filesystem::path last_name;  // the end of the link chain
  std::filesystem::path folder;     // where last_name is, "." for a bare name
  PathFacts facts;
  struct stat info {};  // the node's own status, when it exists
};

Result<std::optional<std::filesystem::path>> read_link(const std::filesystem::path& path) {
  char text[PATH_MAX];
  const ssize_t length = ::readlink(path.c_str(), text, sizeof text);
  if (length >= 0) {
    if (static_cast<std::size_t>(length) == sizeof text) return Error{path.string(), ENAMETOOLONG};
    return std::optional<std::filesystem::path>(std::string(text, static_cast<std::size_t>(length)));
  }
  if (errno == EINVAL || errno == ENOENT) return std::optional<std::filesystem::path>();
  return Error{path.string(), errno};
}

NodeKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return NodeKind::kRegular;
  if (S_ISDIR(mode)) return NodeKind::kDirectory;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return NodeKind::kDevice;
  if (S_ISFIFO(mode)) return NodeKind::kFifo;
  if (S_ISSOCK(mode)) return NodeKind::kSocket;
  return NodeKind::kOther;
}

Result<Target> look_at(const std::filesystem::path& path) {
  // The system would take a name with a NUL byte for its part before it.
  if (path.native().find('\0') != std::string::npos) return Error{path.string(), EINVAL};
  const auto last_name = follow_links(path, read_link);
  if (!last_name) return last_name.error();
  Target target;
  target.last_name = last_name.value();
  target.folder = target.last_name.has_parent_path() ? target.last_name.parent_path() : ".";
  PathFacts& facts = target.facts;
  if (::stat(path.c_str(), &target.info) != 0) {
    if (errno != ENOENT) facts.lookup_error = errno;
    return target;  // missing: the new file goes at the chain's last name
  }
  facts.kind = kind_of(target.info.st_mode);
  facts.links = target.info.st_nlink;
  struct stat named {};
  facts.reached_by_name = ::lstat(target.last_name.c_str(), &named) == 0 && named.st_dev == target.info.st_dev &&
                          named.st_ino == target.info.st_ino;
  if (::access(path.c_str(), W_OK) != 0) facts.write_access = errno;
  return target;
}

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

Fill produced_into(const Produce& produce) {
  return [&produce](int fd) {
    int code = 0;
    produce([&](std::string_view piece) {
      if (code == 0) code = write_all(fd, piece);
    });
    return code;
  };
}

// The whole content of an already written file, from its start.
Fill copied_from(int source) {
  return [source](int fd) {
    char buffer[65536];
    for (off_t offset = 0;;) {
      const ssize_t count = ::pread(source, buffer, sizeof buffer, offset);
      if (count == 0) return 0;
      if (count < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (const int code = write_all(fd, std::string_view(buffer, static_cast<std::size_t>(count)))) return code;
      offset += count;
    }
  };
}

// Opens the node at `path` without creating one, truncates and fills it, and
// flushes it to disk. Not atomic: a reader or a crash in between sees a
// partial file. It is the way left where a replacement cannot work, and it
// is what an open for writing does anyway.
Status write_in_place(const std::filesystem::path& path, const Target& target, const Fill& fill) {
  Fd file(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return error_for(path.string(), errno);
  if (const int code = fill(file.get())) return error_for(path.string(), code);
  // Pipes and devices cannot be synced (EINVAL); a file can and must be.
  if (::fsync(file.get()) != 0 && !(errno == EINVAL && target.facts.kind != NodeKind::kRegular)) {
    return error_for(path.string(), errno);
  }
  if (const int code = file.close()) return error_for(path.string(), code);
  return ok_status();
}

mode_t current_umask() {
  // umask can only be read by setting it; put it back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

std::string random_letters() {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string letters;
  for (int i = 0; i < 6; ++i) letters += kLetters[pick(generator)];
  return letters;
}

// The temporary file of a replacement; `name` stays empty while it has none.
struct TempFile {
  Fd fd;
  std::string name;
  TempFile() = default;
  TempFile(TempFile&& other) noexcept : fd(std::move(other.fd)), name(std::exchange(other.name, {})) {}
  TempFile& operator=(TempFile&& other) noexcept {
    std::swap(fd, other.fd);
    std::swap(name, other.name);
    return *this;
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!name.empty()) ::unlink(name.c_str());
  }
  // The file now has the target's place; nothing to remove.
  void keep() { name.clear(); }
};

std::string hidden_name_stem(const Target& target) {
  return (target.folder / ("." + target.last_name.filename().string() + ".")).string();
}

Result<TempFile> create_unnamed(const Target& target) {
  const std::filesystem::path& folder = target.folder;
  TempFile temp;
  temp.fd = Fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (temp.fd.get() < 0) return Error{folder.string(), errno};
  return temp;
}

Result<TempFile> create_named(const Target& target) {
  TempFile temp;
  std::string name = hidden_name_stem(target) + "XXXXXX";
  temp.fd = Fd(::mkostemp(name.data(), O_CLOEXEC));  // mode 0600
  if (temp.fd.get() < 0) return Error{name, errno};
  temp.name = std::move(name);
  return temp;
}

// Gives a complete unnamed file a hidden name beside the target: through
// /proc, or, where /proc is missing, by the descriptor itself (which needs
// CAP_DAC_READ_SEARCH on older kernels).
int link_unnamed(TempFile& temp, const Target& target) {
  const std::string by_proc = "/proc/self/fd/" + std::to_string(temp.fd.get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = hidden_name_stem(target) + random_letters();
    int code = ::linkat(AT_FDCWD, by_proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    if (code == ENOENT) code = ::linkat(temp.fd.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
    if (code == 0) temp.name = name;
    if (code != EEXIST) return code;
  }
  return EEXIST;
}

// The mode and owner of the file being replaced, or a new file's mode.
int take_mode_and_owner(int fd, const Target& target) {
  if (target.facts.kind == NodeKind::kMissing) {
    return ::fchmod(fd, static_cast<mode_t>(0644 & ~current_umask())) == 0 ? 0 : errno;
  }
  // Owner first: a change of owner may clear the set-id bits that the mode
  // then puts back. Only root can give a file away, and then it matters.
  if (::fchown(fd, target.info.st_uid, target.info.st_gid) != 0 && errno != EPERM) return errno;
  return ::fchmod(fd, target.info.st_mode & 07777) == 0 ? 0 : errno;
}

int finish_content(const TempFile& temp, const Target& target) {
  if (const int code = take_mode_and_owner(temp.fd.get(), target)) return code;
  return ::fsync(temp.fd.get()) == 0 ? 0 : errno;
}

void sync_folder(const Target& target) {
  const int fd = ::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// A complete temporary file in the target's place; the path's own name
// for what is reported.
Status put_in_place(const std::filesystem::path& path, TempFile& temp, const Target& target) {
  if (temp.name.empty()) {
    if (const int code = link_unnamed(temp, target)) {
      if (fallback_after(ReplaceStep::kLink, code, target.facts) != Fallback::kNamedTemp) {
        return error_for(path.string(), code);
      }
      auto named = create_named(target);
      if (!named) return error_for(path.string(), named.error().code);
      if (const int copy_code = copied_from(temp.fd.get())(named.value().fd.get())) {
        return error_for(path.string(), copy_code);
      }
      if (const int finish_code = finish_content(named.value(), target)) return error_for(path.string(), finish_code);
      temp = std::move(named.value());
    }
  }
  if (::rename(temp.name.c_str(), target.last_name.c_str()) != 0) {
    const int code = errno;
    if (fallback_after(ReplaceStep::kRename, code, target.facts) == Fallback::kInPlace) {
      return write_in_place(path, target, copied_from(temp.fd.get()));
    }
    return error_for(path.string(), code);
  }
  temp.keep();
  sync_folder(target);
  return ok_status();
}

// A temporary file beside the chain's last name: unnamed where the file
// system allows it, so that a process killed while writing leaves nothing.
Result<TempFile> create_temp(const Target& target, Fallback& otherwise) {
  auto unnamed = create_unnamed(target);
  if (unnamed) return unnamed;
  otherwise = fallback_after(ReplaceStep::kUnnamedTemp, unnamed.error().code, target.facts);
  if (otherwise != Fallback::kNamedTemp) return unnamed.error();
  auto named = create_named(target);
  if (!named) otherwise = fallback_after(ReplaceStep::kNamedTemp, named.error().code, target.facts);
  return named;
}

Status replace(const std::filesystem::path& path, const Target& target, const Produce& produce) {
  Fallback otherwise = Fallback::kFail;
  auto temp = create_temp(target, otherwise);
  if (!temp) {
    if (otherwise == Fallback::kInPlace) return write_in_place(path, target, produced_into(produce));
    return error_for(path.string(), temp.error().code);
  }
  if (const int code = produced_into(produce)(temp.value().fd.get())) return error_for(path.string(), code);
  if (const int code = finish_content(temp.value(), target)) return error_for(path.string(), code);
  return put_in_place(path, temp.value(), target);
}

}  // namespace

Status replace_file_atomically_with(const std::filesystem::path& path, const Produce& produce) {
  const auto target = look_at(path);
  if (!target) return error_for(path.string(), target.error().code);
  const WritePlan plan = plan_write(target.value().facts);
  switch (plan.way) {
    case WriteWay::kRefuse:
      return error_for(path.string(), plan.refusal);
    case WriteWay::kInPlace:
      return write_in_place(path, target.value(), produced_into(produce));
    case WriteWay::kReplace:
      break;
  }
  return replace(path, target.value(), produce);
}

}  // namespace zelvo::host
