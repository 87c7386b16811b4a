#pragma once

#include <cstdint>

namespace zelvo::config {

// Arithmetic modulo the prime p = 2^64 - 2^32 + 1. Its multiplicative group
// has elements of every order 2^k up to 2^32, so transforms of every
// power-of-two length exist, and 2^64 = 2^32 - 1 (mod p) makes reduction a
// few additions. Every function takes and returns elements below p.
inline constexpr std::uint64_t kFieldPrime = 0xFFFF'FFFF'0000'0001;

// 2^64 mod p. Adding it (wrapping) to a value at least p subtracts p, and it
// is what a lost carry of 2^64 is worth.
inline constexpr std::uint64_t kFieldWrap = 0xFFFF'FFFF;

// a + b, as a - (p - b) corrected by p where that falls below zero: one
// comparison, which compilers turn into a conditional move.
inline std::uint64_t field_add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t complement = kFieldPrime - b;
  const std::uint64_t difference = a - complement;
  return a < complement ? difference + kFieldPrime : difference;
}

inline std::uint64_t field_subtract(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t difference = a - b;
  return a < b ? difference + kFieldPrime : difference;
}

inline std::uint64_t field_multiply(std::uint64_t a, std::uint64_t b) {
  __extension__ typedef unsigned __int128 Wide;
  const Wide product = static_cast<Wide>(a) * b;
  const auto low = static_cast<std::uint64_t>(product);
  const auto high = static_cast<std::uint64_t>(product >> 64);
  // product = low + 2^64 high_low + 2^96 high_high, and 2^96 = -1 (mod p).
  const std::uint64_t high_low = high & 0xFFFF'FFFF;
  const std::uint64_t high_high = high >> 32;
  // low - high_high, where a borrow of 2^64 is worth 2^32 - 1: below 2^64
  // but not always below p.
  const std::uint64_t partial = low - high_high - (kFieldWrap & (0 - static_cast<std::uint64_t>(low < high_high)));
  // Plus (2^32 - 1) high_low, at most p - 2^32: a carry past 2^64 leaves a
  // sum below p - 2^32, worth 2^32 - 1 more; without one, a sum at least p
  // loses p by the same wrapping addition.
  const std::uint64_t addend = (high_low << 32) - high_low;
  const std::uint64_t sum = partial + addend;
  const bool reduce = (sum < addend) | (sum >= kFieldPrime);
  return sum + (kFieldWrap & (0 - static_cast<std::uint64_t>(reduce)));
}

inline std::uint64_t field_power(std::uint64_t base, std::uint64_t exponent) {
  std::uint64_t result = 1;
  for (; exponent != 0; exponent >>= 1) {
    if ((exponent & 1) != 0) result = field_multiply(result, base);
    base = field_multiply(base, base);
  }
  return result;
}

}  // namespace zelvo::config
