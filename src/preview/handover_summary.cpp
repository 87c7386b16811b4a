/*
 * Formats what the kernel-bypass package would be handed as plain text lines for the preview. The
 * Linux form puts a request's fields under a heading; the Windows form cuts a finished settings
 * text into its lines.
 */
#include "preview/handover_summary.h"

namespace zelvo::preview {
namespace {

std::string addresses_text(const std::vector<std::string>& addresses) {
  if (addresses.empty()) return "none";
  std::string text;
  for (const std::string& address : addresses) text += (text.empty() ? "" : ", ") + address;
  return text;
}

}  // namespace

std::vector<std::string> linux_handover_lines(const kernelbypass::SaveConfigRequest& request) {
  return {
      "QXDPDK would receive:",
      "  Mellanox NICs: " + addresses_text(request.mellanox_addresses),
      "  Other NICs: " + addresses_text(request.other_addresses),
      "  Isolated cores: " + config::text_form(config::Value::list(request.isolated_cores)),
      "  NUMA nodes: " + std::to_string(request.numa_nodes),
  };
}

std::vector<std::string> windows_handover_lines(std::string_view qxconfig_path, std::string_view qxconfig_text,
                                                std::string_view line_ending) {
  std::vector<std::string> lines{"QXDPDK settings file " + std::string(qxconfig_path) + " would hold:"};
  std::size_t start = 0;
  while (start < qxconfig_text.size()) {
    // Searching from start keeps blank lines as empty strings. With "\n" as the ending, "a\n\nb\n"
    // gives a, an empty line and b; start then equals the size, so the final ending adds no extra
    // line.
    std::size_t end = qxconfig_text.find(line_ending, start);
    if (end == std::string_view::npos) end = qxconfig_text.size();
    lines.emplace_back(qxconfig_text.substr(start, end - start));
    start = end + line_ending.size();
  }
  return lines;
}

}  // namespace zelvo::preview
