#pragma once

#include <string>
#include <string_view>

namespace zelvo::text {

// Converters between the UTF-8 the program works in and the UTF-16 of the
// Windows console functions. Both take their text in pieces, as reads and
// writes deliver it: a character split between two pieces waits for the
// rest. Broken text becomes U+FFFD.

// UTF-16 to UTF-8; a surrogate pair may be split between two pieces.
class Utf16ToUtf8 {
 public:
  // The UTF-8 of `units`; a high surrogate at the end is held back.
  std::string convert(std::u16string_view units);
  // A held-back surrogate, which no piece completed, as U+FFFD.
  std::string finish();

 private:
  char16_t held_ = 0;
};

// UTF-8 to UTF-16; a multi-byte sequence may be split between two pieces.
class Utf8ToUtf16 {
 public:
  // The UTF-16 of `bytes`; an unfinished sequence at the end is held back.
  std::u16string convert(std::string_view bytes);
  // A held-back sequence, which no piece completed, as U+FFFD.
  std::u16string finish();

 private:
  std::string held_;
};

}  // namespace zelvo::text
