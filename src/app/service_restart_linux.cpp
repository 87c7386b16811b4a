#include "app/service_restart.h"

#include "host/process.h"

namespace zelvo::app {

void restart_service_or_reboot(run::RunState& state) {
  std::vector<std::string> command;
  if (state.dpdk_mode) {
    state.console.line("System will reboot...");
    command = {"reboot", "now"};
  } else {
    state.console.line("Restarting norq service...");
    command = {"systemctl", "restart", kLinuxServiceUnit};
  }
  const auto ran = host::run_program(command, {host::Output::kDiscard, host::Output::kDiscard});
  // The configuration itself is saved and applied whatever becomes of the
  // restart, so the run's result stays; the operator is told to do it by hand.
  if (!ran) console::print_error(state.console, "Could not run '" + command[0] + "': " + ran.error().message);
}

}  // namespace zelvo::app
