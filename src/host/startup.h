#pragma once

#include <vector>

#include "console/console.h"
#include "host/processor_record.h"

namespace zelvo::host {

// What the run learns of the host before anything else: on Windows, prints
// "Loading WMI" and fetches the processor records into `processors` once.
// Nothing on Linux.
void load_host_facts(console::Console& console, std::vector<ProcessorRecord>& processors);

}  // namespace zelvo::host
