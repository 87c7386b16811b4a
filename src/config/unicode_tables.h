#pragma once

#include <cstddef>
#include <cstdint>

// Character tables generated at build time from the Unicode data files.
namespace zelvo::config::tables {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// A name is an offset into kCharacterNameText rather than a pointer, so the
// table needs no relocation when the program is loaded (a pointer table of
// this size cost start-up a few hundred kilobytes of pages to fix up).
struct NamedCharacter {
  std::uint32_t name;  // offset of the NUL-terminated name, upper case as the data files spell it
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
extern const char kCharacterNameText[];
extern const std::size_t kCharacterNamesCount;

}  // namespace zelvo::config::tables
