/*
 * Converts text between UTF-16 and UTF-8 piece by piece, with held_ as the only state carried from
 * one convert call to the next. Each convert first takes up what the last call held back, then
 * holds back whatever the end of the new piece leaves open. A caller runs convert for the pieces
 * in order and finish once after the last, or an open character at the very end goes unreported.
 */
#include "text/utf16_conversion.h"

#include "text/utf8.h"

namespace zelvo::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void append_utf16(std::u16string& units, char32_t code_point) {
  if (code_point < 0x10000) {
    units += static_cast<char16_t>(code_point);
    return;
  }
  // U+1F600 leaves the offset 0xF600: its upper bits 0x3D give 0xD83D, its lower ten 0x200 give
  // 0xDE00.
  const char32_t offset = code_point - 0x10000;
  units += static_cast<char16_t>(0xD800 + (offset >> 10U));
  units += static_cast<char16_t>(0xDC00 + (offset & 0x3FFU));
}

}  // namespace

std::string Utf16ToUtf8::convert(std::u16string_view units) {
  std::string text;
  text.reserve(units.size() * 3);
  for (const char16_t unit : units) {
    if (held_ != 0) {
      const char16_t high = held_;
      held_ = 0;
      if (is_low_surrogate(unit)) {
        append_utf8(text, 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10U) + (unit - 0xDC00));
        continue;
      }
      // The held surrogate is replaced alone; the current unit still goes through the tests below,
      // as it may open a pair itself.
      append_utf8(text, kReplacement);
    }
    if (is_high_surrogate(unit)) {
      held_ = unit;
    } else {
      append_utf8(text, is_low_surrogate(unit) ? kReplacement : unit);
    }
  }
  return text;
}

std::string Utf16ToUtf8::finish() {
  std::string text;
  if (held_ != 0) append_utf8(text, kReplacement);
  held_ = 0;
  return text;
}

std::u16string Utf8ToUtf16::convert(std::string_view bytes) {
  std::string data = std::move(held_);
  held_.clear();
  data.append(bytes);
  std::u16string units;
  // Enough for any input: each sequence takes at least one byte per unit it yields.
  units.reserve(data.size());
  for (std::size_t at = 0; at < data.size();) {
    const Utf8Sequence sequence = read_utf8_sequence(data, at);
    if (sequence.cut_short) {
      held_ = data.substr(at);
      break;
    }
    append_utf16(units, sequence.valid ? sequence.code_point : kReplacement);
    at += sequence.length;
  }
  return units;
}

std::u16string Utf8ToUtf16::finish() {
  std::u16string units;
  if (!held_.empty()) units += static_cast<char16_t>(kReplacement);
  held_.clear();
  return units;
}

}  // namespace zelvo::text
