/*
 * Turns the NIC choice of a record into the data and the command that the hand-over uses. The
 * package's NIC list is first narrowed to the selected records, and these are then split by vendor
 * into a save_config request. The Mellanox addresses among them also feed the clock
 * synchronisation command. Nothing is run or printed here, so a caller can build the results
 * without changing the host.
 */
#include "kernelbypass/handover_plan.h"

#include <algorithm>

#include "host/utf8_path.h"

namespace zelvo::kernelbypass {
namespace {

bool selects(const config::Value& nics, const std::string& slot) {
  if (nics.is_sequence()) {
    return std::any_of(nics.items.begin(), nics.items.end(),
                       [&](const config::Value& item) { return config::text_form(item) == slot; });
  }
  // A single text is searched rather than split: with "0000:3b:00.0,0000:5e:00.0" the slot
  // 0000:5e:00.0 is found at position 13 and counts as selected.
  return config::text_form(nics).find(slot) != std::string::npos;
}

}  // namespace

std::vector<NicRecord> select_nics(const std::vector<NicRecord>& nic_list, const config::Value& nics) {
  std::vector<NicRecord> selected;
  // Walking the package's list, not `nics`, means an address named twice does not select a record
  // twice, and one the package does not list is dropped without a message.
  for (const NicRecord& nic : nic_list) {
    if (selects(nics, nic.slot)) selected.push_back(nic);
  }
  return selected;
}

std::vector<std::string> mellanox_addresses(const std::vector<NicRecord>& nics) {
  std::vector<std::string> addresses;
  for (const NicRecord& nic : nics) {
    if (is_mellanox(nic)) addresses.push_back(nic.slot);
  }
  return addresses;
}

SaveConfigRequest build_save_config_request(const std::vector<NicRecord>& selected, std::size_t numa_nodes,
                                            std::vector<config::Value> isolated_cores) {
  SaveConfigRequest request;
  for (const NicRecord& nic : selected) {
    (is_mellanox(nic) ? request.mellanox_addresses : request.other_addresses).push_back(nic.slot);
  }
  request.numa_nodes = numa_nodes;
  request.isolated_cores = std::move(isolated_cores);
  return request;
}

std::optional<std::vector<std::string>> nic_sync_command(const std::filesystem::path& service_folder,
                                                         const config::ZelvoRecord& record,
                                                         const std::vector<std::string>& mellanox) {
  const config::Value* domain = record.value(config::Key::kPtpDomain);
  const config::Value* main_nic = record.value(config::Key::kMainNic);
  // Both pointers must be tested before they are dereferenced below.
  if (!record.use_ptp() || mellanox.size() < 2 || domain == nullptr || main_nic == nullptr) {
    return std::nullopt;
  }
  const std::string main_address = config::text_form(*main_nic);
  std::vector<std::string> command{"python3", host::utf8_from_path(service_folder / "config_nic_sync.py"),
                                   config::text_form(*domain), main_address};
  for (const std::string& address : mellanox) {
    // The main NIC already stands before the others, so it is skipped here: with main A and
    // Mellanox NICs A and B, the command ends in the domain, A, B.
    if (address != main_address) command.push_back(address);
  }
  return command;
}

}  // namespace zelvo::kernelbypass
