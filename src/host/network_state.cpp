#include "host/network_state.h"

#include <algorithm>
#include <array>

namespace zelvo::host {

std::optional<std::string_view> ssh_server_field(std::string_view ssh_connection) {
  std::array<std::string_view, 4> fields;
  std::size_t count = 0;
  std::size_t position = 0;
  while (true) {
    position = ssh_connection.find_first_not_of(' ', position);
    if (position == std::string_view::npos) break;
    const std::size_t end = std::min(ssh_connection.find(' ', position), ssh_connection.size());
    if (count == fields.size()) return std::nullopt;
    fields[count++] = ssh_connection.substr(position, end - position);
    position = end;
  }
  if (count != fields.size()) return std::nullopt;
  return fields[2];
}

}  // namespace zelvo::host
