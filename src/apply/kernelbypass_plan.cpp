/*
 * Works out what the kernel-bypass hand-over needs, without running a program or touching a file.
 * The NICs that select_nics picks feed both mellanox_addresses and build_save_config_request, and
 * the Mellanox list then decides whether nic_sync_command yields a command. drop_section_headers
 * stands apart: it filters the settings text for qxconfig_file.cpp.
 */
#include "apply/kernelbypass_plan.h"

#include <algorithm>

#include "host/utf8_path.h"

namespace zelvo::apply {
namespace {

// A list item must equal the slot exactly, while any other value matches when its text contains
// the slot: the single text "0000:01:00.0,0000:02:00.0" selects both slots.
bool selects(const config::Value& nics, const std::string& slot) {
  if (nics.is_sequence()) {
    return std::any_of(nics.items.begin(), nics.items.end(),
                       [&](const config::Value& item) { return config::text_form(item) == slot; });
  }
  return config::text_form(nics).find(slot) != std::string::npos;
}

}  // namespace

// The result keeps the order of `nic_list`, not that of the setting, and naming a slot twice does
// not select it twice. An entry that matches no NIC is passed over without a message.
std::vector<kernelbypass::NicRecord> select_nics(const std::vector<kernelbypass::NicRecord>& nic_list,
                                                 const config::Value& nics) {
  std::vector<kernelbypass::NicRecord> selected;
  for (const kernelbypass::NicRecord& nic : nic_list) {
    if (selects(nics, nic.slot)) selected.push_back(nic);
  }
  return selected;
}

std::vector<std::string> mellanox_addresses(const std::vector<kernelbypass::NicRecord>& nics) {
  std::vector<std::string> addresses;
  for (const kernelbypass::NicRecord& nic : nics) {
    if (kernelbypass::is_mellanox(nic)) addresses.push_back(nic.slot);
  }
  return addresses;
}

kernelbypass::SaveConfigRequest build_save_config_request(const std::vector<kernelbypass::NicRecord>& selected,
                                                          std::size_t numa_nodes,
                                                          std::vector<config::Value> isolated_cores) {
  kernelbypass::SaveConfigRequest request;
  for (const kernelbypass::NicRecord& nic : selected) {
    (kernelbypass::is_mellanox(nic) ? request.mellanox_addresses : request.other_addresses).push_back(nic.slot);
  }
  request.numa_nodes = numa_nodes;
  request.isolated_cores = std::move(isolated_cores);
  return request;
}

// Yields no command unless PTP is used, both keys have a value and at least two Mellanox NICs are
// selected. With addresses A and B and main NIC A, the arguments after the script are the domain,
// A, B.
std::optional<std::vector<std::string>> nic_sync_command(const std::filesystem::path& service_folder,
                                                         const config::ZelvoRecord& record,
                                                         const std::vector<std::string>& mellanox) {
  const config::Value* domain = record.value(config::Key::kPtpDomain);
  const config::Value* main_nic = record.value(config::Key::kMainNic);
  if (!record.use_ptp() || mellanox.size() < 2 || domain == nullptr || main_nic == nullptr) {
    return std::nullopt;
  }
  const std::string main_address = config::text_form(*main_nic);
  std::vector<std::string> command{"python3", host::utf8_from_path(service_folder / "config_nic_sync.py"),
                                   config::text_form(*domain), main_address};
  for (const std::string& address : mellanox) {
    // The main address already stands ahead of the others, whether or not it is in `mellanox`, so
    // it is skipped here.
    if (address != main_address) command.push_back(address);
  }
  return command;
}

// Each line kept gets `line_ending`, even a last one that had none, and empty lines stay. With
// "\n" as the ending, "[s]\r\na=1\n\nb=2" becomes "a=1\n\nb=2\n".
std::string drop_section_headers(std::string_view file_text, std::string_view line_ending) {
  std::string out;
  std::size_t start = 0;
  while (start < file_text.size()) {
    std::size_t end = file_text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = file_text.size();
    const std::string_view line = file_text.substr(start, end - start);
    if (!line.starts_with('[')) {
      out += line;
      out += line_ending;
    }
    start = end;
    if (start < file_text.size()) {
      // "\r\n" has to count as one break: stepping over the "\r" alone would turn the "\n" into an
      // extra empty line.
      const bool crlf = file_text[start] == '\r' && start + 1 < file_text.size() && file_text[start + 1] == '\n';
      start += crlf ? 2 : 1;
    }
  }
  return out;
}

}  // namespace zelvo::apply
