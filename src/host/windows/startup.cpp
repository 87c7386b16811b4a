#include "host/startup.h"

#include "console/exit_status.h"
#include "host/windows/wmi.h"

namespace zelvo::host {

void load_host_facts(console::Console& console, std::vector<ProcessorRecord>& processors) {
  console.line("Loading WMI");
  auto fetched = query_win32_processors();
  if (!fetched) {
    // Without the processor records no core question can be asked.
    console::print_error(console, "Could not read the processors from WMI - " + fetched.error().message);
    console.flush();
    throw FatalExit{kExitFailure};
  }
  processors = std::move(fetched.value());
}

}  // namespace zelvo::host
