/*
 * Builds the interface list from the names the OS reports, swapping its veth names for numbered
 * ones; a failed listing is returned as its error.
 */
#include "host/interfaces.h"

#include <algorithm>

namespace zelvo::host {

std::vector<std::string> with_virtual_interfaces(std::vector<std::string> os_names, int nb_v_nics) {
  std::erase_if(os_names, [](const std::string& name) { return name.starts_with("veth"); });
  // With nb_v_nics 2, eth0 and veth9 become eth0, veth0, veth1; zero adds none.
  for (int i = 0; i < nb_v_nics; ++i) os_names.push_back("veth" + std::to_string(i));
  return os_names;
}

Result<std::vector<std::string>> get_nics_list(int nb_v_nics) {
  auto names = list_host_interfaces();
  if (!names) return names.error();
  return with_virtual_interfaces(std::move(*names), nb_v_nics);
}

std::size_t count_substrings(std::string_view input_string) {
  if (input_string.empty()) return 0;
  return static_cast<std::size_t>(std::count(input_string.begin(), input_string.end(), ',')) + 1;
}

}  // namespace zelvo::host
