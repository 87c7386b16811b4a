#include "run/qxdpdk_check.h"
#include "host/service_dir.h"
#include "host/cpu_topology.h"
#include "wizard/qxdpdk_settings.h"
#include "wizard/wizard.h"

namespace zelvo::wizard {

WizardHost real_wizard_host() {
  WizardHost host;
  host.is_qxdpdk_installed = [] { return host::is_qxdpdk_installed(); };
  host.check_qxdpdk = [](run::RunState& state) { return run::check_qxdpdk(state); };
  host.get_cpu_topology = [](run::RunState& state) { return host::get_cpu_topology(state.console, state.processors); };
  host.generate_qxdpdk_settings = [](run::RunState& state) {
    return generate_qxdpdk_settings(state, real_settings_tool_parts());
  };
  return host;
}

}  // namespace zelvo::wizard
