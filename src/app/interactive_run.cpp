/*
 * Runs the question-and-answer session: the wizard builds a configuration, and the user then
 * chooses separately whether to save, apply and restart. Applying uses the dictionary in memory,
 * so it does not depend on saving. The outcome of a save or apply goes to state.result, which this
 * code leaves alone when both are declined.
 */
#include "app/runs.h"

#include "app/service_restart.h"
#include "apply/apply_config.h"
#include "config/config_file.h"
#include "console/yes_no.h"
#include "host/os.h"
#include "wizard/wizard.h"

namespace zelvo::app {

namespace {
constexpr const char* kDefaultFileName = "zelvo_config.cfg";
}

void run_interactive(run::RunState& state) {
  console::Console& console = state.console;
  const config::ConfigDict config_dict = wizard::wizard_config(state);

  if (console::query_yes_no(console, "Do you want to save the configuration ?")) {
    std::string file_name = console.ask(std::string("Enter filename to save configuration [") + kDefaultFileName + "]: ");
    if (file_name.empty()) file_name = kDefaultFileName;
    state.result = config::write_config_file(console, file_name, config_dict);
  }
  // When both are done, the application's result is the run's.
  if (console::query_yes_no(console, "Do you want to apply the configuration ?")) {
    state.result = apply::apply_config(state, config_dict);
  }
  console.line(std::string("DPDK mode: ") + (state.dpdk_mode ? "True" : "False"));
  // Asked whatever became of the save and apply steps.
  if (console::query_yes_no(console, restart_question(host::is_windows(), state.dpdk_mode))) {
    restart_service_or_reboot(state);
  }
}

}  // namespace zelvo::app
