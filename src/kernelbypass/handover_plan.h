#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/value.h"
#include "config/zelvo_record.h"
#include "kernelbypass/package.h"

namespace zelvo::kernelbypass {

// The package's NIC records that the record's `nics` selects, in the
// package's order. A list (or tuple) selects the records whose PCI address
// it holds; a single text, as a hand-written file with commas leaves it,
// selects every record whose address occurs within it.
std::vector<NicRecord> select_nics(const std::vector<NicRecord>& nic_list, const config::Value& nics);

// The PCI addresses of the Mellanox NICs among `nics`, in order.
std::vector<std::string> mellanox_addresses(const std::vector<NicRecord>& nics);

// What the package's save_config receives for the selected NICs.
SaveConfigRequest build_save_config_request(const std::vector<NicRecord>& selected, std::size_t numa_nodes,
                                            std::vector<config::Value> isolated_cores);

// The command that keeps several Mellanox NICs on one PTP clock: python3,
// the folder's sync script, the domain, the main NIC and the other Mellanox
// addresses. No command when PTP is off, when fewer than two Mellanox NICs
// are selected, or when the domain or the main NIC is missing.
std::optional<std::vector<std::string>> nic_sync_command(const std::filesystem::path& service_folder,
                                                         const config::ZelvoRecord& record,
                                                         const std::vector<std::string>& mellanox);

}  // namespace zelvo::kernelbypass
