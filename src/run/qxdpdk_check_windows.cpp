/*
 * Runs the check tool in the service folder, leaving state.package unset.
 */
#include "run/qxdpdk_check.h"

#include "host/qxcheck_tool.h"
#include "host/service_dir.h"

namespace zelvo::run {

bool check_qxdpdk(RunState& state) {
  return host::run_qxcheck_tool(state.console, host::get_norq_path(state.console));
}

}  // namespace zelvo::run
