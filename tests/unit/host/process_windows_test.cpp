/*
 * Starts real child processes on Windows, both directly with run_program and through the shell
 * with run_shell_command, and checks what comes back. Small helper programs stand in for tools:
 * one prints each argument it receives on a line, another exits with a status taken from the
 * environment. The results separate two kinds of failure: a program that cannot be found is an
 * error without a result, while one that ran and failed is a result with a nonzero status.
 */
#include "host/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cctype>

#include "host/files.h"
#include "host/windows/wide_text.h"
#include "host/windows_command_line.h"
#include "host/windows_test_support.h"

namespace zelvo::host {
namespace {

using testing::helper_program;
using testing::ScopedEnvironment;

// Windows file names ignore case, so the found path may differ from the expected one in case
// alone. The lambda takes unsigned char because std::tolower is undefined for negative values,
// which the bytes of UTF-8 text can be as plain char.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string utf8_path(const std::filesystem::path& path) { return to_utf8(path.wstring()); }

const ProcessOptions kCaptureBoth{Output::kCapture, Output::kCapture};

TEST(FindProgramWindows, SearchesPathWithPathext) {
  const auto shell = find_program("cmd");
  ASSERT_TRUE(shell);
  EXPECT_TRUE(lower(*shell).ends_with("\\cmd.exe")) << *shell;

  // PATH is narrowed to the helper's folder, so the program can only be found there, by joining
  // the bare name with an extension from PATHEXT.
  const ScopedEnvironment path(L"PATH", helper_program(L"zelvo_print_args").parent_path().wstring());
  const ScopedEnvironment extensions(L"PATHEXT", L".COM;.EXE");
  const auto helper = find_program("zelvo_print_args");
  ASSERT_TRUE(helper);
  EXPECT_EQ(lower(*helper), lower(utf8_path(helper_program(L"zelvo_print_args"))));
  EXPECT_TRUE(find_program("zelvo_print_args.exe"));
  EXPECT_FALSE(find_program("zelvo_no_such_program"));
  {
    // With .EXE gone from PATHEXT the bare name no longer matches, although the file is still in
    // the PATH folder.
    const ScopedEnvironment no_exe(L"PATHEXT", L".BAT");
    EXPECT_FALSE(find_program("zelvo_print_args"));
  }
}

TEST(RunProgramWindows, CapturesTheOutputOfARealChild) {
  // echo is built into cmd and is no program of its own, hence the "/c". The line ending it
  // writes, "\r\n", must arrive untranslated.
  const auto run = run_program({"cmd", "/c", "echo", "hello"}, kCaptureBoth);
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run.value().status, 0);
  EXPECT_EQ(run.value().out, "hello\r\n");
  EXPECT_EQ(run.value().err, "");
}

// A Windows process receives one command line, not a list, so the arguments must survive being
// joined and split again. The list holds what breaks careless quoting: blanks, an empty argument,
// inner quotes, and "C:\my dir\", whose last backslash would escape the closing quote if it were
// not doubled.
TEST(RunProgramWindows, ArgumentsArriveUnchanged) {
  const std::vector<std::string> arguments = {
      "plain", "with blank", "", "say \"hi\"", "C:\\my dir\\", "back\\\\slashes", "caf\xC3\xA9", "tab\there",
  };
  std::vector<std::string> argv = {utf8_path(helper_program(L"zelvo_print_args"))};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto run = run_program(argv, kCaptureBoth);
  ASSERT_TRUE(run) << run.error().message;
  std::string expected;
  for (const auto& argument : arguments) expected += argument + "\n";
  EXPECT_EQ(run.value().out, expected);
}

TEST(RunProgramWindows, ReportsTheExitStatus) {
  const ScopedEnvironment status(L"ZELVO_FAKE_TOOL_STATUS", L"7");
  const auto run = run_program({utf8_path(helper_program(L"zelvo_fake_tool"))});
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run.value().status, 7);
}

// No process was started, so there is no exit status to report; the caller gets an error with code
// ENOENT and a message naming the program.
TEST(RunProgramWindows, MissingProgramIsAnError) {
  const auto run = run_program({"zelvo_no_such_program", "x"});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().code, ENOENT);
  EXPECT_EQ(run.error().message, "zelvo_no_such_program: command not found");
}

// The package's tools live in a folder chosen at install time, which may
// hold blanks, as may the paths handed to them.
class ProgramInFolderWithBlank : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TempDir::create("zelvo_process_");
    ASSERT_TRUE(made) << made.error().message;
    folder_.emplace(std::move(made.value()));
    tool_ = folder_->path() / L"tool folder" / L"print args.exe";
    // copy_file does not create missing parent folders, so this must come first.
    std::filesystem::create_directories(tool_.parent_path());
    std::filesystem::copy_file(helper_program(L"zelvo_print_args"), tool_);
  }
  // Optional because the folder exists only once SetUp has created it successfully.
  std::optional<TempDir> folder_;
  std::filesystem::path tool_;
};

TEST_F(ProgramInFolderWithBlank, RunsDirectly) {
  const auto run = run_program({utf8_path(tool_), "a b"}, kCaptureBoth);
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run.value().out, "a b\n");
}

// cmd can strip the first and the last quote of a command that holds more than two. A quoted
// program followed by a quoted argument would then fall apart, so both are quoted here.
TEST_F(ProgramInFolderWithBlank, RunsThroughTheShellWithQuotedArguments) {
  const std::string settings = "C:\\Temp dir\\qxtempconf.conf";
  const std::string line = quote_windows_argument(utf8_path(tool_)) + " --output-file " +
                           quote_windows_argument(settings) + " --zelvo-silent";
  const auto run = run_shell_command(line, kCaptureBoth);
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run.value().status, 0);
  EXPECT_EQ(run.value().out, "--output-file\n" + settings + "\n--zelvo-silent\n");
}

TEST(RunShellCommandWindows, SeparatesTheTwoOutputStreams) {
  // echo prints the blank before the redirection too, hence "err " below; there is none before the
  // ampersand, so "out" ends cleanly.
  const auto run = run_shell_command("echo out& echo err 1>&2", kCaptureBoth);
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run.value().out, "out\r\n");
  EXPECT_EQ(run.value().err, "err \r\n");
}

TEST(RunShellCommandWindows, ReportsTheShellsStatus) {
  const auto exited = run_shell_command("exit 3", kCaptureBoth);
  ASSERT_TRUE(exited) << exited.error().message;
  EXPECT_EQ(exited.value().status, 3);

  // The shell itself started, so the run succeeds even though the tool is unknown. Only a nonzero
  // status is required, not a particular number.
  const auto unknown = run_shell_command("zelvo_no_such_tool --zelvo-silent", kCaptureBoth);
  ASSERT_TRUE(unknown) << unknown.error().message;
  EXPECT_NE(unknown.value().status, 0);
}

TEST(RunShellCommandWindows, DiscardedOutputGoesNowhere) {
  const auto run = run_shell_command("echo hidden", {Output::kDiscard, Output::kDiscard});
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run.value().status, 0);
  EXPECT_EQ(run.value().out, "");
}

}  // namespace
}  // namespace zelvo::host
