#include "config/literal/decimal_limbs.h"

#include <algorithm>
#include <bit>
#include <span>

#include "config/literal/prime_field.h"

namespace zelvo::config {
namespace {

void trim(DecimalLimbs& x) {
  while (!x.empty() && x.back() == 0) x.pop_back();
}

// x += y << (shift limbs). A limb sum with its carry stays below 2 10^7, so
// one subtraction normalises it.
void add_shifted(DecimalLimbs& x, const DecimalLimbs& y, std::size_t shift) {
  if (y.empty()) return;
  if (x.size() < y.size() + shift) x.resize(y.size() + shift, 0);
  std::uint32_t carry = 0;
  std::size_t at = shift;
  for (const std::uint32_t limb : y) {
    std::uint32_t sum = x[at] + limb + carry;
    carry = sum >= kDecimalLimbBase ? 1 : 0;
    x[at++] = carry != 0 ? sum - kDecimalLimbBase : sum;
  }
  for (; carry != 0 && at < x.size(); ++at) {
    const std::uint32_t sum = x[at] + 1;
    carry = sum == kDecimalLimbBase ? 1 : 0;
    x[at] = carry != 0 ? 0 : sum;
  }
  if (carry != 0) x.push_back(1);
}

// x -= y, where x >= y.
void subtract(DecimalLimbs& x, const DecimalLimbs& y) {
  std::uint32_t borrow = 0;
  for (std::size_t i = 0; i < x.size() && (i < y.size() || borrow != 0); ++i) {
    const std::uint32_t take = (i < y.size() ? y[i] : 0) + borrow;
    borrow = x[i] < take ? 1 : 0;
    x[i] = borrow != 0 ? x[i] + kDecimalLimbBase - take : x[i] - take;
  }
  trim(x);
}

// The limbs of the product whose digit in place i, base 10^7, is sums[i].
// Every sum is at most 2^15 products of limbs, below 3.3 10^18 < p, so a
// sum with its carry (below 3.3 10^11) still fits in 64 bits. The sums may
// come as residues below 4p, out of the inverse transform: reducing them
// modulo p gives the sums themselves, and costs little beside the carries.
DecimalLimbs from_sums(std::span<const std::uint64_t> sums) {
  DecimalLimbs limbs(sums.size() + 2);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < sums.size(); ++i) {
    const std::uint64_t total = sums[i] % kFieldPrime + carry;
    carry = total / kDecimalLimbBase;
    limbs[i] = static_cast<std::uint32_t>(total - carry * kDecimalLimbBase);
  }
  for (std::size_t i = sums.size(); carry != 0; ++i, carry /= kDecimalLimbBase) {
    limbs[i] = static_cast<std::uint32_t>(carry % kDecimalLimbBase);
  }
  trim(limbs);
  return limbs;
}

// The column sums of a b: each column gathers at most one product per limb
// of the shorter factor.
void school_sums(const DecimalLimbs& a, const DecimalLimbs& b, std::vector<std::uint64_t>& columns) {
  const DecimalLimbs& shorter = a.size() <= b.size() ? a : b;
  const DecimalLimbs& longer = a.size() <= b.size() ? b : a;
  columns.assign(a.size() + b.size() - 1, 0);
  for (std::size_t i = 0; i < shorter.size(); ++i) {
    const std::uint32_t limb = shorter[i];
    std::uint64_t* const column = columns.data() + i;
    for (std::size_t j = 0; j < longer.size(); ++j) column[j] += std::uint64_t{limb} * longer[j];
  }
}

// What a transform of this length costs, in proportion: n log n.
std::size_t transform_cost(std::size_t length) { return length * static_cast<std::size_t>(std::bit_width(length)); }

DecimalLimbs slice(const DecimalLimbs& x, std::size_t from, std::size_t to) {
  from = std::min(from, x.size());
  to = std::min(to, x.size());
  DecimalLimbs part(x.begin() + static_cast<std::ptrdiff_t>(from), x.begin() + static_cast<std::ptrdiff_t>(to));
  trim(part);
  return part;
}

}  // namespace

void add_to(DecimalLimbs& sum, const DecimalLimbs& addend) { add_shifted(sum, addend, 0); }

DecimalMultiplier::DecimalMultiplier(ProductThresholds thresholds) : thresholds_(thresholds) {
  thresholds_.longest_transform = std::min(thresholds_.longest_transform, kLongestProductTransform);
  // The school method's column sums obey the same bound as the transform's.
  thresholds_.school_limbs = std::min(thresholds_.school_limbs, kLongestProductTransform / 2);
}

DecimalLimbs DecimalMultiplier::multiply(const DecimalLimbs& a, const DecimalLimbs& b) {
  RepeatedFactor once{b, {}};
  return multiply(a, once);
}

DecimalLimbs DecimalMultiplier::multiply(const DecimalLimbs& a, RepeatedFactor& b) {
  if (a.empty() || b.value.empty()) return {};
  const std::size_t shorter = std::min(a.size(), b.value.size());
  const std::size_t longer = std::max(a.size(), b.value.size());
  if (shorter <= thresholds_.school_limbs) {
    limb_operations_ += shorter * longer;
    school_sums(a, b.value, scratch_);
    return from_sums(scratch_);
  }
  // Either one transform as long as the whole product, or the longer factor
  // in pieces, each multiplied by the shorter one with short transforms:
  // cheaper when the factors differ much in length.
  const std::size_t whole = std::bit_ceil(a.size() + b.value.size() - 1);
  const std::size_t piece_transform = std::bit_ceil(2 * shorter);
  const std::size_t piece_limbs = piece_transform - shorter + 1;
  const std::size_t pieces = (longer + piece_limbs - 1) / piece_limbs;
  const std::size_t whole_cost = transform_cost(whole) * (b.transform.size() == whole ? 2 : 3);
  const std::size_t pieces_cost = transform_cost(piece_transform) * (2 * pieces + 1);
  if (whole <= thresholds_.longest_transform && whole_cost <= pieces_cost) {
    // The kept transform only grows; a product that needs a shorter one
    // than is kept pays less for a transform of its own.
    if (b.transform.size() < whole) transform_factor(b, whole);
    if (b.transform.size() == whole) return by_transform(a, b);
    RepeatedFactor once{b.value, {}};
    transform_factor(once, whole);
    return by_transform(a, once);
  }
  if (piece_transform <= thresholds_.longest_transform) {
    return a.size() <= b.value.size() ? in_pieces(a, b.value, piece_transform) : in_pieces(b.value, a, piece_transform);
  }
  return karatsuba(a, b.value);
}

DecimalLimbs DecimalMultiplier::square(RepeatedFactor& a) {
  const std::size_t n = a.value.size();
  if (n == 0) return {};
  if (n <= thresholds_.school_limbs) {
    limb_operations_ += n * n;
    school_sums(a.value, a.value, scratch_);
    return from_sums(scratch_);
  }
  const std::size_t length = std::bit_ceil(2 * n - 1);
  if (length > thresholds_.longest_transform) return karatsuba(a.value, a.value);
  if (a.transform.size() < length) transform_factor(a, length);
  // The kept transform holds x R / m for its length m; the inverse
  // transform wants x^2 / m: (x R / m)^2 / R times m / R.
  const std::uint64_t kept_length = a.transform.size() % kFieldPrime;
  scratch_.resize(a.transform.size());
  limb_operations_ += transform_cost(scratch_.size()) + scratch_.size();
  for (std::size_t i = 0; i < scratch_.size(); ++i) {
    scratch_[i] = montgomery_multiply(montgomery_multiply(a.transform[i], a.transform[i]), kept_length);
  }
  transform_.inverse(scratch_);
  return from_sums(std::span(scratch_).first(2 * n - 1));
}

void DecimalMultiplier::transform_factor(RepeatedFactor& factor, std::size_t length) {
  factor.transform.resize(length);
  limb_operations_ += transform_cost(length) + length;
  std::fill(std::copy(factor.value.begin(), factor.value.end(), factor.transform.begin()), factor.transform.end(), 0);
  transform_.forward(factor.transform);
  // Kept as x R / m, so that one Montgomery product (which divides by R)
  // with a transform y gives x y / m, what the inverse transform wants.
  const std::uint64_t length_inverse = montgomery_power(to_montgomery(length % kFieldPrime), kFieldPrime - 2);
  const std::uint64_t scale = montgomery_multiply(length_inverse, kMontgomerySquare) % kFieldPrime;  // R^2 / m
  for (std::uint64_t& x : factor.transform) x = montgomery_multiply(x, scale) % kFieldPrime;
}

DecimalLimbs DecimalMultiplier::by_transform(const DecimalLimbs& a, const RepeatedFactor& b) {
  scratch_.resize(b.transform.size());
  limb_operations_ += 2 * transform_cost(scratch_.size()) + scratch_.size();
  std::fill(std::copy(a.begin(), a.end(), scratch_.begin()), scratch_.end(), 0);
  transform_.forward(scratch_);
  for (std::size_t i = 0; i < scratch_.size(); ++i) scratch_[i] = montgomery_multiply(scratch_[i], b.transform[i]);
  transform_.inverse(scratch_);
  // Sums past the product's length are zero.
  return from_sums(std::span(scratch_).first(a.size() + b.value.size() - 1));
}

// The longer factor in pieces that, multiplied by the shorter one, fit a
// transform of the given length.
DecimalLimbs DecimalMultiplier::in_pieces(const DecimalLimbs& shorter, const DecimalLimbs& longer,
                                          std::size_t transform_length) {
  RepeatedFactor factor{shorter, {}};
  transform_factor(factor, transform_length);
  const std::size_t piece_limbs = transform_length - shorter.size() + 1;
  DecimalLimbs result;
  for (std::size_t at = 0; at < longer.size(); at += piece_limbs) {
    const DecimalLimbs piece = slice(longer, at, at + piece_limbs);
    if (!piece.empty()) add_shifted(result, by_transform(piece, factor), at);
  }
  return result;
}

// a b = a0 b0 + ((a0 + a1)(b0 + b1) - a0 b0 - a1 b1) X + a1 b1 X^2, where
// X = 10^(7 half): three products of half the length.
DecimalLimbs DecimalMultiplier::karatsuba(const DecimalLimbs& a, const DecimalLimbs& b) {
  const std::size_t half = (std::max(a.size(), b.size()) + 1) / 2;
  const DecimalLimbs a0 = slice(a, 0, half);
  const DecimalLimbs a1 = slice(a, half, a.size());
  const DecimalLimbs b0 = slice(b, 0, half);
  const DecimalLimbs b1 = slice(b, half, b.size());
  DecimalLimbs result = multiply(a0, b0);
  if (a1.empty() || b1.empty()) {
    // One factor lies wholly in the low half: two products suffice.
    add_shifted(result, a1.empty() ? multiply(a0, b1) : multiply(a1, b0), half);
    return result;
  }
  const DecimalLimbs high = multiply(a1, b1);
  DecimalLimbs a_sum = a0;
  add_to(a_sum, a1);
  DecimalLimbs b_sum = b0;
  add_to(b_sum, b1);
  DecimalLimbs middle = multiply(a_sum, b_sum);
  subtract(middle, result);
  subtract(middle, high);
  add_shifted(result, middle, half);
  add_shifted(result, high, 2 * half);
  return result;
}

}  // namespace zelvo::config
