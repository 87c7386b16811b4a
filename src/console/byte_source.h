#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo::console {

// Where answers come from. Bytes are taken one at a time so that nothing is
// read ahead of the line being answered: a child process sharing the console
// (the kernel-bypass package's own questions) reads the rest of the input.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte, or no value at the end of the input. Throws FatalExit when
  // the wait is interrupted by SIGINT or SIGTERM.
  virtual std::optional<char> next() = 0;
};

// Answers held in memory, for tests.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string text) : text_(std::move(text)) {}
  std::optional<char> next() override {
    if (position_ >= text_.size()) return std::nullopt;
    return text_[position_++];
  }
  // What has not been read yet.
  std::string_view rest() const { return std::string_view(text_).substr(position_); }

 private:
  std::string text_;
  std::size_t position_ = 0;
};

// The process's standard input, read unbuffered. Defined per OS.
class StdinSource final : public ByteSource {
 public:
  StdinSource();
  std::optional<char> next() override;

 private:
  // The reader of a console that is read through calls of its own rather
  // than as a byte stream (Windows); empty elsewhere.
  std::unique_ptr<ByteSource> console_;
};

// Installs the SIGINT / SIGTERM handlers that let a wait for input end the
// run cleanly (status 128 + signal) instead of killing it mid-way.
void install_interrupt_handlers();

// The signal number that interrupted the run, or 0.
int pending_interrupt();

}  // namespace zelvo::console
