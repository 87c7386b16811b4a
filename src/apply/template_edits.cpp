#include "apply/template_edits.h"

#include "apply/xml_characters.h"

namespace zelvo::apply {
namespace {

std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(path.substr(start));
      return parts;
    }
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

std::string join_path(const std::vector<std::string_view>& parts, std::size_t count) {
  std::string joined;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) joined += '/';
    joined += parts[i];
  }
  return joined;
}

// Every element that the first `count` components reach from the root.
std::vector<Node*> find_all(Node& root, const std::vector<std::string_view>& parts, std::size_t count) {
  std::vector<Node*> found{&root};
  for (std::size_t i = 0; i < count; ++i) {
    if (parts[i] == ".") continue;
    std::vector<Node*> next;
    for (Node* node : found) {
      for (Node& child : node->children) {
        if (child.has_tag(parts[i])) next.push_back(&child);
      }
    }
    found = std::move(next);
  }
  return found;
}

enum class Added { kMode, kList, kValue };

struct EditRow {
  const char* key;
  const char* path;
  Added added;
};

constexpr EditRow kEditRows[] = {
    {"dpdk_mode", "./Core/KernelNetworkMode", Added::kMode},
    {"conductor_cores", "./Core/DPDK/ConductorCore", Added::kList},
    {"virtual_interface_polling_core", "./Core/DPDK/VirtualInterfacePollingCore", Added::kList},
    {"main_core", "./Core/DPDK/MainCore", Added::kList},
    {"forbidden_cores", "./CPU/ForbiddenCore", Added::kList},
    {"network_buffer_queue_depth_rx", "./Core/NetworkBufferQueueDepthRX", Added::kValue},
    {"network_buffer_queue_depth_tx", "./Core/NetworkBufferQueueDepthTX", Added::kValue},
    {"max_rx_queues", "./Network/DPDK/MaxRxQueues", Added::kValue},
    {"max_tx_queues", "./Network/DPDK/MaxTxQueues", Added::kValue},
};

constexpr const char* kPtpPath = "./Ptp";

struct PtpRow {
  const char* key;
  const char* path;
};

constexpr PtpRow kPtpRows[] = {
    {"ptp_domain", "./Ptp/DomainNumber"},
    {"ptp_nic", "./Ptp/InterfaceName"},
    {"timestamp_mode", "./Ptp/TimeStamping"},
};

// Removes the path, then adds the key's value when it has one.
void replace_value(Node& root, const config::Section& zelvo_config, const char* key, const char* path,
                   console::Console& console) {
  remove_values(root, path, console);
  if (const config::Value* value = config::present_value(zelvo_config, key)) add_values(root, path, {*value});
}

void apply_edit_rows(Node& root, const config::Section& zelvo_config, std::string_view mode,
                     console::Console& console) {
  for (const EditRow& row : kEditRows) {
    remove_values(root, row.path, console);
    const config::Value* value = config::present_value(zelvo_config, row.key);
    if (row.added == Added::kMode) {
      add_values(root, row.path, {config::Value::from_text(std::string(mode))});
    } else if (value != nullptr) {
      add_values(root, row.path, row.added == Added::kList ? value->items : std::vector<config::Value>{*value});
    }
  }
}

void rebuild_ptp(Node& root, const config::Section& zelvo_config, console::Console& console) {
  remove_values(root, kPtpPath, console);
  const config::Value* use_ptp = config::present_value(zelvo_config, "use_ptp");
  if (use_ptp == nullptr || !config::is_true(*use_ptp)) return;
  add_values(root, "./Ptp/LockPtpConfiguration", {config::Value::from_text("false")});
  for (const PtpRow& row : kPtpRows) replace_value(root, zelvo_config, row.key, row.path, console);
}

}  // namespace

void remove_values(Node& root, std::string_view path, console::Console& console) {
  const std::vector<std::string_view> parts = split_path(path);
  const std::size_t parent_count = parts.size() - 1;
  const std::vector<Node*> parents = find_all(root, parts, parent_count);
  if (parents.size() > 1) {
    console::print_error(console, std::string(kMultipleTagsError) + join_path(parts, parent_count));
    return;
  }
  if (parents.empty()) return;
  std::erase_if(parents.front()->children, [&](const Node& child) { return child.has_tag(parts.back()); });
}

void add_values(Node& root, std::string_view path, const std::vector<config::Value>& values) {
  const std::vector<std::string_view> parts = split_path(path);
  Node* current = &root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i] == ".") continue;
    Node* next = nullptr;
    for (Node& child : current->children) {
      if (child.has_tag(parts[i])) {
        next = &child;
        break;
      }
    }
    if (next == nullptr) {
      current->children.push_back(Node::element(std::string(parts[i])));
      next = &current->children.back();
    }
    current = next;
  }
  for (const config::Value& value : values) {
    Node element = Node::element(std::string(parts.back()));
    element.text = config::text_form(value);
    current->children.push_back(std::move(element));
  }
}

std::optional<std::string> check_core_lists(const config::Section& zelvo_config) {
  for (const char* key : kCoreListKeys) {
    const config::Value* value = config::present_value(zelvo_config, key);
    if (value != nullptr && !value->is_sequence()) {
      return std::string("The value of '") + key + "' must be a list of cores, not " + config::text_form(*value);
    }
  }
  return std::nullopt;
}

std::optional<std::string> check_xml_values(const config::Section& zelvo_config) {
  // The values as the edits add them: a core list item by item, any other
  // value whole, the PTP values only when PTP is used.
  auto refused = [&](const char* key, bool item_by_item) -> std::optional<std::string> {
    const config::Value* value = config::present_value(zelvo_config, key);
    if (value == nullptr) return std::nullopt;
    const std::vector<config::Value> added =
        item_by_item && value->is_sequence() ? value->items : std::vector<config::Value>{*value};
    for (const config::Value& item : added) {
      if (const auto code = first_character_xml_forbids(config::text_form(item))) {
        return std::string("The value of '") + key + "' cannot be written to XML: character " + character_name(*code);
      }
    }
    return std::nullopt;
  };
  for (const EditRow& row : kEditRows) {
    if (row.added == Added::kMode) continue;
    if (auto message = refused(row.key, row.added == Added::kList)) return message;
  }
  const config::Value* use_ptp = config::present_value(zelvo_config, "use_ptp");
  if (use_ptp == nullptr || !config::is_true(*use_ptp)) return std::nullopt;
  for (const PtpRow& row : kPtpRows) {
    if (auto message = refused(row.key, false)) return message;
  }
  return std::nullopt;
}

std::vector<config::Value> isolated_cores(const config::Section& zelvo_config) {
  std::vector<config::Value> cores;
  for (const char* key : {"conductor_cores", "virtual_interface_polling_core", "main_core"}) {
    const config::Value* value = config::present_value(zelvo_config, key);
    if (value != nullptr && value->is_sequence()) cores.insert(cores.end(), value->items.begin(), value->items.end());
  }
  return cores;
}

std::string_view logging_text(bool windows) { return windows ? "StdOutputLog,DebugApiLog" : "StdOutputLog,SysLog"; }

void apply_template_edits(Node& root, const config::Section& zelvo_config, std::string_view mode, bool windows,
                          console::Console& console) {
  apply_edit_rows(root, zelvo_config, mode, console);
  rebuild_ptp(root, zelvo_config, console);
  remove_values(root, "./Logger/Debug", console);
  add_values(root, "./Logger/Debug", {config::Value::from_text(std::string(logging_text(windows)))});
}

}  // namespace zelvo::apply
