#pragma once

#include <string>
#include <string_view>

#include "config/config_dict.h"
#include "console/console.h"
#include "host/error.h"

namespace zelvo::apply {

inline constexpr const char* kSocketTemplate = "norqconfig_socket.xml";
inline constexpr const char* kDpdkTemplate = "norqconfig_dpdk.xml";
inline constexpr const char* kNorqConfigFile = "norqconfig.xml";

// The text of the service's XML file for one record: the template parsed,
// edited for `mode` ("DPDK" or "Socket") and formatted with the line ending
// of the host (`windows`). The error of a template that is not well-formed
// names the line and column. The record's core lists must have passed
// check_core_lists.
host::Result<std::string> render_norqconfig(std::string_view template_document, const config::Section& zelvo_config,
                                            std::string_view mode, bool windows, console::Console& console);

}  // namespace zelvo::apply
