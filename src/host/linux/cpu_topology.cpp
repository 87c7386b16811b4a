#include "host/linux/cpu_topology.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/files.h"
#include "text/blanks.h"

namespace zelvo::host {
namespace {

// The integer a kernel file holds (a line such as "3\n"; package ids may be -1).
Result<int> integer_in(std::string_view file, std::string_view contents) {
  std::string_view text = text::trim_blanks(contents);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return Error{std::string(file) + " does not hold an integer"};
  }
  return value;
}

// The contents of a small kernel file, read with one open and, for a file
// shorter than the buffer, one read: a sysfs attribute gives all it holds
// to the first read, and so does a short regular file. A file that fills
// the buffer is read on to its end. Returns the errno of a failure.
class SmallFile {
 public:
  int read(const std::string& path) {
    spill_.clear();
    size_ = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int code = 0;
    for (;;) {
      char* const room = spill_.empty() ? buffer_ + size_ : buffer_;
      const std::size_t space = spill_.empty() ? sizeof buffer_ - size_ : sizeof buffer_;
      const ssize_t count = ::read(fd, room, space);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) {
        code = errno;
        break;
      }
      if (count == 0) break;
      if (!spill_.empty()) {
        spill_.append(buffer_, static_cast<std::size_t>(count));
      } else if ((size_ += static_cast<std::size_t>(count)) == sizeof buffer_) {
        spill_.assign(buffer_, size_);
      } else {
        break;
      }
    }
    ::close(fd);
    return code;
  }
  std::string_view contents() const { return spill_.empty() ? std::string_view(buffer_, size_) : spill_; }

 private:
  char buffer_[128];
  std::size_t size_ = 0;
  std::string spill_;  // the whole file, once it did not fit the buffer
};

Result<int> read_integer(SmallFile& file, const std::string& path) {
  if (const int code = file.read(path); code != 0) return Error{"Could not read " + error_for(path, code).message};
  return integer_in(path, file.contents());
}

void add_socket(CpuTopology& topology, int package_id) {
  std::string socket = std::to_string(package_id);
  if (std::find(topology.sockets.begin(), topology.sockets.end(), socket) == topology.sockets.end()) {
    topology.sockets.push_back(std::move(socket));
  }
}

// The number n of an entry named "cpu{n}" (n written as std::to_string writes
// it: no sign, no leading zero).
std::optional<long long> cpu_number(std::string_view name) {
  if (!name.starts_with("cpu") || name.size() == 3) return std::nullopt;
  const std::string_view digits = name.substr(3);
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  long long n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc{} || end != digits.data() + digits.size() || n < 0 || digits.front() == '-') return std::nullopt;
  return n;
}

// The numbers from 0 to kernel_max that have a cpu{n} entry in `root`,
// ascending, or no value when `root` cannot be listed. A number without one
// could not open its core_id anyway: one listing spares the thousands of
// failed opens of a host whose kernel_max is far above its CPUs.
std::optional<std::vector<long long>> listed_cpus(const std::string& root, long long kernel_max) {
  DIR* const folder = ::opendir(root.c_str());
  if (folder == nullptr) return std::nullopt;
  std::vector<long long> numbers;
  for (;;) {
    errno = 0;  // readdir tells the end from a failure only by errno
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) break;
    const auto n = cpu_number(entry->d_name);
    if (n && *n <= kernel_max) numbers.push_back(*n);
  }
  const bool listed = errno == 0;
  ::closedir(folder);
  if (!listed) return std::nullopt;
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// Reads the CPUs of one tree; `root` ends with a slash, and the paths of
// the files are built in one reused string.
class Scan {
 public:
  explicit Scan(std::string root) : root_(std::move(root)) {}

  Result<int> kernel_max() { return read_integer(file_, root_ + "kernel_max"); }

  // Adds CPU n to `topology` when its core_id can be opened and read.
  Status add_cpu(CpuTopology& topology, long long n) {
    path_.assign(root_).append("cpu").append(std::to_string(n)).append("/topology/");
    const std::size_t folder = path_.size();
    path_.append("core_id");
    if (file_.read(path_) != 0) return ok_status();
    const Result<int> core = integer_in(path_, file_.contents());
    if (!core) return core.error();
    path_.resize(folder);
    path_.append("physical_package_id");
    const Result<int> package = read_integer(file_, path_);
    if (!package) return package.error();
    add_socket(topology, package.value());
    add_logical_cpu(topology, {std::to_string(package.value()), core.value()}, static_cast<int>(n));
    return ok_status();
  }

 private:
  std::string root_;
  std::string path_;
  SmallFile file_;
};

}  // namespace

Result<CpuTopology> read_cpu_topology_linux(const std::filesystem::path& root) {
  Scan scan((root / "").string());
  const Result<int> kernel_max = scan.kernel_max();
  if (!kernel_max) return kernel_max.error();
  CpuTopology topology;
  if (const auto listed = listed_cpus(root.string(), kernel_max.value())) {
    for (const long long n : *listed) {
      if (const Status added = scan.add_cpu(topology, n); !added) return added.error();
    }
  } else {
    for (long long n = 0; n <= kernel_max.value(); ++n) {
      if (const Status added = scan.add_cpu(topology, n); !added) return added.error();
    }
  }
  if (topology.core_map.empty()) return Error{"No logical CPU found in " + root.string()};
  return topology;
}

std::optional<CpuTopology> get_cpu_topology(console::Console& console, const std::vector<ProcessorRecord>&) {
  return topology_or_exit(console, read_cpu_topology_linux(kLinuxCpuRoot));
}

}  // namespace zelvo::host
