#include "preview/handover.h"
#include "apply/kernelbypass_plan.h"
#include "apply/template_edits.h"
#include "kernelbypass/bridge.h"

namespace zelvo::preview {

HandoverPreview preview_handover(console::Console& console, const config::ZelvoRecord& record,
                                 const config::ConfigDict&, const std::filesystem::path&) {
  HandoverPreview preview;
  const config::Value* nics = record.nics();
  if (nics == nullptr) {
    preview.warnings.emplace_back("no NICs are selected ('nics' is missing): the hand-over to QXDPDK would fail");
  }
  // The bridge prints why it could not load the package, as it does for
  // the application, which stops there.
  const std::unique_ptr<kernelbypass::Package> package =
      kernelbypass::start_package_bridge(console, kernelbypass::kPackageToolsDir, kernelbypass::ByteCode::kNotWritten);
  if (!package) {
    preview.application_stops = true;
    return preview;
  }
  if (nics == nullptr) return preview;
  const auto nic_list = package->get_nic_list();
  const auto numa_nodes = package->get_numa_entries();
  if (!nic_list || !numa_nodes) {
    preview.warnings.emplace_back("QXDPDK did not tell its NICs or NUMA nodes: the hand-over would fail");
    return preview;
  }
  // The request the application would pass to save_config, built the same way.
  const kernelbypass::SaveConfigRequest request = apply::build_save_config_request(
      apply::select_nics(*nic_list, *nics), *numa_nodes, apply::isolated_cores(record));
  preview.other_nics = request.other_addresses.size();
  preview.lines = linux_handover_lines(request);
  return preview;
}

}  // namespace zelvo::preview
