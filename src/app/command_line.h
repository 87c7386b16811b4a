#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo::app {

// What the command line asks for.
struct CommandLine {
  enum class Action { kRun, kHelp, kError };
  Action action = Action::kRun;
  // kRun: the configuration file to apply; none (or empty) means the interactive run.
  std::optional<std::string> config_file;
  // kError: the line naming the error, without the program name and line break.
  std::string error;
};

// Parses the arguments after the program name, the way Python's argparse
// parses "-h/--help" and "-c/--config_file CONFIG_FILE": long options by any
// unambiguous prefix, "--opt=value", "-cVALUE", the last -c counting.
CommandLine parse_command_line(const std::vector<std::string>& args);

// Whether a word reads as a negative number ("-5", "-.5"), which argparse
// takes as a value, not as an option.
bool is_negative_number(std::string_view word);

// The last path component of the name the program was started under; a
// backslash separates components only when `windows`.
std::string program_name(std::string_view argv0, bool windows);

// "usage: {program} [-h] [-c CONFIG_FILE]" and a line break.
std::string usage_text(std::string_view program);

// The full help text, ending with a line break.
std::string help_text(std::string_view program);

// The usage line and "{program}: error: {error}", as written to the error stream.
std::string error_text(std::string_view program, std::string_view error);

// The same after another program's usage line.
std::string error_text_after(std::string_view usage, std::string_view program, std::string_view error);

}  // namespace zelvo::app
