#pragma once

#include <filesystem>

#include "host/cpu_topology.h"

namespace zelvo::host {

// Where the kernel describes the host's CPUs.
inline constexpr const char* kLinuxCpuRoot = "/sys/devices/system/cpu";

// The topology described under `root` (laid out as /sys/devices/system/cpu):
// the CPU numbers from 0 to the one in `kernel_max` that have a cpu{n} entry
// in `root` are tried in ascending order (root is listed once, so absent
// numbers cost nothing), and a number whose topology/core_id cannot be
// opened or read is not present. A missing
// or unreadable kernel_max or physical_package_id, a file that does not hold
// an integer, and a tree without any CPU are refused with a message naming
// the file or the folder.
Result<CpuTopology> read_cpu_topology_linux(const std::filesystem::path& root);

}  // namespace zelvo::host
