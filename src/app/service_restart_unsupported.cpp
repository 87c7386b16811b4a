/*
 * Prints the not-supported line and restarts nothing; state.result is left alone.
 */
#include "app/service_restart.h"

#include "host/os.h"

namespace zelvo::app {

void restart_service_or_reboot(run::RunState& state) { state.console.line(host::kOsNotSupported); }

}  // namespace zelvo::app
