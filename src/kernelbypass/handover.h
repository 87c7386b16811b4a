#pragma once

#include <filesystem>

#include "config/config_dict.h"
#include "config/zelvo_record.h"
#include "console/console.h"
#include "kernelbypass/package.h"

namespace zelvo::kernelbypass {

// Hands the DPDK settings of the record to the kernel-bypass package, the
// host's way: on Linux through `package` (loaded by check_qxdpdk; null when
// it is not), the settings tool and the Mellanox NIC synchronisation script;
// on Windows as the settings file in the service folder. Prints an error line
// for each failed step and goes on with the next; returns false when a step
// failed. `record` views the section zelvo_config of `config_dict`.
bool hand_over_settings(console::Console& console, Package* package, const config::ZelvoRecord& record,
                        const config::ConfigDict& config_dict, const std::filesystem::path& service_folder);

}  // namespace zelvo::kernelbypass
