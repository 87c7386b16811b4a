#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace zelvo::config {

// Finds the position of a name in the caller's own list of named items.
// An open-addressing table of positions (linear probing, at most half full):
// adding a name allocates nothing of its own, where a node-based map took,
// and later freed, one allocation for every key of a file. The names stay in
// the caller's list; `name_at(position)` reads one back to compare.
class NameIndex {
 public:
  template <class NameAt>
  std::optional<std::size_t> find(std::string_view name, NameAt name_at) const {
    if (slots_.empty()) return std::nullopt;
    const std::size_t hash = std::hash<std::string_view>{}(name);
    for (std::size_t i = hash & mask(); slots_[i].used(); i = (i + 1) & mask()) {
      if (slots_[i].hash == hash && name_at(slots_[i].position) == name) return slots_[i].position;
    }
    return std::nullopt;
  }

  // Records `position` for `name`, which the index does not hold yet.
  void insert(std::string_view name, std::size_t position) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    place({std::hash<std::string_view>{}(name), position});
    ++count_;
  }

  // Room for `count` names without growing.
  void reserve(std::size_t count) {
    while (2 * count > slots_.size()) grow();
  }

  void clear() {
    slots_.clear();
    count_ = 0;
  }

 private:
  static constexpr std::size_t kUnused = static_cast<std::size_t>(-1);

  struct Slot {
    std::size_t hash = 0;
    std::size_t position = kUnused;
    bool used() const { return position != kUnused; }
  };

  std::size_t mask() const { return slots_.size() - 1; }

  void place(const Slot& slot) {
    std::size_t i = slot.hash & mask();
    while (slots_[i].used()) i = (i + 1) & mask();
    slots_[i] = slot;
  }

  // Doubles the table (it stays a power of two) and places every slot anew.
  void grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : 2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.used()) place(slot);
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace zelvo::config
