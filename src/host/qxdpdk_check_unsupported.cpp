/*
 * Prints the not-supported line and reports the check as failed.
 */
#include "host/qxdpdk_check.h"

#include "host/os.h"

namespace zelvo::host {

bool check_qxdpdk(RunState& state) {
  state.console.line(kOsNotSupported);
  return false;
}

}  // namespace zelvo::host
