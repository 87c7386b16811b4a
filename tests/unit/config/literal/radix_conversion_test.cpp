#include "config/literal/radix_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace zelvo::config {
namespace {

int digit_value(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Digit by digit into limbs of nine decimal digits: slow and plain.
std::string reference_decimal(std::string_view digits, int base) {
  std::vector<std::uint64_t> limbs;  // least significant first
  for (const char c : digits) {
    std::uint64_t carry = static_cast<std::uint64_t>(digit_value(c));
    for (std::uint64_t& limb : limbs) {
      const std::uint64_t next = limb * static_cast<std::uint64_t>(base) + carry;
      limb = next % 1'000'000'000;
      carry = next / 1'000'000'000;
    }
    if (carry != 0) limbs.push_back(carry);
  }
  if (limbs.empty()) return "0";
  std::string out = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string nine = std::to_string(limbs[i]);
    out += std::string(9 - nine.size(), '0') + nine;
  }
  return out;
}

std::string random_digits(std::mt19937& random, std::size_t length, int base) {
  const char* const kDigits = "0123456789abcdefABCDEF";
  std::string digits;
  for (std::size_t i = 0; i < length; ++i) {
    const auto value = static_cast<unsigned>(random() % static_cast<unsigned>(base));
    digits += kDigits[value >= 10 && random() % 2 == 0 ? value + 6 : value];
  }
  return digits;
}

TEST(DigitsInDecimal, KnownValues) {
  struct Case {
    std::string digits;
    int base;
    std::string decimal;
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
      {"98967f", 16, "9999999"},
      {"989680", 16, "10000000"},
      {"ffffffffffffffff", 16, "18446744073709551615"},
      {"10000000000000000", 16, "18446744073709551616"},
      // One whole chunk and one digit past it, in each base.
      {std::string(88, 'f'), 16,
       "9173994463960286046443283581208347763186259956673124494950355357547691504353939232280074212440502746218495"},
      {"1" + std::string(88, '0'), 16,
       "9173994463960286046443283581208347763186259956673124494950355357547691504353939232280074212440502746218496"},
      {std::string(117, '7'), 8,
       "4586997231980143023221641790604173881593129978336562247475177678773845752176969616140037106220251373109247"},
      {"1" + std::string(117, '0'), 8,
       "4586997231980143023221641790604173881593129978336562247475177678773845752176969616140037106220251373109248"},
      {"1" + std::string(256, '0'), 2, "115792089237316195423570985008687907853269984665640564039457584007913129639936"},
      {"1" + std::string(100, '0'), 8,
       "2037035976334486086268445688409378161051468393665936250636140449354381299763336706183397376"},
  };
  for (const Case& c : cases) EXPECT_EQ(digits_in_decimal(c.digits, c.base), c.decimal) << c.digits;
}

// Lengths around the chunk (88 hexadecimal, 117 octal, 352 binary digits)
// and around powers of two of chunks, where levels of pairs start and the
// products turn from the school method to transforms (past 16 chunks);
// random digits, runs of the highest digit (the longest carries) and sparse
// ones (zero chunks).
TEST(DigitsInDecimal, AgreesWithTheReference) {
  std::mt19937 random(16);
  for (const int base : {16, 8, 2}) {
    const std::size_t chunk = base == 16 ? 88 : base == 8 ? 117 : 352;
    std::vector<std::size_t> lengths{1, 2, chunk - 1, chunk, chunk + 1, 2 * chunk + 1, 3 * chunk};
    for (const std::size_t chunks : {4U, 16U, 32U}) {
      for (const std::size_t extra : {chunk * chunks - 1, chunk * chunks, chunk * chunks + 1}) lengths.push_back(extra);
    }
    if (base == 16) lengths.push_back(chunk * 64 + 5 * chunk + 3);
    for (const std::size_t length : lengths) {
      std::string highest(length, base == 16 ? 'f' : base == 8 ? '7' : '1');
      std::string sparse(length, '0');
      sparse.front() = '1';
      sparse[length / 2] = '1';
      for (const std::string& digits : {random_digits(random, length, base), highest, sparse}) {
        ASSERT_EQ(digits_in_decimal(digits, base), reference_decimal(digits, base))
            << "base " << base << ", " << length << " digits";
      }
    }
  }
}

// The value modulo m, read in `base`.
std::uint64_t residue(std::string_view digits, int base, std::uint64_t m) {
  __extension__ typedef unsigned __int128 Wide;
  std::uint64_t r = 0;
  for (const char c : digits) {
    r = static_cast<std::uint64_t>((Wide{r} * static_cast<unsigned>(base) + static_cast<unsigned>(digit_value(c))) % m);
  }
  return r;
}

// Too long for the reference: the results are checked modulo three primes,
// which a wrong result would pass with no real chance.
TEST(DigitsInDecimal, LongLiteralsKeepTheirResidues) {
  std::mt19937 random(17);
  struct Case {
    int base;
    std::size_t length;
  };
  for (const Case c : {Case{16, 200'000}, Case{16, 45'057}, Case{8, 100'003}, Case{2, 300'000}}) {
    const std::string digits = "1" + random_digits(random, c.length - 1, c.base);
    const std::string decimal = digits_in_decimal(digits, c.base);
    ASSERT_NE(decimal.front(), '0');
    for (const std::uint64_t m : {std::uint64_t{(1ULL << 61) - 1}, std::uint64_t{1'000'000'007}, std::uint64_t{998'244'353}}) {
      EXPECT_EQ(residue(decimal, 10, m), residue(digits, c.base, m)) << "base " << c.base << ", modulo " << m;
    }
  }
}

// Counted in limb operations, not timed: ten times the digits must cost
// about ten times the work (n log n), where a quadratic conversion costs a
// hundred times as much, about 6 10^8 operations at 200,000 digits.
TEST(DigitsInDecimal, TwoHundredThousandHexDigitsStayCheap) {
  std::uint64_t small_work = 0;
  EXPECT_EQ(digits_in_decimal(std::string(20'000, 'f'), 16, small_work).size(), 24'083U);
  std::uint64_t work = 0;
  const std::string decimal = digits_in_decimal(std::string(200'000, 'f'), 16, work);
  EXPECT_EQ(decimal.size(), 240'824U);  // 16^200000 - 1 has 240,824 decimal digits
  EXPECT_EQ(decimal.substr(decimal.size() - 4), "9375");
  EXPECT_GT(small_work, 0U);
  EXPECT_LT(work, 20 * small_work) << work << " against " << small_work;
  EXPECT_LT(work, 40'000'000U);
}

}  // namespace
}  // namespace zelvo::config
