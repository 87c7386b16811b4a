/*
 * Pins the command line parser with a table of argument lists, and the help and error texts byte
 * for byte. One parameterised test runs for each row and compares everything the parser returns,
 * so new behaviour usually needs just another row.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelvo::app {
namespace {

using Action = CommandLine::Action;

// A missing config_file differs from an empty one: no -c gives nullopt, while -c with an empty
// word gives "". An error does not clear the field, so "-c a b c" fails on "b c" and still carries
// "a".
struct Case {
  std::vector<std::string> args;
  Action action;
  std::optional<std::string> config_file;
  std::string error;
};

// Expected both when -c is the last word and when the word after it is taken for an option, as in
// "-c -h".
constexpr const char* kExpectedOne = "argument -c/--config_file: expected one argument";

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe a failing
// row. The quotes keep empty words visible: -c with an empty word prints as [ '-c' '' ].
void PrintTo(const Case& c, std::ostream* os) {
  *os << "[";
  for (const auto& a : c.args) *os << " '" << a << "'";
  *os << " ]";
}

class CommandLineTest : public ::testing::TestWithParam<Case> {};

// EXPECT rather than ASSERT lets one run show every field that differs.
TEST_P(CommandLineTest, ParsesLikeArgparse) {
  const Case& c = GetParam();
  const CommandLine parsed = parse_command_line(c.args);
  EXPECT_EQ(parsed.action, c.action);
  EXPECT_EQ(parsed.config_file, c.config_file);
  EXPECT_EQ(parsed.error, c.error);
}

// Long options may be shortened, down to "--c=f", and the last -c wins. After -c, a word with a
// leading dash is still a value if it is a negative number, a lone dash or contains a space; "-x"
// and "--" are not. In "-ch" the rest of the word is the file name "h", not a help request. A bare
// "--" is itself listed among the unrecognized words.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    ::testing::Values(
        Case{{}, Action::kRun, std::nullopt, ""},
        Case{{"-h"}, Action::kHelp, std::nullopt, ""},
        Case{{"--help"}, Action::kHelp, std::nullopt, ""},
        Case{{"--he"}, Action::kHelp, std::nullopt, ""},
        Case{{"--h"}, Action::kHelp, std::nullopt, ""},
        Case{{"-c", "f"}, Action::kRun, "f", ""},
        Case{{"-cf"}, Action::kRun, "f", ""},
        Case{{"-c=f"}, Action::kRun, "f", ""},
        Case{{"--config_file", "f"}, Action::kRun, "f", ""},
        Case{{"--config_file=f"}, Action::kRun, "f", ""},
        Case{{"--conf", "f"}, Action::kRun, "f", ""},
        Case{{"--conf=f"}, Action::kRun, "f", ""},
        Case{{"--c=f"}, Action::kRun, "f", ""},
        Case{{"-c", "a", "-c", "b"}, Action::kRun, "b", ""},
        Case{{"-c", ""}, Action::kRun, "", ""},
        Case{{"--config_file="}, Action::kRun, "", ""},
        Case{{"-c", "-5"}, Action::kRun, "-5", ""},
        Case{{"-c", "-"}, Action::kRun, "-", ""},
        Case{{"-c", "-x y"}, Action::kRun, "-x y", ""},
        Case{{"-c", "--bogus=a b"}, Action::kRun, "--bogus=a b", ""},
        Case{{"-ch"}, Action::kRun, "h", ""},
        Case{{"-c"}, Action::kError, std::nullopt, kExpectedOne},
        Case{{"--config_file"}, Action::kError, std::nullopt, kExpectedOne},
        Case{{"-c", "-h"}, Action::kError, std::nullopt, kExpectedOne},
        Case{{"-c", "-x"}, Action::kError, std::nullopt, kExpectedOne},
        Case{{"-c", "--"}, Action::kError, std::nullopt, kExpectedOne},
        Case{{"--config_file", "--help"}, Action::kError, std::nullopt, kExpectedOne},
        Case{{"--bogus", "x"}, Action::kError, std::nullopt, "unrecognized arguments: --bogus x"},
        Case{{"-x"}, Action::kError, std::nullopt, "unrecognized arguments: -x"},
        Case{{"x"}, Action::kError, std::nullopt, "unrecognized arguments: x"},
        Case{{"-"}, Action::kError, std::nullopt, "unrecognized arguments: -"},
        Case{{"--"}, Action::kError, std::nullopt, "unrecognized arguments: --"},
        Case{{"--", "-c", "x"}, Action::kError, std::nullopt, "unrecognized arguments: -- -c x"},
        Case{{"-c", "a", "--", "b"}, Action::kError, "a", "unrecognized arguments: -- b"},
        Case{{"-5"}, Action::kError, std::nullopt, "unrecognized arguments: -5"},
        Case{{"---"}, Action::kError, std::nullopt, "unrecognized arguments: ---"},
        Case{{"-c", "a", "b", "c"}, Action::kError, "a", "unrecognized arguments: b c"},
        // Words argparse rejects with messages of its own are unrecognized words here.
        Case{{"-hfoo"}, Action::kError, std::nullopt, "unrecognized arguments: -hfoo"},
        Case{{"--help=x"}, Action::kError, std::nullopt, "unrecognized arguments: --help=x"},
        Case{{"--=x"}, Action::kError, std::nullopt, "unrecognized arguments: --=x"},
        // The help is printed as soon as it is met, whatever else is wrong.
        Case{{"--bogus", "-h"}, Action::kHelp, std::nullopt, ""},
        Case{{"-h", "--bogus"}, Action::kHelp, std::nullopt, ""}));

// The comparison covers column alignment and the final newline, so any change of wording or
// spacing in the help has to be made here too. The program name comes from the argument.
TEST(CommandLineText, HelpIsByteExact) {
  EXPECT_EQ(help_text("zelvo_configure"),
            "usage: zelvo_configure [-h] [-c CONFIG_FILE]\n"
            "\n"
            "ZELVO configuration script\n"
            "\n"
            "options:\n"
            "  -h, --help            show this help message and exit\n"
            "  -c CONFIG_FILE, --config_file CONFIG_FILE\n"
            "                        Config file path to load\n");
}

// The given name appears twice, in the usage line and before "error:", and both lines end with a
// newline.
TEST(CommandLineText, ErrorIsUsageThenNamedError) {
  EXPECT_EQ(error_text("zc", "unrecognized arguments: x"),
            "usage: zc [-h] [-c CONFIG_FILE]\nzc: error: unrecognized arguments: x\n");
}

}  // namespace
}  // namespace zelvo::app
