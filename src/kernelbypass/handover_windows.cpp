/*
 * Hands the settings over as a file in the service folder, written with this host's line ending. A
 * returned reason becomes one error line and false. The package is not used and may be null.
 */
#include "kernelbypass/handover.h"

#include <string>

#include "host/os.h"
#include "kernelbypass/qxconfig_file.h"

namespace zelvo::kernelbypass {

bool hand_over_settings(console::Console& console, Package*, const config::ZelvoRecord&,
                        const config::ConfigDict& config_dict, const std::filesystem::path& service_folder) {
  const std::string failure = write_qxconfig_file(config_dict, qxconfig_path(service_folder), host::end_line(), console);
  if (failure.empty()) return true;
  console::print_error(console, "Failed to apply the QXDPDK configuration - " + failure);
  return false;
}

}  // namespace zelvo::kernelbypass
