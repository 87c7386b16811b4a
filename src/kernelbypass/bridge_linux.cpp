#include "kernelbypass/bridge.h"

namespace zelvo::kernelbypass {

// The co-process bridge is not written yet: report the package as unusable.
std::unique_ptr<Package> start_package_bridge(console::Console& console, const std::filesystem::path&) {
  console.line("QXDPDK is not installed correctly on your system");
  return nullptr;
}

}  // namespace zelvo::kernelbypass
