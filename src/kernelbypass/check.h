#pragma once

#include <memory>

#include "console/console.h"
#include "kernelbypass/package.h"

namespace zelvo::kernelbypass {

// Checks that the kernel-bypass package can be used. On Linux the package's
// modules are loaded into `package` on the first call (a later call with the
// package loaded succeeds at once); on Windows the package's own check tool
// runs in the service folder. Prints the reason and returns false on failure.
bool check_qxdpdk(console::Console& console, std::unique_ptr<Package>& package);

}  // namespace zelvo::kernelbypass
