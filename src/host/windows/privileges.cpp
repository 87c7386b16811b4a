/*
 * Tells whether the process runs with administrator rights, and words the request for them.
 */
#include <windows.h>
#include <shlobj.h>

#include "host/privileges.h"

namespace zelvo::host {

bool has_required_rights() { return IsUserAnAdmin() != FALSE; }

std::string_view missing_rights_message() { return "Please run as administrator"; }

}  // namespace zelvo::host
