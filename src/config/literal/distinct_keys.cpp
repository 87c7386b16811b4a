#include "config/literal/distinct_keys.h"

#include <cstddef>
#include <optional>
#include <unordered_map>

#include "config/value_equality.h"

namespace zelvo::config {
namespace {

// Up to this many elements a plain scan finds equal keys for less than the
// hashing and the map's allocations cost; beyond it the map keeps it linear.
constexpr std::size_t kScanLimit = 16;

// Reduces groups of `stride` consecutive values, each led by its key, to
// those with distinct keys, in order, and drops the rest; of equal keys the
// first group stays and takes the rest of the last equal group (a
// dictionary's value; a set's elements have nothing else).
bool keep_first_of_equal(std::vector<Value>& values, std::size_t stride) {
  const std::size_t groups = values.size() / stride;
  for (std::size_t g = 0; g < groups; ++g) {
    if (!is_hashable(values[g * stride])) return false;
  }
  const bool scan = groups <= kScanLimit;
  std::unordered_multimap<std::size_t, std::size_t> by_hash;
  std::size_t kept = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    const Value& key = values[g * stride];
    std::optional<std::size_t> equal;
    if (scan) {
      for (std::size_t j = 0; j < kept && !equal; ++j) {
        if (python_equal(values[j * stride], key)) equal = j;
      }
    } else {
      const std::size_t hash = python_hash(key);
      for (auto [it, end] = by_hash.equal_range(hash); it != end && !equal; ++it) {
        if (python_equal(values[it->second * stride], key)) equal = it->second;
      }
      if (!equal) by_hash.emplace(hash, kept);
    }
    if (equal) {
      for (std::size_t k = 1; k < stride; ++k) values[*equal * stride + k] = std::move(values[g * stride + k]);
      continue;
    }
    if (g != kept) {
      for (std::size_t k = 0; k < stride; ++k) values[kept * stride + k] = std::move(values[g * stride + k]);
    }
    ++kept;
  }
  values.erase(values.begin() + static_cast<std::ptrdiff_t>(kept * stride), values.end());
  return true;
}

}  // namespace

bool keep_distinct_keys(std::vector<Value>& items) { return keep_first_of_equal(items, 2); }

bool keep_distinct_elements(std::vector<Value>& elements) { return keep_first_of_equal(elements, 1); }

}  // namespace zelvo::config
