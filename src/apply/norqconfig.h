#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "apply/xml_tree.h"
#include "config/config_dict.h"
#include "config/zelvo_record.h"
#include "console/console.h"
#include "base/result.h"

namespace zelvo::apply {

inline constexpr const char* kSocketTemplate = "norqconfig_socket.xml";
inline constexpr const char* kDpdkTemplate = "norqconfig_dpdk.xml";
inline constexpr const char* kNorqConfigFile = "norqconfig.xml";

// The template file name of the mode.
inline const char* template_name(bool dpdk) { return dpdk ? kDpdkTemplate : kSocketTemplate; }

// The record's NORQ settings, fit for the edits: the section zelvo_config
// with a mode, core lists that are lists and values that XML can hold.
// Otherwise prints the error line that stops an application and yields no
// value. The record views `config_dict`.
std::optional<config::ZelvoRecord> checked_zelvo_record(const config::ConfigDict& config_dict,
                                                        console::Console& console);

// The service's XML file for one record, as a tree: the template parsed and
// edited for `mode` ("DPDK" or "Socket") on the host (`windows`). The error
// of a template that is not well-formed names the line and column. A core
// key whose value is not a list adds no element.
Result<Node> edit_norqconfig(std::string_view template_document, const config::ZelvoRecord& record,
                                   std::string_view mode, bool windows, console::Console& console);

// What an application writes as norqconfig.xml: the mode's template in the
// service folder, read and edited for the checked record. When the template
// cannot be read or is not well-formed, prints the error line
// "Could not read template '{path}': {reason}" and yields no value.
std::optional<Node> build_norqconfig(const std::filesystem::path& service_folder, const config::ZelvoRecord& record,
                                     bool dpdk, bool windows, console::Console& console);

// The line ending of the service's XML file on the host.
inline std::string_view norqconfig_line_ending(bool windows) { return windows ? "\r\n" : "\n"; }

// The text of that file: the edited tree formatted with the host's line ending.
Result<std::string> render_norqconfig(std::string_view template_document, const config::ZelvoRecord& record,
                                            std::string_view mode, bool windows, console::Console& console);

}  // namespace zelvo::apply
