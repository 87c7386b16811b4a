/*
 * Refuses the hand-over by printing the unsupported-system line and returning false, without using
 * its other arguments.
 */
#include "kernelbypass/handover.h"

#include "host/os.h"

namespace zelvo::kernelbypass {

bool hand_over_settings(console::Console& console, Package*, const config::ZelvoRecord&, const config::ConfigDict&,
                        const std::filesystem::path&) {
  console.line(host::kOsNotSupported);
  return false;
}

}  // namespace zelvo::kernelbypass
