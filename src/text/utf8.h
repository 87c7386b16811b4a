#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo::text {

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

// How a surrogate's three-byte form reads: broken, as in text from outside,
// or as its code, as in texts this program made itself (a \ud800 escape
// is kept that way so that it survives a round trip).
enum class Surrogates { broken, decoded };

// Reads the sequence starting at `at` (which must be inside `bytes`). Overlong
// forms and values past U+10FFFF are broken, as Python's "replace" decoding
// sees them; so are surrogates unless `surrogates` says otherwise.
Utf8Sequence read_utf8_sequence(std::string_view bytes, std::size_t at,
                                Surrogates surrogates = Surrogates::broken);

// Decodes the character at `text[position]` and advances `position` past
// it, for text already known to be UTF-8 or made by append_utf8. A broken
// byte decodes as itself (one position); surrogates decode to their code.
char32_t decode_utf8(std::string_view text, std::size_t& position);

// The offset of the first byte that does not belong to well-formed UTF-8
// (no overlong forms, no surrogates, nothing beyond U+10FFFF), if any.
std::optional<std::size_t> find_invalid_utf8(std::string_view bytes);

// Appends the UTF-8 form of `code` to `out` (a surrogate takes three bytes,
// so texts holding one survive a round trip).
void append_utf8(std::string& out, char32_t code);

}  // namespace zelvo::text
