/*
 * Captures both output streams of the timestamping query, keeping them off the console, and leaves
 * the verdict to judge_ethtool_run.
 */
#include "host/ptp_probe.h"

namespace zelvo::host {

bool is_hardware_ptp_available(console::Console& console, const std::string& interface_name) {
  const ProcessOptions quiet{Output::kCapture, Output::kCapture};
  return judge_ethtool_run(console, run_program(ethtool_timestamping_command(interface_name), quiet));
}

}  // namespace zelvo::host
