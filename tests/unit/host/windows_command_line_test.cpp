/*
 * Checks how single arguments and whole command lines are quoted, with tables that fix the exact
 * spelling. A small splitter written here then undoes the quoting, and that round trip asks only
 * that the arguments return unchanged, whatever spelling was chosen. Shell quoting has a table of
 * its own and does not go through the splitter.
 */
#include "host/windows_command_line.h"

#include <gtest/gtest.h>

namespace zelvo::host {
namespace {

// Splits the arguments of a command line the way the Windows C runtime and
// CommandLineToArgvW do for every argument after the program name.
std::vector<std::string> split_windows_arguments(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) return arguments;
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        std::size_t end = i;
        while (end < line.size() && line[end] == '\\') ++end;
        // Backslashes are special only before a quote: each pair gives one backslash, and an odd
        // one left over makes the quote literal. Three backslashes and a quote give one backslash
        // and a quote character. After an even run, end still points at the quote, so the next
        // pass treats it as a delimiter.
        const std::size_t count = end - i;
        if (end < line.size() && line[end] == '"') {
          argument.append(count / 2, '\\');
          if (count % 2 == 1) {
            argument += '"';
            ++end;
          }
        } else {
          argument.append(count, '\\');
        }
        i = end;
      } else if (line[i] == '"') {
        // Inside quotes a doubled quote gives one quote character, and the quoted state goes on.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += line[i++];
      }
    }
    // Reached for a bare pair of quotes too, so an empty argument is kept.
    arguments.push_back(argument);
  }
}

// An inner quote takes a backslash but no enclosing quotes; backslashes before it double, so one
// backslash and a quote become three and a quote. Trailing backslashes double only when a closing
// quote follows them.
TEST(QuoteWindowsArgument, QuotesOnlyWhatNeedsIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain", "plain"},
      {"with blank", R"("with blank")"},
      {"with\ttab", "\"with\ttab\""},
      {R"(say"hi)", R"(say\"hi)"},
      {R"(back\"quote)", R"(back\\\"quote)"},
      {R"(C:\dir\)", R"(C:\dir\)"},
      {R"(C:\my dir\)", R"("C:\my dir\\")"},
      {R"(C:\my dir\qxtempconf.conf)", R"("C:\my dir\qxtempconf.conf")"},
      {R"(\\server\share\a b)", R"("\\server\share\a b")"},
      {R"(a\\b)", R"(a\\b)"},
      {R"("quoted words")", R"("\"quoted words\"")"},
  };
  for (const auto& [argument, quoted] : cases) {
    EXPECT_EQ(quote_windows_argument(argument), quoted) << argument;
  }
}

// Backslashes double even in mid-argument where a quoted stretch closes: in C:\x\%y the one before
// the percent sign becomes two.
TEST(QuoteShellArgument, AlsoEnclosesWhatTheShellWouldActOn) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain", "plain"},
      {R"(C:\my dir\)", R"("C:\my dir\\")"},
      {R"(C:\R&D\qxtempconf.conf)", R"("C:\R&D\qxtempconf.conf")"},
      {"a|b", R"("a|b")"},
      {"a<b", R"("a<b")"},
      {"a>b", R"("a>b")"},
      {"a^b", R"("a^b")"},
      {R"(C:\Program Files (x86)\t)", R"("C:\Program Files (x86)\t")"},
      {"(x)", R"q("(x)")q"},
      {R"(C:\R&D\)", R"("C:\R&D\\")"},
      // The shell expands %NAME% inside quotes: every percent sign stands
      // outside them, so the name it would look up starts with a quote.
      {R"(C:\Users\a%USERNAME%b\q.conf)", R"("C:\Users\a"%"USERNAME"%"b\q.conf")"},
      {R"(C:\a b\100%)", R"("C:\a b\100"%"")"},
      {"%%", R"(""%""%"")"},
      {R"(C:\x\%y)", R"("C:\x\\"%"y")"},
  };
  for (const auto& [argument, quoted] : cases) {
    EXPECT_EQ(quote_shell_argument(argument), quoted) << argument;
  }
}

TEST(QuoteWindowsArgument, EveryArgumentComesBackUnchanged) {
  const std::vector<std::string> arguments = {
      "", "a", "a b", "a\tb", "\"", "\\", "\\\\", "\\\"", "a\\", "a b\\", "a b\\\\", "\"a b\"", "x\\\\\"y z",
      "--output-file", R"(C:\Users\op\AppData\Local\Temp\zelvo 1\qxtempconf.conf)", "  ", "\"\"", "trail\\ ",
  };
  const std::string line = join_windows_command_line(arguments);
  EXPECT_EQ(split_windows_arguments(line), arguments) << line;
  // Alone, an argument's trailing backslashes meet the end of the line instead of a blank.
  for (const auto& argument : arguments) {
    EXPECT_EQ(split_windows_arguments(quote_windows_argument(argument)), std::vector<std::string>{argument})
        << argument;
  }
}

TEST(JoinWindowsCommandLine, SeparatesWithSingleBlanks) {
  EXPECT_EQ(join_windows_command_line({"qxconfig_setup.exe", "--output-file", "C:\\a b\\c.conf", "--zelvo-silent"}),
            R"(qxconfig_setup.exe --output-file "C:\a b\c.conf" --zelvo-silent)");
  EXPECT_EQ(join_windows_command_line({}), "");
  EXPECT_EQ(join_windows_command_line({"", "x"}), R"("" x)");
}

}  // namespace
}  // namespace zelvo::host
