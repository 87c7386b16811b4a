#pragma once

// Counts the system calls a piece of code makes: `body` runs in a child
// process traced with ptrace, and every system-call entry is counted by
// number. What the harness itself calls (the answer written back, the exit)
// is taken off by a run with an empty body. Tests show that something is
// cheap with these counts; how long it took depends on the machine.

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>

namespace zelvo::host::syscall_count {

struct CountedRun {
  std::string answer;             // what `body` returned
  std::map<long, long> calls;     // system-call number -> entries, the harness's own taken off
  std::string failure;            // empty, or why nothing could be counted

  long count(long number) const {
    const auto found = calls.find(number);
    return found == calls.end() ? 0 : found->second;
  }
  long total() const {
    long sum = 0;
    for (const auto& [number, entries] : calls) sum += entries;
    return sum;
  }
};

namespace detail {

inline CountedRun traced_run(const std::function<std::string()>& body) {
  CountedRun run;
  int channel[2];
  if (::pipe(channel) != 0) return {{}, {}, "pipe failed"};
  const pid_t child = ::fork();
  if (child < 0) return {{}, {}, "fork failed"};
  if (child == 0) {
    ::close(channel[0]);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
    ::raise(SIGSTOP);  // the tracer sets its options here
    const std::string answer = body();
    const ssize_t ignored = ::write(channel[1], answer.data(), answer.size());
    static_cast<void>(ignored);
    ::_exit(0);
  }
  ::close(channel[1]);
  int status = 0;
  bool traced = ::waitpid(child, &status, 0) == child && WIFSTOPPED(status) &&
                ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
                         reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) == 0;
  int pass_on = 0;
  while (traced) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<long>(pass_on))) != 0) {
      traced = false;
      break;
    }
    pass_on = 0;
    if (::waitpid(child, &status, 0) != child) {
      traced = false;
      break;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info info{};
      if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info) > 0 &&
          info.op == PTRACE_SYSCALL_INFO_ENTRY) {
        ++run.calls[static_cast<long>(info.entry.nr)];
      }
    } else {
      pass_on = WSTOPSIG(status);  // a signal of the child's own: deliver it
    }
  }
  char buffer[4096];
  ssize_t count = 0;
  while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0) run.answer.append(buffer, static_cast<std::size_t>(count));
  ::close(channel[0]);
  if (!traced) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    run.failure = "the child could not be traced";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    run.failure = "the traced child failed";
  }
  return run;
}

}  // namespace detail

inline CountedRun count_syscalls(const std::function<std::string()>& body) {
  const CountedRun harness = detail::traced_run([] { return std::string("-"); });
  CountedRun run = detail::traced_run(body);
  if (run.failure.empty()) run.failure = harness.failure;
  for (const auto& [number, entries] : harness.calls) {
    if ((run.calls[number] -= entries) == 0) run.calls.erase(number);
  }
  return run;
}

}  // namespace zelvo::host::syscall_count
