/*
 * Holds the steps that fill a HostFacts one fact at a time. Each either sets its fact or adds a
 * warning with the error's message, so one failure does not stop the others.
 */
#include "preview/host_facts.h"

#include <algorithm>
#include <cstdlib>

#include "host/interfaces.h"
#include "host/network_state.h"

namespace zelvo::preview {

std::vector<int> logical_cpus_of(const host::CpuTopology& topology) {
  std::vector<int> cpus;
  for (const auto& [core, threads] : topology.core_map) cpus.insert(cpus.end(), threads.begin(), threads.end());
  std::sort(cpus.begin(), cpus.end());
  // unique drops only neighbouring duplicates, so the sort must come first; check_cores_on_host
  // also relies on that order. Cores with threads 0, 4 and 1, 5 give 0, 1, 4, 5.
  cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
  return cpus;
}

void take_logical_cpus(const Result<host::CpuTopology>& topology, HostFacts& facts,
                       std::vector<std::string>& warnings) {
  if (topology) {
    facts.logical_cpus = logical_cpus_of(topology.value());
  } else {
    warnings.push_back("the logical CPUs of this host cannot be read (" + topology.error().message +
                       "): the cores are not checked");
  }
}

void read_interfaces(HostFacts& facts, std::vector<std::string>& warnings) {
  if (const auto interfaces = host::list_host_interfaces()) {
    facts.interfaces = interfaces.value();
  } else {
    warnings.push_back("the network interfaces of this host cannot be listed (" + interfaces.error().message +
                       "): ptp_nic is not checked");
  }
}

void read_network(HostFacts& facts, std::vector<std::string>& warnings) {
  const char* const ssh_connection = std::getenv("SSH_CONNECTION");
  // getenv returns null for an unset variable, which is passed on as an empty text.
  if (auto network = host::read_network_state(ssh_connection == nullptr ? "" : ssh_connection)) {
    facts.network = std::move(network.value());
  } else {
    warnings.push_back("the network of this host cannot be read (" + network.error().message +
                       "): the NICs are not checked for the host's own traffic");
  }
}

}  // namespace zelvo::preview
