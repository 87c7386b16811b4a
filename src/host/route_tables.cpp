/*
 * Turns the kernel's IPv4 and IPv6 route tables, passed in as text, into Route values. Both
 * parsers walk the text line by line, split each line into fields, read the numbers as hexadecimal
 * and then filter by flags. A line that fails a check is skipped and the walk goes on, so bad
 * input yields fewer routes, not an error. The fields are views into the caller's text; the
 * interface name is copied into the Route, which can therefore outlive it.
 */
#include "host/route_tables.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace zelvo::host {
namespace {

// Flags of a route as the kernel's tables print them.
constexpr std::uint32_t kRouteUp = 0x0001;
constexpr std::uint32_t kRouteReject = 0x0200;
constexpr std::uint32_t kRouteAnycast = 0x00100000;
constexpr std::uint32_t kRouteLocal = 0x80000000;

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t position = 0;
  while ((position = line.find_first_not_of(" \t", position)) != std::string_view::npos) {
    // The last field has no blank after it; min turns npos into the end of the line.
    const std::size_t end = std::min(line.find_first_of(" \t", position), line.size());
    fields.push_back(line.substr(position, end - position));
    position = end;
  }
  return fields;
}

template <class Each>
void for_each_line(std::string_view text, Each each) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    each(text.substr(start, end - start));
    // Without a final newline this steps one past the size, which ends the loop; with one, no
    // empty last line is passed on.
    start = end + 1;
  }
}

// The whole field must be digits: from_chars stops at the first other character, which leaves end
// short, and it reports a value beyond 32 bits as an error.
std::optional<std::uint32_t> hex_number(std::string_view digits) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// 32 hexadecimal digits, two per byte, in network order.
std::optional<IpAddress> ipv6_address(std::string_view digits) {
  if (digits.size() != 32) return std::nullopt;
  IpAddress address{.v6 = true};
  for (std::size_t i = 0; i < 16; ++i) {
    const std::optional<std::uint32_t> byte = hex_number(digits.substr(2 * i, 2));
    if (!byte) return std::nullopt;
    address.bytes[i] = static_cast<unsigned char>(*byte);
  }
  return address;
}

// The bytes of a 32-bit address as the kernel holds it in memory, which
// /proc/net/route prints as a number in the host's byte order.
IpAddress ipv4_address(std::uint32_t value, std::endian order) {
  IpAddress address;
  for (std::size_t i = 0; i < 4; ++i) {
    // On a little-endian host the first address byte is the lowest: 0001A8C0 gives C0, A8, 01, 00.
    // On a big-endian host the highest comes first.
    const std::size_t shift = order == std::endian::little ? 8 * i : 8 * (3 - i);
    address.bytes[i] = static_cast<unsigned char>(value >> shift);
  }
  return address;
}

}  // namespace

std::vector<Route> parse_ipv4_routes(std::string_view text, std::endian order) {
  std::vector<Route> routes;
  bool header = true;
  for_each_line(text, [&](std::string_view line) {
    // exchange returns true once, for the header line, and false from then on.
    if (std::exchange(header, false)) return;
    const std::vector<std::string_view> fields = fields_of(line);
    if (fields.size() < 8) return;
    const std::optional<std::uint32_t> destination = hex_number(fields[1]);
    const std::optional<std::uint32_t> flags = hex_number(fields[3]);
    const std::optional<std::uint32_t> mask = hex_number(fields[7]);
    if (!destination || !flags || !mask || (*flags & kRouteUp) == 0 || (*flags & kRouteReject) != 0) return;
    // Counting the set bits gives the prefix length in either byte order: 00FFFFFF and FFFFFF00
    // both give 24.
    routes.push_back(Route{std::string(fields[0]), ipv4_address(*destination, order), std::popcount(*mask)});
  });
  return routes;
}

std::vector<Route> parse_ipv6_routes(std::string_view text) {
  std::vector<Route> routes;
  for_each_line(text, [&](std::string_view line) {
    const std::vector<std::string_view> fields = fields_of(line);
    if (fields.size() != 10) return;
    const std::optional<IpAddress> destination = ipv6_address(fields[0]);
    // The length is hexadecimal too: 40 means 64, and 80 means 128, the longest allowed.
    const std::optional<std::uint32_t> length = hex_number(fields[1]);
    const std::optional<std::uint32_t> flags = hex_number(fields[8]);
    if (!destination || !length || *length > 128 || !flags) return;
    if ((*flags & kRouteUp) == 0 || (*flags & (kRouteReject | kRouteAnycast | kRouteLocal)) != 0) return;
    if (destination->bytes[0] == 0xff) return;  // multicast
    routes.push_back(Route{std::string(fields[9]), *destination, static_cast<int>(*length)});
  });
  return routes;
}

}  // namespace zelvo::host
