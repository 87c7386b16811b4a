#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace zelvo::host {

// Starts `program` with `argv` and the given file actions, with the default
// signal dispositions and an empty signal mask, so that Ctrl-C and SIGTERM
// reach the child as they would any program started from the terminal.
// Returns 0 and sets `pid`, or the error number.
int spawn_with_default_signals(pid_t& pid, const std::string& program, const posix_spawn_file_actions_t* actions,
                               const std::vector<std::string>& argv);

}  // namespace zelvo::host
