/*
 * Flattens the core-to-threads map of a topology into one ascending list without repeats.
 */
#include "app/host_facts.h"

#include <algorithm>

namespace zelvo::app {

std::vector<int> logical_cpus_of(const host::CpuTopology& topology) {
  std::vector<int> cpus;
  for (const auto& [core, threads] : topology.core_map) cpus.insert(cpus.end(), threads.begin(), threads.end());
  std::sort(cpus.begin(), cpus.end());
  // std::unique drops only neighbouring repeats, so the list is sorted first.
  cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
  return cpus;
}

}  // namespace zelvo::app
