#pragma once

#include <string>
#include <vector>

#include "app/host_checks.h"
#include "host/cpu_topology.h"

namespace zelvo::app {

// This host's logical CPUs, PCI devices (Linux) and network interfaces, read
// afresh. A fact that cannot be read is left without a value, and a warning
// naming it is added to `warnings`.
HostFacts read_host_facts(std::vector<std::string>& warnings);

// Every logical CPU of a topology, ascending.
std::vector<int> logical_cpus_of(const host::CpuTopology& topology);

}  // namespace zelvo::app
