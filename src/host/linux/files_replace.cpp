// Writing a file whatever is at its path. What to do is decided in
// write_plan; this file gathers the facts and makes the calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "host/files.h"
#include "host/linux/file_writing.h"
#include "host/random_name.h"
#include "host/write_plan.h"

namespace zelvo::host {
namespace {

using Produce = std::function<void(const WriteBytes&)>;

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

// Whether the node at `path` is the root of a mount; kernels before 5.8 do
// not say, and the failed rename then shows it.
bool is_mount_root(const std::filesystem::path& path) {
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE, &info) != 0) return false;
  return (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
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
  facts.mount_root = facts.kind == NodeKind::kRegular && is_mount_root(path);
  if (::access(path.c_str(), W_OK) != 0) facts.write_access = errno;
  return target;
}

// The whole output, made before anything is written in place.
MadeBytes made_in_memory(const Produce& produce) {
  MadeBytes made;
  produce([&](std::string_view piece) { made.memory.append(piece); });
  made.size = static_cast<off_t>(made.memory.size());
  return made;
}

// A hidden name of fixed length in the target's folder: a target whose own
// name (or path) is as long as the system allows can still be replaced.
std::string temp_name() { return ".zelvo." + random_letters(); }

// The temporary file of a replacement, held with its folder; `name` (in
// that folder) stays empty while it has none.
struct TempFile {
  Fd fd;
  int folder = -1;
  std::string name;
  off_t size = 0;
  TempFile() = default;
  TempFile(TempFile&& other) noexcept
      : fd(std::move(other.fd)), folder(other.folder), name(std::exchange(other.name, {})), size(other.size) {}
  TempFile& operator=(TempFile&& other) noexcept {
    std::swap(fd, other.fd);
    std::swap(folder, other.folder);
    std::swap(name, other.name);
    std::swap(size, other.size);
    return *this;
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { drop_name(); }
  // Nameless again: a kill from here on leaves nothing behind.
  void drop_name() {
    if (!name.empty()) ::unlinkat(folder, name.c_str(), 0);
    name.clear();
  }
  // The file now has the target's place; nothing to remove.
  void keep() { name.clear(); }
  MadeBytes bytes() const { return MadeBytes{fd.get(), {}, size}; }
};

Result<TempFile> create_unnamed(int folder) {
  TempFile temp;
  temp.folder = folder;
  temp.fd = Fd(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (temp.fd.get() < 0) return Error{"", errno};
  return temp;
}

Result<TempFile> create_named(int folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    TempFile temp;
    temp.folder = folder;
    std::string name = temp_name();
    temp.fd = Fd(::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600));
    if (temp.fd.get() >= 0) {
      temp.name = std::move(name);
      return temp;
    }
    if (errno != EEXIST) return Error{"", errno};
  }
  return Error{"", EEXIST};
}

// Gives a complete unnamed file a hidden name beside the target: through
// /proc, or, where /proc is missing, by the descriptor itself (which needs
// CAP_DAC_READ_SEARCH on older kernels).
int link_unnamed(TempFile& temp) {
  const std::string by_proc = "/proc/self/fd/" + std::to_string(temp.fd.get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = temp_name();
    int code = ::linkat(AT_FDCWD, by_proc.c_str(), temp.folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    if (code == ENOENT) code = ::linkat(temp.fd.get(), "", temp.folder, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
    if (code == 0) temp.name = name;
    if (code != EEXIST) return code;
  }
  return EEXIST;
}

int fill(TempFile& temp, const Produce& produce) {
  int code = 0;
  produce([&](std::string_view piece) {
    if (code == 0) code = write_all(temp.fd.get(), piece);
    if (code == 0) temp.size += static_cast<off_t>(piece.size());
  });
  return code;
}

int finish_content(const TempFile& temp, const Target& target) {
  const bool exists = target.facts.kind != NodeKind::kMissing;
  if (const int code = take_metadata(temp.fd.get(), target.last_name, exists ? &target.info : nullptr)) return code;
  return ::fsync(temp.fd.get()) == 0 ? 0 : errno;
}

void sync_folder(int folder) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// A named copy of a complete unnamed file that could not be linked.
int copy_to_named(TempFile& temp, const Target& target) {
  auto named = create_named(temp.folder);
  if (!named) return named.error().code;
  char buffer[65536];
  for (off_t offset = 0; offset < temp.size;) {
    const ssize_t count = ::pread(temp.fd.get(), buffer, sizeof buffer, offset);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count < 0 ? errno : EIO;
    if (const int code = write_all(named.value().fd.get(), std::string_view(buffer, static_cast<std::size_t>(count)))) {
      return code;
    }
    offset += count;
  }
  named.value().size = temp.size;
  if (const int code = finish_content(named.value(), target)) return code;
  temp = std::move(named.value());
  return 0;
}

// A complete temporary file in the target's place; the path's own name
// for what is reported.
Status put_in_place(const std::filesystem::path& path, TempFile& temp, const Target& target) {
  if (temp.name.empty()) {
    if (const int code = link_unnamed(temp)) {
      if (fallback_after(ReplaceStep::kLink, code, target.facts) != Fallback::kNamedTemp) {
        return error_for(path.string(), code);
      }
      if (const int copy_code = copy_to_named(temp, target)) return error_for(path.string(), copy_code);
    }
  }
  const std::string final_name = target.last_name.filename().string();
  if (::renameat(temp.folder, temp.name.c_str(), temp.folder, final_name.c_str()) != 0) {
    const int code = errno;
    if (fallback_after(ReplaceStep::kRename, code, target.facts) == Fallback::kInPlace) {
      temp.drop_name();
      return write_in_place(path, temp.bytes());
    }
    return error_for(path.string(), code);
  }
  temp.keep();
  sync_folder(temp.folder);
  return ok_status();
}

// A temporary file beside the chain's last name: unnamed where the file
// system allows it, so that a process killed while writing leaves nothing.
Result<TempFile> create_temp(int folder, const Target& target, Fallback& otherwise) {
  auto unnamed = create_unnamed(folder);
  if (unnamed) return unnamed;
  otherwise = fallback_after(ReplaceStep::kUnnamedTemp, unnamed.error().code, target.facts);
  if (otherwise != Fallback::kNamedTemp) return unnamed.error();
  auto named = create_named(folder);
  if (!named) otherwise = fallback_after(ReplaceStep::kNamedTemp, named.error().code, target.facts);
  return named;
}

Status replace(const std::filesystem::path& path, const Target& target, const Produce& produce) {
  // The name that ends the chain: a path ending in a slash names a folder.
  const std::string final_name = target.last_name.filename().string();
  if (final_name.empty() || final_name == "." || final_name == "..") return error_for(path.string(), EISDIR);
  // Every name below is taken in the folder held open here, so its length
  // is that of one name, never that of the path.
  Fd folder(::open(target.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return error_for(path.string(), errno);
  Fallback otherwise = Fallback::kFail;
  auto temp = create_temp(folder.get(), target, otherwise);
  if (!temp) {
    if (otherwise == Fallback::kInPlace) return write_in_place(path, made_in_memory(produce));
    return error_for(path.string(), temp.error().code);
  }
  if (const int code = fill(temp.value(), produce)) return error_for(path.string(), code);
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
      return write_in_place(path, made_in_memory(produce));
    case WriteWay::kReplace:
      break;
  }
  return replace(path, target.value(), produce);
}

}  // namespace zelvo::host
