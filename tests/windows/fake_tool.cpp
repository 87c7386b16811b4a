// Stands in for a tool of the kernel-bypass package or of the system. It
// appends its arguments (as CommandLineToArgvW splits them, joined with "|")
// and a line break to the file ZELVO_FAKE_TOOL_LOG_FILE names, copies the
// bytes of the file ZELVO_FAKE_TOOL_OUTPUT_FILE names to its standard output
// (or, when its arguments hold "--output-file PATH", to that file),
// writes its working directory to the file ZELVO_FAKE_TOOL_CWD_FILE names,
// and ends with the status ZELVO_FAKE_TOOL_STATUS (0 when unset).
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string variable(const char* name) {
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) return {};
  std::string value(size, '\0');
  value.resize(GetEnvironmentVariableA(name, value.data(), size));
  return value;
}

void write_to(HANDLE target, const std::string& bytes) {
  DWORD written = 0;
  WriteFile(target, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string read_all(const std::string& name) {
  std::string bytes;
  const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0) bytes.append(buffer, count);
  CloseHandle(file);
  return bytes;
}

std::vector<std::wstring> arguments() {
  int count = 0;
  wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> result(split + 1, split + count);
  LocalFree(split);
  return result;
}

void append_arguments(const std::string& log_file) {
  std::wstring line;
  const auto given = arguments();
  for (std::size_t i = 0; i < given.size(); ++i) line += (i > 0 ? L"|" : L"") + given[i];
  line += L"\n";
  std::string utf8(static_cast<std::size_t>(line.size() * 4), '\0');
  utf8.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                                                           utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                                           nullptr)));
  const HANDLE file = CreateFileA(log_file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  write_to(file, utf8);
  CloseHandle(file);
}

}  // namespace

int main() {
  const std::string log_file = variable("ZELVO_FAKE_TOOL_LOG_FILE");
  if (!log_file.empty()) append_arguments(log_file);
  const std::string output_file = variable("ZELVO_FAKE_TOOL_OUTPUT_FILE");
  if (!output_file.empty()) {
    HANDLE target = GetStdHandle(STD_OUTPUT_HANDLE);
    const auto given = arguments();
    for (std::size_t i = 0; i + 1 < given.size(); ++i) {
      if (given[i] == L"--output-file") {
        target = CreateFileW(given[i + 1].c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      }
    }
    write_to(target, read_all(output_file));
    if (target != GetStdHandle(STD_OUTPUT_HANDLE)) CloseHandle(target);
  }
  const std::string cwd_file = variable("ZELVO_FAKE_TOOL_CWD_FILE");
  if (!cwd_file.empty()) {
    char folder[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
    const HANDLE file = CreateFileA(cwd_file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      write_to(file, std::string(folder, length));
      CloseHandle(file);
    }
  }
  const std::string status = variable("ZELVO_FAKE_TOOL_STATUS");
  return status.empty() ? 0 : std::atoi(status.c_str());
}
