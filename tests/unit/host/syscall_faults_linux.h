#pragma once

// Runs part of a test in a child process where chosen system calls fail
// with a chosen errno (a seccomp filter), as a kernel, a file system or a
// mount without some feature answers. The code under test makes its real
// calls and meets a real refusal; nothing in it knows about the test.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zelvo::host::syscall_faults {

#if defined(__x86_64__)
inline constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
inline constexpr unsigned kAuditArch = 0;  // the tests that need faults skip
#endif

struct SyscallFault {
  long number;             // the system call, SYS_...
  int error;               // the errno it fails with
  unsigned all_flags = 0;  // when set: only calls whose argument `flags_argument` holds all these bits
  unsigned flags_argument = 0;
  // Instead of failing, the call kills the process where it stands, as a
  // SIGKILL arriving at that moment would.
  bool kill = false;
};

// The call ends the process at that moment.
inline SyscallFault killed_at(long number) { return {number, 0, 0, 0, true}; }

// The rename calls glibc may use for rename().
inline std::vector<SyscallFault> rename_fails(int error) {
  std::vector<SyscallFault> faults{{SYS_renameat2, error}};
#ifdef SYS_rename
  faults.push_back({SYS_rename, error});
#endif
#ifdef SYS_renameat
  faults.push_back({SYS_renameat, error});
#endif
  return faults;
}

inline sock_filter statement(unsigned code, unsigned k) { return sock_filter{static_cast<unsigned short>(code), 0, 0, k}; }

inline sock_filter jump_if_equal(unsigned k, unsigned char if_true, unsigned char if_false) {
  return sock_filter{static_cast<unsigned short>(BPF_JMP | BPF_JEQ | BPF_K), if_true, if_false, k};
}

inline std::vector<sock_filter> fault_filter(const std::vector<SyscallFault>& faults) {
  constexpr unsigned kLoad = BPF_LD | BPF_W | BPF_ABS;
  constexpr unsigned kReturn = BPF_RET | BPF_K;
  std::vector<sock_filter> program{
      statement(kLoad, offsetof(seccomp_data, arch)),
      jump_if_equal(kAuditArch, 1, 0),
      statement(kReturn, SECCOMP_RET_ALLOW),
  };
  for (const SyscallFault& fault : faults) {
    const auto number = static_cast<unsigned>(fault.number);
    const unsigned fail = fault.kill ? SECCOMP_RET_KILL_PROCESS
                                     : SECCOMP_RET_ERRNO | (static_cast<unsigned>(fault.error) & SECCOMP_RET_DATA);
    program.push_back(statement(kLoad, offsetof(seccomp_data, nr)));
    if (fault.all_flags == 0) {
      program.push_back(jump_if_equal(number, 0, 1));
    } else {
      // The low half of the argument (little-endian).
      const unsigned argument = static_cast<unsigned>(offsetof(seccomp_data, args) + 8 * fault.flags_argument);
      program.push_back(jump_if_equal(number, 0, 4));
      program.push_back(statement(kLoad, argument));
      program.push_back(statement(BPF_ALU | BPF_AND | BPF_K, fault.all_flags));
      program.push_back(jump_if_equal(fault.all_flags, 0, 1));
    }
    program.push_back(statement(kReturn, fail));
  }
  program.push_back(statement(kReturn, SECCOMP_RET_ALLOW));
  return program;
}

// Runs `body` in a child process with the faults in force and returns the
// text it returned, or a text that says why the child failed.
inline std::string run_with_faults(const std::vector<SyscallFault>& faults, const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::vector<sock_filter> filter = fault_filter(faults);
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    std::string answer;
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
      answer = "no seccomp filter";
    } else {
      answer = body();
    }
    const ssize_t ignored = ::write(channel[1], answer.data(), answer.size());
    static_cast<void>(ignored);
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[4096];
  ssize_t count = 0;
  while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0) answer.append(buffer, static_cast<std::size_t>(count));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child process failed";
  return answer;
}

}  // namespace zelvo::host::syscall_faults
