/*
 * Checks that program_name cuts argv[0] down to its last path component under the rules of either
 * platform, chosen by a flag.
 */
#include "cli/option_parser.h"

#include <gtest/gtest.h>

namespace zelvo::cli {
namespace {

TEST(ProgramName, IsLastPathComponent) {
  struct Name {
    const char* argv0;
    const char* on_linux;
    const char* on_windows;
  };
  // The backslash separates components for Windows alone: "/opt/a\b" gives "a\b" on Linux and "b"
  // on Windows.
  const Name cases[] = {
      {"/usr/sbin/zelvo_configure", "zelvo_configure", "zelvo_configure"},
      {"./zc", "zc", "zc"},
      {"zc", "zc", "zc"},
      {"C:\\tools\\zc.exe", "C:\\tools\\zc.exe", "zc.exe"},
      {"C:/tools\\bin/zc.exe", "zc.exe", "zc.exe"},
      {"/opt/a\\b", "a\\b", "b"},
  };
  for (const Name& c : cases) {
    EXPECT_EQ(program_name(c.argv0, false), c.on_linux) << c.argv0;
    EXPECT_EQ(program_name(c.argv0, true), c.on_windows) << c.argv0;
  }
}

}  // namespace
}  // namespace zelvo::cli
