/*
 * Describes the preview's options to the shared option parser and copies its answer into named
 * fields. The parser reports values by position, so the option table and the code reading it must
 * change together. The usage line is built once and reused by the help and error texts.
 */
#include "preview/command_line.h"

#include <array>

#include "cli/option_parser.h"

namespace zelvo::preview {
namespace {

// The order matters: parse_command_line reads --output at index 1 and --strict at index 2.
constexpr std::array<cli::OptionDecl, 3> kOptions{{
    {"-h", "--help", cli::OptionDecl::Kind::kHelp},
    {"", "--output", cli::OptionDecl::Kind::kValue},
    {"", "--strict", cli::OptionDecl::Kind::kFlag},
}};

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  cli::ParsedWords words = cli::parse_words({kOptions, "CONFIG_FILE"}, args);
  CommandLine result;
  result.action = words.action;
  result.config_file = std::move(words.positional);
  result.output = std::move(words.values[1]);
  // A flag carries no value of interest; its entry being set at all means that it was given.
  result.strict = words.values[2].has_value();
  result.error = std::move(words.error);
  return result;
}

std::string usage_text(std::string_view program) {
  return "usage: " + std::string(program) + " [-h] [--output PATH] [--strict] CONFIG_FILE\n";
}

std::string help_text(std::string_view program) {
  return usage_text(program) +
         "\n"
         "Show what applying a ZELVO configuration file would change\n"
         "\n"
         "positional arguments:\n"
         "  CONFIG_FILE    Config file path to preview\n"
         "\n"
         "options:\n"
         "  -h, --help     show this help message and exit\n"
         "  --output PATH  also write the new norqconfig.xml to PATH\n"
         "  --strict       count a host warning as trouble (exit status 2)\n";
}

std::string error_text(std::string_view program, std::string_view error) {
  // The usage line is passed in ready-made, so an error shows the same one as the help.
  return cli::error_text_after(usage_text(program), program, error);
}

}  // namespace zelvo::preview
