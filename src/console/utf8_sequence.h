#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvo::console {

// One UTF-8 sequence as read from a run of bytes.
struct Utf8Sequence {
  // Bytes taken: the whole character, or the longest prefix that could have
  // begun one (at least one byte), which counts as one broken character.
  std::size_t length = 0;
  bool valid = false;
  // A prefix that is still valid but ends with the bytes: more bytes could
  // complete it.
  bool cut_short = false;
  char32_t code_point = 0;  // for a valid sequence
};

// Reads the sequence starting at `at` (which must be inside `bytes`). Overlong
// forms, surrogates and values past U+10FFFF are broken, as Python's
// "replace" decoding sees them.
Utf8Sequence read_utf8_sequence(std::string_view bytes, std::size_t at);

// Appends the UTF-8 form of `code` to `out` (a surrogate takes three bytes,
// so texts holding one survive a round trip).
void append_utf8(std::string& out, char32_t code);

}  // namespace zelvo::console
