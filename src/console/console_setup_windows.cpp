#include "console/console_setup.h"

#include <windows.h>

#include <cstdlib>

namespace zelvo::console {
namespace {

// The code pages found at start-up; 0 where there was no console to ask.
UINT g_output_code_page = 0;
UINT g_input_code_page = 0;

extern "C" void restore_code_pages() {
  if (g_output_code_page != 0) SetConsoleOutputCP(g_output_code_page);
  if (g_input_code_page != 0) SetConsoleCP(g_input_code_page);
}

}  // namespace

void prepare_console() {
  g_output_code_page = GetConsoleOutputCP();
  g_input_code_page = GetConsoleCP();
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  std::atexit(restore_code_pages);
}

}  // namespace zelvo::console
