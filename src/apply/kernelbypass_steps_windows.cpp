/*
 * Hands the kernel-bypass settings over by writing them to qxconfig.conf in the service folder
 * with the host's line ending. An empty reason from write_qxconfig_file means success; any other
 * is printed and fails the hand-over.
 */
#include <string>

#include "apply/kernelbypass_steps.h"
#include "apply/qxconfig_file.h"
#include "host/os.h"

namespace zelvo::apply {

bool hand_over_kernelbypass_settings(run::RunState& state, const config::ZelvoRecord&,
                                     const config::ConfigDict& config_dict, const std::filesystem::path& service_folder) {
  const std::string failure =
      write_qxconfig_file(config_dict, service_folder / kQxconfigFile, host::end_line(), state.console);
  if (failure.empty()) return true;
  console::print_error(state.console, "Failed to apply the QXDPDK configuration - " + failure);
  return false;
}

}  // namespace zelvo::apply
