#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "host/network_state.h"

namespace zelvo::host::testing_support {

// The address a test writes as text; a text that is no address fails the test.
inline IpAddress ip(std::string_view text) {
  const std::optional<IpAddress> address = parse_ip_address(text);
  EXPECT_TRUE(address) << text;
  return address.value_or(IpAddress{});
}

}  // namespace zelvo::host::testing_support
