/*
 * Fails every interface listing with kOsNotSupported, so get_nics_list fails too.
 */
#include "host/interfaces.h"
#include "host/os.h"

namespace zelvo::host {

Result<std::vector<std::string>> list_host_interfaces() { return Error{std::string(kOsNotSupported), 0}; }

}  // namespace zelvo::host
