// Reads arbitrary bytes as a command line: words separated by NUL bytes, as
// in /proc/PID/cmdline, the first naming the program. Besides not crashing,
// the parser must keep two promises whatever came before: a run's command
// line ended by "-c FILE" applies FILE, and words that are not options are
// refused by name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "cli/option_parser.h"

namespace {

using zelvo::app::CommandLine;

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\0', start);
    words.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return words;
    start = end + 1;
  }
}

bool any_option(const std::vector<std::string>& args) {
  for (const auto& word : args) {
    if (!word.empty() && word[0] == '-') return true;
  }
  return false;
}

void check(const std::vector<std::string>& args, const CommandLine& parsed) {
  if ((parsed.action == CommandLine::Action::kError) == parsed.error.empty()) std::abort();
  if (!any_option(args)) {
    std::string refused = "unrecognized arguments:";
    for (const auto& word : args) refused += " " + word;
    const bool as_expected = args.empty() ? parsed.action == CommandLine::Action::kRun && !parsed.config_file
                                          : parsed.action == CommandLine::Action::kError && parsed.error == refused;
    if (!as_expected) std::abort();
  }
  if (parsed.action == CommandLine::Action::kRun) {
    std::vector<std::string> longer = args;
    longer.insert(longer.end(), {"-c", "last.cfg"});
    const CommandLine again = zelvo::app::parse_command_line(longer);
    if (again.action != CommandLine::Action::kRun || again.config_file != "last.cfg") std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> words = split_words(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<std::string> args(words.begin() + 1, words.end());
  const CommandLine parsed = zelvo::app::parse_command_line(args);
  check(args, parsed);
  const std::string program = zelvo::cli::program_name(words.front(), size % 2 == 1);
  if (program.find('/') != std::string::npos) std::abort();
  const std::string shown = parsed.action == CommandLine::Action::kHelp ? zelvo::app::help_text(program)
                                                                         : zelvo::app::error_text(program, parsed.error);
  if (shown.rfind("usage: " + program + " [-h] [-c CONFIG_FILE]\n", 0) != 0) std::abort();
  return 0;
}
