#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/value.h"
#include "kernelbypass/package.h"

namespace zelvo::preview {

// What a DPDK-mode application would hand to the kernel-bypass package, as
// the preview shows it, and what would make that hand-over fail.
struct HandoverPreview {
  std::vector<std::string> lines;
  std::vector<std::string> warnings;
  // Linux: how many of the selected NICs are not Mellanox NICs (each gets a
  // virtual interface), when the package's NIC list was read.
  std::optional<std::size_t> other_nics;
  // The application would stop before writing anything (the package cannot
  // be loaded); what it would print has been printed.
  bool application_stops = false;
};

// The Linux summary of what the package's save_config would receive: the
// selected NICs by kind, the isolated cores and the number of NUMA nodes.
std::vector<std::string> linux_handover_lines(const kernelbypass::SaveConfigRequest& request);

// The Windows summary: a line naming the settings file, then the lines of
// its text (`qxconfig_text`, lines ended by `line_ending`) without their endings.
std::vector<std::string> windows_handover_lines(std::string_view qxconfig_path, std::string_view qxconfig_text,
                                                std::string_view line_ending);

}  // namespace zelvo::preview
