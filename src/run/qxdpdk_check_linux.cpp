#include "run/qxdpdk_check.h"

#include "kernelbypass/bridge.h"

namespace zelvo::run {

bool check_qxdpdk(RunState& state) {
  if (state.package) return true;  // the modules load once per run
  state.package = kernelbypass::start_package_bridge(state.console, kernelbypass::kPackageToolsDir);
  return state.package != nullptr;
}

}  // namespace zelvo::run
