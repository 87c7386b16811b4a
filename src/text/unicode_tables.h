#pragma once

#include <cstddef>
#include <cstdint>

// Character tables generated at build time from the Unicode data files.
namespace zelvo::text::tables {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Printable characters in the sense of Python's str.isprintable, ascending.
extern const CodeRange kPrintableRanges[];
extern const std::size_t kPrintableRangesCount;

// Ranges of the CJK unified ideographs, ascending.
extern const CodeRange kUnifiedIdeographRanges[];
extern const std::size_t kUnifiedIdeographRangesCount;

// Character names and their aliases, sorted by name (byte order, upper case
// as the data files spell them), front-coded in blocks of kNamesPerBlock
// (the last block may hold fewer). Each entry of a block is: one byte, the
// length of the prefix it shares with the entry before it in the block (0
// for the first); one byte, the length of the rest of the name; the rest;
// the code in three bytes, high byte first. The blocks lie in texts of under
// 64 KiB, the longest string literal every compiler has to accept; a
// block's place is (text index << 16 | offset in that text). Places rather
// than pointers leave the loader nothing to relocate at start-up.
inline constexpr std::size_t kNamesPerBlock = 32;
extern const char* const kCharacterNameChunks[];
extern const std::uint32_t kCharacterNameBlocks[];
extern const std::size_t kCharacterNameBlocksCount;
extern const std::size_t kCharacterNamesCount;

}  // namespace zelvo::text::tables
