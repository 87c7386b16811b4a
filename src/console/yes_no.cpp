/*
 * Puts a yes-or-no question to the console and repeats it until the answer is empty or one of the
 * accepted words.
 */
#include "console/yes_no.h"

#include <string>

namespace zelvo::console {
namespace {

// Only ASCII answers are accepted, so ASCII lowering is all they need.
std::string ascii_lower(std::string text) {
  // The bytes of a multi-byte UTF-8 character lie outside A to Z and stay as they are.
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

bool query_yes_no(Console& console, std::string_view question, bool default_yes) {
  std::string asked(question);
  asked += default_yes ? " [Y/n] " : " [y/N] ";
  for (;;) {
    console.line(asked);
    const std::string answer = ascii_lower(console.read_line(asked));
    // Nothing is trimmed here: an answer that arrives as a single space is not empty and is
    // refused.
    if (answer.empty()) return default_yes;
    if (answer == "yes" || answer == "y" || answer == "ye") return true;
    if (answer == "no" || answer == "n") return false;
    console.line("Please respond with 'yes' or 'no' (or 'y' or 'n').");
  }
}

}  // namespace zelvo::console
