/*
 * Builds the settings text from the configuration and shows it as lines under its path, writing
 * nothing itself. The text is built and split with the same host::end_line(), which must stay so
 * for the lines to come apart correctly.
 */
#include "preview/handover.h"

#include "host/os.h"
#include "host/utf8_path.h"
#include "kernelbypass/qxconfig_file.h"

namespace zelvo::preview {

HandoverPreview preview_handover(console::Console&, const config::ZelvoRecord&, const config::ConfigDict& config_dict,
                                 const std::filesystem::path& service_folder) {
  HandoverPreview preview;
  const Result<std::string> text = kernelbypass::qxconfig_text(config_dict, host::end_line());
  if (!text) {
    preview.warnings.push_back(std::string(kernelbypass::kQxconfigFile) + " cannot be written: " + text.error().message);
    return preview;
  }
  preview.lines = windows_handover_lines(host::utf8_from_path(kernelbypass::qxconfig_path(service_folder)),
                                         text.value(), host::end_line());
  return preview;
}

}  // namespace zelvo::preview
