/*
 * Prints host::kOsNotSupported and reports failure, whatever the state holds.
 */
#include "run/qxdpdk_check.h"

#include "host/os.h"

namespace zelvo::run {

bool check_qxdpdk(RunState& state) {
  state.console.line(host::kOsNotSupported);
  return false;
}

}  // namespace zelvo::run
