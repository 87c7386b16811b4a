/*
 * Passes on the answer of the check tool, run with the norq path; the package pointer stays
 * untouched.
 */
#include "kernelbypass/check.h"

#include "host/service_dir.h"
#include "kernelbypass/check_tool.h"

namespace zelvo::kernelbypass {

bool check_qxdpdk(console::Console& console, std::unique_ptr<Package>&) {
  return run_qxcheck_tool(console, host::get_norq_path(console));
}

}  // namespace zelvo::kernelbypass
