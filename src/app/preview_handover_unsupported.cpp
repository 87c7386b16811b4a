/*
 * Returns a default HandoverPreview, ignoring its arguments and printing nothing to the console.
 */
#include "app/preview_handover.h"

namespace zelvo::app {

HandoverPreview preview_handover(console::Console&, const config::ZelvoRecord&, const config::ConfigDict&,
                                 const std::filesystem::path&) {
  return {};
}

}  // namespace zelvo::app
