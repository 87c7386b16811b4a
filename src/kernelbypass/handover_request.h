#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/zelvo_record.h"
#include "kernelbypass/package.h"

namespace zelvo::kernelbypass {

// What the package said towards a save_config request for one record.
struct HandoverRequest {
  // Set when the package told both its NICs and its NUMA nodes.
  std::optional<SaveConfigRequest> request;
  // The addresses of the selected Mellanox NICs, known once the package's NIC
  // list was read, even when its NUMA nodes are not.
  std::vector<std::string> mellanox;
  // Why there is no request, or empty.
  std::string failure;
};

// Asks the package for its NIC list, selects the NICs the record's `nics`
// names, asks for the NUMA nodes and builds the request save_config would
// receive. Stops at the first missing piece: no `nics`, no package, no NIC
// list (the NUMA nodes are then never asked), no NUMA nodes. Both the
// hand-over and its preview go through here, so that the preview shows what
// the hand-over would pass; a failed package call has printed its own line.
HandoverRequest ask_handover_request(Package* package, const config::ZelvoRecord& record);

}  // namespace zelvo::kernelbypass
