/*
 * Gathers no host facts at start-up and prints nothing.
 */
#include "host/startup.h"

namespace zelvo::host {

void load_host_facts(RunState&) {}

}  // namespace zelvo::host
