/*
 * Checks how the preview turns its argument words into an action, and how it words a usage error.
 * Each table row pairs a list of words with the expected result, and one parameterized test parses
 * the words and compares the fields that matter for that action. A separate test fixes the exact
 * text built from a program name and a message, since the table compares only the bare message.
 */
#include "preview/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelvo::preview {
namespace {

using Action = CommandLine::Action;

// Expected values as Python's argparse gives them for the same parser, except
// that a word giving a value to an option that takes none is an unrecognized
// argument, as it is for zelvo_configure (argparse: "ignored explicit argument").
struct Case {
  // Holds only the words after the program name: the row with the single word f takes it as the
  // configuration file.
  std::vector<std::string> args;
  Action action;
  std::string config_file;
  // No value means that --output was not given, while an empty string means it was given an empty
  // word. The row with --output, "" and f keeps the two apart.
  std::optional<std::string> output;
  bool strict;
  std::string error;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Case. The quotes keep an empty word or a word with a space readable when a row fails.
void PrintTo(const Case& c, std::ostream* os) {
  *os << "[";
  for (const auto& a : c.args) *os << " '" << a << "'";
  *os << " ]";
}

class PreviewCommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(PreviewCommandLineTest, ParsesLikeArgparse) {
  const Case& c = GetParam();
  const CommandLine parsed = parse_command_line(c.args);
  EXPECT_EQ(parsed.action, c.action);
  EXPECT_EQ(parsed.error, c.error);
  // For help and errors the remaining fields are not compared, so the empty values in those rows
  // promise nothing about what the parser leaves there.
  if (c.action == Action::kRun) {
    EXPECT_EQ(parsed.config_file, c.config_file);
    EXPECT_EQ(parsed.output, c.output);
    EXPECT_EQ(parsed.strict, c.strict);
  }
}

// Unique beginnings such as --he or --o stand for the whole option, and the last --output wins. A
// word with a leading dash still counts as a value when it is a lone dash, a negative number such
// as -5, or holds a space such as "-x y". A missing CONFIG_FILE is reported ahead of unrecognized
// words: --help=1 alone gives the "required" error, but after f it is named as unrecognized.
// Leftover words are joined in order, so f --bogus g reports "--bogus g".
INSTANTIATE_TEST_SUITE_P(
    Table, PreviewCommandLineTest,
    ::testing::Values(
        Case{{"f"}, Action::kRun, "f", std::nullopt, false, ""},
        Case{{"-h"}, Action::kHelp, "", std::nullopt, false, ""},
        Case{{"f", "--he"}, Action::kHelp, "", std::nullopt, false, ""},
        Case{{"--h", "f"}, Action::kHelp, "", std::nullopt, false, ""},
        Case{{"--output", "o", "f"}, Action::kRun, "f", "o", false, ""},
        Case{{"--output=o", "f"}, Action::kRun, "f", "o", false, ""},
        Case{{"--out", "o", "f"}, Action::kRun, "f", "o", false, ""},
        Case{{"--o=o", "f"}, Action::kRun, "f", "o", false, ""},
        Case{{"f", "--output", "a", "--output", "b"}, Action::kRun, "f", "b", false, ""},
        Case{{"--strict", "f"}, Action::kRun, "f", std::nullopt, true, ""},
        Case{{"--s", "f"}, Action::kRun, "f", std::nullopt, true, ""},
        Case{{"--strict=1", "f"}, Action::kError, "", std::nullopt, false, "unrecognized arguments: --strict=1"},
        Case{{"f", "--help=1"}, Action::kError, "", std::nullopt, false, "unrecognized arguments: --help=1"},
        Case{{"--help=1"}, Action::kError, "", std::nullopt, false, "the following arguments are required: CONFIG_FILE"},
        Case{{"-5"}, Action::kRun, "-5", std::nullopt, false, ""},
        Case{{"-"}, Action::kRun, "-", std::nullopt, false, ""},
        Case{{"-x y"}, Action::kRun, "-x y", std::nullopt, false, ""},
        Case{{"--", "-f"}, Action::kRun, "-f", std::nullopt, false, ""},
        Case{{"f", "--", "-g"}, Action::kError, "", std::nullopt, false, "unrecognized arguments: -g"},
        Case{{}, Action::kError, "", std::nullopt, false, "the following arguments are required: CONFIG_FILE"},
        Case{{"--strict"}, Action::kError, "", std::nullopt, false, "the following arguments are required: CONFIG_FILE"},
        Case{{"--output", "o"}, Action::kError, "", std::nullopt, false, "the following arguments are required: CONFIG_FILE"},
        Case{{"f", "g"}, Action::kError, "", std::nullopt, false, "unrecognized arguments: g"},
        Case{{"-x", "f"}, Action::kError, "", std::nullopt, false, "unrecognized arguments: -x"},
        Case{{"f", "--bogus", "g"}, Action::kError, "", std::nullopt, false, "unrecognized arguments: --bogus g"},
        Case{{"--output"}, Action::kError, "", std::nullopt, false, "argument --output: expected one argument"},
        Case{{"--output", "-x", "f"}, Action::kError, "", std::nullopt, false, "argument --output: expected one argument"},
        Case{{"--output", "", "f"}, Action::kRun, "f", "", false, ""},
        Case{{"--output", "-5", "f"}, Action::kRun, "f", "-5", false, ""},
        Case{{"--x", "f"}, Action::kError, "", std::nullopt, false, "unrecognized arguments: --x"},
        Case{{"-hf", "f"}, Action::kError, "", std::nullopt, false, "unrecognized arguments: -hf"},
        Case{{"f", "--output", "--bogus=a b"}, Action::kRun, "f", "--bogus=a b", false, ""},
        Case{{"--output", "o", "-h"}, Action::kHelp, "", std::nullopt, false, ""}));

TEST(PreviewCommandLineText, ErrorIsUsageThenNamedError) {
  // The program name is needed on both lines, and the text brings its own final line feed.
  EXPECT_EQ(error_text("zelvo_preview.exe", "unrecognized arguments: g"),
            "usage: zelvo_preview.exe [-h] [--output PATH] [--strict] CONFIG_FILE\n"
            "zelvo_preview.exe: error: unrecognized arguments: g\n");
}

}  // namespace
}  // namespace zelvo::preview
