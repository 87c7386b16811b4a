/*
 * Starts a child through posix_spawn with SIGINT, SIGTERM and SIGPIPE set to their default actions
 * and no signal blocked. Each step runs only while error is 0, so the first failure is the one
 * returned.
 */
#include "host/linux/spawn.h"

#include <csignal>

extern char** environ;

namespace zelvo::host {

int spawn_with_default_signals(pid_t& pid, const std::string& program, const posix_spawn_file_actions_t* actions,
                               const std::vector<std::string>& argv) {
  posix_spawnattr_t attributes;
  if (const int error = posix_spawnattr_init(&attributes); error != 0) return error;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  sigset_t empty_mask;
  sigemptyset(&empty_mask);
  // A child started without these would keep our signal handling.
  int error = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &empty_mask);
  // The signal set and mask stored above take effect only when these flags are set.
  if (error == 0) error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> arguments;
  arguments.reserve(argv.size() + 1);
  // The pointers borrow the strings in argv, which must outlive the spawn call; the closing null
  // marks the end of the list.
  for (const auto& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  if (error == 0) error = ::posix_spawn(&pid, program.c_str(), actions, &attributes, arguments.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return error;
}

}  // namespace zelvo::host
