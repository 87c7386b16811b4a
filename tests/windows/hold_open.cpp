// Holds the files named by its arguments open for reading, as a plain reader
// or a running service does: reading and writing shared, deletion not (with
// --deny-write first, writing not shared either). It writes "ready" and a
// line break once every file is open, and lets them go when its standard
// input ends.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<HANDLE> held;
  int first = 1;
  DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (count > 1 && std::wstring(arguments[1]) == L"--deny-write") {
    sharing = FILE_SHARE_READ;
    first = 2;
  }
  for (int i = first; i < count; ++i) {
    const HANDLE file =
        CreateFileW(arguments[i], GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    held.push_back(file);
  }
  LocalFree(arguments);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "ready\n", 6, &written, nullptr);
  char buffer[256];
  DWORD read = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) && read > 0) {
  }
  for (const HANDLE file : held) CloseHandle(file);
  return 0;
}
