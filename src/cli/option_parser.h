#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo::cli {

// One option of a command line, as Python's argparse declares it.
struct OptionDecl {
  enum class Kind { kHelp, kFlag, kValue };
  std::string_view short_name;  // "-c", or empty
  std::string_view long_name;   // "--config_file"
  Kind kind;
};

// A command line: its options and, when it has one, the name of its one
// positional argument ("CONFIG_FILE").
struct CommandLineDecl {
  std::span<const OptionDecl> options;
  std::string_view positional;
};

// What the words of a command line gave.
struct ParsedWords {
  enum class Action { kRun, kHelp, kError };
  Action action = Action::kRun;
  // Per option of the table, in its order: the last value given; an empty
  // text for a flag that was given; no value for an option not given.
  std::vector<std::optional<std::string>> values;
  std::string positional;  // kRun, when the table has a positional argument
  std::string error;       // kError: the line naming the error
};

// Parses the arguments after the program name as argparse parses them: long
// options by any unambiguous prefix, "--opt=value", "-cVALUE", the last
// value counting, a word that reads as a negative number or holds a blank
// taken as a value. "--" ends the options when there is a positional
// argument; otherwise it and every word after it are unrecognized. A word
// that gives a value to an option that takes none ("--help=x", "-hx") is an
// unrecognized argument, like any other word the options do not name.
ParsedWords parse_words(const CommandLineDecl& table, const std::vector<std::string>& args);

// The last path component of the name the program was started under; a
// backslash separates components only when `windows`.
std::string program_name(std::string_view argv0, bool windows);

// The usage line and "{program}: error: {error}", as written to the error stream.
std::string error_text_after(std::string_view usage, std::string_view program, std::string_view error);

}  // namespace zelvo::cli
