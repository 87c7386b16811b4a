/*
 * Parses the arguments of the preview program in the manner of Python's argparse. Each word is
 * sorted by classify into an option, possibly with an attached value, or a plain word, and
 * parse_preview_command_line acts on the words from left to right. Help and misuse of an option
 * end the parse at once, while unknown words are collected and reported only after the last word.
 * The usage, help and error texts are built here too but printed by the caller.
 */
#include "app/preview_command_line.h"

#include <array>

#include "app/command_line.h"

namespace zelvo::app {
namespace {

enum class Option { kNone, kHelp, kOutput, kStrict, kUnknown };

struct LongOption {
  std::string_view name;
  Option option;
};

constexpr std::array<LongOption, 3> kLongOptions{{
    {"--help", Option::kHelp},
    {"--output", Option::kOutput},
    {"--strict", Option::kStrict},
}};

struct Classified {
  Option option = Option::kNone;        // kNone: a plain word (a value)
  std::optional<std::string> attached;  // the value after "=" in the word
};

// An exact long option name, or a prefix that names exactly one of them.
Option long_option_for(std::string_view name) {
  Option found = Option::kUnknown;
  int matches = 0;
  for (const LongOption& candidate : kLongOptions) {
    if (candidate.name == name) return candidate.option;
    // The size test keeps a bare "--" from matching every name. "--st" matches only "--strict"; a
    // prefix shared by several names would leave matches above 1 and give kUnknown.
    if (name.size() > 2 && candidate.name.starts_with(name)) {
      found = candidate.option;
      ++matches;
    }
  }
  return matches == 1 ? found : Option::kUnknown;
}

Classified classify(std::string_view word) {
  // A lone "-" and an empty word are plain values, not options.
  if (word.empty() || word[0] != '-' || word == "-") return {};
  if (word.starts_with("--")) {
    const std::size_t equals = word.find('=');
    // The split is at the first "=", so "--out=a=b" gives the name "--out" and the value "a=b".
    // Without "=", substr takes the whole word.
    const Option option = long_option_for(word.substr(0, equals));
    // An unknown name in a word with a space is taken as a value: "--my file" can be a file name,
    // while "--my" counts as an unknown option.
    if (option == Option::kUnknown && word.find(' ') != std::string_view::npos) return {};
    if (equals == std::string_view::npos) return {option, std::nullopt};
    return {option, std::string(word.substr(equals + 1))};
  }
  if (word == "-h") return {Option::kHelp, std::nullopt};
  if (word.starts_with("-h")) return {Option::kHelp, std::string(word.substr(2))};  // "-hx": x as its value
  if (is_negative_number(word) || word.find(' ') != std::string_view::npos) return {};
  return {Option::kUnknown, std::nullopt};
}

PreviewCommandLine failed(std::string error) {
  PreviewCommandLine result;
  result.action = PreviewCommandLine::Action::kError;
  result.error = std::move(error);
  return result;
}

std::string ignored_argument(std::string_view option, const std::string& value) {
  return "argument " + std::string(option) + ": ignored explicit argument '" + value + "'";
}

}  // namespace

PreviewCommandLine parse_preview_command_line(const std::vector<std::string>& args) {
  PreviewCommandLine result;
  std::optional<std::string> config_file;
  std::vector<std::string> unrecognized;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (!options_ended && word == "--") {
      options_ended = true;
      continue;
    }
    // After "--" a default Classified makes each word plain, even "--strict".
    const Classified classified = options_ended ? Classified{} : classify(word);
    switch (classified.option) {
      case Option::kHelp:
        if (classified.attached) return failed(ignored_argument("-h/--help", *classified.attached));
        // argparse prints the help as soon as it meets the option.
        result.action = PreviewCommandLine::Action::kHelp;
        return result;
      case Option::kStrict:
        if (classified.attached) return failed(ignored_argument("--strict", *classified.attached));
        result.strict = true;
        break;
      case Option::kOutput:
        // An attached value is used first; otherwise the next word serves if classify finds it
        // plain, and ++i keeps it from being read again as CONFIG_FILE. "--output --strict"
        // therefore fails.
        if (classified.attached) {
          result.output = *classified.attached;
        } else if (i + 1 < args.size() && classify(args[i + 1]).option == Option::kNone) {
          result.output = args[++i];
        } else {
          return failed("argument --output: expected one argument");
        }
        break;
      case Option::kNone:
        // The first plain word is the configuration file; later ones are collected as
        // unrecognized.
        if (!config_file) {
          config_file = word;
        } else {
          unrecognized.push_back(word);
        }
        break;
      case Option::kUnknown:
        unrecognized.push_back(word);
        break;
    }
  }
  // A missing file is reported ahead of unrecognized words, so "--bad" alone gives the CONFIG_FILE
  // error.
  if (!config_file) return failed("the following arguments are required: CONFIG_FILE");
  if (!unrecognized.empty()) {
    std::string error = "unrecognized arguments:";
    for (const std::string& word : unrecognized) error += " " + word;
    return failed(error);
  }
  result.config_file = *config_file;
  return result;
}

std::string preview_usage_text(std::string_view program) {
  return "usage: " + std::string(program) + " [-h] [--output PATH] [--strict] CONFIG_FILE\n";
}

std::string preview_help_text(std::string_view program) {
  return preview_usage_text(program) +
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

std::string preview_error_text(std::string_view program, std::string_view error) {
  return error_text_after(preview_usage_text(program), program, error);
}

}  // namespace zelvo::app
