#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/name_index.h"

namespace zelvo::config {

// A map that keeps insertion order, with constant-time lookup by key.
// Replacing the value of a present key keeps its place.
template <class V>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, V>;

  bool contains(const std::string& key) const { return position(key).has_value(); }

  const V* find(const std::string& key) const {
    const auto at = position(key);
    return at ? &entries_[*at].second : nullptr;
  }
  V* find(const std::string& key) {
    const auto at = position(key);
    return at ? &entries_[*at].second : nullptr;
  }

  // Inserts at the end, or replaces the value in place when the key is present.
  V& set(const std::string& key, V value) {
    if (const auto at = position(key)) {
      entries_[*at].second = std::move(value);
      return entries_[*at].second;
    }
    index_.insert(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
    return entries_.back().second;
  }

  // The value of `key`, inserted default-constructed at the end when absent.
  V& operator[](const std::string& key) {
    if (V* value = find(key)) return *value;
    return set(key, V{});
  }

  bool erase(const std::string& key) {
    const auto at = position(key);
    if (!at) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*at));
    // The keys after it moved up one place: index them anew.
    index_.clear();
    index_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.insert(entries_[i].first, i);
    return true;
  }

  void reserve(std::size_t count) {
    entries_.reserve(count);
    index_.reserve(count);
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }

  friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

 private:
  std::optional<std::size_t> position(std::string_view key) const {
    return index_.find(key, [this](std::size_t at) -> std::string_view { return entries_[at].first; });
  }

  std::vector<Entry> entries_;
  NameIndex index_;
};

}  // namespace zelvo::config
