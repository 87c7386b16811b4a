#include "config/literal/number_theoretic_transform.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <stdexcept>
#include <vector>

#include "config/literal/prime_field.h"

namespace zelvo::config {
namespace {

__extension__ typedef unsigned __int128 Wide;
using Elements = std::vector<std::uint64_t>;

std::uint64_t multiply(std::uint64_t a, std::uint64_t b) { return static_cast<std::uint64_t>(Wide{a} * b % kFieldPrime); }
std::uint64_t power(std::uint64_t base, std::uint64_t exponent) {
  std::uint64_t result = 1;
  for (; exponent != 0; exponent >>= 1, base = multiply(base, base)) {
    if ((exponent & 1) != 0) result = multiply(result, base);
  }
  return result;
}

// Residues below p, or below the bound a transform accepts (2p forward,
// 4p inverse): the transforms must take both.
Elements random_elements(std::mt19937_64& random, std::size_t n, std::uint64_t limit) {
  std::uniform_int_distribution<std::uint64_t> element(0, limit - 1);
  Elements x(n);
  for (std::uint64_t& e : x) e = element(random);
  return x;
}

Elements reduced(Elements x) {
  for (std::uint64_t& e : x) e %= kFieldPrime;
  return x;
}

// The transform is the evaluation at the powers of a root of unity w of
// order n, in bit-reversed order: out[reverse(k)] = sum of x[i] w^(ik).
TEST(NumberTheoreticTransform, ForwardEvaluatesAtTheRootsOfUnityInBitReversedOrder) {
  std::mt19937_64 random(1);
  for (const std::size_t n : {1U, 2U, 4U, 8U, 32U}) {
    const Elements x = random_elements(random, n, 2 * kFieldPrime);
    Elements transformed = x;
    NumberTheoreticTransform transform;
    transform.forward(transformed);
    const std::uint64_t root = power(3, (kFieldPrime - 1) / n);
    const int bits = std::countr_zero(n);
    for (std::size_t k = 0; k < n; ++k) {
      Wide sum = 0;
      for (std::size_t i = 0; i < n; ++i) sum += multiply(x[i] % kFieldPrime, power(root, i * k));
      std::size_t reversed = 0;
      for (int bit = 0; bit < bits; ++bit) reversed |= ((k >> bit) & 1) << (bits - 1 - bit);
      EXPECT_LT(transformed[reversed], 2 * kFieldPrime);
      EXPECT_EQ(transformed[reversed] % kFieldPrime, sum % kFieldPrime) << "n " << n << ", k " << k;
    }
  }
}

TEST(NumberTheoreticTransform, InverseUndoesForwardTimesTheLength) {
  std::mt19937_64 random(2);
  NumberTheoreticTransform transform;  // one for all lengths: tables grown for long ones serve short ones
  for (const std::size_t n : {1U, 2U, 4U, 64U, 4096U, 8U, 1U << 15}) {
    const Elements x = random_elements(random, n, 2 * kFieldPrime);
    Elements y = x;
    transform.forward(y);
    transform.inverse(y);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_LT(y[i], 4 * kFieldPrime);
      ASSERT_EQ(y[i] % kFieldPrime, multiply(x[i] % kFieldPrime, n)) << "n " << n << ", at " << i;
    }
  }
}

// Products of transforms scaled by 1/n, as the multiplication of numbers
// makes them: Montgomery products with y R / n, left below 2p.
TEST(NumberTheoreticTransform, PointwiseProductsAreCyclicConvolutions) {
  std::mt19937_64 random(3);
  NumberTheoreticTransform transform;
  for (const std::size_t n : {2U, 4U, 16U, 128U}) {
    const Elements a = random_elements(random, n, 2 * kFieldPrime);
    const Elements b = random_elements(random, n, kFieldPrime);
    Elements fa = a;
    Elements fb = b;
    transform.forward(fa);
    transform.forward(fb);
    const std::uint64_t scale = to_montgomery(to_montgomery(power(n, kFieldPrime - 2)));  // R^2 / n
    for (std::size_t i = 0; i < n; ++i) fa[i] = montgomery_multiply(fa[i], montgomery_multiply(fb[i], scale) % kFieldPrime);
    transform.inverse(fa);
    Elements convolution(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        std::uint64_t& c = convolution[(i + j) % n];
        c = (c + multiply(a[i] % kFieldPrime, b[j])) % kFieldPrime;
      }
    }
    EXPECT_EQ(reduced(fa), convolution) << "n " << n;
  }
}

TEST(NumberTheoreticTransform, RefusesLengthsThatAreNoPowerOfTwo) {
  NumberTheoreticTransform transform;
  for (const std::size_t n : {0U, 3U, 12U}) {
    Elements x(n, 1);
    EXPECT_THROW(transform.forward(x), std::invalid_argument) << n;
    EXPECT_THROW(transform.inverse(x), std::invalid_argument) << n;
  }
}

}  // namespace
}  // namespace zelvo::config
