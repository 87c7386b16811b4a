/*
 * Returns an empty preview whatever the arguments: no lines, no warnings, application_stops false.
 */
#include "preview/handover.h"

namespace zelvo::preview {

HandoverPreview preview_handover(console::Console&, const config::ZelvoRecord&, const config::ConfigDict&,
                                 const std::filesystem::path&) {
  return {};
}

}  // namespace zelvo::preview
