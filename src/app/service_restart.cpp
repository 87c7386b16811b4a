/*
 * Picks the restart question and waits for the service to stop, with the query and the pause
 * supplied by the caller.
 */
#include "app/service_restart.h"

namespace zelvo::app {

std::string restart_question(bool windows, bool dpdk_mode) {
  if (dpdk_mode && !windows) return "Do you want to reboot the system to apply configuration ?";
  return "Do you want to restart norq service to apply configuration ?";
}

void wait_until_service_stopped(console::Console& console, const std::function<std::string()>& query,
                                const std::function<void()>& pause) {
  const std::string service = kWindowsServiceName;
  for (;;) {
    const std::string state = query();
    // Both words must appear, so output such as STOP_PENDING keeps the loop waiting. There is no
    // limit on polls; an exception from query or pause also ends it.
    if (state.find("STATE") != std::string::npos && state.find("STOPPED") != std::string::npos) {
      console.line("The " + service + " service has been stopped.");
      return;
    }
    console.line("Waiting for the " + service + " service to be stopped...");
    pause();
  }
}

}  // namespace zelvo::app
