/*
 * Checks that captured program output gets LF line ends and valid UTF-8.
 */
#include "console/captured_text.h"

#include <gtest/gtest.h>

namespace zelvo::console {
namespace {

TEST(CapturedText, CrlfBecomesLfAndOtherBytesStay) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Only a CR directly before an LF goes, so "\r\r\n" keeps one. The stray byte E9 becomes U+FFFD,
  // written EF BF BD.
  const Case cases[] = {
      {"NIC not bound\r\nhugepages missing\r\n", "NIC not bound\nhugepages missing\n"},
      {"unix\nlines\n", "unix\nlines\n"},
      {"progress\r50%\r\n", "progress\r50%\n"},
      {"ends with\r", "ends with\r"},
      {"two\r\r\n", "two\r\n"},
      {"r\xC3\xA9seau \xE9\r\n", "r\xC3\xA9seau \xEF\xBF\xBD\n"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(captured_text(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace zelvo::console
