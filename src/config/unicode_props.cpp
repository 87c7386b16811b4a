/*
 * Decodes UTF-8, checks it and classifies characters. decode_utf8 is lenient and does not reject
 * overlong forms or surrogates, so find_invalid_utf8 judges its result by comparing the bytes
 * consumed with the code obtained. skip_ascii takes that check quickly past plain stretches.
 */
#include "config/unicode_props.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "config/unicode_tables.h"

namespace zelvo::config {

// The caller must keep `position` below the size. For E2 82 AC the code grows from 0x2 to 0x82 to
// 0x20AC, and `position` moves by 3.
char32_t decode_utf8(std::string_view text, std::size_t& position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    ++position;
    return lead;
  }
  if ((lead & 0xE0U) == 0xC0U) {
    length = 2;
    code = lead & 0x1FU;
  } else if ((lead & 0xF0U) == 0xE0U) {
    length = 3;
    code = lead & 0x0FU;
  } else if ((lead & 0xF8U) == 0xF0U) {
    length = 4;
    code = lead & 0x07U;
  } else {
    ++position;
    return lead;
  }
  // A sequence cut off by the end of the text counts as an invalid lead byte; this test also keeps
  // the loop below within bounds.
  if (position + length > text.size()) {
    ++position;
    return lead;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[position + k]);
    if ((next & 0xC0U) != 0x80U) {
      // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh by
      // the next call.
      ++position;
      return lead;
    }
    code = (code << 6) | (next & 0x3FU);
  }
  position += length;
  return code;
}

namespace {

// Eight bytes at a time while all of them are ASCII: a file is mostly ASCII,
// and the top bit of every byte shows in one test of the word.
std::size_t skip_ascii(std::string_view bytes, std::size_t position) {
  constexpr std::uint64_t kTopBits = 0x8080808080808080ULL;
  while (position + 8 <= bytes.size()) {
    std::uint64_t word = 0;
    // The copy reads eight bytes at any alignment.
    std::memcpy(&word, bytes.data() + position, sizeof word);
    if ((word & kTopBits) != 0) break;
    position += 8;
  }
  while (position < bytes.size() && static_cast<unsigned char>(bytes[position]) < 0x80) ++position;
  return position;
}

}  // namespace

std::optional<std::size_t> find_invalid_utf8(std::string_view bytes) {
  std::size_t position = 0;
  while ((position = skip_ascii(bytes, position)) < bytes.size()) {
    const std::size_t start = position;
    const char32_t code = decode_utf8(bytes, position);
    const std::size_t length = position - start;
    const bool stray = length == 1 && code >= 0x80;
    // A code must use its shortest form: C0 80 decodes to 0 in two bytes where one suffices, so it
    // is rejected.
    const std::size_t shortest = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (stray || length != shortest || surrogate || code > 0x10FFFF) return start;
  }
  return std::nullopt;
}

namespace {

bool in_ranges(const tables::CodeRange* ranges, std::size_t count, char32_t code) {
  const tables::CodeRange* end = ranges + count;
  // Finds the first range that starts after `code`; only the range before it can contain the code,
  // which requires ascending ranges that do not overlap.
  const auto* after = std::upper_bound(ranges, end, code,
                                       [](char32_t c, const tables::CodeRange& range) { return c < range.first; });
  return after != ranges && code <= (after - 1)->last;
}

}  // namespace

bool is_printable(char32_t code) {
  return in_ranges(tables::kPrintableRanges, tables::kPrintableRangesCount, code);
}

bool is_space(char32_t code) {
  switch (code) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return code >= 0x2000 && code <= 0x200A;
  }
}

}  // namespace zelvo::config
