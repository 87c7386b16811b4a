#include <windows.h>

#include <csignal>
#include <io.h>

#include "console/byte_source.h"
#include "console/console_line_source.h"
#include "console/exit_status.h"
#include "console/windows_console.h"

namespace zelvo::console {
namespace {

volatile std::sig_atomic_t g_interrupt = 0;

// Units asked of one console read; a longer line comes over several reads.
constexpr DWORD kReadUnits = 512;

extern "C" void on_interrupt(int signal_number) {
  g_interrupt = signal_number;
  std::signal(signal_number, on_interrupt);
}

void end_if_interrupted() {
  if (g_interrupt != 0) throw FatalExit{128 + static_cast<int>(g_interrupt)};
}

// Ctrl-C makes a console read return with nothing, while the handler runs on
// a thread of its own: give it a moment to set the flag, so that the run
// ends as interrupted rather than as closed input.
void wait_for_a_late_interrupt() {
  for (int waited = 0; waited < 50 && g_interrupt == 0; ++waited) Sleep(10);
}

std::optional<std::u16string> read_console(HANDLE console) {
  end_if_interrupted();
  wchar_t units[kReadUnits];
  DWORD count = 0;
  const BOOL read = ReadConsoleW(console, units, kReadUnits, &count, nullptr);
  if (!read || count == 0) wait_for_a_late_interrupt();
  end_if_interrupted();
  if (!read) return std::nullopt;
  return std::u16string(reinterpret_cast<const char16_t*>(units), count);
}

}  // namespace

void install_interrupt_handlers() {
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
}

int pending_interrupt() { return static_cast<int>(g_interrupt); }

// A console is read as UTF-16: bytes through the C runtime would come in the
// console's code page, which cannot hold every character an answer may have.
StdinSource::StdinSource() {
  if (const HANDLE input = GetStdHandle(STD_INPUT_HANDLE); is_console(input)) {
    console_ = std::make_unique<ConsoleLineSource>([input] { return read_console(input); });
  }
}

std::optional<char> StdinSource::next() {
  if (console_) return console_->next();
  end_if_interrupted();
  char byte = 0;
  const int count = _read(0, &byte, 1);
  end_if_interrupted();
  if (count == 1) return byte;
  return std::nullopt;
}

}  // namespace zelvo::console
