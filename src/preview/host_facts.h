#pragma once

#include <string>
#include <vector>

#include "preview/host_checks.h"
#include "host/cpu_topology.h"

namespace zelvo::preview {

// This host's logical CPUs, PCI devices (Linux), network interfaces and network, read
// afresh. A fact that cannot be read is left without a value, and a warning
// naming it is added to `warnings`.
HostFacts read_host_facts(std::vector<std::string>& warnings);

// Every logical CPU of a topology, ascending.
std::vector<int> logical_cpus_of(const host::CpuTopology& topology);

// The pieces both hosts share: the logical CPUs of a topology that was read,
// or a warning why the cores go unchecked; the host's interfaces, or a
// warning why ptp_nic goes unchecked.
void take_logical_cpus(const Result<host::CpuTopology>& topology, HostFacts& facts,
                       std::vector<std::string>& warnings);
void read_interfaces(HostFacts& facts, std::vector<std::string>& warnings);

// The host's network as the NIC checks need it (the SSH session from
// SSH_CONNECTION), or a warning why the NICs go unchecked.
void read_network(HostFacts& facts, std::vector<std::string>& warnings);

}  // namespace zelvo::preview
