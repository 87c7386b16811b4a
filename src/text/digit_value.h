#pragma once

namespace zelvo::text {

// The value of a digit of base up to 16 (letters in either case), or 99 for
// any other character, so that `digit_value(c) < base` tests a digit.
constexpr int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

}  // namespace zelvo::text
