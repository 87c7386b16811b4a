// What a replacement takes over from the file it replaces.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/linux/file_writing.h"

namespace zelvo::host {
namespace {

mode_t current_umask() {
  // umask can only be read by setting it; put it back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

bool not_supported(int code) { return code == ENOTSUP || code == EOPNOTSUPP; }

// The names of the file's extended attributes, each ended by a NUL byte.
int attribute_names(const std::filesystem::path& file, std::string& names) {
  for (;;) {
    const ssize_t size = ::llistxattr(file.c_str(), nullptr, 0);
    if (size < 0) return not_supported(errno) ? 0 : errno;
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : ::llistxattr(file.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;  // ERANGE: the list grew in between
  }
}

int attribute_value(const std::filesystem::path& file, const char* name, std::vector<char>& value) {
  for (;;) {
    const ssize_t size = ::lgetxattr(file.c_str(), name, nullptr, 0);
    if (size < 0) return errno;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : ::lgetxattr(file.c_str(), name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
}

// Every attribute the old file has, the ACL (system.posix_acl_access) and
// the SELinux label (security.selinux) among them.
int copy_attributes(int fd, const std::filesystem::path& old_file) {
  std::string names;
  if (const int code = attribute_names(old_file, names)) return code;
  std::vector<char> value;
  for (std::size_t start = 0; start < names.size();) {
    const char* name = names.c_str() + start;
    start += std::char_traits<char>::length(name) + 1;
    const int read_code = attribute_value(old_file, name, value);
    if (read_code == ENODATA) continue;  // removed in between
    if (read_code != 0) return not_supported(read_code) ? 0 : read_code;
    if (::fsetxattr(fd, name, value.data(), value.size(), 0) != 0 && !not_supported(errno)) return errno;
  }
  return 0;
}

}  // namespace

int take_metadata(int fd, const std::filesystem::path& old_file, const struct stat* old_info) {
  if (old_info == nullptr) return ::fchmod(fd, static_cast<mode_t>(0644 & ~current_umask())) == 0 ? 0 : errno;
  // Owner first: a change of owner may clear the set-id bits that the mode
  // then puts back. Only root can give a file away, and then it matters.
  if (::fchown(fd, old_info->st_uid, old_info->st_gid) != 0 && errno != EPERM) return errno;
  if (::fchmod(fd, old_info->st_mode & 07777) != 0) return errno;
  // After the mode: an access ACL sets the group bits to its mask.
  return copy_attributes(fd, old_file);
}

}  // namespace zelvo::host
