/*
 * Hands one line to the shell and captures both streams: the quoted blank keeps "a b" whole, the
 * redirection fills err, and the exit status arrives as 4.
 */
#include <gtest/gtest.h>

#include "host/process.h"

namespace zelvo::host {
namespace {

TEST(RunShellCommandLinux, TheShellParsesTheLine) {
  const auto run = run_shell_command("printf '%s|' \"a b\" c; echo err >&2; exit 4", {Output::kCapture, Output::kCapture});
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run.value().out, "a b|c|");
  EXPECT_EQ(run.value().err, "err\n");
  EXPECT_EQ(run.value().status, 4);
}

}  // namespace
}  // namespace zelvo::host
