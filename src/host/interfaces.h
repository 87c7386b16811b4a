#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace zelvo::host {

// The host's network interfaces, loopback included, in the order the OS
// reports them: kernel interface names on Linux (interface index order),
// adapter friendly names on Windows. Defined per OS.
Result<std::vector<std::string>> list_host_interfaces();

// `os_names` without the names that start with "veth" (the host's own
// virtual interfaces), followed by "veth0" ... "veth{nb_v_nics - 1}": the
// virtual interfaces the service will create for the NICs handed to DPDK.
std::vector<std::string> with_virtual_interfaces(std::vector<std::string> os_names, int nb_v_nics);

// The interfaces to offer for PTP: the host's list with the virtual names.
Result<std::vector<std::string>> get_nics_list(int nb_v_nics = 0);

// The number of comma-separated items of a text: 0 for an empty text, else
// one more than the number of commas (items are not trimmed; empty ones count).
std::size_t count_substrings(std::string_view input_string);

}  // namespace zelvo::host
