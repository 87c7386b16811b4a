#include "host/cpu_topology.h"

namespace zelvo::host {

// WMI was asked once at start-up; its records are laid out again on each call.
std::optional<CpuTopology> get_cpu_topology(console::Console& console, const std::vector<ProcessorRecord>& processors) {
  return topology_or_exit(console, topology_from_processors(processors));
}

}  // namespace zelvo::host
