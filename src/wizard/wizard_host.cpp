/*
 * Connects the wizard's hooks to the real host and package calls, handing each the parts of the
 * run state it works on.
 */
#include "host/cpu_topology.h"
#include "host/service_dir.h"
#include "kernelbypass/check.h"
#include "kernelbypass/settings_tool.h"
#include "wizard/wizard.h"

namespace zelvo::wizard {

WizardHost real_wizard_host() {
  WizardHost host;
  host.is_qxdpdk_installed = [] { return host::is_qxdpdk_installed(); };
  host.check_qxdpdk = [](run::RunState& state) { return kernelbypass::check_qxdpdk(state.console, state.package); };
  host.get_cpu_topology = [](run::RunState& state) { return host::get_cpu_topology(state.console, state.processors); };
  host.generate_qxdpdk_settings = [](run::RunState& state) {
    return kernelbypass::generate_qxdpdk_settings(state.console, kernelbypass::real_settings_tool_parts());
  };
  // The `windows` flag and the PTP hooks keep the defaults given in their declarations.
  return host;
}

}  // namespace zelvo::wizard
