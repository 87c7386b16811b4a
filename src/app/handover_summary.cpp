/*
 * Turns a planned handover into display lines. The Linux form splits the selected NICs into
 * Mellanox and others, then adds the isolated cores and NUMA node count; the Windows form copies
 * the settings text line by line under a title. Both return the lines and print nothing.
 */
#include "app/handover_summary.h"

namespace zelvo::app {
namespace {

std::string addresses_text(const std::vector<std::string>& addresses) {
  if (addresses.empty()) return "none";
  std::string text;
  for (const std::string& address : addresses) text += (text.empty() ? "" : ", ") + address;
  return text;
}

}  // namespace

std::vector<std::string> linux_handover_lines(const std::vector<kernelbypass::NicRecord>& selected,
                                              std::size_t numa_nodes,
                                              const std::vector<config::Value>& isolated_cores) {
  std::vector<std::string> mellanox;
  std::vector<std::string> other;
  for (const kernelbypass::NicRecord& nic : selected) {
    (kernelbypass::is_mellanox(nic) ? mellanox : other).push_back(nic.slot);
  }
  return {
      "QXDPDK would receive:",
      "  Mellanox NICs: " + addresses_text(mellanox),
      "  Other NICs: " + addresses_text(other),
      "  Isolated cores: " + config::text_form(config::Value::list(isolated_cores)),
      "  NUMA nodes: " + std::to_string(numa_nodes),
  };
}

std::vector<std::string> windows_handover_lines(std::string_view qxconfig_path, std::string_view qxconfig_text,
                                                std::string_view line_ending) {
  std::vector<std::string> lines{"QXDPDK settings file " + std::string(qxconfig_path) + " would hold:"};
  std::size_t start = 0;
  while (start < qxconfig_text.size()) {
    // The search moves on by the length of line_ending, which must therefore not be empty. With
    // "a\r\nb" and "\r\n", the first line ends at 1, the second starts at 3, and start then
    // becomes 6, past the size of 4.
    std::size_t end = qxconfig_text.find(line_ending, start);
    if (end == std::string_view::npos) end = qxconfig_text.size();
    lines.emplace_back(qxconfig_text.substr(start, end - start));
    start = end + line_ending.size();
  }
  return lines;
}

}  // namespace zelvo::app
