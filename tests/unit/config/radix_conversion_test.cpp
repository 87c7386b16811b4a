#include "config/radix_conversion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <vector>

namespace zelvo::config {
namespace {

// The school method, digit by digit, in decimal digits: slow and plain.
std::string reference_decimal(std::string_view digits, int base) {
  std::vector<int> decimal{0};  // least significant first
  for (const char c : digits) {
    int carry = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    for (int& d : decimal) {
      const int next = d * base + carry;
      d = next % 10;
      carry = next / 10;
    }
    for (; carry != 0; carry /= 10) decimal.push_back(carry % 10);
  }
  std::string out;
  for (auto it = decimal.rbegin(); it != decimal.rend(); ++it) out += static_cast<char>('0' + *it);
  return out;
}

TEST(DigitsInDecimal, KnownValues) {
  struct Case {
    const char* digits;
    int base;
    const char* decimal;
  };
  const Case cases[] = {
      {"0", 16, "0"},
      {"0000", 2, "0"},
      {"ff", 16, "255"},
      {"FF", 16, "255"},
      {"10", 16, "16"},
      {"777", 8, "511"},
      {"101", 2, "5"},
      {"0010", 8, "8"},
      {"ffffffffffffffff", 16, "18446744073709551615"},
      {"10000000000000000", 16, "18446744073709551616"},
      {"3b9aca00", 16, "1000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(digits_in_decimal(c.digits, c.base), c.decimal) << c.digits;
}

// Lengths around every piece size and split, and long runs of zeros and of
// the highest digit, which stress the carries.
TEST(DigitsInDecimal, AgreesWithTheSchoolMethod) {
  std::mt19937 random(16);
  const char* const kDigits = "0123456789abcdef";
  for (const int base : {16, 8, 2}) {
    for (const std::size_t length : {1U, 7U, 8U, 63U, 64U, 447U, 448U, 449U, 577U, 896U, 897U, 1800U, 3001U}) {
      std::string mixed;
      std::string highest(length, kDigits[base - 1]);
      std::string sparse(length, '0');
      for (std::size_t i = 0; i < length; ++i) mixed += kDigits[random() % static_cast<unsigned>(base)];
      sparse.front() = '1';
      sparse[length / 2] = '1';
      for (const std::string& digits : {mixed, highest, sparse}) {
        ASSERT_EQ(digits_in_decimal(digits, base), reference_decimal(digits, base))
            << "base " << base << ", " << length << " digits";
      }
    }
  }
}

// A quadratic conversion takes seconds here even in an optimised build.
TEST(DigitsInDecimal, TwoHundredThousandHexDigitsStayCheap) {
  std::string digits(200'000, 'f');
  const auto start = std::chrono::steady_clock::now();
  const std::string decimal = digits_in_decimal(digits, 16);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(decimal.size(), 240'824U);  // 16^200000 - 1 has 240,824 decimal digits
  EXPECT_EQ(decimal.substr(decimal.size() - 4), "9375");
}

}  // namespace
}  // namespace zelvo::config
