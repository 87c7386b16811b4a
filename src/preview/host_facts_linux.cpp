/*
 * Gathers the facts on Linux, taking the PCI devices from the entry names of a directory. Each
 * read stands alone, and warnings follow the order of the reads.
 */
#include <filesystem>
#include <system_error>

#include "host/linux/cpu_topology.h"
#include "host/pci_lookup.h"
#include "preview/host_facts.h"

namespace zelvo::preview {
namespace {

Result<std::vector<std::string>> list_pci_devices(const std::filesystem::path& root) {
  std::error_code error;
  std::vector<std::string> devices;
  // The error_code forms report failure without throwing. A failed open or step ends the loop with
  // error set.
  for (std::filesystem::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
    devices.push_back(entry->path().filename().string());
  }
  // Checked after the loop, so a listing that broke off midway is discarded instead of passing for
  // complete.
  if (error) return Error{root.string() + ": " + error.message(), error.value()};
  return devices;
}

}  // namespace

HostFacts read_host_facts(std::vector<std::string>& warnings) {
  HostFacts facts;
  take_logical_cpus(host::read_cpu_topology_linux(host::kLinuxCpuRoot), facts, warnings);
  if (const auto devices = list_pci_devices(std::filesystem::path(host::kPciDevicesRoot))) {
    facts.pci_devices = devices.value();
  } else {
    warnings.push_back("the PCI devices of this host cannot be listed (" + devices.error().message +
                       "): nics is not checked");
  }
  read_interfaces(facts, warnings);
  read_network(facts, warnings);
  return facts;
}

}  // namespace zelvo::preview
