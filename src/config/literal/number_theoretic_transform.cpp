#include "config/literal/number_theoretic_transform.h"

#include <stdexcept>

#include "config/literal/prime_field.h"

namespace zelvo::config {
namespace {

// 3 generates the multiplicative group of the field, of order
// p - 1 = 29 2^57; so 3^((p - 1) / 2^k) has order exactly 2^k.
constexpr std::uint64_t kGenerator = 3;
constexpr std::uint64_t kLongestLength = std::uint64_t{1} << 57;

bool is_power_of_two(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The butterflies read both operands before they store, so that no load
// waits behind a store the compiler cannot tell apart from it.

// (u, v) -> (u + v, u - v), for values below 2p.
inline void root_one_butterfly(std::uint64_t* low, std::uint64_t* high) {
  const std::uint64_t u = *low;
  const std::uint64_t v = *high;
  *low = below_twice_prime(u + v);
  *high = below_twice_prime(u - v + kTwiceFieldPrime);
}

// (u, v) -> (u + v, (u - v) w), for values below 2p.
inline void frequency_butterfly(std::uint64_t* low, std::uint64_t* high, std::uint64_t root) {
  const std::uint64_t u = *low;
  const std::uint64_t v = *high;
  *low = below_twice_prime(u + v);
  *high = montgomery_multiply(u - v + kTwiceFieldPrime, root);
}

// (u, v) -> (u + v w, u - v w), for values below 4p.
inline void time_butterfly(std::uint64_t* low, std::uint64_t* high, std::uint64_t root) {
  const std::uint64_t u = below_twice_prime(*low);
  const std::uint64_t v = montgomery_multiply(*high, root);
  *low = u + v;
  *high = u - v + kTwiceFieldPrime;
}

// The same with w = 1, for values below 4p.
inline void time_root_one_butterfly(std::uint64_t* low, std::uint64_t* high) {
  const std::uint64_t u = below_twice_prime(*low);
  const std::uint64_t v = below_twice_prime(*high);
  *low = u + v;
  *high = u - v + kTwiceFieldPrime;
}

}  // namespace

void NumberTheoreticTransform::prepare(std::size_t length) {
  if (!is_power_of_two(length) || length > kLongestLength) {
    throw std::invalid_argument("transform length is not a power of two up to 2^57");
  }
  if (roots_.size() >= length) return;
  std::size_t half = roots_.empty() ? 1 : roots_.size();
  roots_.resize(length);
  inverse_roots_.resize(length);
  for (; half < length; half *= 2) {
    if (half == 1) {
      roots_[1] = kMontgomeryOne;
    } else {
      // w^2 is the root of order h, whose powers the row for h/2 holds:
      // w^2j is read there, w^(2j+1) is one product away.
      const std::uint64_t root = montgomery_power(to_montgomery(kGenerator), (kFieldPrime - 1) / (2 * half));
      for (std::size_t j = 0; j < half / 2; ++j) {
        roots_[half + 2 * j] = roots_[half / 2 + j];
        roots_[half + 2 * j + 1] = montgomery_multiply(roots_[half / 2 + j], root) % kFieldPrime;
      }
    }
    // w^-j = w^(2h - j) = -w^(h - j), as w^h = -1.
    inverse_roots_[half] = kMontgomeryOne;
    for (std::size_t j = 1; j < half; ++j) inverse_roots_[half + j] = kFieldPrime - roots_[2 * half - j];
  }
}

// Decimation in frequency: butterflies from the widest span down, so the
// output comes out in bit-reversed order and no reordering pass is needed.
// Each span's first root is 1; the last two spans (roots 1 and w4, then 1)
// go in one pass.
void NumberTheoreticTransform::forward(std::span<std::uint64_t> values) {
  const std::size_t n = values.size();
  prepare(n);
  std::uint64_t* const a = values.data();
  for (std::size_t half = n / 2; half >= 4; half /= 2) {
    const std::uint64_t* const roots = roots_.data() + half;
    for (std::size_t start = 0; start < n; start += 2 * half) {
      std::uint64_t* const low = a + start;
      std::uint64_t* const high = low + half;
      root_one_butterfly(low, high);
      for (std::size_t j = 1; j < half; ++j) frequency_butterfly(low + j, high + j, roots[j]);
    }
  }
  if (n >= 4) {
    const std::uint64_t quarter_root = roots_[3];
    for (std::size_t i = 0; i < n; i += 4) {
      root_one_butterfly(a + i, a + i + 2);
      frequency_butterfly(a + i + 1, a + i + 3, quarter_root);
      root_one_butterfly(a + i, a + i + 1);
      root_one_butterfly(a + i + 2, a + i + 3);
    }
  } else if (n == 2) {
    root_one_butterfly(a, a + 1);
  }
}

// Decimation in time with the inverse roots, the mirror image of forward.
void NumberTheoreticTransform::inverse(std::span<std::uint64_t> values) {
  const std::size_t n = values.size();
  prepare(n);
  std::uint64_t* const a = values.data();
  if (n >= 4) {
    const std::uint64_t quarter_root = inverse_roots_[3];
    for (std::size_t i = 0; i < n; i += 4) {
      time_root_one_butterfly(a + i, a + i + 1);
      time_root_one_butterfly(a + i + 2, a + i + 3);
      time_root_one_butterfly(a + i, a + i + 2);
      time_butterfly(a + i + 1, a + i + 3, quarter_root);
    }
  } else if (n == 2) {
    time_root_one_butterfly(a, a + 1);
  }
  for (std::size_t half = 4; half < n; half *= 2) {
    const std::uint64_t* const roots = inverse_roots_.data() + half;
    for (std::size_t start = 0; start < n; start += 2 * half) {
      std::uint64_t* const low = a + start;
      std::uint64_t* const high = low + half;
      time_root_one_butterfly(low, high);
      for (std::size_t j = 1; j < half; ++j) time_butterfly(low + j, high + j, roots[j]);
    }
  }
}

}  // namespace zelvo::config
