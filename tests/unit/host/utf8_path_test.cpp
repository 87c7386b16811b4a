#include "host/utf8_path.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zelvo::host {
namespace {

std::string bytes_of(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// The char8_t constructor and u8string() of std::filesystem::path convert
// UTF-8 on every system, so they are the reference here.
TEST(Utf8PathTest, NamesOutsideAsciiKeepEveryCharacter) {
  for (const std::u8string_view name : {std::u8string_view(u8"plain.cfg"), std::u8string_view(u8"café/naïve.cfg"),
                                        std::u8string_view(u8"网络/設定.cfg"), std::u8string_view(u8"emoji-🐢.cfg")}) {
    SCOPED_TRACE(bytes_of(name));
    const std::filesystem::path path = path_from_utf8(bytes_of(name));
    EXPECT_EQ(path, std::filesystem::path(name));
    EXPECT_EQ(utf8_from_path(std::filesystem::path(name)), bytes_of(name));
    EXPECT_EQ(utf8_from_path(path / "x"), bytes_of(std::filesystem::path(name).append("x").u8string()));
  }
}

TEST(Utf8PathTest, EmptyTextIsEmptyPath) {
  EXPECT_TRUE(path_from_utf8("").empty());
  EXPECT_EQ(utf8_from_path({}), "");
}

}  // namespace
}  // namespace zelvo::host
