#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace zelvo::host {

// What becomes of a child's output stream.
enum class Output { kInherit, kCapture, kDiscard };

struct ProcessOptions {
  Output out = Output::kInherit;
  Output err = Output::kInherit;
};

struct ProcessResult {
  int status = 0;  // exit code, or 128 + signal number when a signal ended it
  std::string out;  // captured standard output
  std::string err;  // captured error output
};

// The full path of `name` found on the executable search path, as a shell
// would find it; a name holding a separator is taken as it is.
std::optional<std::string> find_program(std::string_view name);

// Runs argv[0] (found on the search path) directly, without a shell, with the
// other elements as its arguments, and waits for it. Our own output is flushed
// first, since the child writes to the same console. Standard input is shared.
Result<ProcessResult> run_program(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Runs `command_line` through the system command shell (cmd.exe /c on
// Windows, /bin/sh -c elsewhere) and waits for it, as run_program does. The
// shell parses the line: quote its arguments for that shell.
Result<ProcessResult> run_shell_command(const std::string& command_line, const ProcessOptions& options = {});

}  // namespace zelvo::host
