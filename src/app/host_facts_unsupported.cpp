/*
 * Returns default facts and adds no warning; nothing is read from the host.
 */
#include "app/host_facts.h"

namespace zelvo::app {

HostFacts read_host_facts(std::vector<std::string>&) { return {}; }

}  // namespace zelvo::app
