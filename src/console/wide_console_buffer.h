#pragma once

#include <array>
#include <functional>
#include <streambuf>
#include <string_view>

#include "text/utf16_conversion.h"

namespace zelvo::console {

// The buffer of an output stream whose bytes (UTF-8) go to a console that
// takes UTF-16 (WriteConsoleW), so that every character shows whatever the
// console's code page. Each line feed goes out as CR LF, as the text-mode C
// runtime writes it. A character split between two writes, or cut by a
// flush, waits for its remaining bytes.
class WideConsoleBuffer final : public std::streambuf {
 public:
  // Writes all of `units`; false when the console refused them.
  using WriteUnits = std::function<bool(std::u16string_view)>;

  explicit WideConsoleBuffer(WriteUnits write);
  WideConsoleBuffer(const WideConsoleBuffer&) = delete;
  WideConsoleBuffer& operator=(const WideConsoleBuffer&) = delete;

  // Writes what is buffered, and a character left unfinished as U+FFFD: for
  // the end of the program. False when the console refused it.
  bool finish();

 protected:
  int_type overflow(int_type byte) override;
  int sync() override;

 private:
  bool drain();

  WriteUnits write_;
  text::Utf8ToUtf16 converter_;
  std::array<char, 4096> buffer_{};
};

}  // namespace zelvo::console
