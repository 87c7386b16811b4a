#include "host/windows_command_line.h"

namespace zelvo::host {

namespace {

constexpr std::string_view kShellSpecial = " \t&|<>^()";

// The argument quoted for the argument parser, enclosed in double quotes
// when `always`, when empty or when it holds one of `enclose_for`.
std::string quote_argument(std::string_view argument, std::string_view enclose_for, bool always = false) {
  const bool enclose = always || argument.empty() || argument.find_first_of(enclose_for) != std::string_view::npos;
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

std::string quote_shell_argument(std::string_view argument) {
  if (argument.find('%') == std::string_view::npos) return quote_argument(argument, kShellSpecial);
  // The shell replaces %NAME% by a variable's value even inside double
  // quotes, and no escape works there. So every part between two percent
  // signs is quoted on its own and each percent sign stands between quotes:
  // the name the shell then sees, "NAME", starts with a quote, names no
  // variable and is left as it is; the argument parser joins the parts.
  std::string quoted;
  for (std::size_t start = 0;;) {
    const std::size_t percent = argument.find('%', start);
    quoted += quote_argument(argument.substr(start, percent - start), kShellSpecial, true);
    if (percent == std::string_view::npos) return quoted;
    quoted += '%';
    start = percent + 1;
  }
}

std::string join_windows_command_line(const std::vector<std::string>& argv) {
  std::string line;
  for (const auto& argument : argv) {
    if (!line.empty()) line += ' ';
    line += quote_windows_argument(argument);
  }
  return line;
}

}  // namespace zelvo::host
