#pragma once

#include <cstdint>

namespace zelvo::config {

// Arithmetic modulo the prime p = 29 2^57 + 1, for number-theoretic
// transforms: its multiplicative group has elements of every order 2^k up
// to 2^57, and p < 2^62, so sums of up to four residues fit in 64 bits and
// transforms may leave their values below 2p or 4p instead of below p.
// Products use Montgomery's reduction by R = 2^64: three multiplications,
// no division, no unpredictable branch.
inline constexpr std::uint64_t kFieldPrime = 29 * (std::uint64_t{1} << 57) + 1;
inline constexpr std::uint64_t kTwiceFieldPrime = 2 * kFieldPrime;

namespace field_detail {
__extension__ typedef unsigned __int128 Wide;

// p^-1 mod 2^64, by Newton's iteration (each step doubles the exact bits).
constexpr std::uint64_t prime_inverse() {
  std::uint64_t x = 1;
  for (int i = 0; i < 6; ++i) x *= 2 - kFieldPrime * x;
  return x;
}
}  // namespace field_detail

inline constexpr std::uint64_t kFieldPrimeInverse = field_detail::prime_inverse();
static_assert(kFieldPrime * kFieldPrimeInverse == 1);

// R mod p and R^2 mod p: one and the factor into Montgomery form.
inline constexpr std::uint64_t kMontgomeryOne =
    static_cast<std::uint64_t>((field_detail::Wide{1} << 64) % kFieldPrime);
inline constexpr std::uint64_t kMontgomerySquare =
    static_cast<std::uint64_t>(field_detail::Wide{kMontgomeryOne} * kMontgomeryOne % kFieldPrime);

// a b / R mod p, as a value in [0, 2p), for a b < p R (for example a below
// 4p and b below p, or both below 2p).
inline std::uint64_t montgomery_multiply(std::uint64_t a, std::uint64_t b) {
  const field_detail::Wide product = static_cast<field_detail::Wide>(a) * b;
  const auto low = static_cast<std::uint64_t>(product);
  const auto high = static_cast<std::uint64_t>(product >> 64);
  // m p has the same low word as the product, so (product - m p) / R is
  // exact: high - (m p) / R, which lies in (-p, p).
  const std::uint64_t m = low * kFieldPrimeInverse;
  const auto m_times_prime_high = static_cast<std::uint64_t>((static_cast<field_detail::Wide>(m) * kFieldPrime) >> 64);
  return high - m_times_prime_high + kFieldPrime;
}

// A value below 4p brought below 2p; x - 2p wraps past x exactly when x is
// below 2p, a comparison compilers turn into a conditional move.
inline std::uint64_t below_twice_prime(std::uint64_t x) {
  const std::uint64_t reduced = x - kTwiceFieldPrime;
  return reduced < x ? reduced : x;
}

inline std::uint64_t to_montgomery(std::uint64_t x) { return montgomery_multiply(x % kFieldPrime, kMontgomerySquare) % kFieldPrime; }
inline std::uint64_t from_montgomery(std::uint64_t x) { return montgomery_multiply(x, 1) % kFieldPrime; }

// base^exponent for a base in Montgomery form, in Montgomery form below p.
inline std::uint64_t montgomery_power(std::uint64_t base, std::uint64_t exponent) {
  std::uint64_t result = kMontgomeryOne;
  for (; exponent != 0; exponent >>= 1) {
    if ((exponent & 1) != 0) result = montgomery_multiply(result, base) % kFieldPrime;
    base = montgomery_multiply(base, base) % kFieldPrime;
  }
  return result;
}

}  // namespace zelvo::config
