/*
 * Edits a parsed template in place to match one record. apply_template_edits is the entry point:
 * it writes the ordinary keys, then the PTP part, then the logger setting, calling remove_values
 * before add_values so that new elements replace the template's. The table config::kZelvoKeys
 * supplies the keys and their paths. check_xml_values walks the same rows beforehand without
 * changing the tree, so a change in what the edits write needs the same change there.
 */
#include "apply/template_edits.h"

#include "apply/xml_characters.h"

namespace zelvo::apply {
namespace {

// "./Logger/Debug" gives ".", "Logger" and "Debug". There is at least one part, even for an empty
// path, so callers may use back() and size() - 1. The parts are views into `path`, which must
// outlive them.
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
  // Each round replaces the set with the matching children of its members, and "." keeps it
  // unchanged. The pointers lead into the tree's own child lists, so use them before those lists
  // change.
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

constexpr const char* kPtpPath = "./Ptp";

// Whether the template edits write the key at its path (the PTP values are
// written by the PTP rebuild).
bool is_edit_row(const config::ZelvoKey& row) {
  return !row.xml_path.empty() && row.kind != config::KeyKind::kPtpValue;
}

bool is_ptp_row(const config::ZelvoKey& row) {
  return !row.xml_path.empty() && row.kind == config::KeyKind::kPtpValue;
}

bool one_element_per_item(const config::ZelvoKey& row) { return config::is_core_key(row); }

void apply_edit_rows(Node& root, const config::ZelvoRecord& record, std::string_view mode,
                     console::Console& console) {
  for (const config::ZelvoKey& row : config::kZelvoKeys) {
    if (!is_edit_row(row)) continue;
    // Removal comes before the lookup of the value, so a key absent from the record also loses its
    // template element.
    remove_values(root, row.xml_path, console);
    const config::Value* value = record.value(row.key);
    // The mode written is the caller's text, not the record's own value.
    if (row.kind == config::KeyKind::kMode) {
      add_values(root, row.xml_path, {config::Value::from_text(std::string(mode))});
    } else if (value != nullptr) {
      // A core list of 2 and 3 becomes two elements with the same tag; any other key becomes one
      // element holding the text form of its whole value.
      add_values(root, row.xml_path, one_element_per_item(row) ? value->items : std::vector<config::Value>{*value});
    }
  }
}

void rebuild_ptp(Node& root, const config::ZelvoRecord& record, console::Console& console) {
  // This drops the whole Ptp element with everything in it, so a record that does not use PTP ends
  // up without one, whatever the template had.
  remove_values(root, kPtpPath, console);
  if (!record.use_ptp()) return;
  add_values(root, "./Ptp/LockPtpConfiguration", {config::Value::from_text("false")});
  for (const config::ZelvoKey& row : config::kZelvoKeys) {
    if (!is_ptp_row(row)) continue;
    remove_values(root, row.xml_path, console);
    if (const config::Value* value = record.value(row.key)) add_values(root, row.xml_path, {*value});
  }
}

}  // namespace

void remove_values(Node& root, std::string_view path, console::Console& console) {
  const std::vector<std::string_view> parts = split_path(path);
  // The last component names what to remove and the rest names its parent, so "./Logger/Debug"
  // looks for a single Logger under the root.
  const std::size_t parent_count = parts.size() - 1;
  const std::vector<Node*> parents = find_all(root, parts, parent_count);
  if (parents.size() > 1) {
    console::print_error(console, std::string(kMultipleTagsError) + join_path(parts, parent_count));
    return;
  }
  if (parents.empty()) return;
  // One call clears a whole list of repeated elements, which is how the core keys are stored.
  std::erase_if(parents.front()->children, [&](const Node& child) { return child.has_tag(parts.back()); });
}

// The parents are created before the values are looked at, so an empty `values` can still add
// empty parent elements.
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
      // The pointer is taken after the append, so that it refers to the child in the list and not
      // to the temporary.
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

std::optional<std::string> check_xml_values(const config::ZelvoRecord& record) {
  // The values as the edits add them: a core list item by item, any other
  // value whole, the PTP values only when PTP is used.
  auto refused = [&](const config::ZelvoKey& row, bool item_by_item) -> std::optional<std::string> {
    const config::Value* value = record.value(row.key);
    if (value == nullptr) return std::nullopt;
    // A core value that is not a list is checked whole, so its `items` are never relied on here.
    const std::vector<config::Value> added =
        item_by_item && value->is_sequence() ? value->items : std::vector<config::Value>{*value};
    for (const config::Value& item : added) {
      if (const auto code = first_character_xml_forbids(config::text_form(item))) {
        return "The value of '" + std::string(row.name) + "' cannot be written to XML: character " +
               character_name(*code);
      }
    }
    return std::nullopt;
  };
  for (const config::ZelvoKey& row : config::kZelvoKeys) {
    // The record's mode value is not checked because apply_edit_rows writes the `mode` argument in
    // its place.
    if (!is_edit_row(row) || row.kind == config::KeyKind::kMode) continue;
    if (auto message = refused(row, one_element_per_item(row))) return message;
  }
  // Without PTP, rebuild_ptp writes none of these values, so a forbidden character in one must not
  // refuse the record.
  if (!record.use_ptp()) return std::nullopt;
  for (const config::ZelvoKey& row : config::kZelvoKeys) {
    if (!is_ptp_row(row)) continue;
    if (auto message = refused(row, false)) return message;
  }
  return std::nullopt;
}

std::string_view logging_text(bool windows) { return windows ? "StdOutputLog,DebugApiLog" : "StdOutputLog,SysLog"; }

void apply_template_edits(Node& root, const config::ZelvoRecord& record, std::string_view mode, bool windows,
                          console::Console& console) {
  apply_edit_rows(root, record, mode, console);
  rebuild_ptp(root, record, console);
  // The logger setting depends only on the host, so it replaces the template's for any record.
  remove_values(root, "./Logger/Debug", console);
  add_values(root, "./Logger/Debug", {config::Value::from_text(std::string(logging_text(windows)))});
}

}  // namespace zelvo::apply
