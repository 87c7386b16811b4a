#include "host/windows/wmi.h"
#include "preview/host_facts.h"

namespace zelvo::preview {

// The NICs of a record name PCI devices only on Linux: Windows has no such list here.
HostFacts read_host_facts(std::vector<std::string>& warnings) {
  HostFacts facts;
  auto processors = host::query_win32_processors();
  auto topology = processors ? host::topology_from_processors(processors.value())
                             : Result<host::CpuTopology>(processors.error());
  take_logical_cpus(topology, facts, warnings);
  read_interfaces(facts, warnings);
  read_network(facts, warnings);
  return facts;
}

}  // namespace zelvo::preview
