#include "config/literal/prime_field.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zelvo::config {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr Wide kPrime = kFieldPrime;
constexpr Wide kR = Wide{1} << 64;

// Residues where the reduction changes course: around 0, 2^32, 2^63 and
// the multiples of p that the lazily reduced values reach.
std::vector<std::uint64_t> edge_values(std::uint64_t limit) {
  std::vector<std::uint64_t> values{0, 1, 2, 0xFFFF'FFFF, 0x1'0000'0000, 0x8000'0000'0000'0000 % limit};
  for (const std::uint64_t multiple : {kFieldPrime, kTwiceFieldPrime, 3 * kFieldPrime, 4 * kFieldPrime}) {
    if (multiple - 1 < limit) values.push_back(multiple - 1);
    if (multiple < limit) values.push_back(multiple);
    if (multiple + 1 < limit) values.push_back(multiple + 1);
  }
  return values;
}

// montgomery_multiply(a, b) = a b / R (mod p), below 2p, wherever a b < p R.
void expect_montgomery_product(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t product = montgomery_multiply(a, b);
  EXPECT_LT(product, kTwiceFieldPrime) << a << " * " << b;
  EXPECT_EQ(Wide{product} * kR % kPrime, Wide{a} * b % kPrime) << a << " * " << b;
}

TEST(PrimeField, MontgomeryProductsOfEdgeValues) {
  // Below 4p times below p, and below 2p times below 2p: the two shapes the
  // transforms use.
  for (const std::uint64_t a : edge_values(4 * kFieldPrime)) {
    for (const std::uint64_t b : edge_values(kFieldPrime)) expect_montgomery_product(a, b);
  }
  for (const std::uint64_t a : edge_values(kTwiceFieldPrime)) {
    for (const std::uint64_t b : edge_values(kTwiceFieldPrime)) expect_montgomery_product(a, b);
  }
}

TEST(PrimeField, MontgomeryProductsOfRandomValues) {
  std::mt19937_64 random(64);
  std::uniform_int_distribution<std::uint64_t> below_four_p(0, 4 * kFieldPrime - 1);
  std::uniform_int_distribution<std::uint64_t> below_p(0, kFieldPrime - 1);
  for (int i = 0; i < 100'000; ++i) expect_montgomery_product(below_four_p(random), below_p(random));
}

TEST(PrimeField, BelowTwicePrimeSubtractsTwicePrimeOnlyWhenReached) {
  for (const std::uint64_t x : edge_values(4 * kFieldPrime)) {
    const std::uint64_t reduced = below_twice_prime(x);
    EXPECT_LT(reduced, kTwiceFieldPrime) << x;
    EXPECT_EQ(reduced, x < kTwiceFieldPrime ? x : x - kTwiceFieldPrime) << x;
  }
}

TEST(PrimeField, MontgomeryFormRoundTripsAndPowers) {
  EXPECT_EQ(Wide{kMontgomeryOne}, kR % kPrime);
  for (const std::uint64_t x : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{12345}, kFieldPrime - 1}) {
    EXPECT_EQ(from_montgomery(to_montgomery(x)), x);
    EXPECT_EQ(Wide{to_montgomery(x)}, Wide{x} * kR % kPrime);
  }
  const std::uint64_t three = to_montgomery(3);
  EXPECT_EQ(from_montgomery(montgomery_power(three, 0)), 1U);
  EXPECT_EQ(from_montgomery(montgomery_power(three, 40)), 3798984550657288223U);  // 3^40 mod p
  EXPECT_EQ(from_montgomery(montgomery_power(three, kFieldPrime - 1)), 1U);       // Fermat
  // 3 is no square, so 3^((p - 1) / 2^k) has order exactly 2^k: the
  // transform's roots of unity.
  EXPECT_EQ(from_montgomery(montgomery_power(three, (kFieldPrime - 1) / 2)), kFieldPrime - 1);
}

}  // namespace
}  // namespace zelvo::config
