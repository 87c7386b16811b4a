// Stands in for a tool that the program runs on Windows (qxcheck_config.exe,
// qxconfig_setup.exe, sc): copied under the tool's name, it answers as the
// scenario folder named by ZELVO_STAND_IN_DIR tells it and records each call.
//
// For the n-th call of a tool NAME (its file name without ".exe", in lower
// case), the file NAME.n.WHAT of the folder, or else NAME.WHAT, gives:
//   ask          a prompt written to standard output, after which one line is
//                read from standard input, a byte at a time (nothing more)
//   stdout       bytes written to standard output
//   stderr       bytes written to the error output
//   output-file  bytes written to the file named after "--output-file"
//   status       the exit status, in decimal (0 when there is no such file)
// Each call appends one JSON line to NAME.calls: the working folder, the
// arguments as CommandLineToArgvW splits them, and the line read, if any.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

std::wstring variable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

std::optional<std::string> read_file(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0) bytes.append(buffer, count);
  CloseHandle(file);
  return bytes;
}

bool write_all(HANDLE target, const std::string& bytes) {
  DWORD written = 0;
  if (bytes.empty()) return true;
  return WriteFile(target, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::vector<std::wstring> arguments() {
  int count = 0;
  wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> result(split + 1, split + count);
  LocalFree(split);
  return result;
}

std::wstring own_name() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, length);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".exe") == 0) name.resize(name.size() - 4);
  for (auto& c : name) c = static_cast<wchar_t>(towlower(c));
  return name;
}

std::string json_text(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// One line from standard input without its line ending, read a byte at a
// time so that the rest stays for the program that started us.
std::optional<std::string> read_line() {
  std::string line;
  char byte = 0;
  DWORD count = 0;
  bool any = false;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr) && count == 1) {
    any = true;
    if (byte == '\n') break;
    if (byte != '\r') line += byte;
  }
  if (!any) return std::nullopt;
  return line;
}

}  // namespace

int main() {
  const std::wstring folder = variable(L"ZELVO_STAND_IN_DIR");
  if (folder.empty()) return 101;
  const std::wstring name = own_name();
  const std::wstring calls_file = folder + L"\\" + name + L".calls";
  const auto calls = read_file(calls_file).value_or("");
  const std::wstring call = std::to_wstring(std::count(calls.begin(), calls.end(), '\n') + 1);
  const auto scenario = [&](const wchar_t* what) {
    auto found = read_file(folder + L"\\" + name + L"." + call + L"." + what);
    return found ? found : read_file(folder + L"\\" + name + L"." + what);
  };

  const auto given = arguments();
  std::optional<std::string> answer;
  if (const auto prompt = scenario(L"ask")) {
    write_all(GetStdHandle(STD_OUTPUT_HANDLE), *prompt);
    answer = read_line();
  }
  if (const auto out = scenario(L"stdout")) write_all(GetStdHandle(STD_OUTPUT_HANDLE), *out);
  if (const auto err = scenario(L"stderr")) write_all(GetStdHandle(STD_ERROR_HANDLE), *err);
  if (const auto content = scenario(L"output-file")) {
    for (std::size_t i = 0; i + 1 < given.size(); ++i) {
      if (given[i] != L"--output-file") continue;
      const HANDLE file = CreateFileW(given[i + 1].c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE || !write_all(file, *content)) return 102;
      CloseHandle(file);
    }
  }

  wchar_t cwd[MAX_PATH];
  const DWORD cwd_length = GetCurrentDirectoryW(MAX_PATH, cwd);
  std::string record = "{\"cwd\": " + json_text(utf8(std::wstring(cwd, cwd_length))) + ", \"args\": [";
  for (std::size_t i = 0; i < given.size(); ++i) record += (i > 0 ? ", " : "") + json_text(utf8(given[i]));
  record += "], \"answer\": " + (answer ? json_text(*answer) : std::string("null")) + "}\n";
  const HANDLE log =
      CreateFileW(calls_file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (log == INVALID_HANDLE_VALUE || !write_all(log, record)) return 103;
  CloseHandle(log);

  const auto status = scenario(L"status");
  return status ? std::atoi(status->c_str()) : 0;
}
