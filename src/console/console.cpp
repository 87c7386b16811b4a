/*
 * Carries the dialogue with the operator over one byte source and one output stream. Both ways of
 * asking end in read_answer, which collects bytes up to a line feed or stops the run when the
 * input is already at its end. Titles and errors are built on line().
 */
#include "console/console.h"

#include "console/colour.h"
#include "console/exit_status.h"

namespace zelvo::console {

void Console::line(std::string_view text) {
  out << text << '\n';
}

void Console::write(std::string_view text) { out << text; }

void Console::flush() { out.flush(); }

std::string Console::read_line(std::string_view question) {
  return read_answer(question, false);
}

std::string Console::read_answer(std::string_view question, bool prompt_open) {
  // A prompt has no line break, so without this it could stay buffered while the program waits.
  flush();
  std::string answer;
  bool got_any = false;
  while (const auto byte = in.next()) {
    got_any = true;
    if (*byte == '\n') {
      if (!answer.empty() && answer.back() == '\r') answer.pop_back();
      return answer;
    }
    answer += *byte;
  }
  // No line feed came, so a trailing carriage return stays in this answer.
  if (got_any) return answer;
  // The question is trimmed for the message: "Main core: " is quoted as "Main core".
  std::string what(question);
  while (!what.empty() && (what.back() == ' ' || what.back() == ':')) what.pop_back();
  if (prompt_open) line("");  // end the prompt's line before the error line
  print_error(*this, "The input ended before an answer to \"" + what + "\" was given");
  flush();
  throw FatalExit{kExitFailure};
}

std::string Console::ask(std::string_view prompt) {
  write(prompt);
  return read_answer(prompt, true);
}

void print_title(Console& console, std::string_view title, char separator) {
  console.line("");
  console.line(yellow_str(title, console.colour));
  console.line(blue_str(std::string(display_length(title), separator), console.colour));
}

void print_error(Console& console, std::string_view message) {
  std::string text = "ERROR : ";
  text += message;
  console.line(red_str(text, console.colour));
}

}  // namespace zelvo::console
