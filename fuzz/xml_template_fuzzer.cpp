// Reads arbitrary bytes as the service's XML template, applies the edits for
// a fixed record in both modes and formats the result, as the application
// does. What the formatter writes must read again as XML, with the mode the
// edits put in and no line made only of white space.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "apply/template_edits.h"
#include "apply/xml_format.h"
#include "apply/xml_load.h"
#include "config/config_dict.h"
#include "console/byte_source.h"
#include "console/console.h"

namespace {

using zelvo::apply::Node;
using zelvo::config::Value;

// A record that touches every edit row, the PTP rebuild and the logger row.
zelvo::config::Section fixed_record() {
  zelvo::config::Section record;
  record["dpdk_mode"] = Value::from_bool(true);
  record["nics"] = Value::text_list({"0000:3b:00.0"});
  record["virtual_interface_polling_core"] = Value::int_list({1});
  record["conductor_cores"] = Value::int_list({2, 3});
  record["main_core"] = Value::tuple({Value::from_int(4)});
  record["forbidden_cores"] = Value::int_list({0, 5});
  record["network_buffer_queue_depth_rx"] = Value::from_int(4096);
  record["network_buffer_queue_depth_tx"] = Value::from_text("<&\"'>");
  record["max_rx_queues"] = Value::from_int(8);
  record["max_tx_queues"] = Value::from_float(2.5);
  record["use_ptp"] = Value::from_bool(true);
  record["ptp_domain"] = Value::from_int(127);
  record["ptp_nic"] = Value::from_text("eth0 \xC3\xA9");
  record["timestamp_mode"] = Value::from_text("hardware");
  return record;
}

const Node* first_child(const Node& node, std::string_view tag) {
  for (const Node& child : node.children) {
    if (child.has_tag(tag)) return &child;
  }
  return nullptr;
}

bool has_blank_line(std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return true;
    start = end + 1;
  }
  return false;
}

// Expat takes U+00AA, U+00B5 and U+00BA as name characters in an ISO-8859-1
// document but not in UTF-8 (the XML 1.0 name classes leave them out), so a
// name holding one reads in the template and not in the output. Python's
// ElementTree, which also uses expat, does the same.
bool holds_latin1_only_name_characters(std::string_view text) {
  for (const std::string_view character : {"\xC2\xAA", "\xC2\xB5", "\xC2\xBA"}) {
    if (text.find(character) != std::string_view::npos) return true;
  }
  return false;
}

void render_and_check(const Node& parsed, std::string_view mode, bool windows) {
  static const zelvo::config::Section record = fixed_record();
  Node root = parsed;
  zelvo::console::StringSource no_input("");
  std::ostringstream out;
  zelvo::console::Console console{no_input, out, false};
  zelvo::apply::apply_template_edits(root, zelvo::config::ZelvoRecord(record), mode, windows, console);
  const std::string text = zelvo::apply::prettify_xml(root, "\n");
  if (text.rfind("<?xml version=\"1.0\" ?>\n", 0) != 0 || has_blank_line(text)) std::abort();

  auto again = zelvo::apply::parse_xml(text);
  if (!again) {
    if (holds_latin1_only_name_characters(text)) return;
    std::abort();
  }
  // With one Core element the mode row lands in it; several are refused with an error line.
  const Node* core = first_child(*again, "Core");
  if (core == nullptr) std::abort();
  const Node* written_mode = first_child(*core, "KernelNetworkMode");
  if (out.str().empty() && (written_mode == nullptr || written_mode->text != mode)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  auto root = zelvo::apply::parse_xml(document);
  if (!root) {
    if (root.error().message.empty()) std::abort();
    return 0;
  }
  render_and_check(*root, "DPDK", false);
  render_and_check(*root, "Socket", true);
  return 0;
}
