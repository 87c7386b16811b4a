#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "console/byte_source.h"
#include "text/utf16_conversion.h"

namespace zelvo::console {

// Answers typed at a console that hands out UTF-16 (ReadConsoleW), given out
// as UTF-8 bytes. A console in line mode delivers at most one line per read,
// and a line longer than the read's buffer over several reads; a read is made
// only when the bytes of the last one are used up, so nothing is taken from
// the console beyond the line being answered.
//
// Ctrl-Z ends the input where it stands, as in the text-mode C runtime: the
// text before it is still given out, then the end once, and the rest of that
// line is dropped; the next read waits for a new line.
class ConsoleLineSource final : public ByteSource {
 public:
  // One console read: the units it gave, empty when it gave none, or no
  // value when the console cannot be read any more. Either of the last two
  // ends the input.
  using ReadUnits = std::function<std::optional<std::u16string>()>;

  explicit ConsoleLineSource(ReadUnits read) : read_(std::move(read)) {}
  std::optional<char> next() override;

 private:
  void take(std::u16string_view units);

  ReadUnits read_;
  text::Utf16ToUtf8 converter_;
  std::string bytes_;  // converted, not yet given out
  std::size_t position_ = 0;
  bool end_due_ = false;         // a Ctrl-Z came after the bytes still held
  bool skipping_to_line_end_ = false;  // the Ctrl-Z's line goes on in the next read
};

}  // namespace zelvo::console
