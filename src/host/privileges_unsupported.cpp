#include "host/privileges.h"

#include "host/os.h"

namespace zelvo::host {

// No rights check exists for this host: the run ends at once, saying why.
bool has_required_rights() { return false; }

std::string_view missing_rights_message() { return kOsNotSupported; }

}  // namespace zelvo::host
