#pragma once

#include <string>
#include <string_view>

#include "apply/xml_tree.h"
#include "config/config_dict.h"
#include "console/console.h"
#include "host/error.h"

namespace zelvo::apply {

inline constexpr const char* kSocketTemplate = "norqconfig_socket.xml";
inline constexpr const char* kDpdkTemplate = "norqconfig_dpdk.xml";
inline constexpr const char* kNorqConfigFile = "norqconfig.xml";

// The service's XML file for one record, as a tree: the template parsed and
// edited for `mode` ("DPDK" or "Socket") on the host (`windows`). The error
// of a template that is not well-formed names the line and column. The
// record's core lists must have passed check_core_lists.
host::Result<Node> edit_norqconfig(std::string_view template_document, const config::Section& zelvo_config,
                                   std::string_view mode, bool windows, console::Console& console);

// The line ending of the service's XML file on the host.
inline std::string_view norqconfig_line_ending(bool windows) { return windows ? "\r\n" : "\n"; }

// The text of that file: the edited tree formatted with the host's line ending.
host::Result<std::string> render_norqconfig(std::string_view template_document, const config::Section& zelvo_config,
                                            std::string_view mode, bool windows, console::Console& console);

}  // namespace zelvo::apply
