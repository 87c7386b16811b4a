/*
 * Checks what the console writes and how it reads answers, using a string as input and a string
 * stream as output. The colour, title and error tests compare the exact bytes written, escapes
 * included. The reading tests check how much input one answer consumes and that an end of input
 * stops the run with an error naming the question.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <sstream>

#include "console/colour.h"
#include "console/exit_status.h"

namespace zelvo::console {
namespace {

// The console is built from source and out, so those two must stay declared before it. Its colour
// starts as true and is then set from the constructor's argument.
struct ConsoleFixture {
  explicit ConsoleFixture(std::string input, bool colour = true) : source(std::move(input)) { console.colour = colour; }
  StringSource source;
  std::ostringstream out;
  Console console{source, out, true};
};

TEST(Colour, WrapsInAnsiEscapesOrLeavesPlain) {
  EXPECT_EQ(red_str("x", true), "\x1b[31mx\x1b[0m");
  EXPECT_EQ(yellow_str("x", true), "\x1b[33mx\x1b[0m");
  EXPECT_EQ(blue_str("x", true), "\x1b[34mx\x1b[0m");
  EXPECT_EQ(red_str("x", false), "x");
}

TEST(Colour, OffOnWindowsAndWhenNoColorIsSetToAnything) {
  struct Case {
    bool windows;
    const char* no_color;
    bool wanted;
  };
  // An empty NO_COLOR counts as unset, but any other value turns colour off, even "0". On Windows
  // colour is off in every case.
  const Case cases[] = {
      {false, nullptr, true}, {false, "", true},   {false, "1", false}, {false, "0", false},
      {true, nullptr, false}, {true, "", false},  {true, "1", false},
  };
  for (const Case& c : cases) {
    // Streaming a null const char* is undefined, so an unset variable is replaced by a word.
    EXPECT_EQ(colour_wanted(c.windows, c.no_color), c.wanted)
        << "windows " << c.windows << ", NO_COLOR " << (c.no_color ? c.no_color : "(unset)");
  }
}

TEST(Title, EmptyLineTitleAndUnderlineOfItsLength) {
  ConsoleFixture f("");
  print_title(f.console, "PTP configuration", '-');
  EXPECT_EQ(f.out.str(), "\n\x1b[33mPTP configuration\x1b[0m\n\x1b[34m-----------------\x1b[0m\n");
}

TEST(Title, UnderlineCountsCharactersNotBytes) {
  ConsoleFixture f("", false);
  // The title has 7 bytes but 6 characters, since é takes two bytes, so six signs are expected.
  print_title(f.console, "R\xc3\xa9seau");
  EXPECT_EQ(f.out.str(), "\nR\xc3\xa9seau\n======\n");
}

TEST(ErrorLine, WholeLineInRed) {
  ConsoleFixture f("");
  print_error(f.console, "boom");
  EXPECT_EQ(f.out.str(), "\x1b[31mERROR : boom\x1b[0m\n");
  ConsoleFixture plain("", false);
  print_error(plain.console, "boom");
  EXPECT_EQ(plain.out.str(), "ERROR : boom\n");
}

TEST(ReadLine, TakesOneLineAndLeavesTheRestUnread) {
  ConsoleFixture f("yes\r\nno\nlast");
  EXPECT_EQ(f.console.read_line("q"), "yes");
  // The whole CRLF is consumed with the first line, otherwise the next answer would start with a
  // stray line end.
  EXPECT_EQ(f.source.rest(), "no\nlast");
  EXPECT_EQ(f.console.read_line("q"), "no");
  EXPECT_EQ(f.console.read_line("q"), "last");  // a last line without a line break counts
}

TEST(ReadLine, EndOfInputNamesTheQuestionAndEndsTheRun) {
  ConsoleFixture f("", false);
  try {
    // The prompt leaves the cursor on its own line, so a line break comes before the error. The
    // message quotes the question without its closing " : ".
    f.console.ask("Please enter NIC ID : ");
    FAIL() << "expected the run to end";
  } catch (const FatalExit& fatal) {
    EXPECT_EQ(fatal.status, kExitFailure);
  }
  EXPECT_EQ(f.out.str(),
            "Please enter NIC ID : \n"
            "ERROR : The input ended before an answer to \"Please enter NIC ID\" was given\n");
}

TEST(ReadLine, EndOfInputAfterAQuestionLineAddsNoEmptyLine) {
  ConsoleFixture f("", false);
  // Here read_line is called directly and prints no question, so the output begins with the error
  // itself.
  EXPECT_THROW(f.console.read_line("Do you want to use PTP with NORQ ? [Y/n] "), FatalExit);
  EXPECT_EQ(f.out.str(),
            "ERROR : The input ended before an answer to \"Do you want to use PTP with NORQ ? [Y/n]\" was given\n");
}

}  // namespace
}  // namespace zelvo::console
