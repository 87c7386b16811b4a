#include "app/host_facts.h"
#include "host/interfaces.h"
#include "host/wmi.h"

namespace zelvo::app {

// The NICs of a record name PCI devices only on Linux: Windows has no such list here.
HostFacts read_host_facts(std::vector<std::string>& warnings) {
  HostFacts facts;
  auto processors = host::query_win32_processors();
  auto topology = processors ? host::topology_from_processors(processors.value())
                             : host::Result<host::CpuTopology>(processors.error());
  if (topology) {
    facts.logical_cpus = logical_cpus_of(topology.value());
  } else {
    warnings.push_back("the logical CPUs of this host cannot be read (" + topology.error().message +
                       "): the cores are not checked");
  }
  if (const auto interfaces = host::list_host_interfaces()) {
    facts.interfaces = interfaces.value();
  } else {
    warnings.push_back("the network interfaces of this host cannot be listed (" + interfaces.error().message +
                       "): ptp_nic is not checked");
  }
  return facts;
}

}  // namespace zelvo::app
