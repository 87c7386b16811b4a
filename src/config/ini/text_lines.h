#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo::config {

// One line of a text file, without its line ending.
struct TextLine {
  std::string_view text;
  bool ended = false;  // whether a line ending followed it
};

// The lines of a text, one at a time: a carriage return with a line feed, a
// line feed alone or a carriage return alone ends a line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}

  // The next line, or no value after the last one.
  std::optional<TextLine> next();

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// `text` without the white space (str.isspace) at its ends.
std::string_view trim(std::string_view text);
std::string_view trim_end(std::string_view text);

// How many white-space characters start `text` (each counts one).
std::size_t indentation(std::string_view text);

}  // namespace zelvo::config
