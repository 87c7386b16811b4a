/*
 * Tests a stream buffer that takes UTF-8 and hands UTF-16 with CRLF line ends to a write callback.
 * Text goes in through an ordinary ostream, and the callback records each write separately, so
 * tests can check both the text and how it was divided. They also cover characters cut by a flush,
 * text larger than the buffer, and a console that refuses writes.
 */
#include "console/wide_console_buffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zelvo::console {
namespace {

// A console that keeps every write it is given, or refuses them all.
struct RecordingConsole {
  // The callback uses writes and refuse, which are declared later, so nothing may be written
  // before construction is complete. The buffer itself comes before the stream that takes its
  // address.
  WideConsoleBuffer buffer{[this](std::u16string_view units) {
    if (refuse) return false;
    writes.emplace_back(units);
    return true;
  }};
  std::ostream stream{&buffer};
  std::vector<std::u16string> writes;
  bool refuse = false;

  std::u16string all() const {
    std::u16string text;
    for (const auto& write : writes) text += write;
    return text;
  }
};

TEST(WideConsoleBuffer, Utf8LinesReachTheConsoleAsUtf16WithCrLf) {
  RecordingConsole console;
  console.stream << "Config saved to Z:\\r\xC3\xA9seau \xE4\xB8\xAD.cfg\n" << std::flush;
  EXPECT_EQ(console.writes, std::vector<std::u16string>{u"Config saved to Z:\\r\u00e9seau \u4e2d.cfg\r\n"});
}

TEST(WideConsoleBuffer, NothingReachesTheConsoleBeforeAFlush) {
  RecordingConsole console;
  console.stream << "prompt: ";
  EXPECT_TRUE(console.writes.empty());
  console.stream.flush();
  EXPECT_EQ(console.all(), u"prompt: ");
}

TEST(WideConsoleBuffer, CharacterCutByAFlushWaitsForItsRest) {
  RecordingConsole console;
  // Two of the four bytes of U+1F600 are not yet a character, so this flush writes nothing, not
  // even an empty piece.
  console.stream << "\xF0\x9F" << std::flush;
  // This completes the first character and leaves C3 waiting for the A9 that makes it é.
  console.stream << "\x98\x80 r\xC3" << std::flush;
  console.stream << "\xA9" << std::flush;
  EXPECT_EQ(console.writes, (std::vector<std::u16string>{u"\U0001F600 r", u"\u00e9"}));
}

TEST(WideConsoleBuffer, TextLongerThanTheBufferArrivesWhole) {
  RecordingConsole console;
  std::string text;
  std::u16string expected;
  for (int i = 0; i < 3000; ++i) {
    text += "\xE4\xB8\xAD\n";  // 4 bytes: the buffer's edge falls inside characters
    expected += u"\u4e2d\r\n";
  }
  console.stream << text << std::flush;
  // The 12,000 bytes must have come in several writes, or the test would not have reached the
  // buffer's edge.
  EXPECT_GT(console.writes.size(), 1U);
  EXPECT_EQ(console.all(), expected);
}

TEST(WideConsoleBuffer, FinishWritesAnUnfinishedCharacterAsReplacement) {
  RecordingConsole console;
  console.stream << "end\xE4\xB8";
  // No flush came before, so finish must write the pending "end" as well as one U+FFFD for the two
  // leftover bytes.
  EXPECT_TRUE(console.buffer.finish());
  EXPECT_EQ(console.all(), u"end\uFFFD");
}

TEST(WideConsoleBuffer, RefusedWriteFailsTheStream) {
  RecordingConsole console;
  console.refuse = true;
  console.stream << "lost\n" << std::flush;
  // A false from the callback must reach the caller as badbit, the only sign that output was lost.
  EXPECT_TRUE(console.stream.bad());
}

}  // namespace
}  // namespace zelvo::console
