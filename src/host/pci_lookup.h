#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace zelvo::host {

inline constexpr std::string_view kPciDevicesRoot = "/sys/bus/pci/devices";

// The kernel interface of the NIC at `pci_address`: the first entry of
// `{root}/{pci_address}/net/` as the directory lists it (unsorted). No value,
// silently, when the device has no such folder (or the address is not a
// plain device name); no value after the plain line "Error: {reason}" when
// the listing fails otherwise.
std::optional<std::string> get_interface_name_from_pci(console::Console& console, std::string_view pci_address,
                                                       const std::filesystem::path& root = kPciDevicesRoot);

}  // namespace zelvo::host
