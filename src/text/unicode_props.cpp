/*
 * Classifies single characters, by binary search in a range table for printable ones and by a
 * fixed list for white space.
 */
#include "text/unicode_props.h"

#include <algorithm>

#include "text/unicode_tables.h"

namespace zelvo::text {

namespace {

bool in_ranges(const tables::CodeRange* ranges, std::size_t count, char32_t code) {
  const tables::CodeRange* end = ranges + count;
  // Needs ranges sorted by first and not overlapping, as only the last range starting at or before
  // code is tested. With 10-20 and 30-40, code 25 picks 10-20 and fails on last.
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

}  // namespace zelvo::text
