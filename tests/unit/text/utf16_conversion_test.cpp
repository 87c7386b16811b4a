/*
 * Checks the streaming converters between UTF-16 and UTF-8. Each holds back an unfinished end of a
 * piece, a high half or the first bytes of a sequence, until the next convert() call, and finish()
 * turns what is still held into a replacement character. Cutting a text anywhere must therefore
 * give the same output as converting it whole. Pieces go to one converter in order, with finish()
 * last.
 */
#include "text/utf16_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvo::text {
namespace {

// é (2 bytes), 中 (3 bytes), 😀 (4 bytes, a surrogate pair).
const std::string kText = "r\xC3\xA9seau \xE4\xB8\xAD \xF0\x9F\x98\x80.cfg";
const std::u16string kUnits = u"r\u00e9seau \u4e2d \U0001F600.cfg";

TEST(Utf16ToUtf8, WholeTextAndEverySplitGiveTheSameBytes) {
  // Cuts at 0 and at size() leave one piece empty, which covers the unsplit text as well.
  for (std::size_t cut = 0; cut <= kUnits.size(); ++cut) {
    Utf16ToUtf8 converter;
    std::string text = converter.convert(std::u16string_view(kUnits).substr(0, cut));
    text += converter.convert(std::u16string_view(kUnits).substr(cut));
    text += converter.finish();
    EXPECT_EQ(text, kText) << "split after unit " << cut;
  }
}

TEST(Utf16ToUtf8, BrokenSurrogatesBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::u16string units;
    std::string text;
  };
  // In the third case the first high half is replaced once another high half follows, and that
  // second one still pairs with the low half. Literals are split before "b" because b is a hex
  // digit and would lengthen the escape.
  const Case cases[] = {
      {u"a\xDC00" "b", "a" + r + "b"},  // low half alone
      {u"\xD83D" "b", r + "b"},        // high half followed by no low half
      {u"\xD83D\xD83D\xDE00", r + "\xF0\x9F\x98\x80"},
      {u"x\xD83D", "x" + r},  // never completed: finish() gives it
  };
  for (const auto& c : cases) {
    Utf16ToUtf8 converter;
    std::string text = converter.convert(c.units);
    text += converter.finish();
    EXPECT_EQ(text, c.text);
  }
}

TEST(Utf16ToUtf8, HighHalfAtTheEndWaitsForTheNextPiece) {
  Utf16ToUtf8 converter;
  EXPECT_EQ(converter.convert(u"a\xD83D"), "a");
  EXPECT_EQ(converter.convert(u"\xDE00\r\n"), "\xF0\x9F\x98\x80\r\n");
  EXPECT_EQ(converter.finish(), "");
}

TEST(Utf8ToUtf16, WholeTextAndEverySplitGiveTheSameUnits) {
  for (std::size_t first = 0; first <= kText.size(); ++first) {
    // Two cuts spread one character over up to three calls; when second equals first, the middle
    // piece is empty.
    for (std::size_t second = first; second <= kText.size(); ++second) {
      Utf8ToUtf16 converter;
      const std::string_view text(kText);
      std::u16string units = converter.convert(text.substr(0, first));
      units += converter.convert(text.substr(first, second - first));
      units += converter.convert(text.substr(second));
      units += converter.finish();
      EXPECT_EQ(units, kUnits) << "pieces cut at bytes " << first << " and " << second;
    }
  }
}

TEST(Utf8ToUtf16, UnfinishedSequenceIsHeldUntilItsRestComes) {
  Utf8ToUtf16 converter;
  EXPECT_EQ(converter.convert("r\xC3"), u"r");
  EXPECT_EQ(converter.convert("\xA9"), u"\u00e9");
  EXPECT_EQ(converter.convert("\xF0\x9F"), u"");
  EXPECT_EQ(converter.convert("\x98"), u"");
  EXPECT_EQ(converter.convert("\x80!"), u"\U0001F600!");
  EXPECT_EQ(converter.finish(), u"");
}

TEST(Utf8ToUtf16, BrokenBytesBecomeOneReplacementPerBrokenSequence) {
  struct Case {
    std::vector<std::string> pieces;
    std::u16string units;
  };
  // ED cannot be followed by A0, so the encoded surrogate breaks into three sequences of one byte,
  // while E4 B8 is a valid beginning and gives one replacement for both bytes.
  const Case cases[] = {
      {{"a\x80" "b"}, u"a\uFFFDb"},
      {{"\xE4\xB8", "A"}, u"\uFFFDA"},       // cut short, then a byte that cannot continue it
      {{"\xC0\xAF"}, u"\uFFFD\uFFFD"},       // overlong form
      {{"\xED\xA0\x80"}, u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {{"ok\xF0\x9F\x98"}, u"ok\uFFFD"},     // never finished: finish() gives it
      {{"\xFF"}, u"\uFFFD"},
  };
  for (const auto& c : cases) {
    Utf8ToUtf16 converter;
    std::u16string units;
    for (const auto& piece : c.pieces) units += converter.convert(piece);
    units += converter.finish();
    EXPECT_EQ(units, c.units) << testing::PrintToString(c.pieces);
  }
}

}  // namespace
}  // namespace zelvo::text
