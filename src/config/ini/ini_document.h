#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/name_index.h"

namespace zelvo::config {

// A key as the file states it, before references and literals are read.
// Names and one-line values are views into the file's text, which outlives
// the parse; only a continued value is joined into a string of its own.
struct RawKey {
  std::string_view name;
  std::string_view first_line;  // the value as the key line gives it
  // The value's lines joined by line breaks, once a continuation came; behind
  // a pointer so that the many one-line keys stay small in memory.
  std::unique_ptr<std::string> continued;
  std::size_t pending_blank_lines = 0;  // kept only if a continuation line follows
  int line = 0;                         // where the key line stands in the file

  std::string_view value() const { return continued ? std::string_view(*continued) : first_line; }

  void add_blank_line() { ++pending_blank_lines; }
  void add_continuation(std::string_view text) {
    if (!continued) continued = std::make_unique<std::string>(first_line);
    continued->append(pending_blank_lines + 1, '\n');
    *continued += text;
    pending_blank_lines = 0;
  }
};

// A section's keys in file order, found by name.
struct RawSection {
  std::string name;
  std::vector<RawKey> keys;
  NameIndex index;  // over the names of `keys`

  const RawKey* find(std::string_view key) const {
    const auto at = index.find(key, [this](std::size_t position) { return keys[position].name; });
    return at ? &keys[*at] : nullptr;
  }
};

// The file's sections as written; `defaults` holds every DEFAULT section's keys.
struct RawDocument {
  RawSection defaults{"DEFAULT", {}, {}};
  std::vector<RawSection> sections;
};

}  // namespace zelvo::config
