/*
 * Reads, checks and writes UTF-8. read_utf8_sequence does the decoding, and decode_utf8 and
 * find_invalid_utf8 build on it with different views of surrogates: the first accepts them, the
 * second reports them as broken. append_utf8 is the writing side and checks nothing, so a
 * surrogate passes through it and decode_utf8 reads it back.
 */
#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace zelvo::text {

Utf8Sequence read_utf8_sequence(std::string_view bytes, std::size_t at, Surrogates surrogates) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80U) return {1, true, false, lead};
  std::size_t length = 0;
  // The ranges of the second byte rule out overlong forms, surrogates (when
  // broken) and values past U+10FFFF.
  unsigned char low = 0x80U;
  unsigned char high = 0xBFU;
  char32_t code_point = 0;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
    code_point = lead & 0x1FU;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    code_point = lead & 0x0FU;
    if (lead == 0xE0U) low = 0xA0U;
    if (lead == 0xEDU && surrogates == Surrogates::broken) high = 0x9FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    code_point = lead & 0x07U;
    if (lead == 0xF0U) low = 0x90U;
    if (lead == 0xF4U) high = 0x8FU;
  } else {
    // Bytes 80 to BF only continue a sequence, C0 and C1 could only begin overlong forms, and F5
    // upwards would pass U+10FFFF.
    return {1, false, false, 0};
  }
  for (std::size_t k = 1; k < length; ++k) {
    // The bytes E2 82 at the end of the text give length 2 and cut_short, since a third byte could
    // still complete them.
    if (at + k >= bytes.size()) return {k, false, true, 0};
    // The offending byte is not counted in the length, so a caller that advances by it reads that
    // byte next as a possible lead: in E2 41 the A survives.
    if (byte(k) < low || byte(k) > high) return {k, false, false, 0};
    code_point = (code_point << 6U) | (byte(k) & 0x3FU);
    // Only the second byte has a narrowed range; later ones may be anything from 80 to BF.
    low = 0x80U;
    high = 0xBFU;
  }
  return {length, true, false, code_point};
}

char32_t decode_utf8(std::string_view text, std::size_t& position) {
  const Utf8Sequence sequence = read_utf8_sequence(text, position, Surrogates::decoded);
  if (!sequence.valid) return static_cast<unsigned char>(text[position++]);
  position += sequence.length;
  return sequence.code_point;
}

namespace {

// Eight bytes at a time while all of them are ASCII: a file is mostly ASCII,
// and the top bit of every byte shows in one test of the word.
std::size_t skip_ascii(std::string_view bytes, std::size_t position) {
  constexpr std::uint64_t kTopBits = 0x8080808080808080ULL;
  while (position + 8 <= bytes.size()) {
    std::uint64_t word = 0;
    // Copying the bytes avoids a misaligned read, as position may be any offset.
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
  // skip_ascii stops at the end or at a byte of 0x80 or more, so the full decoder runs only where
  // it is needed.
  while ((position = skip_ascii(bytes, position)) < bytes.size()) {
    const Utf8Sequence sequence = read_utf8_sequence(bytes, position);
    if (!sequence.valid) return position;
    position += sequence.length;
  }
  return std::nullopt;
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

}  // namespace zelvo::text
