/*
 * Refuses the check by printing the unsupported-system line and returning false; the package
 * pointer stays untouched.
 */
#include "kernelbypass/check.h"

#include "host/os.h"

namespace zelvo::kernelbypass {

bool check_qxdpdk(console::Console& console, std::unique_ptr<Package>&) {
  console.line(host::kOsNotSupported);
  return false;
}

}  // namespace zelvo::kernelbypass
