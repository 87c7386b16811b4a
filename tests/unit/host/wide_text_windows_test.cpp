#include "host/windows/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvo::host {
namespace {

TEST(WideText, RoundTripsEveryPlane) {
  const std::string text = "C:\\Users\\J\xc3\xb6rg\\\xe2\x82\xac \xf0\x9f\x98\x80";  // Jörg, €, 😀
  const std::wstring wide = to_wide(text);
  EXPECT_EQ(wide, L"C:\\Users\\J\u00f6rg\\\u20ac \xd83d\xde00");
  EXPECT_EQ(to_utf8(wide), text);
}

TEST(WideText, BrokenTextBecomesReplacementCharacters) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  };
  const Case cases[] = {
      {L"a\xd800" L"b", "a\xef\xbf\xbd" "b"},  // a lone high surrogate
      {L"\xdc00", "\xef\xbf\xbd"},             // a lone low surrogate
      {L"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(to_utf8(c.wide), c.utf8);
  EXPECT_EQ(to_wide("a\xff" "b"), L"a\xfffd" L"b");
  EXPECT_EQ(to_wide("\xe2\x82"), L"\xfffd");  // cut short at the end
}

}  // namespace
}  // namespace zelvo::host
