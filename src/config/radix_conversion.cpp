#include "config/radix_conversion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zelvo::config {
namespace {

// A natural number in limbs of nine decimal digits, least significant first,
// without high zero limbs (zero is the empty vector).
using Limbs = std::vector<std::uint32_t>;

constexpr std::uint64_t kLimbBase = 1000000000;
// The school method multiplies pieces of this many limbs: its column sums
// stay below 2^64 unnormalised, 16 products of limbs below 10^9 each.
constexpr std::size_t kSchoolLimbs = 16;
// Below this many limbs in the shorter factor Karatsuba's splitting costs
// more than it saves.
constexpr std::size_t kKaratsubaLimbs = 64;

void trim(Limbs& x) {
  while (!x.empty() && x.back() == 0) x.pop_back();
}

// x += y << (shift limbs). Both hold limbs below 10^9, so a limb sum with
// its carry is below twice that and one subtraction normalises it.
void add_at(Limbs& x, const Limbs& y, std::size_t shift) {
  if (x.size() < y.size() + shift) x.resize(y.size() + shift, 0);
  std::uint32_t carry = 0;
  std::size_t i = 0;
  for (; i < y.size(); ++i) {
    std::uint32_t sum = x[i + shift] + y[i] + carry;
    carry = sum >= kLimbBase ? 1 : 0;
    if (carry != 0) sum -= static_cast<std::uint32_t>(kLimbBase);
    x[i + shift] = sum;
  }
  for (std::size_t at = i + shift; carry != 0; ++at) {
    if (at == x.size()) x.push_back(0);
    std::uint32_t sum = x[at] + carry;
    carry = sum >= kLimbBase ? 1 : 0;
    if (carry != 0) sum -= static_cast<std::uint32_t>(kLimbBase);
    x[at] = sum;
  }
}

// x -= y, where x >= y.
void subtract(Limbs& x, const Limbs& y) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < x.size() && (i < y.size() || borrow != 0); ++i) {
    std::int64_t difference = std::int64_t{x[i]} - (i < y.size() ? std::int64_t{y[i]} : 0) - borrow;
    borrow = difference < 0 ? 1 : 0;
    if (difference < 0) difference += static_cast<std::int64_t>(kLimbBase);
    x[i] = static_cast<std::uint32_t>(difference);
  }
  trim(x);
}

// x += a b << (shift limbs), for factors of at most kSchoolLimbs limbs.
void add_school_product(Limbs& x, const std::uint32_t* a, std::size_t na, const std::uint32_t* b, std::size_t nb,
                        std::size_t shift) {
  std::uint64_t columns[2 * kSchoolLimbs] = {};
  for (std::size_t i = 0; i < na; ++i) {
    for (std::size_t j = 0; j < nb; ++j) columns[i + j] += std::uint64_t{a[i]} * b[j];
  }
  if (x.size() < na + nb + shift) x.resize(na + nb + shift, 0);
  std::uint64_t carry = 0;
  std::size_t at = shift;
  for (std::size_t k = 0; k < na + nb; ++k, ++at) {
    // The carry is below 2^64 / 10^9, so the sum cannot wrap.
    const std::uint64_t sum = columns[k] % kLimbBase + carry + x[at];
    x[at] = static_cast<std::uint32_t>(sum % kLimbBase);
    carry = columns[k] / kLimbBase + sum / kLimbBase;
  }
  for (; carry != 0; ++at) {
    if (at == x.size()) x.push_back(0);
    const std::uint64_t sum = carry + x[at];
    x[at] = static_cast<std::uint32_t>(sum % kLimbBase);
    carry = sum / kLimbBase;
  }
}

Limbs slice(const Limbs& x, std::size_t from, std::size_t to) {
  Limbs part(x.begin() + static_cast<std::ptrdiff_t>(std::min(from, x.size())),
             x.begin() + static_cast<std::ptrdiff_t>(std::min(to, x.size())));
  trim(part);
  return part;
}

Limbs product(const Limbs& a, const Limbs& b) {
  if (a.empty() || b.empty()) return {};
  if (std::min(a.size(), b.size()) <= kKaratsubaLimbs) {
    // Both factors are taken in pieces of the school method's size.
    Limbs result(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); i += kSchoolLimbs) {
      const std::size_t na = std::min(kSchoolLimbs, a.size() - i);
      for (std::size_t j = 0; j < b.size(); j += kSchoolLimbs) {
        add_school_product(result, a.data() + i, na, b.data() + j, std::min(kSchoolLimbs, b.size() - j), i + j);
      }
    }
    trim(result);
    return result;
  }
  const std::size_t half = std::max(a.size(), b.size()) / 2;
  const Limbs a0 = slice(a, 0, half);
  const Limbs a1 = slice(a, half, a.size());
  const Limbs b0 = slice(b, 0, half);
  const Limbs b1 = slice(b, half, b.size());
  Limbs result = product(a0, b0);
  if (a1.empty() || b1.empty()) {
    // One factor lies wholly in the low half: two products suffice.
    add_at(result, a1.empty() ? product(a0, b1) : product(a1, b0), half);
    return result;
  }
  const Limbs high = product(a1, b1);
  Limbs a_sum = a0;
  add_at(a_sum, a1, 0);
  Limbs b_sum = b0;
  add_at(b_sum, b1, 0);
  Limbs middle = product(a_sum, b_sum);  // (a0 + a1)(b0 + b1) - a0 b0 - a1 b1 = a0 b1 + a1 b0
  subtract(middle, result);
  subtract(middle, high);
  add_at(result, middle, half);
  add_at(result, high, 2 * half);
  return result;
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// How the digits of one base are taken: `step` digits at a time (a value
// below 2^28, so limb * base^step + carry stays within 64 bits), and pieces
// of `leaf` digits converted directly.
struct Radix {
  int base;
  std::size_t step;
  std::size_t leaf;
};

Radix radix_of(int base) {
  const std::size_t step = base == 16 ? 7 : base == 8 ? 9 : 28;
  return {base, step, step * 64};
}

// Direct conversion of a short run of digits, `step` digits per pass.
Limbs convert_leaf(std::string_view digits, const Radix& radix) {
  Limbs value;
  std::size_t at = 0;
  while (at < digits.size()) {
    const std::size_t count = std::min(radix.step, digits.size() - at);
    std::uint64_t multiplier = 1;
    std::uint64_t carry = 0;
    for (std::size_t k = 0; k < count; ++k) {
      multiplier *= static_cast<std::uint64_t>(radix.base);
      carry = carry * static_cast<std::uint64_t>(radix.base) + static_cast<std::uint64_t>(digit_value(digits[at + k]));
    }
    at += count;
    for (auto& limb : value) {
      const std::uint64_t next = limb * multiplier + carry;
      limb = static_cast<std::uint32_t>(next % kLimbBase);
      carry = next / kLimbBase;
    }
    while (carry != 0) {
      value.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
      carry /= kLimbBase;
    }
  }
  trim(value);
  return value;
}

// powers[k] is base^(leaf * 2^k); grown on demand by squaring.
Limbs convert(std::string_view digits, const Radix& radix, std::vector<Limbs>& powers) {
  if (digits.size() <= radix.leaf) return convert_leaf(digits, radix);
  std::size_t k = 0;
  while ((radix.leaf << (k + 1)) < digits.size()) ++k;
  while (powers.size() <= k) powers.push_back(product(powers.back(), powers.back()));
  const std::size_t low_length = radix.leaf << k;
  Limbs value = product(convert(digits.substr(0, digits.size() - low_length), radix, powers), powers[k]);
  add_at(value, convert(digits.substr(digits.size() - low_length), radix, powers), 0);
  trim(value);
  return value;
}

}  // namespace

std::string digits_in_decimal(std::string_view digits, int base) {
  const Radix radix = radix_of(base);
  std::vector<Limbs> powers{convert_leaf("1" + std::string(radix.leaf, '0'), radix)};
  const Limbs value = convert(digits, radix, powers);
  if (value.empty()) return "0";
  std::string out = std::to_string(value.back());
  out.reserve(value.size() * 9);
  for (std::size_t i = value.size() - 1; i-- > 0;) {
    char nine[9];
    std::uint32_t limb = value[i];
    for (int d = 8; d >= 0; --d) {
      nine[d] = static_cast<char>('0' + limb % 10);
      limb /= 10;
    }
    out.append(nine, 9);
  }
  return out;
}

}  // namespace zelvo::config
