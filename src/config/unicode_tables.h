#pragma once

#include <cstddef>
#include <cstdint>

// Character tables generated at build time from the Unicode data files.
namespace zelvo::config::tables {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// A name is a position in the texts of kCharacterNameChunks rather than a
// pointer, so the table needs no relocation when the program is loaded (a
// pointer per name cost start-up a few hundred kilobytes of pages to fix
// up). The names are split into texts under 64 KiB, the longest string
// literal every compiler has to accept.
struct NamedCharacter {
  std::uint32_t name;  // chunk index << 16 | offset of the NUL-terminated name in it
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
extern const char* const kCharacterNameChunks[];
extern const std::size_t kCharacterNamesCount;

// The name of an entry of kCharacterNames, upper case as the data files spell it.
inline const char* character_name(const NamedCharacter& entry) {
  return kCharacterNameChunks[entry.name >> 16] + (entry.name & 0xFFFFU);
}

}  // namespace zelvo::config::tables
