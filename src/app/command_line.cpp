#include "app/command_line.h"

#include <cctype>

namespace zelvo::app {
namespace {

constexpr std::string_view kHelpLong = "--help";
constexpr std::string_view kConfigLong = "--config_file";
constexpr std::string_view kExpectedOne = "argument -c/--config_file: expected one argument";

enum class Option { kNone, kHelp, kConfig, kUnknown };

struct Classified {
  Option option = Option::kNone;            // kNone: a plain word (a value)
  std::optional<std::string> attached;      // a value given inside the word
};

Option long_option_for(std::string_view name) {
  // An exact name, or a prefix that names exactly one option.
  if (name == kHelpLong) return Option::kHelp;
  if (name == kConfigLong) return Option::kConfig;
  if (name.size() <= 2) return Option::kUnknown;
  const bool help = kHelpLong.substr(0, name.size()) == name;
  const bool config = kConfigLong.substr(0, name.size()) == name;
  if (help && !config) return Option::kHelp;
  if (config && !help) return Option::kConfig;
  return Option::kUnknown;
}

Classified classify(std::string_view word) {
  if (word.empty() || word[0] != '-' || word == "-") return {};
  if (word == "--") return {Option::kUnknown, std::nullopt};
  if (word.substr(0, 2) == "--") {
    const std::size_t equals = word.find('=');
    const Option option = long_option_for(word.substr(0, equals));
    if (equals == std::string_view::npos) {
      if (option == Option::kUnknown && word.find(' ') != std::string_view::npos) return {};
      return {option, std::nullopt};
    }
    if (option == Option::kConfig) return {option, std::string(word.substr(equals + 1))};
    return {Option::kUnknown, std::nullopt};  // --help takes no value
  }
  if (word == "-h") return {Option::kHelp, std::nullopt};
  if (word.substr(0, 2) == "-c") {
    std::string_view value = word.substr(2);
    if (value.empty()) return {Option::kConfig, std::nullopt};
    if (value[0] == '=') value.remove_prefix(1);
    return {Option::kConfig, std::string(value)};
  }
  if (is_negative_number(word) || word.find(' ') != std::string_view::npos) return {};
  return {Option::kUnknown, std::nullopt};
}

}  // namespace

bool is_negative_number(std::string_view word) {
  if (word.size() < 2 || word[0] != '-') return false;
  bool digit = false;
  bool dot = false;
  for (const char c : word.substr(1)) {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      digit = true;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  return digit;
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine result;
  std::vector<std::string> unrecognized;
  bool want_help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      // Everything from here on is a plain word, and none is expected.
      unrecognized.insert(unrecognized.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    const Classified word = classify(args[i]);
    switch (word.option) {
      case Option::kHelp:
        // argparse prints the help as soon as it meets the option.
        want_help = true;
        break;
      case Option::kConfig:
        if (word.attached) {
          result.config_file = *word.attached;
        } else if (i + 1 < args.size() && classify(args[i + 1]).option == Option::kNone) {
          result.config_file = args[++i];
        } else {
          result.action = CommandLine::Action::kError;
          result.error = std::string(kExpectedOne);
          return result;
        }
        break;
      case Option::kNone:
      case Option::kUnknown:
        unrecognized.push_back(args[i]);
        break;
    }
    if (want_help) {
      result.action = CommandLine::Action::kHelp;
      return result;
    }
  }
  if (!unrecognized.empty()) {
    result.action = CommandLine::Action::kError;
    result.error = "unrecognized arguments:";
    for (const auto& word : unrecognized) result.error += " " + word;
  }
  return result;
}

std::string program_name(std::string_view argv0, bool windows) {
  // A backslash separates path components on Windows only; elsewhere it is
  // a character of the name.
  const std::size_t slash = argv0.find_last_of(windows ? "/\\" : "/");
  return std::string(slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1));
}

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
  return error_text_after(usage_text(program), program, error);
}

std::string error_text_after(std::string_view usage, std::string_view program, std::string_view error) {
  return std::string(usage) + std::string(program) + ": error: " + std::string(error) + "\n";
}

}  // namespace zelvo::app
