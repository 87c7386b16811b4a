#include "app/service_restart.h"

#include <chrono>
#include <thread>

#include "host/process.h"
#include "host/windows_command_line.h"

namespace zelvo::app {
namespace {

// The shell could not be started for a service command.
struct ShellFailed {
  std::string message;
};

std::string sc_command(const char* verb) {
  return std::string("sc ") + verb + " " + host::quote_windows_argument(kWindowsServiceName);
}

// Runs an sc command through the shell; its status is not ours to judge.
std::string run_sc(const char* verb, const host::ProcessOptions& options) {
  const auto ran = host::run_shell_command(sc_command(verb), options);
  if (!ran) throw ShellFailed{ran.error().message};
  return ran.value().out;
}

}  // namespace

void restart_service_or_reboot(run::RunState& state) {
  const host::ProcessOptions quiet{host::Output::kDiscard, host::Output::kDiscard};
  try {
    run_sc("stop", quiet);
    wait_until_service_stopped(
        state.console, [] { return run_sc("query", {host::Output::kCapture, host::Output::kInherit}); },
        [] { std::this_thread::sleep_for(std::chrono::seconds(3)); });
    run_sc("start", quiet);
  } catch (const ShellFailed& failure) {
    console::print_error(state.console, "Could not run 'sc': " + failure.message);
  }
}

}  // namespace zelvo::app
