/*
 * Tests the source that turns UTF-16 console reads into UTF-8 bytes for the line reader. A
 * scripted console supplies the reads one by one and counts them, and the answers are collected
 * through a real Console, so reading and line splitting are tested together. The cases cover lines
 * spread over several reads, Ctrl-Z, and reads that are empty or fail.
 */
#include "console/console_line_source.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "console/console.h"
#include "console/exit_status.h"

namespace zelvo::console {
namespace {

// A console whose reads give the scripted pieces in turn: a text of units,
// or no value for a console that cannot be read any more.
struct ScriptedConsole {
  explicit ScriptedConsole(std::deque<std::optional<std::u16string>> script) : pieces(std::move(script)) {}

  ConsoleLineSource source() {
    // The callback keeps a pointer to this object, so the ScriptedConsole must outlive the source
    // and must not be moved while it is in use.
    return ConsoleLineSource([this]() -> std::optional<std::u16string> {
      ++reads;
      // A script that has run out behaves like a console that is gone, so asking too often yields
      // "<end>" and not a hang.
      if (pieces.empty()) return std::nullopt;
      auto piece = std::move(pieces.front());
      pieces.pop_front();
      return piece;
    });
  }

  std::deque<std::optional<std::u16string>> pieces;
  int reads = 0;
};

// Every answer the source gives through the console's line reader, until
// the input ends; "<end>" marks each end of the input.
std::vector<std::string> answers(ByteSource& source, int count) {
  std::vector<std::string> given;
  std::ostringstream out;
  // One Console serves all the questions, so anything left over from one line would show up in the
  // next answer.
  Console console{source, out, false};
  for (int i = 0; i < count; ++i) {
    try {
      given.push_back(console.read_line("question"));
    } catch (const FatalExit&) {
      // Catching the exit lets the loop ask again, which shows whether input can go on after an
      // end.
      given.push_back("<end>");
    }
  }
  return given;
}

TEST(ConsoleLineSource, LineInOneReadIsGivenAsUtf8) {
  ScriptedConsole console({u"r\u00e9seau \u4e2d.cfg\r\n"});
  auto source = console.source();
  EXPECT_EQ(answers(source, 1), std::vector<std::string>{"r\xC3\xA9seau \xE4\xB8\xAD.cfg"});
  EXPECT_EQ(console.reads, 1);
}

TEST(ConsoleLineSource, NothingIsReadBeyondTheLineAnswered) {
  ScriptedConsole console({u"y\r\n", u"no\r\n"});
  auto source = console.source();
  EXPECT_EQ(answers(source, 1), std::vector<std::string>{"y"});
  // The second line stays in the console for whoever reads next.
  EXPECT_EQ(console.reads, 1);
  // Reading ahead would take input meant for another reader of the same console.
  EXPECT_EQ(console.pieces.size(), 1U);
}

TEST(ConsoleLineSource, LongLineOverSeveralReadsWithASurrogatePairSplitBetweenThem) {
  // The pair D83D DE00 is U+1F600 and must be joined across reads before it is encoded as F0 9F 98
  // 80; the CR and LF arrive apart as well. The literal is split before "b" because a hex escape
  // would otherwise take in that letter as a digit.
  ScriptedConsole console({u"a\xD83D", u"\xDE00" "b", u"c\r", u"\n", u"next\r\n"});
  auto source = console.source();
  EXPECT_EQ(answers(source, 2), (std::vector<std::string>{"a\xF0\x9F\x98\x80" "bc", "next"}));
}

TEST(ConsoleLineSource, CtrlZEndsTheInputWhereItStands) {
  struct Case {
    const char* what;
    std::deque<std::optional<std::u16string>> pieces;
    std::vector<std::string> given;
  };
  // Ctrl-Z discards the rest of its line, even if that arrives in a later read. With text before
  // it, the text is the answer and the next question gets the next line; alone, it gives one end.
  // Half a surrogate pair before it becomes U+FFFD.
  const Case cases[] = {
      {"alone on its line", {u"\x1a\r\n", u"after\r\n"}, {"<end>", "after"}},
      {"after some text", {u"ab\x1a" "cd\r\n", u"after\r\n"}, {"ab", "after"}},
      {"on a line that goes on in the next read", {u"ab\x1a" "c", u"d\r\n", u"after\r\n"}, {"ab", "after"}},
      {"after half a surrogate pair", {u"a\xD83D\x1a\r\n"}, {"a\xEF\xBF\xBD", "<end>"}},
  };
  for (const auto& c : cases) {
    ScriptedConsole console(c.pieces);
    auto source = console.source();
    EXPECT_EQ(answers(source, static_cast<int>(c.given.size())), c.given) << c.what;
  }
}

TEST(ConsoleLineSource, ReadGivingNothingOrFailingEndsTheInput) {
  struct Case {
    const char* what;
    std::deque<std::optional<std::u16string>> pieces;
    std::vector<std::string> given;
  };
  // An empty read ends the input once, and a later question can still be answered. Text already
  // read when the console goes is given as a last line, and the end follows on the next question.
  const Case cases[] = {
      {"empty read", {u"", u"later\r\n"}, {"<end>", "later"}},
      {"console gone", {std::nullopt}, {"<end>", "<end>"}},
      {"gone after half a line", {u"par", std::nullopt}, {"par", "<end>"}},
      {"gone after half a surrogate pair", {u"x\xD83D", std::nullopt}, {"x\xEF\xBF\xBD", "<end>"}},
  };
  for (const auto& c : cases) {
    ScriptedConsole console(c.pieces);
    auto source = console.source();
    EXPECT_EQ(answers(source, static_cast<int>(c.given.size())), c.given) << c.what;
  }
}

}  // namespace
}  // namespace zelvo::console
