#include "config/literal/decimal_limbs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zelvo::config {
namespace {

constexpr std::uint32_t kTop = kDecimalLimbBase - 1;

// Column by column in 128 bits, then one carry pass: slow and plain.
DecimalLimbs reference_product(const DecimalLimbs& a, const DecimalLimbs& b) {
  __extension__ typedef unsigned __int128 Wide;
  if (a.empty() || b.empty()) return {};
  std::vector<Wide> columns(a.size() + b.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) columns[i + j] += Wide{a[i]} * b[j];
  }
  DecimalLimbs out;
  Wide carry = 0;
  for (const Wide column : columns) {
    carry += column;
    out.push_back(static_cast<std::uint32_t>(carry % kDecimalLimbBase));
    carry /= kDecimalLimbBase;
  }
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

// Random limbs, or the kinds that stress carries and sums: all at the
// highest limb (the largest sums the transform must hold exactly), long
// zero runs (pieces that are zero), a single high limb.
DecimalLimbs make_number(std::mt19937& random, std::size_t n, int kind) {
  DecimalLimbs x(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool zero = kind == 2 && i % 97 < 60;
    x[i] = kind == 1 ? kTop : zero ? 0 : static_cast<std::uint32_t>(random() % kDecimalLimbBase);
  }
  if (n > 0) x.back() = kind == 1 ? kTop : static_cast<std::uint32_t>(1 + random() % kTop);  // no high zero limb
  return x;
}

std::string describe(const ProductThresholds& t, std::size_t na, std::size_t nb, int kind) {
  return "school " + std::to_string(t.school_limbs) + ", transform " + std::to_string(t.longest_transform) + ", " +
         std::to_string(na) + " x " + std::to_string(nb) + " limbs, kind " + std::to_string(kind);
}

// Small thresholds bring every method (school, whole transforms, pieces of
// the longer factor, Karatsuba over transforms) to sizes the reference
// handles at once; the lengths sit around each threshold.
TEST(DecimalMultiplier, AgreesWithTheReferenceAcrossEveryMethod) {
  std::mt19937 random(7);
  const ProductThresholds settings[] = {{}, {2, 16}, {4, 64}, {1, 8}};
  const std::size_t lengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 40, 41, 63, 64, 65, 130, 257, 600};
  for (const ProductThresholds& thresholds : settings) {
    DecimalMultiplier multiplier(thresholds);
    for (const std::size_t na : lengths) {
      for (const std::size_t nb : lengths) {
        for (int kind = 0; kind < 3; ++kind) {
          const DecimalLimbs a = make_number(random, na, kind);
          const DecimalLimbs b = make_number(random, nb, static_cast<int>((static_cast<std::size_t>(kind) + na) % 3));
          ASSERT_EQ(multiplier.multiply(a, b), reference_product(a, b)) << describe(thresholds, na, nb, kind);
        }
      }
    }
  }
}

TEST(DecimalMultiplier, ZeroTimesAnythingIsZero) {
  DecimalMultiplier multiplier({1, 8});
  std::mt19937 random(8);
  const DecimalLimbs x = make_number(random, 100, 0);
  EXPECT_TRUE(multiplier.multiply({}, x).empty());
  EXPECT_TRUE(multiplier.multiply(x, {}).empty());
  RepeatedFactor zero{{}, {}};
  EXPECT_TRUE(multiplier.square(zero).empty());
}

// A repeated factor keeps its transform between products of differing
// lengths: longer ones grow it, shorter ones must not use it.
TEST(DecimalMultiplier, RepeatedFactorServesProductsOfEveryLength) {
  std::mt19937 random(9);
  for (const ProductThresholds& thresholds : {ProductThresholds{}, ProductThresholds{2, 64}}) {
    DecimalMultiplier multiplier(thresholds);
    RepeatedFactor factor{make_number(random, 90, 0), {}};
    for (const std::size_t n : {90U, 45U, 200U, 3U, 89U, 60U, 120U, 1U, 90U}) {
      const DecimalLimbs x = make_number(random, n, static_cast<int>(n % 3));
      ASSERT_EQ(multiplier.multiply(x, factor), reference_product(x, factor.value)) << describe(thresholds, n, 90, 0);
    }
    ASSERT_EQ(multiplier.square(factor), reference_product(factor.value, factor.value));
  }
}

TEST(DecimalMultiplier, SquaresAgreeWithTheReference) {
  std::mt19937 random(10);
  for (const ProductThresholds& thresholds : {ProductThresholds{}, ProductThresholds{2, 16}}) {
    DecimalMultiplier multiplier(thresholds);
    for (const std::size_t n : {1U, 2U, 8U, 9U, 40U, 41U, 64U, 65U, 300U}) {
      for (int kind = 0; kind < 3; ++kind) {
        RepeatedFactor x{make_number(random, n, kind), {}};
        ASSERT_EQ(multiplier.square(x), reference_product(x.value, x.value)) << describe(thresholds, n, n, kind);
      }
    }
  }
}

// (B^n - 1)^2 = B^2n - 2 B^n + 1: limbs 1, n - 1 zeros, B - 2, n - 1 times
// B - 1. At n = 2^15, the most the longest transform takes, every
// convolution sum is as large as the transform must hold exactly.
TEST(DecimalMultiplier, LargestSumsOfTheLongestTransformAreExact) {
  for (const std::size_t n : {std::size_t{1000}, kLongestProductTransform / 2}) {
    DecimalMultiplier multiplier;
    RepeatedFactor all_top{DecimalLimbs(n, kTop), {}};
    DecimalLimbs expected{1};
    expected.insert(expected.end(), n - 1, 0);
    expected.push_back(kTop - 1);
    expected.insert(expected.end(), n - 1, kTop);
    EXPECT_EQ(multiplier.square(all_top), expected) << n;
    EXPECT_EQ(multiplier.multiply(all_top.value, all_top.value), expected) << n;
  }
}

TEST(AddTo, CarriesThroughRunsOfTheHighestLimb) {
  DecimalLimbs sum{kTop, kTop, kTop};
  add_to(sum, {1});
  EXPECT_EQ(sum, (DecimalLimbs{0, 0, 0, 1}));
  DecimalLimbs short_sum{5};
  add_to(short_sum, {kTop, 3});
  EXPECT_EQ(short_sum, (DecimalLimbs{4, 4}));
  DecimalLimbs zero;
  add_to(zero, {});
  EXPECT_TRUE(zero.empty());
}

}  // namespace
}  // namespace zelvo::config
