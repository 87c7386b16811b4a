/*
 * Prints the not-supported line and answers false, whatever the interface.
 */
#include "host/os.h"
#include "host/ptp_probe.h"

namespace zelvo::host {

bool is_hardware_ptp_available(console::Console& console, const std::string&) {
  console.line(kOsNotSupported);
  return false;
}

}  // namespace zelvo::host
