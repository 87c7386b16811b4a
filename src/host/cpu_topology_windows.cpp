#include "host/cpu_topology.h"

namespace zelvo::host {

// WMI was asked once at start-up; its records are laid out again on each call.
std::optional<CpuTopology> get_cpu_topology(RunState& state) {
  return topology_or_exit(state.console, topology_from_processors(state.processors));
}

}  // namespace zelvo::host
