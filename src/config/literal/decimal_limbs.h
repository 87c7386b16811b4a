#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/literal/number_theoretic_transform.h"

namespace zelvo::config {

// A natural number in limbs of seven decimal digits, least significant
// first, without high zero limbs (zero is the empty vector).
using DecimalLimbs = std::vector<std::uint32_t>;

inline constexpr std::uint32_t kDecimalLimbBase = 10'000'000;

// sum += addend.
void add_to(DecimalLimbs& sum, const DecimalLimbs& addend);

// Half of it bounds the shorter factor of a product by transform, so each
// sum of the convolution, at most 2^15 products of limbs below 10^7, stays
// below the prime (3.28 10^18 < 4.18 10^18) and comes out exact.
inline constexpr std::size_t kLongestProductTransform = std::size_t{1} << 16;

// Where the methods of multiplication change, in limbs. Tests lower them to
// reach every method with small numbers.
struct ProductThresholds {
  // Up to this many limbs in the shorter factor, the school method: about
  // where it and a product by transforms cost the same.
  std::size_t school_limbs = 128;
  // The longest transform: products that need a longer one are split into
  // ones that fit. Capped at kLongestProductTransform.
  std::size_t longest_transform = kLongestProductTransform;
};

// A factor of many products, whose transform is kept between them.
struct RepeatedFactor {
  DecimalLimbs value;
  // Empty, or the transform of the value at a power-of-two length m, as
  // residues x R / m below p (R = 2^64, see prime_field.h).
  std::vector<std::uint64_t> transform;
};

// Multiplies by the school method, by transforms (of the whole product, or
// of pieces of the longer factor when the factors differ much in length),
// or, when both factors are too long for the longest transform, by
// Karatsuba's splitting. Holds the transform's tables between products.
class DecimalMultiplier {
 public:
  explicit DecimalMultiplier(ProductThresholds thresholds = {});

  DecimalLimbs multiply(const DecimalLimbs& a, const DecimalLimbs& b);
  DecimalLimbs multiply(const DecimalLimbs& a, RepeatedFactor& b);
  DecimalLimbs square(RepeatedFactor& a);

  // The work of every product so far, in limb operations: one per limb
  // product of the school method, n log2(n) + n per transform of length n
  // and its element-wise products. What tests count instead of timing.
  std::uint64_t limb_operations() const { return limb_operations_; }

 private:
  DecimalLimbs by_transform(const DecimalLimbs& a, const RepeatedFactor& b);
  DecimalLimbs in_pieces(const DecimalLimbs& shorter, const DecimalLimbs& longer, std::size_t transform_length);
  DecimalLimbs karatsuba(const DecimalLimbs& a, const DecimalLimbs& b);
  void transform_factor(RepeatedFactor& factor, std::size_t length);

  ProductThresholds thresholds_;
  NumberTheoreticTransform transform_;
  std::vector<std::uint64_t> scratch_;  // the current product's sums, kept to spare fresh memory
  std::uint64_t limb_operations_ = 0;
};

}  // namespace zelvo::config
