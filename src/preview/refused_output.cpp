#include "preview/refused_output.h"

#include <system_error>

#include "host/utf8_path.h"

namespace zelvo::preview {
namespace {

namespace fs = std::filesystem;

// Symbolic links are followed at most this often, as the kernel does.
constexpr int kMaxLinkHops = 40;

// Where an open for writing lands: links followed to their last name, even
// when that name does not exist yet (a dangling link creates its target).
fs::path final_target(fs::path path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error)) || error) return path;
    const fs::path target = fs::read_symlink(path, error);
    if (error) return path;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

// Whether `path` is `folder` or lies below it, following every link on the way.
bool within(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  fs::path at = fs::absolute(path, error);
  if (error) return false;
  for (;;) {
    if (same_file(at, folder)) return true;
    if (!at.has_relative_path()) return false;
    at = at.parent_path();
  }
}

// Whether `file` is one of the files under `folder`, by another name
// (a hard link) included.
bool file_of(const fs::path& file, const fs::path& folder) {
  std::error_code error;
  fs::recursive_directory_iterator entries(folder, error);
  if (error) return false;
  for (const fs::recursive_directory_iterator end; entries != end; entries.increment(error)) {
    if (error) return false;
    if (entries->is_regular_file(error) && same_file(file, entries->path())) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> refused_output(const fs::path& output, const fs::path& config_file,
                                          const fs::path& service_folder) {
  const fs::path target = final_target(output);
  const std::string named = "'" + host::utf8_from_path(output) + "'";
  if (same_file(target, config_file)) return "--output may not name the configuration file: " + named;
  const std::string folder_file =
      "--output may not name a file of the service folder '" + host::utf8_from_path(service_folder) + "': " + named;
  std::error_code error;
  const bool exists = fs::exists(fs::symlink_status(target, error));
  if (exists ? within(target, service_folder) || file_of(target, service_folder)
             : within(target.parent_path().empty() ? fs::path(".") : target.parent_path(), service_folder)) {
    return folder_file;
  }
  return std::nullopt;
}

}  // namespace zelvo::preview
