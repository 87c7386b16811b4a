#include "console/console_setup.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>

#include "console/wide_console_buffer.h"
#include "console/windows_console.h"

namespace zelvo::console {
namespace {

// The code pages found at start-up; 0 where there was no console to ask.
UINT g_output_code_page = 0;
UINT g_input_code_page = 0;

// Writes UTF-16 to a console in pieces it accepts whole (older consoles
// refuse very long writes).
bool write_console(HANDLE console, std::u16string_view units) {
  constexpr std::size_t kPiece = 8192;
  while (!units.empty()) {
    const DWORD size = static_cast<DWORD>(std::min(units.size(), kPiece));
    DWORD written = 0;
    if (!WriteConsoleW(console, units.data(), size, &written, nullptr) || written == 0) return false;
    units.remove_prefix(written);
  }
  return true;
}

// A standard stream that writes to a console through the wide-character
// calls, while the program runs.
class WideStream {
 public:
  WideStream(std::ostream& stream, HANDLE console)
      : stream_(stream), buffer_([console](std::u16string_view units) { return write_console(console, units); }) {
    stream_.flush();
    previous_ = stream_.rdbuf(&buffer_);
  }
  WideStream(const WideStream&) = delete;
  WideStream& operator=(const WideStream&) = delete;
  // Puts the stream's own buffer back before this one goes, since the
  // standard streams are flushed again after every static object is gone.
  void end() {
    if (previous_ == nullptr) return;
    stream_.flush();
    buffer_.finish();
    stream_.rdbuf(previous_);
    previous_ = nullptr;
  }

 private:
  std::ostream& stream_;
  WideConsoleBuffer buffer_;
  std::streambuf* previous_ = nullptr;
};

std::optional<WideStream> g_output;
std::optional<WideStream> g_error;

extern "C" void end_console_use() {
  if (g_output) g_output->end();
  if (g_error) g_error->end();
  if (g_output_code_page != 0) SetConsoleOutputCP(g_output_code_page);
  if (g_input_code_page != 0) SetConsoleCP(g_input_code_page);
}

}  // namespace

void prepare_console() {
  g_output_code_page = GetConsoleOutputCP();
  g_input_code_page = GetConsoleCP();
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  // Pipes and files keep receiving the UTF-8 bytes, through the C runtime.
  if (const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE); is_console(output)) g_output.emplace(std::cout, output);
  if (const HANDLE error = GetStdHandle(STD_ERROR_HANDLE); is_console(error)) g_error.emplace(std::cerr, error);
  std::atexit(end_console_use);
}

}  // namespace zelvo::console
