/*
 * Runs a yes/no question against scripted input and checks its answer, its printed text and how
 * much input it leaves. ask() gathers those three results for one question, and the table of cases
 * and the two-line test compare them. The last test builds its own console, because there the
 * question ends in a FatalExit exception and ask() would have nothing to return.
 */
#include "console/yes_no.h"

#include <gtest/gtest.h>

#include <sstream>

#include "console/exit_status.h"

namespace zelvo::console {
namespace {

constexpr const char* kRefusal = "Please respond with 'yes' or 'no' (or 'y' or 'n').\n";

struct Asked {
  bool answer;
  std::string output;
  // What the question did not consume; a question that read ahead would take text meant for a
  // later one.
  std::string unread;
};

Asked ask(const std::string& input, bool default_yes) {
  StringSource source(input);
  std::ostringstream out;
  Console console{source, out, true};
  const bool answer = query_yes_no(console, "Use PTP ?", default_yes);
  return {answer, out.str(), std::string(source.rest())};
}

struct Case {
  const char* input;
  bool default_yes;
  bool expected;
  int refusals;  // answers refused before the accepted one
};

TEST(QueryYesNo, AcceptsTheFiveAnswersInAnyCaseAndTheEmptyLine) {
  const Case cases[] = {
      {"YES\n", false, true, 0}, {"Ye\n", false, true, 0},  {"y\n", false, true, 0},
      {"nO\n", true, false, 0},  {"N\n", true, false, 0},   {"no\n", true, false, 0},
      {"\n", true, true, 0},     {"\n", false, false, 0},   {"\r\n", false, false, 0},
      {" y\nn\n", true, false, 1}, {"y \nn\n", true, false, 1}, {"yess\nno\n", true, false, 1},
      {"oui\nnope\n\n", false, false, 2}, {"Y\t\nyes\n", false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\" default " << c.default_yes);
    const Asked asked = ask(c.input, c.default_yes);
    EXPECT_EQ(asked.answer, c.expected);
    const std::string question = c.default_yes ? "Use PTP ? [Y/n] \n" : "Use PTP ? [y/N] \n";
    std::string expected = question;
    // With default no, the input "oui", "nope" and an empty line gives the question three times
    // with a refusal after the first two, and the empty line then takes the default.
    for (int i = 0; i < c.refusals; ++i) expected += kRefusal + question;
    EXPECT_EQ(asked.output, expected);
    EXPECT_EQ(asked.unread, "");
  }
}

TEST(QueryYesNo, ReadsOnlyTheLineOfItsAnswer) {
  const Asked asked = ask("n\nnext answer\n", true);
  EXPECT_FALSE(asked.answer);
  EXPECT_EQ(asked.unread, "next answer\n");
}

TEST(QueryYesNo, EndOfInputEndsTheRunAfterAnErrorLine) {
  // The one answer is refused and the question asked again; the input is then used up, so the run
  // has to end here instead of asking for ever.
  StringSource source("maybe\n");
  std::ostringstream out;
  Console console{source, out, false};
  try {
    query_yes_no(console, "Use PTP ?", false);
    FAIL() << "expected the run to end";
  } catch (const FatalExit& fatal) {
    EXPECT_EQ(fatal.status, kExitFailure);
  }
  EXPECT_EQ(out.str(), std::string("Use PTP ? [y/N] \n") + kRefusal + "Use PTP ? [y/N] \n" +
                           "ERROR : The input ended before an answer to \"Use PTP ? [y/N]\" was given\n");
}

}  // namespace
}  // namespace zelvo::console
