#include "console/utf8_repair.h"

namespace zelvo::console {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Sequence {
  std::size_t length;  // bytes taken: the whole character, or the broken prefix
  bool valid;
};

// Reads the sequence starting at `at`. A broken one takes its longest valid
// prefix (at least one byte), the part Python's "replace" decoding turns
// into a single U+FFFD. The ranges of the second byte rule out overlong
// forms, surrogates and values past U+10FFFF.
Sequence read_sequence(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80U) return {1, true};
  std::size_t length = 0;
  unsigned char low = 0x80U;
  unsigned char high = 0xBFU;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    if (lead == 0xE0U) low = 0xA0U;
    if (lead == 0xEDU) high = 0x9FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    if (lead == 0xF0U) low = 0x90U;
    if (lead == 0xF4U) high = 0x8FU;
  } else {
    return {1, false};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= bytes.size() || byte(k) < low || byte(k) > high) return {k, false};
    low = 0x80U;
    high = 0xBFU;
  }
  return {length, true};
}

}  // namespace

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Sequence sequence = read_sequence(bytes, at);
    if (sequence.valid) {
      text.append(bytes.substr(at, sequence.length));
    } else {
      text += kReplacement;
    }
    at += sequence.length;
  }
  return text;
}

}  // namespace zelvo::console
