/*
 * Refuses the kernel-bypass hand-over by printing the unsupported-OS line and returning false,
 * without using the record or the folder.
 */
#include "apply/kernelbypass_steps.h"

#include "console/console.h"
#include "host/os.h"

namespace zelvo::apply {

bool hand_over_kernelbypass_settings(run::RunState& state, const config::ZelvoRecord&, const config::ConfigDict&,
                                     const std::filesystem::path&) {
  state.console.line(host::kOsNotSupported);
  return false;
}

}  // namespace zelvo::apply
