/*
 * Reads standard input byte by byte through the system call and turns SIGINT or SIGTERM into a
 * FatalExit. The handler merely stores the signal number, and next() acts on it before each read.
 */
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "console/byte_source.h"
#include "console/exit_status.h"

namespace zelvo::console {
namespace {

volatile std::sig_atomic_t g_interrupt = 0;

extern "C" void on_interrupt(int signal_number) { g_interrupt = signal_number; }

}  // namespace

void install_interrupt_handlers() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read must return EINTR
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int pending_interrupt() { return static_cast<int>(g_interrupt); }

StdinSource::StdinSource() = default;

std::optional<char> StdinSource::next() {
  for (;;) {
    // SIGINT is 2, giving status 130. The flag is not cleared, so later calls throw too.
    if (g_interrupt != 0) throw FatalExit{128 + static_cast<int>(g_interrupt)};
    char byte = 0;
    const ssize_t count = ::read(STDIN_FILENO, &byte, 1);
    if (count == 1) return byte;
    if (count == 0) return std::nullopt;
    // Back to the check above, which throws if a handled signal broke the wait.
    if (errno == EINTR) continue;
    return std::nullopt;  // an unreadable input ends like a closed one
  }
}

}  // namespace zelvo::console
