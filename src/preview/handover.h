#pragma once

#include <filesystem>

#include "preview/handover_summary.h"
#include "config/config_dict.h"
#include "config/zelvo_record.h"
#include "console/console.h"

namespace zelvo::preview {

// What the DPDK hand-over of a checked record would pass, learned without
// handing anything over. Linux: the package is loaded and asked only for its
// NIC list and its NUMA nodes, never to save or apply settings. Windows: the
// settings file's text, built from the record alone. Nothing elsewhere.
// `record` views the section zelvo_config of `config_dict`.
HandoverPreview preview_handover(console::Console& console, const config::ZelvoRecord& record,
                                 const config::ConfigDict& config_dict, const std::filesystem::path& service_folder);

}  // namespace zelvo::preview
