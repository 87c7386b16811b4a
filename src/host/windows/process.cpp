#include "host/process.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <thread>

#include "host/windows/error.h"
#include "host/windows/file_handle.h"
#include "host/windows/wide_text.h"
#include "host/windows_command_line.h"

namespace zelvo::host {
namespace {

std::optional<std::wstring> environment_variable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return value;
}

bool is_file(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::vector<std::wstring> split_list(const std::wstring& list) {
  std::vector<std::wstring> items;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(L';', start);
    if (end == std::wstring::npos) end = list.size();
    std::wstring item = list.substr(start, end - start);
    // PATH entries may be quoted, to hold a ';'.
    if (item.size() >= 2 && item.front() == L'"' && item.back() == L'"') item = item.substr(1, item.size() - 2);
    if (!item.empty()) items.push_back(item);
    start = end + 1;
  }
  return items;
}

// `base` itself when it names an extension, then `base` with each
// extension of PATHEXT, the way the command shell tries them.
std::optional<std::wstring> with_executable_extension(const std::wstring& base) {
  const std::size_t name_start = base.find_last_of(L"\\/:") == std::wstring::npos ? 0 : base.find_last_of(L"\\/:") + 1;
  if (base.find(L'.', name_start) != std::wstring::npos && is_file(base)) return base;
  const std::wstring extensions = environment_variable(L"PATHEXT").value_or(L".COM;.EXE;.BAT;.CMD");
  for (const auto& extension : split_list(extensions)) {
    const std::wstring candidate = base + extension;
    if (is_file(candidate)) return candidate;
  }
  return std::nullopt;
}

Result<FileHandle*> inheritable_copy(HANDLE source, FileHandle& copy) {
  if (source == nullptr || source == INVALID_HANDLE_VALUE) return &copy;  // no such stream: the child has none either
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, source, process, copy.out(), 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return windows_error("cannot pass a standard stream to the child", GetLastError());
  }
  return &copy;
}

// Sets up the child's side of one output stream; `reader` receives the
// parent's end of a capture pipe.
Status prepare_output(Output how, DWORD standard, FileHandle& child_side, FileHandle& reader) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  switch (how) {
    case Output::kInherit: {
      auto copied = inheritable_copy(GetStdHandle(standard), child_side);
      if (!copied) return copied.error();
      return ok_status();
    }
    case Output::kDiscard:
      *child_side.out() = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                      OPEN_EXISTING, 0, nullptr);
      if (child_side.get() == INVALID_HANDLE_VALUE) return windows_error("cannot open NUL", GetLastError());
      return ok_status();
    case Output::kCapture:
      if (!CreatePipe(reader.out(), child_side.out(), &inheritable, 0)) {
        return windows_error("cannot create a pipe", GetLastError());
      }
      SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);
      return ok_status();
  }
  return ok_status();
}

// Reads a pipe to its end. Returns ERROR_SUCCESS, or the error of a failed
// read: the output is then not whole.
DWORD read_all(HANDLE pipe, std::string& sink) {
  char buffer[65536];
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer, &count, nullptr)) {
      const DWORD error = GetLastError();
      return error == ERROR_BROKEN_PIPE ? ERROR_SUCCESS : error;  // the writer is gone: the end
    }
    if (count == 0) return ERROR_SUCCESS;
    sink.append(buffer, count);
  }
}

// Starts `application` with the whole `command_line`, routes its streams as
// `options` asks, and waits for it. `name` names the program in errors.
Result<ProcessResult> run_child(const std::wstring& application, const std::string& command_line,
                                const ProcessOptions& options, const std::string& name) {
  std::cout.flush();
  std::fflush(nullptr);

  FileHandle child_in;
  FileHandle child_out;
  FileHandle child_err;
  FileHandle out_reader;
  FileHandle err_reader;
  if (auto copied = inheritable_copy(GetStdHandle(STD_INPUT_HANDLE), child_in); !copied) return copied.error();
  if (auto status = prepare_output(options.out, STD_OUTPUT_HANDLE, child_out, out_reader); !status) {
    return status.error();
  }
  if (auto status = prepare_output(options.err, STD_ERROR_HANDLE, child_err, err_reader); !status) {
    return status.error();
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_in.get();
  startup.hStdOutput = child_out.get();
  startup.hStdError = child_err.get();
  PROCESS_INFORMATION started{};
  std::wstring mutable_line = to_wide(command_line);  // CreateProcessW may write into it
  if (!CreateProcessW(application.c_str(), mutable_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started)) {
    return windows_error(name, GetLastError());
  }
  FileHandle process(started.hProcess);
  FileHandle thread(started.hThread);
  // Only the child may hold the writing ends now, so the reads end with it.
  child_in.close();
  child_out.close();
  child_err.close();

  ProcessResult result;
  DWORD err_read = ERROR_SUCCESS;
  DWORD out_read = ERROR_SUCCESS;
  std::thread err_drain;
  if (err_reader.get() != nullptr) {
    err_drain = std::thread([&] { err_read = read_all(err_reader.get(), result.err); });
  }
  if (out_reader.get() != nullptr) out_read = read_all(out_reader.get(), result.out);
  if (err_drain.joinable()) err_drain.join();

  // Without a finished wait the exit code would read as "still active".
  if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) return windows_error(name, GetLastError());
  if (out_read != ERROR_SUCCESS) return windows_error(name + ": cannot read its output", out_read);
  if (err_read != ERROR_SUCCESS) return windows_error(name + ": cannot read its output", err_read);
  DWORD exit_code = 0;
  if (!GetExitCodeProcess(process.get(), &exit_code)) return windows_error(name, GetLastError());
  result.status = static_cast<int>(exit_code);
  return result;
}

std::wstring command_shell() {
  if (auto comspec = environment_variable(L"ComSpec")) return *comspec;
  wchar_t system_folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system_folder, MAX_PATH);
  return std::wstring(system_folder, length) + L"\\cmd.exe";
}

}  // namespace

std::optional<std::string> find_program(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::wstring wide_name = to_wide(name);
  if (wide_name.find_first_of(L"\\/:") != std::wstring::npos) {
    const auto found = with_executable_extension(wide_name);
    return found ? std::optional(to_utf8(*found)) : std::nullopt;
  }
  for (const auto& directory : split_list(environment_variable(L"PATH").value_or(L""))) {
    const bool has_separator = directory.back() == L'\\' || directory.back() == L'/';
    if (const auto found = with_executable_extension(directory + (has_separator ? L"" : L"\\") + wide_name)) {
      return to_utf8(*found);
    }
  }
  return std::nullopt;
}

Result<ProcessResult> run_program(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (argv.empty()) return Error{"no program to run", EINVAL};
  const auto program = find_program(argv[0]);
  if (!program) return Error{argv[0] + ": command not found", ENOENT};
  return run_child(to_wide(*program), join_windows_command_line(argv), options, argv[0]);
}

Result<ProcessResult> run_shell_command(const std::string& command_line, const ProcessOptions& options) {
  const std::wstring shell = command_shell();
  // /s: the shell takes everything between the outer quotes as the command,
  // whatever quotes it holds; /d: no AutoRun commands from the registry.
  const std::string line = quote_windows_argument(to_utf8(shell)) + " /d /s /c \"" + command_line + "\"";
  return run_child(shell, line, options, "cmd.exe");
}

}  // namespace zelvo::host
