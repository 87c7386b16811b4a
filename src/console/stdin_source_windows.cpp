#include <csignal>
#include <io.h>

#include "console/byte_source.h"
#include "console/exit_status.h"

namespace zelvo::console {
namespace {

volatile std::sig_atomic_t g_interrupt = 0;

extern "C" void on_interrupt(int signal_number) {
  g_interrupt = signal_number;
  std::signal(signal_number, on_interrupt);
}

}  // namespace

void install_interrupt_handlers() {
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
}

int pending_interrupt() { return static_cast<int>(g_interrupt); }

std::optional<char> StdinSource::next() {
  if (g_interrupt != 0) throw FatalExit{128 + static_cast<int>(g_interrupt)};
  char byte = 0;
  const int count = _read(0, &byte, 1);
  if (g_interrupt != 0) throw FatalExit{128 + static_cast<int>(g_interrupt)};
  if (count == 1) return byte;
  return std::nullopt;
}

}  // namespace zelvo::console
