#include "host/utf8_path.h"

#include <gtest/gtest.h>

namespace zelvo::host {
namespace {

// File names are bytes on Linux: even ones that are not UTF-8 pass unchanged.
TEST(Utf8PathLinuxTest, BytesPassUnchanged) {
  for (const std::string name : {"caf\xe9.cfg", "\xff\xfe/x", "a\\b"}) {
    EXPECT_EQ(path_from_utf8(name).native(), name);
    EXPECT_EQ(utf8_from_path(std::filesystem::path(name)), name);
  }
}

}  // namespace
}  // namespace zelvo::host
