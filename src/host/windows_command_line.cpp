#include "host/windows_command_line.h"

namespace zelvo::host {

namespace {

// The argument quoted for the argument parser, enclosed in double quotes
// when empty or when it holds one of `enclose_for`.
std::string quote_argument(std::string_view argument, std::string_view enclose_for) {
  const bool enclose = argument.empty() || argument.find_first_of(enclose_for) != std::string_view::npos;
  std::string quoted;
  quoted.reserve(argument.size() + 2);
  if (enclose) quoted += '"';
  std::size_t pending_backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++pending_backslashes;
      continue;
    }
    if (c == '"') {
      // Backslashes before a quote are escapes: double them, then escape the quote.
      quoted.append(pending_backslashes * 2, '\\');
      quoted += "\\\"";
    } else {
      quoted.append(pending_backslashes, '\\');
      quoted += c;
    }
    pending_backslashes = 0;
  }
  // Trailing backslashes stand before the closing quote when there is one.
  quoted.append(enclose ? pending_backslashes * 2 : pending_backslashes, '\\');
  if (enclose) quoted += '"';
  return quoted;
}

}  // namespace

std::string quote_windows_argument(std::string_view argument) { return quote_argument(argument, " \t"); }

std::string quote_shell_argument(std::string_view argument) { return quote_argument(argument, " \t&|<>^()"); }

std::string join_windows_command_line(const std::vector<std::string>& argv) {
  std::string line;
  for (const auto& argument : argv) {
    if (!line.empty()) line += ' ';
    line += quote_windows_argument(argument);
  }
  return line;
}

}  // namespace zelvo::host
