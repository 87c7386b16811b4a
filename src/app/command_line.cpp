/*
 * Turns the argument words into a CommandLine by way of the general option parser, and builds the
 * usage, help and error texts, the last two of which start with the same usage line.
 */
#include "app/command_line.h"

#include <array>

#include "cli/option_parser.h"

namespace zelvo::app {
namespace {

// The order matters: parse_command_line takes the file from values[1], the place of "-c" in this
// table.
constexpr std::array<cli::OptionDecl, 2> kOptions{{
    {"-h", "--help", cli::OptionDecl::Kind::kHelp},
    {"-c", "--config_file", cli::OptionDecl::Kind::kValue},
}};

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  cli::ParsedWords words = cli::parse_words({kOptions, {}}, args);
  CommandLine result;
  result.action = words.action;
  result.config_file = std::move(words.values[1]);
  result.error = std::move(words.error);
  return result;
}

// Written by hand, not derived from kOptions, so a new option has to be added here and in
// help_text too.
std::string usage_text(std::string_view program) {
  return "usage: " + std::string(program) + " [-h] [-c CONFIG_FILE]\n";
}

std::string help_text(std::string_view program) {
  return usage_text(program) +
         "\n"
         "ZELVO configuration script\n"
         "\n"
         "options:\n"
         "  -h, --help            show this help message and exit\n"
         "  -c CONFIG_FILE, --config_file CONFIG_FILE\n"
         "                        Config file path to load\n";
}

std::string error_text(std::string_view program, std::string_view error) {
  return cli::error_text_after(usage_text(program), program, error);
}

}  // namespace zelvo::app
