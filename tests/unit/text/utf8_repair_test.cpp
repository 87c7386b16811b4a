/*
 * Checks replace_invalid_utf8() against a table in which valid text passes unchanged and broken
 * sequences become U+FFFD.
 */
#include "text/utf8_repair.h"

#include <gtest/gtest.h>

namespace zelvo::text {
namespace {

constexpr const char* kR = "\xEF\xBF\xBD";  // U+FFFD

struct Case {
  std::string bytes;
  std::string text;
};

// The expected texts are what Python gives for bytes.decode("utf-8", "replace").
TEST(ReplaceInvalidUtf8, OneReplacementPerBrokenSequenceLikePython) {
  const std::string r = kR;
  // F0 9F 98 could begin a character, so its three bytes share one replacement; 80 cannot follow
  // E0, so E0 80 80 gives three. The case with a zero byte needs its explicit length of 3, or the
  // string would end after "a".
  const Case cases[] = {
      {"", ""},
      {"plain ascii\r\n", "plain ascii\r\n"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\x80", r},
      {"a\xC3", "a" + r},
      {"\xE2\x82", r},
      {"\xE2\x82" "A", r + "A"},
      {"\xF0\x9F\x98", r},
      {"\xC0\xAF", r + r},                    // overlong form
      {"\xE0\x80\x80", r + r + r},            // overlong form
      {"\xED\xA0\x80", r + r + r},            // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},    // beyond U+10FFFF
      {"\xFF\xFE", r + r},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replace_invalid_utf8(c.bytes), c.text) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace zelvo::text
