#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "kernelbypass/bridge_channel.h"

namespace zelvo::kernelbypass {

// A child process that reads requests on its descriptor 3 and writes replies
// on its descriptor 4, one line each; its standard streams are ours, and it
// is in our process group, so Ctrl-C reaches both. Linux only.
class Coprocess final : public Channel {
 public:
  static constexpr int kRequestFd = 3;
  static constexpr int kReplyFd = 4;
  // How long the child gets to end by itself before it is killed: after its
  // request pipe is closed, or after an interruption during a call.
  static constexpr std::chrono::milliseconds kGrace{2000};

  // Starts `program` (a path) with `argv`, argv[0] included.
  static Result<std::unique_ptr<Coprocess>> start(const std::string& program,
                                                         const std::vector<std::string>& argv);

  Coprocess(const Coprocess&) = delete;
  Coprocess& operator=(const Coprocess&) = delete;
  // Closes the request pipe and waits for the child; kills it when it does
  // not end within kGrace. No child, zombie or descriptor is left.
  ~Coprocess() override;

  Exchange exchange(const std::string& request_line) override;
  // Waits for the next reply line without sending anything (the load report).
  Exchange receive();

  int pid() const { return pid_; }

 private:
  Coprocess(int pid, int request_fd, int reply_fd) : pid_(pid), request_fd_(request_fd), reply_fd_(reply_fd) {}
  bool send(const std::string& bytes);
  Exchange ended();
  // Waits up to `grace` for the child to end, then kills it; returns the
  // wait status.
  int finish(std::chrono::milliseconds grace);
  void close_request();
  void close_reply();

  int pid_;
  int request_fd_;
  int reply_fd_;
  std::string pending_;     // reply bytes read past the last line break
  bool reaped_ = false;
  int wait_status_ = 0;
};

}  // namespace zelvo::kernelbypass
