#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_parser.h"

namespace zelvo::app {

// What the command line asks for.
struct CommandLine {
  using Action = cli::ParsedWords::Action;
  Action action = Action::kRun;
  // kRun: the configuration file to apply; none (or empty) means the interactive run.
  std::optional<std::string> config_file;
  // kError: the line naming the error, without the program name and line break.
  std::string error;
};

// Parses the arguments after the program name (see cli::parse_words) for the
// options "-h/--help" and "-c/--config_file CONFIG_FILE".
CommandLine parse_command_line(const std::vector<std::string>& args);

// "usage: {program} [-h] [-c CONFIG_FILE]" and a line break.
std::string usage_text(std::string_view program);

// The full help text, ending with a line break.
std::string help_text(std::string_view program);

// The usage line and "{program}: error: {error}", as written to the error stream.
std::string error_text(std::string_view program, std::string_view error);

}  // namespace zelvo::app
