/*
 * Checks the forward and inverse transforms over the prime field against slow direct calculations.
 * Random elements go through forward and are compared with sums over powers of a root of unity, or
 * go on through inverse and come back multiplied by the length. Neither direction divides by n, so
 * the convolution test scales the products itself.
 */
#include "config/number_theoretic_transform.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <stdexcept>
#include <vector>

#include "config/prime_field.h"

namespace zelvo::config {
namespace {

using Elements = std::vector<std::uint64_t>;

Elements random_elements(std::mt19937_64& random, std::size_t n) {
  std::uniform_int_distribution<std::uint64_t> element(0, kFieldPrime - 1);
  Elements x(n);
  for (std::uint64_t& e : x) e = element(random);
  return x;
}

// Both inputs must have the same length. Indices wrap around: at n = 4, a[3] b[2] is added to
// c[1].
Elements cyclic_convolution(const Elements& a, const Elements& b) {
  const std::size_t n = a.size();
  Elements c(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) c[(i + j) % n] = field_add(c[(i + j) % n], field_multiply(a[i], b[j]));
  }
  return c;
}

// The transform is the evaluation at the powers of a root of unity w of
// order n, in bit-reversed order: out[reverse(k)] = sum of x[i] w^(ik).
TEST(NumberTheoreticTransform, ForwardEvaluatesAtTheRootsOfUnityInBitReversedOrder) {
  std::mt19937_64 random(1);
  for (const std::size_t n : {1U, 2U, 4U, 8U, 32U}) {
    const Elements x = random_elements(random, n);
    Elements transformed = x;
    NumberTheoreticTransform transform;
    transform.forward(transformed);
    // By Fermat root^n = 7^(p - 1) = 1, which needs n to divide p - 1 exactly.
    const std::uint64_t root = field_power(7, (kFieldPrime - 1) / n);
    const int bits = std::countr_zero(n);
    for (std::size_t k = 0; k < n; ++k) {
      std::uint64_t sum = 0;
      for (std::size_t i = 0; i < n; ++i) sum = field_add(sum, field_multiply(x[i], field_power(root, i * k)));
      std::size_t reversed = 0;
      // Mirrors the low bits of k: at n = 8, k = 3 (011) goes to 6 (110). At n = 1 there are no
      // bits and the index stays 0.
      for (int bit = 0; bit < bits; ++bit) reversed |= ((k >> bit) & 1) << (bits - 1 - bit);
      EXPECT_EQ(transformed[reversed], sum) << "n " << n << ", k " << k;
    }
  }
}

TEST(NumberTheoreticTransform, InverseUndoesForwardTimesTheLength) {
  std::mt19937_64 random(2);
  NumberTheoreticTransform transform;  // one for all lengths: tables grown for long ones serve short ones
  for (const std::size_t n : {1U, 2U, 64U, 4096U, 8U, 1U << 15}) {
    const Elements x = random_elements(random, n);
    Elements y = x;
    transform.forward(y);
    transform.inverse(y);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(y[i], field_multiply(x[i], n)) << "n " << n << ", at " << i;
  }
}

TEST(NumberTheoreticTransform, PointwiseProductsAreCyclicConvolutions) {
  std::mt19937_64 random(3);
  NumberTheoreticTransform transform;
  for (const std::size_t n : {2U, 16U, 128U}) {
    const Elements a = random_elements(random, n);
    const Elements b = random_elements(random, n);
    Elements fa = a;
    Elements fb = b;
    transform.forward(fa);
    transform.forward(fb);
    // The inverse of n, as n^(p - 1) = 1 by Fermat. The transform is linear, so scaling before the
    // inverse equals scaling after it.
    const std::uint64_t one_over_n = field_power(n, kFieldPrime - 2);
    for (std::size_t i = 0; i < n; ++i) fa[i] = field_multiply(field_multiply(fa[i], fb[i]), one_over_n);
    // The products stay in bit-reversed order, which is what inverse expects from forward.
    transform.inverse(fa);
    EXPECT_EQ(fa, cyclic_convolution(a, b)) << "n " << n;
  }
}

TEST(NumberTheoreticTransform, RefusesLengthsThatAreNoPowerOfTwo) {
  NumberTheoreticTransform transform;
  // Zero stands for the empty vector, and 12 is even but no power of two, so a test for odd
  // lengths would not be enough.
  for (const std::size_t n : {0U, 3U, 12U}) {
    Elements x(n, 1);
    EXPECT_THROW(transform.forward(x), std::invalid_argument) << n;
    EXPECT_THROW(transform.inverse(x), std::invalid_argument) << n;
  }
}

}  // namespace
}  // namespace zelvo::config
