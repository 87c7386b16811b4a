/*
 * Collects the host facts on Linux through three separate reads. Each failed read leaves its field
 * unset and adds a warning that names the check it disables, and the reads after it still run.
 */
#include <filesystem>
#include <system_error>

#include "app/host_facts.h"
#include "host/cpu_topology_linux.h"
#include "host/interfaces.h"
#include "host/pci_lookup.h"

namespace zelvo::app {
namespace {

host::Result<std::vector<std::string>> list_pci_devices(const std::filesystem::path& root) {
  std::error_code error;
  std::vector<std::string> devices;
  // The error_code forms do not throw. A folder that cannot be opened gives the end iterator at
  // once, and a failed increment stops the loop; both leave error set.
  for (std::filesystem::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
    devices.push_back(entry->path().filename().string());
  }
  // A listing cut short is reported as an error, so a partial list never passes for the whole.
  if (error) return host::Error{root.string() + ": " + error.message(), error.value()};
  return devices;
}

}  // namespace

HostFacts read_host_facts(std::vector<std::string>& warnings) {
  HostFacts facts;
  if (const auto topology = host::read_cpu_topology_linux(host::kLinuxCpuRoot)) {
    facts.logical_cpus = logical_cpus_of(topology.value());
  } else {
    warnings.push_back("the logical CPUs of this host cannot be read (" + topology.error().message +
                       "): the cores are not checked");
  }
  if (const auto devices = list_pci_devices(std::filesystem::path(host::kPciDevicesRoot))) {
    facts.pci_devices = devices.value();
  } else {
    warnings.push_back("the PCI devices of this host cannot be listed (" + devices.error().message +
                       "): nics is not checked");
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
