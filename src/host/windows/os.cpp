/*
 * Supplies the fixed system name that the Windows build reports.
 */
#include "host/os.h"

namespace zelvo::host {

std::string_view host_os_name() { return "Windows"; }

}  // namespace zelvo::host
