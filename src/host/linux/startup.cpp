/*
 * Does nothing on Linux; the processor records stay as passed.
 */
#include "host/startup.h"

namespace zelvo::host {

void load_host_facts(console::Console&, std::vector<ProcessorRecord>&) {}

}  // namespace zelvo::host
