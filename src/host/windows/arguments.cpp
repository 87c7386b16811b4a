#include "host/arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "host/windows/wide_text.h"

namespace zelvo::host {

std::vector<std::string> command_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Without the UTF-16 form the ANSI one is still better than nothing.
  if (wide == nullptr) return arguments_as_given(argc, argv);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(host::to_utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace zelvo::host
