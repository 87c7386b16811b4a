#include "config/distinct_keys.h"

#include <cstddef>
#include <optional>
#include <unordered_map>

#include "config/value_equality.h"

namespace zelvo::config {
namespace {

// Up to this many elements a plain scan finds equal keys for less than the
// hashing and the map's allocations cost; beyond it the map keeps it linear.
constexpr std::size_t kScanLimit = 16;

// Moves the elements whose keys are distinct to the front, in order, and
// drops the rest; `merge(kept, later)` takes what a later equal one brings.
template <class T, class KeyOf, class Merge>
bool keep_first_of_equal(std::vector<T>& elements, KeyOf key_of, Merge merge) {
  for (const T& element : elements) {
    if (!is_hashable(key_of(element))) return false;
  }
  const bool scan = elements.size() <= kScanLimit;
  std::unordered_multimap<std::size_t, std::size_t> by_hash;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Value& key = key_of(elements[i]);
    std::optional<std::size_t> equal;
    if (scan) {
      for (std::size_t j = 0; j < kept && !equal; ++j) {
        if (python_equal(key_of(elements[j]), key)) equal = j;
      }
    } else {
      const std::size_t hash = python_hash(key);
      for (auto [it, end] = by_hash.equal_range(hash); it != end && !equal; ++it) {
        if (python_equal(key_of(elements[it->second]), key)) equal = it->second;
      }
      if (!equal) by_hash.emplace(hash, kept);
    }
    if (equal) {
      merge(elements[*equal], elements[i]);
      continue;
    }
    if (i != kept) elements[kept] = std::move(elements[i]);
    ++kept;
  }
  elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(kept), elements.end());
  return true;
}

}  // namespace

bool keep_distinct_keys(std::vector<std::pair<Value, Value>>& entries) {
  return keep_first_of_equal(
      entries, [](const std::pair<Value, Value>& entry) -> const Value& { return entry.first; },
      [](std::pair<Value, Value>& kept, std::pair<Value, Value>& later) { kept.second = std::move(later.second); });
}

bool keep_distinct_elements(std::vector<Value>& elements) {
  return keep_first_of_equal(
      elements, [](const Value& element) -> const Value& { return element; }, [](Value&, Value&) {});
}

}  // namespace zelvo::config
