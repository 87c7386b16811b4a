#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelvo::config {

// A key as the file states it, before references and literals are read.
// Names and one-line values are views into the file's text, which outlives
// the parse; only a continued value is joined into a string of its own.
struct RawKey {
  std::string_view name;
  std::string_view first_line;        // the value as the key line gives it
  std::string continued;              // the value's lines joined by line breaks, once a continuation came
  std::size_t pending_blank_lines = 0;  // kept only if a continuation line follows
  int line = 0;                       // where the key line stands in the file

  // A continued value always holds a line break, so it is never empty.
  std::string_view value() const { return continued.empty() ? first_line : std::string_view(continued); }

  void add_blank_line() { ++pending_blank_lines; }
  void add_continuation(std::string_view text) {
    if (continued.empty()) continued = first_line;
    continued.append(pending_blank_lines + 1, '\n');
    continued += text;
    pending_blank_lines = 0;
  }
};

// A section's keys in file order, found by name.
struct RawSection {
  std::string name;
  std::vector<RawKey> keys;
  std::unordered_map<std::string_view, std::size_t> index;

  const RawKey* find(std::string_view key) const {
    const auto it = index.find(key);
    return it == index.end() ? nullptr : &keys[it->second];
  }
};

// The file's sections as written; `defaults` holds every DEFAULT section's keys.
struct RawDocument {
  RawSection defaults{"DEFAULT", {}, {}};
  std::vector<RawSection> sections;
};

}  // namespace zelvo::config
