#include "host/cpu_topology_linux.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/blanks.h"
#include "host/files.h"

namespace zelvo::host {
namespace {

// The integer a kernel file holds (a line such as "3\n"; package ids may be -1).
Result<int> integer_in(const std::filesystem::path& file, const std::string& contents) {
  std::string_view text = console::trim_blanks(contents);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return Error{file.string() + " does not hold an integer"};
  }
  return value;
}

Result<int> read_integer(const std::filesystem::path& file) {
  Result<std::string> contents = read_file(file);
  if (!contents) return Error{"Could not read " + contents.error().message};
  return integer_in(file, *contents);
}

void add_socket(CpuTopology& topology, int package_id) {
  std::string socket = std::to_string(package_id);
  if (std::find(topology.sockets.begin(), topology.sockets.end(), socket) == topology.sockets.end()) {
    topology.sockets.push_back(std::move(socket));
  }
}

// The number n of an entry named "cpu{n}" (n written as std::to_string writes it).
std::optional<long long> cpu_number(const std::string& name) {
  const std::string_view digits = std::string_view(name).substr(std::min<std::size_t>(3, name.size()));
  long long n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (!name.starts_with("cpu") || error != std::errc{} || end != digits.data() + digits.size() || n < 0 ||
      "cpu" + std::to_string(n) != name) {
    return std::nullopt;
  }
  return n;
}

// The numbers from 0 to kernel_max that have a cpu{n} entry in `root`,
// ascending, or no value when `root` cannot be listed. A number without one
// could not open its core_id anyway: one listing spares the thousands of
// failed opens of a host whose kernel_max is far above its CPUs.
std::optional<std::vector<long long>> listed_cpus(const std::filesystem::path& root, long long kernel_max) {
  std::vector<long long> numbers;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
    const auto n = cpu_number(entry->path().filename().string());
    if (n && *n <= kernel_max) numbers.push_back(*n);
  }
  if (error) return std::nullopt;
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// Adds CPU n to `topology` when its core_id can be opened and read.
Status add_cpu(CpuTopology& topology, const std::filesystem::path& root, long long n) {
  const std::filesystem::path topology_dir = root / ("cpu" + std::to_string(n)) / "topology";
  const Result<std::string> core_text = read_file(topology_dir / "core_id");
  if (!core_text) return ok_status();
  const Result<int> core = integer_in(topology_dir / "core_id", core_text.value());
  if (!core) return core.error();
  const Result<int> package = read_integer(topology_dir / "physical_package_id");
  if (!package) return package.error();
  add_socket(topology, package.value());
  add_logical_cpu(topology, {std::to_string(package.value()), core.value()}, static_cast<int>(n));
  return ok_status();
}

}  // namespace

Result<CpuTopology> read_cpu_topology_linux(const std::filesystem::path& root) {
  const Result<int> kernel_max = read_integer(root / "kernel_max");
  if (!kernel_max) return kernel_max.error();
  CpuTopology topology;
  if (const auto listed = listed_cpus(root, kernel_max.value())) {
    for (const long long n : *listed) {
      if (const Status added = add_cpu(topology, root, n); !added) return added.error();
    }
  } else {
    for (long long n = 0; n <= kernel_max.value(); ++n) {
      if (const Status added = add_cpu(topology, root, n); !added) return added.error();
    }
  }
  if (topology.core_map.empty()) return Error{"No logical CPU found in " + root.string()};
  return topology;
}

std::optional<CpuTopology> get_cpu_topology(console::Console& console, const std::vector<ProcessorRecord>&) {
  return topology_or_exit(console, read_cpu_topology_linux(kLinuxCpuRoot));
}

}  // namespace zelvo::host
