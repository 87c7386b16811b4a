#pragma once

#include <cstddef>

#include "config/config_dict.h"

namespace zelvo::config {

// How many NICs the package's settings reserve: the comma-separated items of
// `reserved_nics` in the section qxdpdk_config, 0 when either is missing.
// On Windows the service creates one virtual interface for each.
std::size_t reserved_nic_count(const ConfigDict& config_dict);

}  // namespace zelvo::config
