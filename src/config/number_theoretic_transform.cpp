#include "config/number_theoretic_transform.h"

#include <stdexcept>

#include "config/prime_field.h"

namespace zelvo::config {
namespace {

// 7 generates the multiplicative group of the field, of order
// p - 1 = 2^32 (2^32 - 1); so 7^((p - 1) / 2^k) has order exactly 2^k.
constexpr std::uint64_t kGenerator = 7;
constexpr std::size_t kLongestLength = std::size_t{1} << 32;

bool is_power_of_two(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

void NumberTheoreticTransform::prepare(std::size_t length) {
  if (!is_power_of_two(length) || length > kLongestLength) {
    throw std::invalid_argument("transform length is not a power of two up to 2^32");
  }
  if (roots_.size() >= length) return;
  std::size_t half = roots_.empty() ? 1 : roots_.size();
  roots_.resize(length);
  inverse_roots_.resize(length);
  for (; half < length; half *= 2) {
    const std::uint64_t root = field_power(kGenerator, (kFieldPrime - 1) / (2 * half));
    const std::uint64_t inverse_root = field_power(root, kFieldPrime - 2);
    std::uint64_t power = 1;
    std::uint64_t inverse_power = 1;
    for (std::size_t j = 0; j < half; ++j) {
      roots_[half + j] = power;
      inverse_roots_[half + j] = inverse_power;
      power = field_multiply(power, root);
      inverse_power = field_multiply(inverse_power, inverse_root);
    }
  }
}

// Decimation in frequency: butterflies from the widest span down, so the
// output comes out in bit-reversed order and no reordering pass is needed.
void NumberTheoreticTransform::forward(std::span<std::uint64_t> values) {
  const std::size_t n = values.size();
  prepare(n);
  std::uint64_t* const a = values.data();
  for (std::size_t half = n / 2; half > 1; half /= 2) {
    const std::uint64_t* const roots = roots_.data() + half;
    for (std::size_t start = 0; start < n; start += 2 * half) {
      std::uint64_t* const low = a + start;
      std::uint64_t* const high = low + half;
      for (std::size_t j = 0; j < half; ++j) {
        const std::uint64_t u = low[j];
        const std::uint64_t v = high[j];
        low[j] = field_add(u, v);
        high[j] = field_multiply(field_subtract(u, v), roots[j]);
      }
    }
  }
  if (n >= 2) {
    for (std::size_t i = 0; i < n; i += 2) {  // the last span's only root is 1
      const std::uint64_t u = a[i];
      a[i] = field_add(u, a[i + 1]);
      a[i + 1] = field_subtract(u, a[i + 1]);
    }
  }
}

// Decimation in time with the inverse roots, the mirror image of forward.
void NumberTheoreticTransform::inverse(std::span<std::uint64_t> values) {
  const std::size_t n = values.size();
  prepare(n);
  std::uint64_t* const a = values.data();
  if (n >= 2) {
    for (std::size_t i = 0; i < n; i += 2) {
      const std::uint64_t u = a[i];
      a[i] = field_add(u, a[i + 1]);
      a[i + 1] = field_subtract(u, a[i + 1]);
    }
  }
  for (std::size_t half = 2; half < n; half *= 2) {
    const std::uint64_t* const roots = inverse_roots_.data() + half;
    for (std::size_t start = 0; start < n; start += 2 * half) {
      std::uint64_t* const low = a + start;
      std::uint64_t* const high = low + half;
      for (std::size_t j = 0; j < half; ++j) {
        const std::uint64_t u = low[j];
        const std::uint64_t v = field_multiply(high[j], roots[j]);
        low[j] = field_add(u, v);
        high[j] = field_subtract(u, v);
      }
    }
  }
}

}  // namespace zelvo::config
