// Stands in for a tool of the kernel-bypass package. It copies the bytes of
// the file ZELVO_FAKE_TOOL_OUTPUT_FILE names to its standard output, writes
// its working directory to the file ZELVO_FAKE_TOOL_CWD_FILE names, and ends
// with the status ZELVO_FAKE_TOOL_STATUS (0 when unset).
#include <windows.h>

#include <cstdlib>
#include <string>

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

}  // namespace

int main() {
  const std::string output_file = variable("ZELVO_FAKE_TOOL_OUTPUT_FILE");
  if (!output_file.empty()) write_to(GetStdHandle(STD_OUTPUT_HANDLE), read_all(output_file));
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
