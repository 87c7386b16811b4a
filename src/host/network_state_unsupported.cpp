/*
 * Recognizes no address text and answers every network read with an error.
 */
#include "host/network_state.h"

namespace zelvo::host {

std::optional<IpAddress> parse_ip_address(std::string_view) { return std::nullopt; }

Result<NetworkState> read_network_state(std::string_view) {
  return Error{"the network cannot be read on this system", 0};
}

}  // namespace zelvo::host
