/*
 * Runs the hardware PTP probe against a shell script named ethtool that is put first on PATH. The
 * script records its arguments, prints a prepared report, writes noise to its error output and
 * exits with a failure, so the tests can show that only the report decides. PathOverride must be
 * in place before the probe runs, and FdCapture catches what would have leaked to the process's
 * own output.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/files.h"
#include "host/ptp_probe.h"
#include "host/temp_folder_test.h"

namespace zelvo::host {
namespace {

// Puts a folder first on PATH for the test's duration, or makes it the whole PATH.
class PathOverride {
 public:
  // Without keep_rest the folder is the whole PATH, which hides an installed ethtool. Tests that
  // run the stub keep the rest, because the script needs to find cat.
  PathOverride(const std::string& folder, bool keep_rest) {
    const char* old = std::getenv("PATH");
    had_old_ = old != nullptr;
    // The value is copied because the pointer from getenv may no longer be valid after setenv.
    // had_old_ keeps an unset PATH apart from an empty one, so that the destructor can unset it
    // again.
    if (had_old_) old_ = old;
    const std::string path = keep_rest && had_old_ ? folder + ":" + old_ : folder;
    ::setenv("PATH", path.c_str(), 1);
  }
  ~PathOverride() {
    if (had_old_) {
      ::setenv("PATH", old_.c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  // A copy would restore PATH a second time, at the end of its own life.
  PathOverride(const PathOverride&) = delete;
  PathOverride& operator=(const PathOverride&) = delete;

 private:
  bool had_old_ = false;
  std::string old_;
};

// Sends the process's own standard output and error to a file while it lives.
class FdCapture {
 public:
  // Text still buffered is flushed first, or it would end up in the file. dup2 does not carry
  // O_CLOEXEC over to the new descriptors, so child processes inherit the redirected output.
  explicit FdCapture(const std::filesystem::path& file) {
    std::fflush(nullptr);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    saved_out_ = ::dup(STDOUT_FILENO);
    saved_err_ = ::dup(STDERR_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  // Flushing before the descriptors are switched back sends text buffered during the capture to
  // the file and not to the terminal.
  ~FdCapture() {
    std::fflush(nullptr);
    ::dup2(saved_out_, STDOUT_FILENO);
    ::dup2(saved_err_, STDERR_FILENO);
    ::close(saved_out_);
    ::close(saved_err_);
  }
  FdCapture(const FdCapture&) = delete;
  FdCapture& operator=(const FdCapture&) = delete;

 private:
  int saved_out_ = -1;
  int saved_err_ = -1;
};

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read or executed right after.
void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Probed {
  bool answer;
  std::string output;
};

Probed probe(const std::string& interface_name) {
  console::StringSource source("");
  std::ostringstream out;
  console::Console console{source, out, true};
  const bool answer = is_hardware_ptp_available(console, interface_name);
  return {answer, out.str()};
}

class EthtoolStub : public TempFolderTest {
 protected:
  // An `ethtool` that records its arguments, prints `sample` on its standard
  // output and noise on its error output, and fails.
  void install_stub(const std::string& sample) {
    write_file(folder() / "sample", sample);
    write_file(folder() / "ethtool",
               "#!/bin/sh\n"
               "printf '%s\\n' \"$@\" > '" + (folder() / "args").string() + "'\n"
               "cat '" + (folder() / "sample").string() + "'\n"
               "echo 'netlink error: Operation not supported' >&2\n"
               "exit 75\n");
    ::chmod((folder() / "ethtool").c_str(), 0755);
  }

  // The stub creates the args file, so a missing file shows that it was not run.
  std::string recorded_args() const {
    const auto text = read_file(folder() / "args");
    return text.ok() ? text.value() : "<not run>";
  }
};

TEST_F(EthtoolStub, RunsEthtoolFromThePathAndReadsItsReport) {
  const auto report = read_file(std::string(ZELVO_FIXTURES_DIR) + "/ethtool/old_hardware.txt");
  ASSERT_TRUE(report.ok());
  install_stub(report.value());
  PathOverride path(folder().string(), true);
  const auto terminal = folder() / "terminal";
  // Declared outside the block so that the result outlives the capture. The checks come after the
  // block, since a failure message printed during the capture would go into the file.
  std::optional<Probed> probed;
  {
    FdCapture capture(terminal);
    probed = probe("eth0");
  }
  EXPECT_TRUE(probed->answer);
  // Neither the report nor the error output reaches the console or the terminal.
  EXPECT_EQ(probed->output, "");
  EXPECT_EQ(read_file(terminal).value(), "");
  EXPECT_EQ(recorded_args(), "-T\neth0\n");
}

TEST_F(EthtoolStub, SoftwareOnlyReportAnswersFalse) {
  const auto report = read_file(std::string(ZELVO_FIXTURES_DIR) + "/ethtool/new_software_only.txt");
  ASSERT_TRUE(report.ok());
  install_stub(report.value());
  PathOverride path(folder().string(), true);
  EXPECT_FALSE(probe("ens18").answer);
}

// A shell would split this name at the blank and the semicolon. The stub prints one argument per
// line, so the single line "-a b;c" proves that it arrived whole. The empty report makes the
// answer false.
TEST_F(EthtoolStub, ANameLikeAnOptionStaysOneArgument) {
  install_stub("");
  PathOverride path(folder().string(), true);
  EXPECT_FALSE(probe("-a b;c").answer);
  EXPECT_EQ(recorded_args(), "-T\n-a b;c\n");
}

TEST_F(EthtoolStub, WithoutEthtoolOnePlainErrorLineAndFalse) {
  // No stub is installed, so the only folder on PATH holds no ethtool and the search fails.
  PathOverride path(folder().string(), false);
  const Probed probed = probe("eth0");
  EXPECT_FALSE(probed.answer);
  EXPECT_EQ(probed.output, "Error: ethtool: command not found\n");
}

}  // namespace
}  // namespace zelvo::host
