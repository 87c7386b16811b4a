#pragma once

#include <string>
#include <utility>

namespace zelvo::kernelbypass {

// What came back for one request to the package co-process.
struct Exchange {
  enum class Outcome {
    kReply,        // `line` holds the reply, without its line break
    kEnded,        // the co-process is gone; `reason` says how
    kInterrupted,  // SIGINT or SIGTERM (`signal_number`) ended the wait
  };
  Outcome outcome = Outcome::kEnded;
  std::string line;
  std::string reason;
  int signal_number = 0;

  static Exchange reply(std::string line) { return {Outcome::kReply, std::move(line), {}, 0}; }
  static Exchange ended(std::string reason) { return {Outcome::kEnded, {}, std::move(reason), 0}; }
  static Exchange interrupted(int signal_number) { return {Outcome::kInterrupted, {}, {}, signal_number}; }
};

// The request and reply pipes of the co-process. The real one is a python3
// child; tests drive the package logic through a scripted one.
class Channel {
 public:
  virtual ~Channel() = default;
  // Sends one request line and waits for its reply.
  virtual Exchange exchange(const std::string& request_line) = 0;
};

}  // namespace zelvo::kernelbypass
