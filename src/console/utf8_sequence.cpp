/*
 * Decodes and encodes single UTF-8 characters. The reader takes the length and the allowed second
 * byte from the lead byte, then folds six bits of each further byte into the code point. The
 * returned length is at least 1, so a caller that advances by it moves on even over broken bytes.
 */
#include "console/utf8_sequence.h"

namespace zelvo::console {

Utf8Sequence read_utf8_sequence(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80U) return {1, true, false, lead};
  std::size_t length = 0;
  // The ranges of the second byte rule out overlong forms, surrogates and
  // values past U+10FFFF.
  unsigned char low = 0x80U;
  unsigned char high = 0xBFU;
  char32_t code_point = 0;
  // C0 and C1 could only begin overlong forms of values below 0x80, so they fall to the last
  // branch, as do stray continuation bytes.
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
    code_point = lead & 0x1FU;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    code_point = lead & 0x0FU;
    if (lead == 0xE0U) low = 0xA0U;
    if (lead == 0xEDU) high = 0x9FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    code_point = lead & 0x07U;
    if (lead == 0xF0U) low = 0x90U;
    if (lead == 0xF4U) high = 0x8FU;
  } else {
    return {1, false, false, 0};
  }
  for (std::size_t k = 1; k < length; ++k) {
    // The k bytes before the end have all matched: E2 82 at the end gives length 2 and cut_short.
    if (at + k >= bytes.size()) return {k, false, true, 0};
    // The byte that does not fit is left for the next read, since it may begin a character: E2 41
    // gives length 1.
    if (byte(k) < low || byte(k) > high) return {k, false, false, 0};
    // For E2 82 AC the value grows from 0x2 to 0x82 to 0x20AC.
    code_point = (code_point << 6U) | (byte(k) & 0x3FU);
    // Only the second byte can have a narrowed range.
    low = 0x80U;
    high = 0xBFU;
  }
  return {length, true, false, code_point};
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace zelvo::console
