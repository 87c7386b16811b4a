#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "console/byte_source.h"

namespace zelvo::console {

// The operator's terminal: all dialogue goes through it. Tests build one over
// a StringSource and a std::ostringstream.
struct Console {
  ByteSource& in;
  std::ostream& out;
  bool colour;

  // Writes `text` and a line break.
  void line(std::string_view text);
  // Writes `text` as it is, without a line break.
  void write(std::string_view text);
  void flush();

  // Reads one input line without its line ending ("\n", or "\r\n").
  // `question` names what was asked: when the input ends before a line is
  // given, an error line naming it is printed and the run ends (FatalExit 1).
  // A last line without a line ending still counts as an answer.
  std::string read_line(std::string_view question);

  // Writes `prompt` without a line break and reads the answer to it.
  std::string ask(std::string_view prompt);

 private:
  std::string read_answer(std::string_view question, bool prompt_open);
};

// An empty line, the title in yellow, and a line of `separator` as long as
// the title, in blue.
void print_title(Console& console, std::string_view title, char separator = '=');

// The error line: "ERROR : " followed by the message, all in red.
void print_error(Console& console, std::string_view message);

}  // namespace zelvo::console
