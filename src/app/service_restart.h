#pragma once

#include <functional>
#include <string>

#include "console/console.h"
#include "run/run_state.h"

namespace zelvo::app {

// The Windows service the configuration belongs to, and the Linux unit.
inline constexpr const char* kWindowsServiceName = "NOSTREL Norq";
inline constexpr const char* kLinuxServiceUnit = "norq";

// The question asked after the configuration: a reboot on Linux in DPDK mode
// (the kernel-bypass settings need one), a service restart otherwise.
std::string restart_question(bool windows, bool dpdk_mode);

// Polls `query` (the output of the service state query) until it reports the
// service stopped, printing a waiting line and calling `pause` between polls.
// The first poll happens at once.
void wait_until_service_stopped(console::Console& console, const std::function<std::string()>& query,
                                const std::function<void()>& pause);

// Makes the new configuration take effect: reboots the host or restarts the
// service, per OS and mode. Failures of the commands themselves are not
// reported; a command that cannot be started at all gives one error line and
// leaves the run's result as it was.
void restart_service_or_reboot(run::RunState& state);

}  // namespace zelvo::app
