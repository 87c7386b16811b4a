#include "host/startup.h"

#include "host/exit_status.h"
#include "host/wmi.h"

namespace zelvo::host {

void load_host_facts(RunState& state) {
  state.console.line("Loading WMI");
  auto processors = query_win32_processors();
  if (!processors) {
    // Without the processor records no core question can be asked.
    console::print_error(state.console, "Could not read the processors from WMI - " + processors.error().message);
    state.console.flush();
    throw FatalExit{kExitFailure};
  }
  state.processors = std::move(processors.value());
}

}  // namespace zelvo::host
