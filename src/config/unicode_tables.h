#pragma once

#include <cstddef>

// Character tables generated at build time from the Unicode data files.
namespace zelvo::config::tables {

struct CodeRange {
  char32_t first;
  char32_t last;
};

struct NamedCharacter {
  const char* name;  // upper case, as the data files spell it
  char32_t code;
};

// Printable characters in the sense of Python's str.isprintable, ascending.
extern const CodeRange kPrintableRanges[];
extern const std::size_t kPrintableRangesCount;

// Ranges of the CJK unified ideographs, ascending.
extern const CodeRange kUnifiedIdeographRanges[];
extern const std::size_t kUnifiedIdeographRangesCount;

// Character names and their aliases, sorted by name (byte order).
extern const NamedCharacter kCharacterNames[];
extern const std::size_t kCharacterNamesCount;

}  // namespace zelvo::config::tables
