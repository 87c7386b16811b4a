#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelvo::config {

// A map that keeps insertion order, with constant-time lookup by key.
// Replacing the value of a present key keeps its place.
template <class V>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, V>;

  bool contains(const std::string& key) const { return index_.count(key) != 0; }

  const V* find(const std::string& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  V* find(const std::string& key) {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }

  // Inserts at the end, or replaces the value in place when the key is present.
  V& set(const std::string& key, V value) {
    const auto [it, inserted] = index_.try_emplace(key, entries_.size());
    if (!inserted) {
      entries_[it->second].second = std::move(value);
      return entries_[it->second].second;
    }
    entries_.emplace_back(key, std::move(value));
    return entries_.back().second;
  }

  // The value of `key`, inserted default-constructed at the end when absent.
  V& operator[](const std::string& key) {
    if (V* value = find(key)) return *value;
    return set(key, V{});
  }

  bool erase(const std::string& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return false;
    const std::size_t position = it->second;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    index_.erase(it);
    for (auto& [name, slot] : index_) {
      if (slot > position) --slot;
    }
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
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace zelvo::config
