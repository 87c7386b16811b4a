/*
 * Runs a child process over two pipes and turns its replies, its end and our signals into Exchange
 * values. start() builds the pipes and spawns the child, exchange() writes a line and leaves the
 * waiting to receive(), and receive() cuts the reply stream into lines kept in pending_. A closed
 * descriptor is held as -1, and that value steers the later steps: sending fails at once, and
 * receiving goes on to ended(). finish() reaps the child once and keeps its status for later
 * callers.
 */
#include "kernelbypass/bridge_coprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>

#include "console/byte_source.h"
#include "host/files.h"
#include "host/linux/spawn.h"



namespace zelvo::kernelbypass {
namespace {

using Clock = std::chrono::steady_clock;


// Leaving -1 behind makes a second call do nothing, which the destructor needs after ended() has
// closed both pipes.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Writes all of `bytes`. A reader that is gone gives EPIPE instead of the
// SIGPIPE that would end our process: the signal is held back during the
// write and a SIGPIPE it raised is taken off the pending set.
bool write_all(int fd, std::string_view bytes) {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  bool ok = true;
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count >= 0) {
      // A pipe may take only part of the bytes, so the rest goes round the loop again.
      bytes.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EPIPE) {
      // The zero timeout takes the raised SIGPIPE without waiting. This must come before the old
      // mask is restored, or the signal would be delivered at that moment.
      const timespec no_wait{};
      sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
    ok = false;
    break;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

// Takes a status as waitpid gives it: a child killed by SIGKILL reads "ended by signal 9", one
// that called exit(3) reads "ended with status 3".
std::string describe_end(int wait_status) {
  if (WIFSIGNALED(wait_status)) {
    return "the package process was ended by signal " + std::to_string(WTERMSIG(wait_status));
  }
  return "the package process ended with status " + std::to_string(WEXITSTATUS(wait_status));
}

// Blocks SIGINT and SIGTERM for its life; open_mask() is the mask to wait
// with, in which they are open again.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &interrupts, &previous_);
    // Starting from the previous mask keeps other signals that were blocked before blocked during
    // the wait as well.
    open_ = previous_;
    sigdelset(&open_, SIGINT);
    sigdelset(&open_, SIGTERM);
  }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
  ~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  const sigset_t& open_mask() const { return open_; }

 private:
  sigset_t previous_;
  sigset_t open_;
};

}  // namespace

Result<std::unique_ptr<Coprocess>> Coprocess::start(const std::string& program,
                                                         const std::vector<std::string>& argv) {
  int request[2] = {-1, -1};
  int reply[2] = {-1, -1};
  // Close-on-exec keeps our ends out of the child. If it inherited the write end of its own
  // request pipe, it would not see end of input when we close ours.
  if (::pipe2(request, O_CLOEXEC) != 0) return host::error_for("cannot create a pipe", errno);
  if (::pipe2(reply, O_CLOEXEC) != 0) {
    const int code = errno;
    close_fd(request[0]);
    close_fd(request[1]);
    return host::error_for("cannot create a pipe", code);
  }
  // The child's ends go above the low numbers first, so that moving them
  // onto 3 and 4 cannot overwrite one with the other.
  int child_in = ::fcntl(request[0], F_DUPFD_CLOEXEC, 10);
  // Skipping the second duplication after a failed first one leaves errno as the first one set it.
  int child_out = child_in < 0 ? -1 : ::fcntl(reply[1], F_DUPFD_CLOEXEC, 10);
  // Saved now because the closes below may change errno.
  const int dup_error = errno;
  close_fd(request[0]);
  close_fd(reply[1]);
  auto fail = [&](const std::string& what, int code) {
    close_fd(child_in);
    close_fd(child_out);
    close_fd(request[1]);
    close_fd(reply[0]);
    return host::error_for(what, code);
  };
  if (child_out < 0) return fail("cannot create a pipe", dup_error);

  posix_spawn_file_actions_t actions;
  if (const int error = posix_spawn_file_actions_init(&actions); error != 0) return fail(program, error);
  // The copy made by dup2 has no close-on-exec flag, so 3 and 4 stay open in the new program while
  // the high-numbered sources close.
  int spawn_error = posix_spawn_file_actions_adddup2(&actions, child_in, kRequestFd);
  if (spawn_error == 0) spawn_error = posix_spawn_file_actions_adddup2(&actions, child_out, kReplyFd);

  pid_t pid = 0;
  if (spawn_error == 0) spawn_error = host::spawn_with_default_signals(pid, program, &actions, argv);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) return fail(program, spawn_error);
  // Our copies of the child's ends must go: with the reply write end still open here, reading
  // would not report end of file after the child died.
  close_fd(child_in);
  close_fd(child_out);
  return std::unique_ptr<Coprocess>(new Coprocess(pid, request[1], reply[0]));
}

Coprocess::~Coprocess() {
  // End of input is the child's cue to leave. The reply pipe stays open during the wait, so a last
  // write still finds a reader.
  close_request();
  if (!reaped_) finish(kGrace);
  close_reply();
}

void Coprocess::close_request() { close_fd(request_fd_); }

void Coprocess::close_reply() { close_fd(reply_fd_); }

// Polls every 10 ms because waitpid has no timeout of its own. A grace of 0 checks once and then
// kills. Once reaped_ is set the pid is not used here again, since the system may give it to
// another process.
int Coprocess::finish(std::chrono::milliseconds grace) {
  if (reaped_) return wait_status_;
  const auto deadline = Clock::now() + grace;
  for (;;) {
    const pid_t done = ::waitpid(pid_, &wait_status_, WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) break;
    if (Clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      // SIGKILL cannot be caught, so this wait may block; it is repeated only when a signal
      // interrupts it.
      while (::waitpid(pid_, &wait_status_, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reaped_ = true;
  return wait_status_;
}

// Settles why the replies stopped. A child killed by SIGINT counts as an interruption even if our
// own flag is not set, then our flag is checked, and only then is the end reported as the child's
// own.
Exchange Coprocess::ended() {
  close_request();
  close_reply();
  const int status = finish(kGrace);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) return Exchange::interrupted(SIGINT);
  if (const int signal_number = console::pending_interrupt()) return Exchange::interrupted(signal_number);
  return Exchange::ended(describe_end(status));
}

bool Coprocess::send(const std::string& bytes) { return request_fd_ >= 0 && write_all(request_fd_, bytes); }

Exchange Coprocess::exchange(const std::string& request_line) {
  // Stopping before the write means no request is left waiting for an answer.
  if (const int signal_number = console::pending_interrupt()) return Exchange::interrupted(signal_number);
  // A failed write means the child is gone; reading then finds out how.
  if (!send(request_line + "\n")) close_request();
  return receive();
}

Exchange Coprocess::receive() {
  // SIGINT and SIGTERM are held back except inside ppoll, so that one cannot
  // slip in between the check for it and the wait.
  const InterruptsHeld held;
  std::optional<Clock::time_point> deadline;
  int signal_number = 0;
  for (;;) {
    // One read can bring several lines: with "a\nb\n" this call returns "a" and the next returns
    // "b" without touching the pipe.
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      if (const int pending_signal = console::pending_interrupt()) return Exchange::interrupted(pending_signal);
      Exchange exchange = Exchange::reply(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      return exchange;
    }
    // Comes after the search for a line, so complete replies read before the pipe closed are still
    // handed out first.
    if (reply_fd_ < 0) return ended();
    // The deadline doubles as the mark that an interruption was seen, so the signal is passed on
    // once and the grace period is not extended.
    if (!deadline && (signal_number = console::pending_interrupt()) != 0) {
      // A terminal's Ctrl-C reached the child too; any other signal is passed on.
      if (signal_number != SIGINT) ::kill(pid_, signal_number);
      deadline = Clock::now() + kGrace;
    }
    timespec timeout{};
    if (deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now());
      if (left.count() <= 0) {
        // The child has used up its grace, so finish() gets none and kills it if it is still
        // running.
        close_request();
        close_reply();
        finish(std::chrono::milliseconds(0));
        return Exchange::interrupted(signal_number);
      }
      timeout.tv_sec = static_cast<time_t>(left.count() / 1000000000);
      timeout.tv_nsec = static_cast<long>(left.count() % 1000000000);
    }
    pollfd ready{reply_fd_, POLLIN, 0};
    // A timeout or a signal leads back to the top, where the flag and the deadline are looked at
    // again. Without a deadline the wait has no limit.
    if (::ppoll(&ready, 1, deadline ? &timeout : nullptr, &held.open_mask()) <= 0) continue;
    char buffer[4096];
    const ssize_t count = ::read(reply_fd_, buffer, sizeof buffer);
    if (count > 0) {
      pending_.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      // End of file or a read error. The next pass ends in ended(), and an unfinished line in
      // pending_ is not delivered.
      close_reply();
    }
  }
}

}  // namespace zelvo::kernelbypass
