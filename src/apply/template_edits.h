#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apply/xml_tree.h"
#include "config/value.h"
#include "config/zelvo_record.h"
#include "console/console.h"

namespace zelvo::apply {

// The start of the error line that remove_values prints for an ambiguous path.
inline constexpr std::string_view kMultipleTagsError = "Multiple tags for ";

// Removes every child tagged with the path's last component from the one
// element that the rest of the path reaches from `root`, each with the text
// that follows it. When the rest of the path reaches several elements, the
// error line "Multiple tags for {parent path}" is printed and nothing is
// removed; when it reaches none, nothing happens.
void remove_values(Node& root, std::string_view path, console::Console& console);

// Walks the path's parent components from `root`, going into the first
// child with each tag and appending an empty one where there is none, then
// appends one element per value, tagged with the last component and holding
// the value's text form.
void add_values(Node& root, std::string_view path, const std::vector<config::Value>& values);

// The error message for the first value that the edits would write into
// the XML file and that holds a character XML cannot hold, naming the key
// and the character; no value when every such value can be written.
std::optional<std::string> check_xml_values(const config::ZelvoRecord& record);

// The logger setting of the service: its debug API log on Windows, the
// system log elsewhere.
std::string_view logging_text(bool windows);

// Rewrites the template for one record: the edit rows, the PTP rebuild and
// the logger row. `mode` is "DPDK" or "Socket".
void apply_template_edits(Node& root, const config::ZelvoRecord& record, std::string_view mode, bool windows,
                          console::Console& console);

}  // namespace zelvo::apply
