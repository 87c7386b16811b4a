/*
 * Leaves each fact without a value and adds no warning.
 */
#include "preview/host_facts.h"

namespace zelvo::preview {

HostFacts read_host_facts(std::vector<std::string>&) { return {}; }

}  // namespace zelvo::preview
