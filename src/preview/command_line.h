#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_parser.h"

namespace zelvo::preview {

// What zelvo_preview's command line asks for.
struct CommandLine {
  using Action = cli::ParsedWords::Action;
  Action action = Action::kRun;
  std::string config_file;            // kRun: the file to preview
  std::optional<std::string> output;  // --output PATH
  bool strict = false;                // --strict
  std::string error;                  // kError: the line naming the error
};

// Parses the arguments after the program name (see parse_words) for the
// options "-h/--help", "--output PATH", "--strict" and one CONFIG_FILE.
CommandLine parse_command_line(const std::vector<std::string>& args);

// "usage: {program} [-h] [--output PATH] [--strict] CONFIG_FILE" and a line break.
std::string usage_text(std::string_view program);

// The full help text, ending with a line break.
std::string help_text(std::string_view program);

// The usage line and "{program}: error: {error}", as written to the error stream.
std::string error_text(std::string_view program, std::string_view error);

}  // namespace zelvo::preview
