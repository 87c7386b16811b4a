/*
 * Derives both platform answers from the reported system name.
 */
#include "host/os.h"

namespace zelvo::host {

bool is_windows() { return host_os_name() == "Windows"; }

std::string_view end_line() { return is_windows() ? "\r\n" : "\n"; }

}  // namespace zelvo::host
