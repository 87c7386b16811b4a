#include "host/ptp_probe.h"

namespace zelvo::host {

// Windows offers no hardware timestamping to the service: software it is.
bool is_hardware_ptp_available(console::Console&, const std::string&) { return false; }

}  // namespace zelvo::host
