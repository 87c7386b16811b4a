#include "config/literal/radix_conversion.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "config/literal/decimal_limbs.h"
#include "text/digit_value.h"

namespace zelvo::config {
namespace {

// Digits are converted in chunks of at most 352 bits. A chunk takes at most
// sixteen limbs (2^352 < 10^106), and the weight of a chunk at level k,
// 2^(352 2^k), at most 16 2^k limbs, so the products of a level just fit
// transforms of length 32 2^k. Converting a chunk directly costs less than
// the smallest products of the levels it spares.
constexpr int kChunkBits = 352;
// Within a chunk, digits are taken up to 40 bits at a time: a limb (below
// 2^24) shifted by 40 bits, plus a carry, stays within 64 bits.
constexpr int kGroupBits = 40;

DecimalLimbs convert_chunk(std::string_view digits, int bits_per_digit, std::uint64_t& limb_operations) {
  DecimalLimbs value;
  const std::size_t group = static_cast<std::size_t>(kGroupBits / bits_per_digit);
  for (std::size_t at = 0; at < digits.size(); at += group) {
    limb_operations += value.size() + 1;
    const std::string_view part = digits.substr(at, group);
    std::uint64_t carry = 0;
    for (const char c : part) carry = (carry << bits_per_digit) | static_cast<std::uint64_t>(text::digit_value(c));
    const std::size_t shift = part.size() * static_cast<std::size_t>(bits_per_digit);
    for (std::uint32_t& limb : value) {
      const std::uint64_t next = (std::uint64_t{limb} << shift) + carry;
      limb = static_cast<std::uint32_t>(next % kDecimalLimbBase);
      carry = next / kDecimalLimbBase;
    }
    for (; carry != 0; carry /= kDecimalLimbBase) value.push_back(static_cast<std::uint32_t>(carry % kDecimalLimbBase));
  }
  return value;
}

std::string decimal_text(const DecimalLimbs& value) {
  if (value.empty()) return "0";
  std::string out = std::to_string(value.back());
  out.reserve(value.size() * 7);
  for (std::size_t i = value.size() - 1; i-- > 0;) {
    char seven[7];
    std::uint32_t limb = value[i];
    for (int d = 6; d >= 0; --d) {
      seven[d] = static_cast<char>('0' + limb % 10);
      limb /= 10;
    }
    out.append(seven, 7);
  }
  return out;
}

}  // namespace

std::string digits_in_decimal(std::string_view digits, int base) {
  std::uint64_t limb_operations = 0;
  return digits_in_decimal(digits, base, limb_operations);
}

std::string digits_in_decimal(std::string_view digits, int base, std::uint64_t& limb_operations) {
  const int bits_per_digit = base == 16 ? 4 : base == 8 ? 3 : 1;
  const std::size_t chunk = static_cast<std::size_t>(kChunkBits / bits_per_digit);
  // The values of equally long runs of digits, least significant first;
  // only the last run may be shorter.
  std::vector<DecimalLimbs> level;
  level.reserve(digits.size() / chunk + 1);
  for (std::size_t end = digits.size(); end > 0;) {
    const std::size_t begin = end > chunk ? end - chunk : 0;
    level.push_back(convert_chunk(digits.substr(begin, end - begin), bits_per_digit, limb_operations));
    end = begin;
  }
  if (level.empty()) return "0";
  // What one run of the current level weighs: base^chunk, squared from
  // level to level.
  DecimalMultiplier multiplier;
  RepeatedFactor weight{convert_chunk("1" + std::string(chunk, '0'), bits_per_digit, limb_operations), {}};
  while (level.size() > 1) {
    std::vector<DecimalLimbs> joined;
    joined.reserve(level.size() / 2 + 1);
    for (std::size_t i = 0; i + 1 < level.size(); i += 2) {
      DecimalLimbs pair = multiplier.multiply(level[i + 1], weight);
      limb_operations += level[i].size();
      add_to(pair, level[i]);
      joined.push_back(std::move(pair));
    }
    if (level.size() % 2 != 0) joined.push_back(std::move(level.back()));
    level = std::move(joined);
    if (level.size() > 1) {
      weight.value = multiplier.square(weight);
      weight.transform.clear();  // its storage serves the next level's transform
    }
  }
  limb_operations += multiplier.limb_operations() + level.front().size();
  return decimal_text(level.front());
}

}  // namespace zelvo::config
