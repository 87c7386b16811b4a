#include "preview/handover.h"

#include "kernelbypass/bridge.h"
#include "kernelbypass/handover_request.h"

namespace zelvo::preview {

HandoverPreview preview_handover(console::Console& console, const config::ZelvoRecord& record,
                                 const config::ConfigDict&, const std::filesystem::path&) {
  HandoverPreview preview;
  if (record.nics() == nullptr) {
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
  if (record.nics() == nullptr) return preview;
  // The package is asked what the application would ask it, up to the
  // request it would pass to save_config.
  const kernelbypass::HandoverRequest asked = kernelbypass::ask_handover_request(package.get(), record);
  if (!asked.request) {
    preview.warnings.emplace_back("QXDPDK did not tell its NICs or NUMA nodes: the hand-over would fail");
    return preview;
  }
  preview.other_nics = asked.request->other_addresses.size();
  preview.lines = linux_handover_lines(*asked.request);
  return preview;
}

}  // namespace zelvo::preview
