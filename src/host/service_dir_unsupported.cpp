/*
 * Fails the folder lookup by printing a line and throwing; the package check quietly answers
 * false.
 */
#include "console/exit_status.h"
#include "host/os.h"
#include "host/service_dir.h"

namespace zelvo::host {

std::filesystem::path get_norq_path(console::Console& console) {
  console.line(kOsNotSupported);
  throw FatalExit{kExitFailure};
}

bool is_qxdpdk_installed() { return false; }

}  // namespace zelvo::host
