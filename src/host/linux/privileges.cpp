/*
 * Grants the required rights only when the real user ID is 0.
 */
#include <unistd.h>

#include "host/privileges.h"

namespace zelvo::host {

bool has_required_rights() { return ::getuid() == 0; }

std::string_view missing_rights_message() { return "Please run as root"; }

}  // namespace zelvo::host
