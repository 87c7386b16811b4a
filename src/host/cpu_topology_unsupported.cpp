/*
 * Reports that the system is not supported and gives no topology, ignoring the records.
 */
#include "host/cpu_topology.h"

#include "host/os.h"

namespace zelvo::host {

std::optional<CpuTopology> get_cpu_topology(console::Console& console, const std::vector<ProcessorRecord>&) {
  console.line(kOsNotSupported);
  return std::nullopt;
}

}  // namespace zelvo::host
