#include "kernelbypass/check.h"

#include "kernelbypass/bridge.h"

namespace zelvo::kernelbypass {

bool check_qxdpdk(console::Console& console, std::unique_ptr<Package>& package) {
  if (package) return true;  // the modules load once per run
  package = start_package_bridge(console, kPackageToolsDir);
  return package != nullptr;
}

}  // namespace zelvo::kernelbypass
