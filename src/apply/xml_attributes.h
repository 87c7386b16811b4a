#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo::apply {

struct Attribute {
  std::string_view name;
  std::string_view value;

  friend bool operator==(const Attribute&, const Attribute&) = default;
};

// The attributes of an element, in document order. They are kept in one
// string, each name and each value ended by a NUL, which no XML text can
// hold: most elements have one or two short attributes, and a list of
// string pairs would cost an allocation and 64 bytes for each, which is
// much of a large tree. Seen through Attribute views, valid until the list
// changes.
class AttributeList {
 public:
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Attribute;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Attribute;

    Iterator() = default;
    explicit Iterator(std::string_view rest) : rest_(rest) {}
    Attribute operator*() const {
      const std::string_view name = rest_.substr(0, rest_.find('\0'));
      const std::string_view after_name = rest_.substr(name.size() + 1);
      return Attribute{name, after_name.substr(0, after_name.find('\0'))};
    }
    Iterator& operator++() {
      const Attribute current = **this;
      rest_.remove_prefix(current.name.size() + current.value.size() + 2);
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.rest_.size() == b.rest_.size(); }

   private:
    std::string_view rest_;
  };

  // `name` and `value` hold no NUL.
  void add(std::string_view name, std::string_view value) {
    packed_.append(name);
    packed_ += '\0';
    packed_.append(value);
    packed_ += '\0';
  }
  void reserve(std::size_t bytes) { packed_.reserve(bytes); }
  bool empty() const { return packed_.empty(); }
  Iterator begin() const { return Iterator(packed_); }
  Iterator end() const { return Iterator(std::string_view(packed_).substr(packed_.size())); }
  std::vector<Attribute> to_vector() const { return {begin(), end()}; }

  friend bool operator==(const AttributeList&, const AttributeList&) = default;

 private:
  std::string packed_;
};

}  // namespace zelvo::apply
