#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo::config {

// One line of a text file, without its line ending.
struct TextLine {
  std::string_view text;
  bool ended = false;  // whether a line ending followed it
};

// The lines of a text: a carriage return with a line feed, a line feed alone
// or a carriage return alone ends a line.
std::vector<TextLine> split_lines(std::string_view text);

// `text` without the white space (str.isspace) at its ends.
std::string_view trim(std::string_view text);
std::string_view trim_end(std::string_view text);

// How many white-space characters start `text` (each counts one).
std::size_t indentation(std::string_view text);

}  // namespace zelvo::config
