/*
 * Compares the modular add, subtract, multiply and power functions with plain 128-bit arithmetic
 * reduced by %. Pairs of hand-picked edge elements come first, then random pairs, and the power
 * function is checked through known identities of the field. Operands are field elements, and
 * results must match exactly, so a result that is right only modulo p but not fully reduced fails.
 */
#include "config/prime_field.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zelvo::config {
namespace {

// The 128-bit type is a compiler extension, and __extension__ keeps pedantic builds from warning
// about it. It holds any product of two 64-bit values without overflow.
__extension__ typedef unsigned __int128 Wide;

constexpr Wide kPrime = kFieldPrime;

std::uint64_t reference_add(std::uint64_t a, std::uint64_t b) { return static_cast<std::uint64_t>((Wide{a} + b) % kPrime); }
std::uint64_t reference_subtract(std::uint64_t a, std::uint64_t b) {
  // Adding p before subtracting keeps the unsigned value from wrapping: 0 - 1 becomes p - 1.
  return static_cast<std::uint64_t>((Wide{a} + kPrime - b) % kPrime);
}
std::uint64_t reference_multiply(std::uint64_t a, std::uint64_t b) {
  // The left operand is widened before the multiplication, because a 64-bit product would already
  // have lost its high half.
  return static_cast<std::uint64_t>(Wide{a} * b % kPrime);
}

// Elements where the reductions change course: around 0, 2^32, 2^63 and p,
// and ones whose products have all-ones or all-zeros high words.
std::vector<std::uint64_t> edge_elements() {
  return {0,
          1,
          2,
          0xFFFF'FFFF,
          0x1'0000'0000,
          0x1'0000'0001,
          0xFFFF'FFFF'FFFF,
          0x8000'0000'0000'0000,
          0x7FFF'FFFF'FFFF'FFFF,
          kFieldPrime - 0x1'0000'0000,
          kFieldPrime - 0xFFFF'FFFF,
          kFieldPrime - 2,
          kFieldPrime - 1,
          0xFFFF'FFFE'FFFF'FFFF,
          0xFFFF'FFFF'0000'0000};
}

TEST(PrimeField, AgreesWithWideArithmeticOnEdgeElements) {
  for (const std::uint64_t a : edge_elements()) {
    for (const std::uint64_t b : edge_elements()) {
      EXPECT_EQ(field_add(a, b), reference_add(a, b)) << a << " + " << b;
      EXPECT_EQ(field_subtract(a, b), reference_subtract(a, b)) << a << " - " << b;
      EXPECT_EQ(field_multiply(a, b), reference_multiply(a, b)) << a << " * " << b;
    }
  }
}

TEST(PrimeField, AgreesWithWideArithmeticOnRandomElements) {
  // The fixed seed gives the same pairs on each run with a given library, so a failure can be
  // repeated.
  std::mt19937_64 random(64);
  std::uniform_int_distribution<std::uint64_t> element(0, kFieldPrime - 1);
  for (int i = 0; i < 200'000; ++i) {
    const std::uint64_t a = element(random);
    const std::uint64_t b = element(random);
    // ASSERT stops at the first mismatch, where EXPECT could print hundreds of thousands of lines.
    ASSERT_EQ(field_add(a, b), reference_add(a, b)) << a << " + " << b;
    ASSERT_EQ(field_subtract(a, b), reference_subtract(a, b)) << a << " - " << b;
    ASSERT_EQ(field_multiply(a, b), reference_multiply(a, b)) << a << " * " << b;
  }
}

TEST(PrimeField, PowersFollowTheGroupOrder) {
  EXPECT_EQ(field_power(7, 0), 1U);
  EXPECT_EQ(field_power(2, 64), 0xFFFF'FFFFU);          // 2^64 = 2^32 - 1
  EXPECT_EQ(field_power(2, 96), kFieldPrime - 1);       // 2^96 = -1
  EXPECT_EQ(field_power(7, kFieldPrime - 1), 1U);       // Fermat
  // By Fermat a^(p - 2) is the inverse of a, so multiplying it by a must give 1.
  EXPECT_EQ(field_multiply(field_power(12345, kFieldPrime - 2), 12345), 1U);
  // 7 is no square, so 7^((p - 1) / 2^k) has order exactly 2^k: the
  // transform's roots of unity.
  EXPECT_EQ(field_power(7, (kFieldPrime - 1) / 2), kFieldPrime - 1);
}

}  // namespace
}  // namespace zelvo::config
