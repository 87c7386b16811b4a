/*
 * Compares a saved record with facts about the host and words each mismatch as a warning; an empty
 * result means nothing was found. check_record_on_host joins the checks of cores, nics and
 * ptp_nic, skipping those whose fact has no value. check_active_nics is not part of that run: it
 * takes NIC names, such as handed_over_nics returns, and a network state. selected_addresses is
 * the one reader of NIC lists, so the checks and the virtual interface count split them alike.
 */
#include "preview/host_checks.h"

#include <algorithm>
#include <set>
#include <utility>

#include "config/reserved_nics.h"
#include "config/value.h"
#include "host/nic_activity.h"

namespace zelvo::preview {
namespace {

// Gives no number for a value of another kind, such as the text '1'. The host check then reports
// that value, while the check for shared cores passes over it.
std::optional<long long> core_number(const config::Value& core) {
  if (core.kind != config::Value::Kind::kInt) return std::nullopt;
  return core.integer().to_int64();
}

// "0 to 7" for the usual numbering, the list itself for any other.
std::string cpus_text(const std::vector<int>& cpus) {
  if (cpus.empty()) return "none";
  bool contiguous = cpus.front() == 0;
  // Each CPU must equal its own position, so 0, 1, 2, 3 reads "0 to 3", while 0, 2, 4 fails at
  // position 1 and is listed in full.
  for (std::size_t i = 0; contiguous && i < cpus.size(); ++i) contiguous = cpus[i] == static_cast<int>(i);
  if (contiguous) return "0 to " + std::to_string(cpus.back());
  return config::text_form(config::Value::int_list(cpus));
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // A blank text has to leave here: past this point a character to keep is certain, so
  // find_last_not_of cannot return npos.
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string_view activity_text(host::Activity activity) {
  switch (activity) {
    case host::Activity::kDefaultRoute:
      return "holds the default route";
    case host::Activity::kIpv6DefaultRoute:
      return "holds the IPv6 default route";
    case host::Activity::kSshSession:
      return "carries the current SSH session";
    case host::Activity::kRoutedAddress:
      return "holds an address with a route";
  }
  // Reached only by a value that none of the cases names; the switch has no default.
  return "carries this host's traffic";
}

}  // namespace

std::vector<std::string> check_cores_on_host(const config::ZelvoRecord& record,
                                             const std::vector<int>& logical_cpus) {
  std::vector<std::string> warnings;
  for (const config::ZelvoKey& row : config::kZelvoKeys) {
    // Rows that are not core keys and core keys without a list in the record both end up as null
    // and are skipped.
    const std::vector<config::Value>* cores = config::is_core_key(row) ? record.cores(row.key) : nullptr;
    if (cores == nullptr) continue;
    const std::string key(row.name);
    for (const config::Value& core : *cores) {
      const std::optional<long long> number = core_number(core);
      // The binary search relies on logical_cpus being ascending; an unsorted list would bring
      // false warnings. A core without a number goes straight to the warning.
      if (number && std::binary_search(logical_cpus.begin(), logical_cpus.end(), *number)) continue;
      // A text is quoted, so that '1' does not pass for the number 1.
      const std::string shown = core.is_text() ? config::quoted_form(core.text) : config::text_form(core);
      warnings.push_back("core " + shown + " in " + key +
                         " is not a logical CPU of this host (" + cpus_text(logical_cpus) + ")");
    }
  }
  return warnings;
}

// Works in two passes: the first turns each key's list into a set and reports repeats, the second
// compares the sets pair by pair. With 2, 2, 3 under one key and 3, 4 under another, it warns that
// 2 is repeated and then that 3 is in both.
std::vector<std::string> check_cores_kept_apart(const config::ZelvoRecord& record) {
  // Each key's cores as a set: a hand-written list may be long.
  std::vector<std::pair<std::string, std::set<long long>>> keys;
  std::vector<std::string> warnings;
  for (const config::ZelvoKey& row : config::kZelvoKeys) {
    const std::vector<config::Value>* cores = config::is_core_key(row) ? record.cores(row.key) : nullptr;
    if (cores == nullptr) continue;
    const std::string key(row.name);
    std::set<long long> numbers;
    std::set<long long> repeated;
    for (const config::Value& core : *cores) {
      const std::optional<long long> number = core_number(core);
      // insert reports false for a number already present. As repeated is a set too, a core listed
      // three times still gives one warning.
      if (number && !numbers.insert(*number).second) repeated.insert(*number);
    }
    for (const long long number : repeated) {
      warnings.push_back("core " + std::to_string(number) + " is in " + key +
                         " more than once, which the wizard never writes");
    }
    keys.emplace_back(key, std::move(numbers));
  }
  for (std::size_t first = 0; first < keys.size(); ++first) {
    // Starting after first compares each pair of keys once and never a key with itself.
    for (std::size_t second = first + 1; second < keys.size(); ++second) {
      for (const long long number : keys[first].second) {
        if (!keys[second].second.contains(number)) continue;
        warnings.push_back("core " + std::to_string(number) + " is in both " + keys[first].first + " and " +
                           keys[second].first + ", which the wizard keeps apart");
      }
    }
  }
  return warnings;
}

// Items of a sequence are taken as they are, in order and with duplicates; only the single-text
// form is trimmed and loses its empty pieces.
std::vector<std::string> selected_addresses(const config::Value& nics) {
  std::vector<std::string> addresses;
  if (nics.is_sequence()) {
    for (const config::Value& item : nics.items) addresses.push_back(config::text_form(item));
    return addresses;
  }
  const std::string text = config::text_form(nics);
  std::size_t start = 0;
  // For "a, b" the pieces are "a" and " b", trimmed to "b"; start then becomes 5, past the size of
  // 4, and the loop ends. After a trailing comma start equals the size, which substr accepts, and
  // the empty piece is dropped.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (std::string address = trimmed(std::string_view(text).substr(start, comma - start)); !address.empty()) {
      addresses.push_back(std::move(address));
    }
    start = comma + 1;
  }
  return addresses;
}

std::vector<std::string> check_nics_on_host(const config::ZelvoRecord& record,
                                            const std::vector<std::string>& pci_devices) {
  std::vector<std::string> warnings;
  const config::Value* nics = record.nics();
  if (nics == nullptr) return warnings;
  for (const std::string& address : selected_addresses(*nics)) {
    if (!contains(pci_devices, address)) {
      warnings.push_back("'" + address + "' in nics is not a PCI device of this host");
    }
  }
  return warnings;
}

std::vector<std::string> check_ptp_nic_on_host(const config::ZelvoRecord& record,
                                               const std::vector<std::string>& interfaces,
                                               std::size_t virtual_interfaces) {
  const config::Value* ptp_nic = record.value(config::Key::kPtpNic);
  // Without PTP, or without a ptp_nic value, there is nothing to compare.
  if (!record.use_ptp() || ptp_nic == nullptr) return {};
  const std::string name = config::text_form(*ptp_nic);
  if (contains(interfaces, name)) return {};
  // These names are accepted although the host does not list them: a count of 2 admits veth0 and
  // veth1, but veth2 still warns.
  for (std::size_t index = 0; index < virtual_interfaces; ++index) {
    if (name == "veth" + std::to_string(index)) return {};
  }
  return {"'" + name + "' in ptp_nic is not a network interface of this host"};
}

std::vector<std::string> handed_over_nics(const config::ConfigDict& config_dict, bool dpdk, bool windows) {
  if (!dpdk) return {};
  const config::Section* section = config_dict.find(windows ? config::kQxdpdkSection : config::kZelvoSection);
  // A missing section and a missing key both lead to null here, and so to an empty list.
  const config::Value* nics = section == nullptr ? nullptr
                              : windows          ? config::present_value(*section, "reserved_nics")
                                                 : config::ZelvoRecord(*section).nics();
  return nics == nullptr ? std::vector<std::string>() : selected_addresses(*nics);
}

std::vector<std::string> check_active_nics(const std::vector<std::string>& nics, const host::NetworkState& network) {
  std::vector<std::string> warnings;
  for (const host::ActiveNic& nic : host::active_nics(nics, network)) {
    std::string line = "NIC " + nic.nic + " (" + nic.own_interface + ") ";
    // The stacked interface is named only when it differs from the NIC's own, so the sentence
    // reads on correctly either way.
    if (nic.active.interface_name != nic.own_interface) line += "is under " + nic.active.interface_name + ", which ";
    line += activity_text(nic.active.activity);
    line += kCutOffSuffix;
    warnings.push_back(std::move(line));
  }
  return warnings;
}

std::size_t virtual_interface_count(const config::ConfigDict& config_dict, bool dpdk, bool windows,
                                    std::optional<std::size_t> other_nics) {
  if (!dpdk) return 0;
  if (windows) return config::reserved_nic_count(config_dict);
  // Tests whether a count is there, not whether it is above zero: a known 0 is returned as 0.
  // Without a count, every selected NIC is counted, an upper bound that makes the ptp_nic check
  // accept more veth names rather than warn wrongly.
  if (other_nics) return *other_nics;
  const config::Section* zelvo_config = config_dict.find(config::kZelvoSection);
  const config::Value* nics = zelvo_config == nullptr ? nullptr : config::ZelvoRecord(*zelvo_config).nics();
  return nics == nullptr ? 0 : selected_addresses(*nics).size();
}

std::vector<std::string> check_record_on_host(const config::ZelvoRecord& record, const HostFacts& facts,
                                              std::size_t virtual_interfaces) {
  std::vector<std::string> warnings;
  // Takes the list by value, so its strings can be moved into the result.
  auto add = [&warnings](std::vector<std::string> more) {
    warnings.insert(warnings.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  if (facts.logical_cpus) add(check_cores_on_host(record, *facts.logical_cpus));
  // Needs no fact about the host, so it runs even when all of them are missing.
  add(check_cores_kept_apart(record));
  if (facts.pci_devices) add(check_nics_on_host(record, *facts.pci_devices));
  if (facts.interfaces) add(check_ptp_nic_on_host(record, *facts.interfaces, virtual_interfaces));
  return warnings;
}

}  // namespace zelvo::preview
