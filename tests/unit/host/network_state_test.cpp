/*
 * Runs a table of texts through parse_ip_address and compares each result with an address
 * assembled byte by byte, or with no value where the text must be refused. The helpers v4 and v6
 * build those addresses without the parser, so a parsing mistake cannot hide in the expectation.
 */
#include "host/network_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvo::host {
namespace {

IpAddress v4(std::array<unsigned char, 4> bytes) {
  IpAddress address;
  std::copy(bytes.begin(), bytes.end(), address.bytes.begin());
  return address;
}

// The list may be shorter than the address: v6({0, 1}) sets the first group to 1 and leaves the
// rest as IpAddress starts out, which "1::" needs to be zero. It must not be longer than the bytes
// array, since std::copy does not check.
IpAddress v6(std::vector<unsigned char> bytes) {
  IpAddress address;
  address.v6 = true;
  std::copy(bytes.begin(), bytes.end(), address.bytes.begin());
  return address;
}

// The text is a std::string rather than a C string so that the case with an embedded null keeps
// its 13 bytes: eight of address, the null and four of junk.
struct AddressCase {
  std::string text;
  std::optional<IpAddress> expected;
};

TEST(ParseIpAddress, ReadsTheTextsInetPtonTakesAndNothingElse) {
  const std::vector<AddressCase> cases = {
      {"192.0.2.7", v4({192, 0, 2, 7})},
      {"0.0.0.0", v4({0, 0, 0, 0})},
      {"255.255.255.255", v4({255, 255, 255, 255})},
      {"256.0.0.1", std::nullopt},
      {"01.2.3.4", std::nullopt},  // a leading zero could mean octal
      {"1.2.3", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"1.2.3.4.", std::nullopt},
      {"1..2.3", std::nullopt},
      {" 1.2.3.4", std::nullopt},
      {"1.2.3.4 ", std::nullopt},
      {"", std::nullopt},
      {"::", v6({})},
      {"::1", v6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
      {"2001:DB8::a:7", v6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0, 7})},
      {"1:2:3:4:5:6:7:8", v6({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8})},
      {"1:2:3:4:5:6:7::", v6({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 0})},
      {"1::", v6({0, 1})},
      {"::ffff:192.0.2.7", v6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 7})},
      {"1:2:3:4:5:6:192.0.2.7", v6({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 192, 0, 2, 7})},
      {"1:2:3:4:5:6:7:192.0.2.7", std::nullopt},
      {"::1:2:3:4:5:6:7:8", std::nullopt},  // "::" standing for no group
      {"1:2:3:4:5:6:7:8:9", std::nullopt},
      {"1:2:3:4:5:6:7", std::nullopt},
      {"1::2::3", std::nullopt},
      {":::", std::nullopt},
      {":1::", std::nullopt},
      {"1:", std::nullopt},
      {"1::2:", std::nullopt},
      {"12345::", std::nullopt},
      {"0fff0::", std::nullopt},
      {"::g", std::nullopt},
      {"::1.2.3", std::nullopt},
      {"::1.2.3.04", std::nullopt},
      {"fe80::7%eth0", v6({0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7})},
      {"192.0.2.7%eth0", v4({192, 0, 2, 7})},
      {std::string("10.0.0.1\0junk", 13), v4({10, 0, 0, 1})},
      {"not an address", std::nullopt},
  };
  // The cases share this one expectation, so the text is streamed to tell which one failed.
  for (const AddressCase& one : cases) EXPECT_EQ(parse_ip_address(one.text), one.expected) << one.text;
}

}  // namespace
}  // namespace zelvo::host
