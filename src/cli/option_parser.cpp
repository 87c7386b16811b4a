/*
 * Turns the words after the program name into option values, a positional argument or an error
 * text, following a table of declared options. Parsing is one pass from left to right: each word
 * is classified as a value, a known option or an unknown one, and the loop then acts on that,
 * sometimes taking the next word too. Unknown words are gathered instead of reported at once, so a
 * help option or a missing value later on the line takes precedence over them. Nothing here prints
 * or exits; the caller gets the outcome and the texts to show.
 */
#include "cli/option_parser.h"

#include <cctype>

namespace zelvo::cli {
namespace {

constexpr int kPlain = -1;    // a value, not an option
constexpr int kUnknown = -2;  // an option this command line does not have

// What one word is, judged by itself. `attached` is set only together with the index of an option
// that takes a value.
struct Classified {
  int option = kPlain;                  // index into the table's options, or kPlain, kUnknown
  std::optional<std::string> attached;  // a value given inside the word
};

// Whether a word reads as a negative number ("-5", "-.5"), which argparse
// takes as a value, not as an option.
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
  // "-." gets through the loop without a digit and is no number; "-1.2.3" has already failed at
  // its second dot.
  return digit;
}

// An exact long option name, or a prefix that names exactly one of them.
int long_option_for(const CommandLineDecl& table, std::string_view name) {
  int found = kUnknown;
  int matches = 0;
  for (std::size_t i = 0; i < table.options.size(); ++i) {
    const std::string_view candidate = table.options[i].long_name;
    if (candidate == name) return static_cast<int>(i);
    // The length check keeps a bare "--", which "--=x" also yields, from being a prefix of every
    // long option. With "--log" and "--log_file" declared, "--log" returns above as exact, while
    // "--lo" matches both and stays unknown.
    if (name.size() > 2 && candidate.starts_with(name)) {
      found = static_cast<int>(i);
      ++matches;
    }
  }
  return matches == 1 ? found : kUnknown;
}

// `option` must be an index into the table: kPlain or kUnknown, cast to an unsigned type, would
// point far past its end.
bool takes_value(const CommandLineDecl& table, int option) {
  return table.options[static_cast<std::size_t>(option)].kind == OptionDecl::Kind::kValue;
}

Classified classify(const CommandLineDecl& table, std::string_view word) {
  if (word.empty() || word[0] != '-' || word == "-") return {};
  if (word.starts_with("--")) {
    const std::size_t equals = word.find('=');
    const int option = long_option_for(table, word.substr(0, equals));
    // Only an unknown name falls back to a value because of a blank; a known option keeps its
    // attached text, blanks included.
    if (option == kUnknown && word.find(' ') != std::string_view::npos) return {};
    if (equals == std::string_view::npos) return {option, std::nullopt};
    if (option != kUnknown && takes_value(table, option)) return {option, std::string(word.substr(equals + 1))};
    return {kUnknown, std::nullopt};
  }
  for (std::size_t i = 0; i < table.options.size(); ++i) {
    const std::string_view name = table.options[i].short_name;
    if (name.empty() || !word.starts_with(name)) continue;
    const int option = static_cast<int>(i);
    if (word == name) return {option, std::nullopt};
    if (!takes_value(table, option)) return {kUnknown, std::nullopt};
    std::string_view value = word.substr(name.size());
    // The word is longer than the name here, so value[0] exists. One "=" is dropped: "-c=a" and
    // "-ca" both give "a", and "-c=" gives an empty value.
    if (value[0] == '=') value.remove_prefix(1);
    return {option, std::string(value)};
  }
  // Tested after the short names, so a declared option that looks like a number wins over the
  // number.
  if (is_negative_number(word) || word.find(' ') != std::string_view::npos) return {};
  return {kUnknown, std::nullopt};
}

std::string argument_name(const OptionDecl& option) {
  if (option.short_name.empty()) return std::string(option.long_name);
  return std::string(option.short_name) + "/" + std::string(option.long_name);
}

// The words so far, ending in an error.
ParsedWords failed(ParsedWords& result, std::string error) {
  result.action = ParsedWords::Action::kError;
  result.error = std::move(error);
  // This empties the caller's result, so a caller has to return right after the call.
  return std::move(result);
}

}  // namespace

ParsedWords parse_words(const CommandLineDecl& table, const std::vector<std::string>& args) {
  ParsedWords result;
  result.values.resize(table.options.size());
  const bool has_positional = !table.positional.empty();
  std::optional<std::string> positional;
  std::vector<std::string> unrecognized;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (!options_ended && word == "--") {
      if (!has_positional) {
        // Nothing takes the words after it, so none is expected.
        unrecognized.insert(unrecognized.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
        break;
      }
      options_ended = true;
      continue;
    }
    const Classified classified = options_ended ? Classified{} : classify(table, word);
    if (classified.option == kPlain) {
      if (has_positional && !positional) {
        positional = word;
      } else {
        unrecognized.push_back(word);
      }
      continue;
    }
    if (classified.option == kUnknown) {
      unrecognized.push_back(word);
      continue;
    }
    const OptionDecl& option = table.options[static_cast<std::size_t>(classified.option)];
    std::optional<std::string>& value = result.values[static_cast<std::size_t>(classified.option)];
    switch (option.kind) {
      case OptionDecl::Kind::kHelp:
        // argparse prints the help as soon as it meets the option.
        result.action = ParsedWords::Action::kHelp;
        return result;
      case OptionDecl::Kind::kFlag:
        value = std::string();
        break;
      case OptionDecl::Kind::kValue:
        // Without an attached value the next word must classify as a value. "--" classifies as
        // unknown, so it is not consumed here and "-c --" ends in the error.
        if (classified.attached) {
          value = *classified.attached;
        } else if (i + 1 < args.size() && classify(table, args[i + 1]).option == kPlain) {
          value = args[++i];
        } else {
          return failed(result, "argument " + argument_name(option) + ": expected one argument");
        }
        break;
    }
  }
  // Comes before the check for unrecognized words, so a line with both problems reports the
  // missing argument.
  if (has_positional && !positional) {
    return failed(result, "the following arguments are required: " + std::string(table.positional));
  }
  if (!unrecognized.empty()) {
    std::string error = "unrecognized arguments:";
    for (const std::string& word : unrecognized) error += " " + word;
    return failed(result, error);
  }
  if (positional) result.positional = *positional;
  return result;
}

std::string program_name(std::string_view argv0, bool windows) {
  // A backslash separates path components on Windows only; elsewhere it is
  // a character of the name.
  const std::size_t slash = argv0.find_last_of(windows ? "/\\" : "/");
  return std::string(slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1));
}

// Nothing is put between `usage` and `program`, so `usage` has to bring its own final line break.
std::string error_text_after(std::string_view usage, std::string_view program, std::string_view error) {
  return std::string(usage) + std::string(program) + ": error: " + std::string(error) + "\n";
}

}  // namespace zelvo::cli
