#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
  RawSection(std::string section_name, std::pmr::memory_resource* arena)
      : name(std::move(section_name)), index(arena) {}

  std::string name;
  std::vector<RawKey> keys;
  // Its nodes come from the document's arena: taking one node per key from
  // the general heap, and freeing it again, cost as much as reading the line.
  std::pmr::unordered_map<std::string_view, std::size_t> index;

  const RawKey* find(std::string_view key) const {
    const auto it = index.find(key);
    return it == index.end() ? nullptr : &keys[it->second];
  }
};

// The file's sections as written; `defaults` holds every DEFAULT section's keys.
// A document moves but is never assigned: the indexes of an assigned-to
// document would have to live on in the arena it had just released.
struct RawDocument {
  RawDocument() = default;
  RawDocument(RawDocument&&) = default;
  RawDocument& operator=(RawDocument&&) = delete;

  // Declared first, so that it outlives the indexes it holds; behind a
  // pointer, so that it stays where it is when the document moves.
  std::unique_ptr<std::pmr::monotonic_buffer_resource> arena = std::make_unique<std::pmr::monotonic_buffer_resource>();
  RawSection defaults{"DEFAULT", arena.get()};
  std::vector<RawSection> sections;
};

}  // namespace zelvo::config
