#include "host/network_state.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/digit_value.h"

namespace zelvo::host {
namespace {

// A dotted quad: four decimal numbers up to 255, none with a leading zero.
bool parse_ipv4(std::string_view text, unsigned char* bytes) {
  std::array<unsigned char, 4> parsed{};
  std::size_t octet = 0;
  bool saw_digit = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (saw_digit && parsed[octet] == 0) return false;  // a leading zero
      const unsigned value = parsed[octet] * 10U + static_cast<unsigned>(c - '0');
      if (value > 255) return false;
      parsed[octet] = static_cast<unsigned char>(value);
      saw_digit = true;
    } else if (c == '.' && saw_digit && octet < 3) {
      ++octet;
      saw_digit = false;
    } else {
      return false;
    }
  }
  if (octet != 3 || !saw_digit) return false;
  std::memcpy(bytes, parsed.data(), parsed.size());
  return true;
}

// Up to eight groups of one to four hex digits, "::" once for a run of zero
// groups, and a dotted quad in place of the last two groups.
bool parse_ipv6(std::string_view text, unsigned char* bytes) {
  std::array<unsigned char, 16> parsed{};
  std::size_t filled = 0;
  std::optional<std::size_t> gap;  // where "::" stands
  if (text.empty()) return false;
  std::size_t at = 0;
  if (text[0] == ':') {
    if (text.size() < 2 || text[1] != ':') return false;
    at = 1;
  }
  std::size_t group_start = at;
  std::size_t digits = 0;
  unsigned value = 0;
  auto store_group = [&] {
    if (filled + 2 > parsed.size()) return false;
    parsed[filled++] = static_cast<unsigned char>(value >> 8);
    parsed[filled++] = static_cast<unsigned char>(value & 0xff);
    digits = 0;
    value = 0;
    return true;
  };
  bool ended_by_ipv4 = false;
  while (at < text.size()) {
    const char c = text[at++];
    if (const int digit = text::digit_value(c); digit < 16) {
      if (digits == 4) return false;
      value = value << 4 | static_cast<unsigned>(digit);
      ++digits;
      continue;
    }
    if (c == ':') {
      group_start = at;
      if (digits == 0) {
        if (gap) return false;
        gap = filled;
        continue;
      }
      if (at == text.size()) return false;  // a single trailing colon
      if (!store_group()) return false;
      continue;
    }
    if (c == '.' && filled + 4 <= parsed.size() && parse_ipv4(text.substr(group_start), &parsed[filled])) {
      filled += 4;
      digits = 0;
      ended_by_ipv4 = true;
      break;
    }
    return false;
  }
  if (!ended_by_ipv4 && digits > 0 && !store_group()) return false;
  if (gap) {
    if (filled == parsed.size()) return false;  // "::" must stand for at least one group
    const std::size_t tail = filled - *gap;
    std::memmove(&parsed[parsed.size() - tail], &parsed[*gap], tail);
    std::memset(&parsed[*gap], 0, parsed.size() - tail - *gap);
    filled = parsed.size();
  }
  if (filled != parsed.size()) return false;
  std::memcpy(bytes, parsed.data(), parsed.size());
  return true;
}

}  // namespace

std::optional<IpAddress> parse_ip_address(std::string_view text) {
  // A zone ("%eth0") names where the address is used, not the address; a NUL
  // ends the text as it would a C string.
  const std::string_view plain = text.substr(0, text.find_first_of(std::string_view("%\0", 2)));
  IpAddress address;
  if (parse_ipv4(plain, address.bytes.data())) return address;
  address.v6 = true;
  if (parse_ipv6(plain, address.bytes.data())) return address;
  return std::nullopt;
}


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
