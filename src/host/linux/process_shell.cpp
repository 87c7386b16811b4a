/*
 * Passes the line to /bin/sh as one argument, leaving splitting and expansion to the shell.
 */
#include "host/process.h"

namespace zelvo::host {

Result<ProcessResult> run_shell_command(const std::string& command_line, const ProcessOptions& options) {
  return run_program({"/bin/sh", "-c", command_line}, options);
}

}  // namespace zelvo::host
