#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/files.h"

namespace zelvo::host::testing_support {

// A folder put first on PATH for the life of the object, holding stub
// programs that append their name and arguments, one per line, to a log
// and then end with a chosen status. PATH is restored afterwards.
class StubPrograms {
 public:
  StubPrograms() : folder_(std::move(host::TempDir::create("zelvo_stubs_").value())) {
    const char* path = std::getenv("PATH");
    old_path_ = path != nullptr ? path : "";
    ::setenv("PATH", (folder_.path().string() + ":" + old_path_).c_str(), 1);
  }
  ~StubPrograms() { ::setenv("PATH", old_path_.c_str(), 1); }
  StubPrograms(const StubPrograms&) = delete;
  StubPrograms& operator=(const StubPrograms&) = delete;

  // A program that logs its arguments, writes to both output streams (which
  // the caller is expected to discard) and ends with `status`.
  void add(const std::string& name, int status) {
    const std::filesystem::path program = folder_.path() / name;
    std::ofstream(program) << "#!/bin/sh\n"
                           << "printf '%s' '" << name << "' >> '" << log_path().string() << "'\n"
                           << "for a in \"$@\"; do printf ' %s' \"$a\" >> '" << log_path().string() << "'; done\n"
                           << "echo >> '" << log_path().string() << "'\n"
                           << "echo 'stub output'\necho 'stub error' >&2\n"
                           << "exit " << status << "\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }

  // Every call so far, one line each.
  std::string log() const {
    const auto text = host::read_file(log_path());
    return text.ok() ? text.value() : "";
  }

  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  std::filesystem::path log_path() const { return folder_.path() / "calls.log"; }

  host::TempDir folder_;
  std::string old_path_;
};

// Sends the process's standard output to a file for the life of the object,
// so that a test can tell what children wrote there.
class CapturedStdout {
 public:
  CapturedStdout() : file_(std::move(host::TempDir::create("zelvo_stdout_").value())) {
    std::fflush(nullptr);
    saved_ = ::dup(STDOUT_FILENO);
    const int fd = ::open((file_.path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
  ~CapturedStdout() { restore(); }
  CapturedStdout(const CapturedStdout&) = delete;
  CapturedStdout& operator=(const CapturedStdout&) = delete;

  // Ends the capture and returns what was written.
  std::string text() {
    restore();
    const auto text = host::read_file(file_.path() / "out");
    return text.ok() ? text.value() : "";
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(nullptr);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  host::TempDir file_;
  int saved_ = -1;
};

}  // namespace zelvo::host::testing_support
