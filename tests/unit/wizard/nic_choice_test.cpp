/*
 * Checks the printed NIC table, the question that picks an index from it, and a number parser that
 * gives no value for bad text and saturates on overflow. The question tests feed typed lines
 * through a string source and compare the whole output, so prompts, refusals and colour codes must
 * match byte for byte. A refused answer leads to another prompt, whereas an empty list throws
 * before any input is read.
 */
#include "wizard/nic_choice.h"

#include <gtest/gtest.h>

#include <sstream>

#include "console/exit_status.h"

namespace zelvo::wizard {
namespace {

struct Fixture {
  explicit Fixture(std::string input, bool colour) : source(std::move(input)), console{source, out, colour} {}
  // The console is built from the source and the stream, so both must stay declared before it:
  // members are initialised in declaration order.
  console::StringSource source;
  std::ostringstream out;
  console::Console console;
};

TEST(PrintNicsList, HeaderRuleAndPaddedRows) {
  Fixture f("", true);
  print_nics_list(f.console, {"lo", "enp94s0f0np0-long-name", "R\xc3\xa9seau local", "veth0"});
  // Names are padded to 20 characters: the accented name has 12 characters in 13 bytes, so it gets
  // 8 spaces, not 7.
  EXPECT_EQ(f.out.str(),
            "Index Available Networks  \n"
            "=========================\n"
            "0     lo                  \n"
            "1     enp94s0f0np0-long-name\n"      // longer names are not cut
            "2     R\xc3\xa9seau local        \n"  // padded by characters, not bytes
            "3     veth0               \n");
}

constexpr const char* kPrompt3 = "Please enter NIC ID (from 0 to 2) of device you are receiving PTP on : ";

std::string refusal(const std::string& kind, const std::string& typed, bool colour) {
  const std::string text = "ERROR : " + kind + " \"" + typed + "\": you must choose one valid NIC Id\n";
  // The red ends at the start of the empty line that follows the message.
  return colour ? "\x1b[31m" + text + "\x1b[0m\n" : text + "\n";
}

// Leading zeros do not change the value: "0003" is 3, too high for a length of 3, whose last index
// is 2. If 2^64 wrapped round to 0 it would pass as a valid index.
TEST(ChooseNicFromList, RefusesUntilAPlainNumberBelowTheLengthAndQuotesTheTypedText) {
  const struct {
    const char* typed;
    const char* kind;
  } refused[] = {
      {"", "Invalid input"},    {" 1", "Invalid input"},       {"1 ", "Invalid input"},
      {"-1", "Invalid input"},  {"+1", "Invalid input"},       {"1.0", "Invalid input"},
      {"abc", "Invalid input"}, {"\xd9\xa1", "Invalid input"},  // an Arabic-Indic digit one
      {"3", "Index too high"},  {"0003", "Index too high"},
      {"999999999999999999999999999999", "Index too high"},
      {"18446744073709551616", "Index too high"},  // 2^64
  };
  for (const bool colour : {true, false}) {
    for (const auto& r : refused) {
      SCOPED_TRACE(testing::Message() << "typed \"" << r.typed << "\" colour " << colour);
      // The 2 typed after the refused answer lets the loop finish, and the second prompt in the
      // expected output shows that the question was asked again.
      Fixture f(std::string(r.typed) + "\n2\n", colour);
      EXPECT_EQ(choose_nic_from_list(f.console, 3u), 2u);
      EXPECT_EQ(f.out.str(), kPrompt3 + refusal(r.kind, r.typed, colour) + kPrompt3);
    }
  }
}

TEST(ChooseNicFromList, AcceptsEveryIndexOfTheListLeadingZerosIncluded) {
  const struct {
    const char* typed;
    std::size_t expected;
  } accepted[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"002", 2}, {"000000000000000000000000000001", 1}};
  for (const auto& a : accepted) {
    Fixture f(std::string(a.typed) + "\n", true);
    EXPECT_EQ(choose_nic_from_list(f.console, 3u), a.expected) << a.typed;
    EXPECT_EQ(f.out.str(), kPrompt3);
  }
}

TEST(ChooseNicFromList, TakesTheLengthOfAnyList) {
  Fixture f("0\n", false);
  EXPECT_EQ(choose_nic_from_list(f.console, std::vector<std::string>{"only"}), 0u);
  EXPECT_EQ(f.out.str(), "Please enter NIC ID (from 0 to 0) of device you are receiving PTP on : ");
}

TEST(ChooseNicFromList, AnEmptyListEndsTheRunInsteadOfAskingForever) {
  Fixture f("0\n", false);
  try {
    choose_nic_from_list(f.console, std::vector<std::string>{});
    FAIL() << "expected the run to end";
  } catch (const FatalExit& fatal) {
    EXPECT_EQ(fatal.status, kExitFailure);
  }
  EXPECT_EQ(f.out.str(), "ERROR : There is no NIC to choose from\n");
  // The typed answer is still unread, so the empty list is noticed before the prompt.
  EXPECT_EQ(f.source.rest(), "0\n");
}

TEST(DecimalAnswer, DigitsOnlySaturatingWhenTooLong) {
  EXPECT_EQ(decimal_answer("127"), 127u);
  EXPECT_EQ(decimal_answer("007"), 7u);
  // The largest 64-bit value and anything above it give the same result, so a caller cannot tell
  // them apart.
  EXPECT_EQ(decimal_answer("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(decimal_answer("18446744073709551616"), UINT64_MAX);
  EXPECT_EQ(decimal_answer(""), std::nullopt);
  EXPECT_EQ(decimal_answer(" 5"), std::nullopt);
  EXPECT_EQ(decimal_answer("-0"), std::nullopt);
}

}  // namespace
}  // namespace zelvo::wizard
